/*
 * Checks the voxel grid class: sizing and the traces printed by init, the neighbour offset tables
 * it builds, clearing and type setting, adding and removing a one-voxel border, neighbour lookups
 * with and without grid bounds, the cell helpers of the 3x3x3 block, coordinate conversions, and
 * the exit on an oversized grid. Construction prints a trace, so the tests run inside
 * capture_stdout to keep or check it. An index is x * slice_size + z * width + y, so x steps by
 * the slice, z by the width and y by 1. The newest grid becomes current_grid, which the free
 * coordinate functions read.
 */
#include "Voxels.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "VoxelRef.h"
#include "test_util.h"

namespace {

// Copies the first n entries of a raw offset table into a vector so that a whole table can be
// compared in one EXPECT_EQ.
std::vector<int> offsets(const int* table, int n) { return std::vector<int>(table, table + n); }

}  // namespace

TEST(Voxels, InitTracesSizesAndTables) {
  Voxels* made = nullptr;
  // The grid is made inside the capture so that init's trace can be compared; the pointer outlives
  // the lambda and is deleted at the end.
  std::string out = capture_stdout([&] { made = new Voxels(2, 3, 4, 0); });
  Voxels& g = *made;
  EXPECT_EQ(out, "Voxels::init(2, 3, 4, 0)\n  Voxels::clear\n");
  // Width 2 by height 3 gives a slice of 6, and 4 slices give 24 voxels.
  EXPECT_EQ(g.slice_size, 6);
  EXPECT_EQ(g.nr_voxels, 24);
  EXPECT_EQ(g.types, nullptr);
  EXPECT_EQ(current_grid, &g);
  EXPECT_EQ(g.notify_flag, 0);
  EXPECT_EQ(g.scale, 1.0);
  EXPECT_EQ(g.translate, Vector(0, 0, 0));
  // w and s are the index steps of z and x; y steps by 1.
  const int w = 2, s = 6;
  // Face neighbours come first (6), then edges (12), then corners (8), so a caller can take a
  // prefix of the table to visit only the nearer kinds.
  EXPECT_EQ(offsets(g.nb26_offsets, 26),
            (std::vector<int>{-s,         s,          -w,         w,          -1,        1,
                              -s - w,     -s + w,     s - w,      s + w,      -s - 1,    -s + 1,
                              s - 1,      s + 1,      -w - 1,     -w + 1,     w - 1,     w + 1,
                              -s - w - 1, -s - w + 1, -s + w - 1, -s + w + 1, s - w - 1, s - w + 1,
                              s + w - 1,  s + w + 1}));
  // Entry 9a + 3b + c steps a - 1 widths, b - 1 slices and c - 1 units, so entry 13 is the voxel
  // itself with offset 0.
  EXPECT_EQ(offsets(g.nb27_offsets, 27),
            (std::vector<int>{
                -s - w - 1, -s - w, -s - w + 1, -w - 1, -w, -w + 1, s - w - 1, s - w, s - w + 1,
                -s - 1,     -s,     -s + 1,     -1,     0,  1,      s - 1,     s,     s + 1,
                -s + w - 1, -s + w, -s + w + 1, w - 1,  w,  w + 1,  s + w - 1, s + w, s + w + 1}));
  // Each ring walks the 8 neighbours within one plane in circular order, consecutive entries one
  // step apart: ring 0 lies in the plane of fixed x, ring 1 of fixed y, ring 2 of fixed z.
  EXPECT_EQ(offsets(g.ring_offsets[0], 8),
            (std::vector<int>{-w - 1, -1, w - 1, w, w + 1, 1, -w + 1, -w}));
  EXPECT_EQ(offsets(g.ring_offsets[1], 8),
            (std::vector<int>{-s - w, -s, -s + w, w, s + w, s, s - w, -w}));
  EXPECT_EQ(offsets(g.ring_offsets[2], 8),
            (std::vector<int>{-s - 1, -s, -s + 1, 1, s + 1, s, s - 1, -1}));
  // Deleting inside a capture keeps whatever the destructor prints out of the test log.
  capture_stdout([&] { delete made; });
}

TEST(Voxels, ReinitClearsAndDropsCopyBuffers) {
  std::string out;
  out = capture_stdout([] {
    Voxels g(3, 3, 3, 1);
    // Index 4 is marked in both arrays so that the second init can be seen to zero them.
    g.voxels[4] = 1;
    g.types[4] = 7;
    g.voxels_copy = Voxels::allocate(27);
    g.types_copy = Voxels::allocate(27);
    // Re-initialising at the same size still clears both arrays and frees both copy buffers.
    g.init(3, 3, 3, 1);
    EXPECT_EQ(g.voxels[4], 0);
    EXPECT_EQ(g.types[4], 0);
    EXPECT_EQ(g.voxels_copy, nullptr);
    EXPECT_EQ(g.types_copy, nullptr);
    // Re-initialising without types drops the existing type array.
    g.init(3, 3, 3, 0);
    EXPECT_EQ(g.types, nullptr);
  });
  // Each init prints its arguments followed by an indented clear, once per call.
  EXPECT_EQ(out,
            "Voxels::init(3, 3, 3, 1)\n  Voxels::clear\nVoxels::init(3, 3, 3, 1)\n"
            "  Voxels::clear\nVoxels::init(3, 3, 3, 0)\n  Voxels::clear\n");
}

TEST(Voxels, ClearAndSetTypes) {
  capture_stdout([] {
    Voxels g(2, 2, 2, 1);
    g.types[0] = 0x85;
    // clear(1) sets every voxel to 1 and resets every type to 0, including a stored high bit such
    // as 0x85.
    g.clear(1);
    for (int i = 0; i < 8; i++) {
      EXPECT_EQ(g.voxels[i], 1);
      EXPECT_EQ(g.types[i], 0);
    }
    g.voxels[3] = 0;
    g.types[2] = 0x80;  // the mark bit is overwritten too
    // set_types(4) gives every set voxel type 4 and every empty voxel type 0, overwriting the 0x80
    // mark; voxel 3, emptied above, is the only 0.
    g.set_types(4);
    for (int i = 0; i < 8; i++) EXPECT_EQ(g.types[i], i == 3 ? 0 : 4) << i;
    // Without an argument the type given is 1.
    g.set_types();
    EXPECT_EQ(g.types[0], 1);

    Voxels plain(2, 2, 2, 0);
    plain.voxels[1] = 1;
    // A grid built without types ignores set_types and keeps its voxels.
    plain.set_types(4);
    EXPECT_EQ(plain.types, nullptr);
    EXPECT_EQ(plain.voxels[1], 1);
  });
}

TEST(Voxels, AddBorderRelaysVoxelsAndTypes) {
  capture_stdout([] {
    // Constructor arguments are width, height, depth.
    Voxels g(4, 3, 2, 1);  // depth 2, height 3, width 4
    // Voxel i holds i + 1 and type i holds 100 + i, so each value names its old index.
    for (int i = 0; i < g.nr_voxels; i++) {
      g.voxels[i] = static_cast<unsigned char>(i + 1);
      g.types[i] = static_cast<unsigned char>(100 + i);
    }
    g.voxels_copy = Voxels::allocate(g.nr_voxels);
    g.types_copy = Voxels::allocate(g.nr_voxels);

    // Adding a border grows every extent by 2: 4 x 3 x 2 becomes 6 x 5 x 4, 120 voxels with a
    // slice of 30, and the offset tables are rebuilt for the new steps.
    std::string out = capture_stdout([&] { g.add_border(false); });
    EXPECT_EQ(out,
              "Voxels::add_border(0)\n  old dimensions (d x h x w): 2 x 3 x 4\n"
              "  new dimensions (d x h x w): 4 x 5 x 6\n");
    EXPECT_EQ(g.nr_voxels, 120);
    EXPECT_EQ(g.slice_size, 30);
    EXPECT_EQ(g.nb26_offsets[0], -30);
    EXPECT_EQ(g.nb26_offsets[2], -6);
    EXPECT_EQ(g.voxels_copy, nullptr);
    EXPECT_EQ(g.types_copy, nullptr);
    // Loop order x, z, y follows the index layout; old index = (x-1)*12 + (z-1)*4 + (y-1) with the
    // old slice 12 and old width 4, and the new outer layer holds 0 in both arrays.
    for (int x = 0; x < 4; x++) {
      for (int z = 0; z < 5; z++) {
        for (int y = 0; y < 6; y++) {
          int i = g.get_index(x, y, z);
          bool outer = x == 0 || x == 3 || z == 0 || z == 4 || y == 0 || y == 5;
          int old = (x - 1) * 12 + (z - 1) * 4 + (y - 1);
          EXPECT_EQ(g.voxels[i], outer ? 0 : old + 1) << x << z << y;
          EXPECT_EQ(g.types[i], outer ? 0 : 100 + old) << x << z << y;
        }
      }
    }
    // The type array follows the grid, so the filter's closing set_types stays inside it.
    g.set_types(4);
    EXPECT_EQ(g.types[g.get_index(1, 1, 1)], 4);
    // Index 119 is the last corner of the outer layer, an empty voxel, so it gets 0.
    EXPECT_EQ(g.types[119], 0);

    // Removing the border shrinks every extent by 2 back to 4 x 3 x 2, and the inner voxels and
    // their types come back in their original order.
    out = capture_stdout([&] { g.add_border(true); });
    EXPECT_EQ(out,
              "Voxels::add_border(1)\n  old dimensions (d x h x w): 4 x 5 x 6\n"
              "  new dimensions (d x h x w): 2 x 3 x 4\n");
    ASSERT_EQ(g.nr_voxels, 24);
    for (int i = 0; i < 24; i++) {
      EXPECT_EQ(g.voxels[i], i + 1);
      EXPECT_EQ(g.types[i], 4);
    }
  });
}

TEST(Voxels, RemovingTheBorderDropsTheOuterLayer) {
  capture_stdout([] {
    Voxels g(3, 3, 3, 0);
    g.clear(1);
    // Removing the border of a 3 x 3 x 3 grid keeps only its centre voxel, which then sits at
    // index 0.
    g.add_border(true);
    ASSERT_EQ(g.nr_voxels, 1);
    EXPECT_EQ(g.voxels[0], 1);

    // A grid that was never sized is bordered into an empty 2x2x2 grid.
    Voxels empty;
    empty.add_border(false);
    ASSERT_EQ(empty.nr_voxels, 8);
    ASSERT_NE(empty.voxels, nullptr);
    for (int i = 0; i < 8; i++) EXPECT_EQ(empty.voxels[i], 0);
  });
}

TEST(Voxels, NeighbourFunctionsGiveZeroOutsideTheArray) {
  capture_stdout([] {
    Voxels g(3, 3, 3, 0);  // w 3, s 9
    for (int i = 0; i < 27; i++) g.voxels[i] = static_cast<unsigned char>(i + 1);
    unsigned char faces[6], edges[12], corners[8];
    // Face order is -s, +s, -w, +w, -1, +1: from index 0 only +9, +3 and +1 stay inside the array,
    // giving values 10, 4 and 2, and the rest read 0.
    g.get_face_neighbours(0, faces);
    EXPECT_EQ(std::vector<int>(faces, faces + 6), (std::vector<int>{0, 10, 0, 4, 0, 2}));
    // y = width - 1: the +1 neighbour is the first voxel of the next row.
    g.get_face_neighbours(2, faces);
    EXPECT_EQ(faces[5], 4);
    // From the centre, index 13, every edge neighbour lies in the grid, so each reads its own
    // index plus 1.
    g.get_edge_neighbours(13, edges);
    std::vector<int> want_edges;
    for (int k = 6; k < 18; k++) want_edges.push_back(13 + g.nb26_offsets[k] + 1);
    EXPECT_EQ(std::vector<int>(edges, edges + 12), want_edges);
    // From index 26 only the four corners with a -s step land inside the array, at 13, 15, 19 and
    // 21, holding 14, 16, 20 and 22.
    g.get_corner_neighbours(26, corners);
    EXPECT_EQ(std::vector<int>(corners, corners + 8),
              (std::vector<int>{14, 16, 20, 22, 0, 0, 0, 0}));
    unsigned char block[27];
    g.get_neighbourhood(13, block);
    // Cell 9 * layer + 3 * row + column: layer steps z, row x, column y.
    for (int k = 0; k < 27; k++) EXPECT_EQ(block[k], g.get_index(k / 3 % 3, k % 3, k / 9) + 1) << k;
  });
}

// Every voxel of a lopsided grid of distinct bytes: a neighbour outside the
// grid is 0 and every other one is the voxel at those coordinates.
TEST(Voxels, InGridNeighboursCountOutsideAsEmpty) {
  capture_stdout([] {
    const int w = 3, h = 4, d = 5;
    Voxels g(w, h, d, 0);
    // Values run from 1 to 60, so a 0 can only mean a neighbour outside the grid.
    for (int i = 0; i < g.nr_voxels; i++) g.voxels[i] = static_cast<unsigned char>(i % 250 + 1);
    // at reads voxel (x, y, z) with x bounded by depth, y by width and z by height, and gives 0
    // outside; it is the reference the in-grid functions are checked against.
    auto at = [&](int x, int y, int z) -> int {
      if (x < 0 || x >= d || y < 0 || y >= w || z < 0 || z >= h) return 0;
      return g.voxels[g.get_index(x, y, z)];
    };
    for (int i = 0; i < g.nr_voxels; i++) {
      int c[3];
      g.index_to_coords(i, c);
      // A voxel is on the outer layer exactly when one of its coordinates is 0 or its largest
      // value.
      EXPECT_EQ(g.on_outer_layer(i), c[0] == 0 || c[0] == d - 1 || c[1] == 0 || c[1] == w - 1 ||
                                         c[2] == 0 || c[2] == h - 1);
      unsigned char block[27], faces[6];
      g.get_neighbourhood_in_grid(i, block);
      for (int k = 0; k < 27; k++) {
        // Block cell k steps x by k/3%3 - 1, y by k%3 - 1 and z by k/9 - 1, the same layout as
        // nb27_offsets.
        ASSERT_EQ(block[k], at(c[0] + k / 3 % 3 - 1, c[1] + k % 3 - 1, c[2] + k / 9 - 1))
            << i << " " << k;
      }
      g.get_face_neighbours_in_grid(i, faces);
      // The six faces come in the order x-1, x+1, z-1, z+1, y-1, y+1, matching the first six
      // entries of nb26_offsets.
      const int want[6] = {at(c[0] - 1, c[1], c[2]), at(c[0] + 1, c[1], c[2]),
                           at(c[0], c[1], c[2] - 1), at(c[0], c[1], c[2] + 1),
                           at(c[0], c[1] - 1, c[2]), at(c[0], c[1] + 1, c[2])};
      for (int k = 0; k < 6; k++) ASSERT_EQ(faces[k], want[k]) << i << " " << k;
    }
  });
}

TEST(Voxels, HasZeroAndAreAdjacent) {
  const unsigned char bytes[3] = {1, 1, 0};
  // has_zero looks at the first n bytes only; a count of 0 or below finds nothing, and a count of
  // 2 stops before the 0 at index 2.
  EXPECT_EQ(Voxels::has_zero(bytes, 0), 0);
  EXPECT_EQ(Voxels::has_zero(bytes, -1), 0);
  EXPECT_EQ(Voxels::has_zero(bytes, 2), 0);
  EXPECT_EQ(Voxels::has_zero(bytes, 3), 1);
  struct Case {
    int a, b, adjacent;
  } cases[] = {{13, 13, 1}, {0, 26, 0}, {0, 13, 1}, {0, 2, 0},
               {2, 14, 1},  {2, 12, 0}, {0, 18, 0}, {8, 12, 0}};
  // Cells are block indices 9a + 3b + c; two are adjacent when every digit differs by at most 1, a
  // cell counting as adjacent to itself: 2 is (0,0,2) and 14 is (1,1,2), adjacent, while 12 is
  // (1,1,0) and differs from 2 by 2 in the last digit.
  for (const Case& c : cases) EXPECT_EQ(Voxels::are_adjacent(c.a, c.b), c.adjacent) << c.a << c.b;
}

TEST(Voxels, Coordinates) {
  capture_stdout([] {
    Voxels g(2, 3, 4, 0);
    // 10 = 1 * 6 + 2 * 2 + 0 with a slice of 6 and a width of 2.
    EXPECT_EQ(g.get_index(1, 0, 2), 10);
    int c[3];
    index_to_coords(10, c);
    EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{1, 0, 2}));
    // The squared distance from (0,0,0) to (1,1,1) is 1 + 1 + 1.
    EXPECT_EQ(squared_distance(0, g.get_index(1, 1, 1)), 3);

    Voxels h(4, 4, 2, 0);
    // x is 1 over depth 2 and y is 1 over width 4; w is 1 as for a point.
    EXPECT_EQ(index_to_vector(h.get_index(1, 1, 0)), Vector(0.5, 0.25, 0.0));
    EXPECT_EQ(index_to_vector(h.get_index(1, 1, 0)).w, 1.0);

    // A grid's member uses its own extents; the free function the newest grid's.
    g.index_to_coords(10, c);
    EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{1, 0, 2}));
    // h is now current_grid, so 10 is read with a slice of 16 and a width of 4: x 0, z 2, y 2.
    index_to_coords(10, c);
    EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{0, 2, 2}));

    Voxels empty;
    // A grid that was never sized gives all zeros.
    empty.index_to_coords(5, c);
    EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{0, 0, 0}));
  });
}

// The message goes to standard output; the death test reads standard error.
static void init_with_output_on_stderr(int w, int h, int d) {
  // Standard output is pointed at standard error's buffer in the death test's child only; the
  // process is expected to end inside init, so the buffer is never restored.
  std::cout.rdbuf(std::cerr.rdbuf());
  Voxels g;
  g.init(w, h, d, 0);
}

TEST(VoxelsDeathTest, SizeBeyondTheDataModelEndsWithTheAllocationMessage) {
  // The count is the whole grid in 64 bits, also where the slice alone is
  // past the limit, and the largest 64-bit value where even that overflows.
  const struct {
    int w, h, d;
    const char* millions;
  } cases[] = {
      {1291, 1291, 1291, "2151"},  // 2,151,685,171 voxels
      {65536, 65536, 3, "12884"},
      {2147483647, 3, 3, "19327"},
      {2147483647, 2147483647, 2147483647, "9223372036854"},
      {-1, 2, 2, "0"},
  };
  // Each case must print the init trace and then the error with the voxel count in whole millions,
  // nothing else, and exit with code 1; 65536 x 65536 x 3 is 12,884,901,888 voxels, shown as
  // 12884.
  for (const auto& c : cases) {
    std::string trace = "^Voxels::init\\(" + std::to_string(c.w) + ", " + std::to_string(c.h) +
                        ", " + std::to_string(c.d) + ", 0\\)\n";
    EXPECT_EXIT(
        init_with_output_on_stderr(c.w, c.h, c.d), ::testing::ExitedWithCode(1),
        trace + "  Error: could not allocate memory for " + c.millions + " million voxels\n$");
  }
}
