// Simple points, background components, octant faces and internal voxels.
#include <gtest/gtest.h>

#include <array>

#include "grid_test_util.h"

namespace {

// A 5x5x5 grid whose centre (2, 2, 2) is set, with the given cells of its
// block (9 * z + 3 * x + y) set as well.
std::unique_ptr<Voxels> block_grid(const std::vector<int>& cells) {
  auto g = quiet_grid(5, 5, 5);
  g->voxels[g->get_index(2, 2, 2)] = 1;
  for (int c : cells) g->voxels[g->get_index(1 + c / 3 % 3, 1 + c % 3, 1 + c / 9)] = 1;
  return g;
}

std::vector<int> all_but_centre() {
  std::vector<int> cells;
  for (int c = 0; c < 27; c++) {
    if (c != 13) cells.push_back(c);
  }
  return cells;
}

TEST(VoxelsSimple, NeighbourhoodCases) {
  struct Case {
    const char* what;
    std::vector<int> cells;
    int simple, removable, background;
  };
  const Case cases[] = {
      {"isolated", {}, 0, 0, 1},
      {"end point", {14}, 1, 0, 1},
      {"two corners apart", {0, 26}, 0, 0, 1},
      {"middle of a line along x", {10, 16}, 0, 0, 1},
      {"an edge and its face", {4, 1}, 1, 1, 1},
      {"full block", all_but_centre(), 1, 1, 0},
      {"flat plate", {9, 10, 11, 12, 14, 15, 16, 17}, 0, 0, 2},
      {"all faces set", {4, 10, 12, 14, 16, 22}, 1, 1, 0},
      // A tunnel: the ring in the plane x constant set, the two x faces empty.
      {"ring", {3, 4, 5, 12, 14, 21, 22, 23}, 0, 0, 2},
  };
  for (const Case& c : cases) {
    auto g = block_grid(c.cells);
    int i = g->get_index(2, 2, 2);
    EXPECT_EQ(g->is_simple(i), c.simple) << c.what;
    EXPECT_EQ(g->is_removable(i), c.removable) << c.what;
    EXPECT_EQ(g->count_background_components(i), c.background) << c.what;
  }
}

// The bit-mask test against the walks over the adjacency lists, on blocks of
// every density.
TEST(VoxelsSimple, MaskTestMatchesWalks) {
  std::mt19937 random(2);
  unsigned char cells[27];
  int simple = 0;
  const int n = 200000;
  for (int t = 0; t < n; t++) {
    unsigned density = random() % 28;
    for (int c = 0; c < 27; c++) cells[c] = random() % 27 < density ? 1 + random() % 255 : 0;
    int walk = Voxels::is_simple_by_walk(cells);
    ASSERT_EQ(Voxels::is_simple_by_mask(cells), walk) << t;
    simple += walk;
  }
  // Both answers occur often enough to mean something.
  EXPECT_GT(simple, n / 10);
  EXPECT_LT(simple, n * 9 / 10);
}

// On the outermost layer a neighbour outside the grid is empty: every voxel
// is judged as the same voxel inside an empty layer.
TEST(VoxelsSimple, OuterLayerIsJudgedInsideTheGrid) {
  std::mt19937 random(8);
  for (auto e : std::vector<std::array<int, 3>>{{1, 1, 1}, {3, 3, 3}, {4, 2, 5}, {6, 5, 4}}) {
    for (double density : {0.3, 0.7, 1.0}) {
      auto g = quiet_grid(e[0], e[1], e[2], 1);
      fill_random(*g, random, density);
      auto b = bordered_copy(*g);
      for (int x = 0; x < g->depth; x++) {
        for (int z = 0; z < g->height; z++) {
          for (int y = 0; y < g->width; y++) {
            int i = g->get_index(x, y, z), j = b->get_index(x + 1, y + 1, z + 1);
            ASSERT_EQ(g->is_simple(i), b->is_simple(j));
            ASSERT_EQ(g->is_removable(i), b->is_removable(j));
            ASSERT_EQ(g->count_background_components(i), b->count_background_components(j));
          }
        }
      }
      // mark_all_simple marks exactly those voxels.
      std::string out = capture_stdout([&] { g->mark_all_simple(); });
      int marked = 0;
      for (int i = 0; i < g->nr_voxels; i++) {
        int want = !g->voxels[i] ? 0 : g->is_simple(i) ? 10 : 1;
        ASSERT_EQ(g->types[i], want);
        marked += want == 10;
      }
      EXPECT_EQ(out, "Voxels::mark_all_simple\n  marked " + std::to_string(marked) + " voxels\n");
    }
  }
  // A full 3x3x3 grid: every voxel but the centre has an exposed face and
  // is simple.
  auto full = quiet_grid(3, 3, 3);
  std::fill(full->voxels.get(), full->voxels.get() + 27, 1);
  EXPECT_EQ(capture_stdout([&] { full->mark_all_simple(); }),
            "Voxels::mark_all_simple\n  marked 27 voxels\n");
}

TEST(VoxelsSimple, MarkAllSimpleTypes) {
  // The marks of the type values do not survive.
  auto g = quiet_grid(5, 5, 5, 1);
  g->voxels[g->get_index(2, 2, 2)] = g->voxels[g->get_index(2, 3, 2)] = 1;
  g->voxels[g->get_index(2, 2, 4)] = 1;  // alone, so not simple
  std::fill(g->types.get(), g->types.get() + g->nr_voxels, 0x81);
  EXPECT_EQ(capture_stdout([&] { g->mark_all_simple(); }),
            "Voxels::mark_all_simple\n  marked 2 voxels\n");
  EXPECT_EQ(g->types[g->get_index(2, 2, 2)], 10);
  EXPECT_EQ(g->types[g->get_index(2, 3, 2)], 10);
  EXPECT_EQ(g->types[g->get_index(2, 2, 4)], 1);
  EXPECT_EQ(g->types[0], 0);

  auto empty = quiet_grid(3, 3, 3, 1);
  empty->types[4] = 200;
  EXPECT_EQ(capture_stdout([&] { empty->mark_all_simple(); }),
            "Voxels::mark_all_simple\n  marked 0 voxels\n");
  EXPECT_EQ(type_bytes(*empty, 27), std::vector<unsigned char>(27, 0));

  // Without a type array it counts and writes nothing.
  auto bare = block_grid({14});
  EXPECT_EQ(capture_stdout([&] { bare->mark_all_simple(); }),
            "Voxels::mark_all_simple\n  marked 2 voxels\n");
  EXPECT_EQ(bare->types, nullptr);
}

TEST(VoxelsSimple, OctantFaces) {
  auto g = quiet_grid(3, 3, 3);
  int centre = 13;
  // x+1, z+1 and y+1 set: octant 6 counts 3, octant 0 none.
  g->voxels[g->get_index(2, 1, 1)] = g->voxels[g->get_index(1, 1, 2)] =
      g->voxels[g->get_index(1, 2, 1)] = 1;
  const int want[8] = {0, 1, 2, 1, 1, 2, 3, 2};
  for (int o = 0; o < 8; o++) EXPECT_EQ(g->count_octant_faces(o, centre), want[o]) << o;
  EXPECT_EQ(g->count_octant_faces(-1, centre), 0);
  EXPECT_EQ(g->count_octant_faces(8, centre), 0);
  // Neighbour indices before 0 or past the end count as empty; within the
  // array they are found by index arithmetic, across a row's end.
  std::fill(g->voxels.get(), g->voxels.get() + 27, 1);
  EXPECT_EQ(g->count_octant_faces(0, 0), 0);
  EXPECT_EQ(g->count_octant_faces(6, 0), 3);
  EXPECT_EQ(g->count_octant_faces(6, 26), 0);
  EXPECT_EQ(g->count_octant_faces(1, g->get_index(1, 2, 1)), 3);  // y+1 wraps onto the next row
}

TEST(VoxelsSimple, RemoveInternalVoxels) {
  auto g = quiet_grid(5, 5, 5);
  for (int x = 1; x <= 3; x++) {
    for (int z = 1; z <= 3; z++) {
      for (int y = 1; y <= 3; y++) g->voxels[g->get_index(x, y, z)] = 1;
    }
  }
  EXPECT_EQ(capture_stdout([&] { g->remove_internal_voxels(); }),
            "Voxels::remove_internal_voxels\n  removing 1 voxels, which leaves 26 voxels\n");
  EXPECT_EQ(g->voxels[g->get_index(2, 2, 2)], 0);
  EXPECT_EQ(capture_stdout([&] { g->remove_internal_voxels(); }),
            "Voxels::remove_internal_voxels\n  removing 0 voxels, which leaves 26 voxels\n");

  auto empty = quiet_grid(2, 2, 2);
  EXPECT_EQ(capture_stdout([&] { empty->remove_internal_voxels(); }),
            "Voxels::remove_internal_voxels\n  removing 0 voxels, which leaves 0 voxels\n");

  // Decisions are made on the grid before any removal. Face neighbours are
  // found by index arithmetic, which wraps at the grid's y and z ends: in a
  // full grid only the first and last slices keep their voxels.
  auto full = quiet_grid(4, 4, 6);
  std::fill(full->voxels.get(), full->voxels.get() + full->nr_voxels, 1);
  EXPECT_EQ(capture_stdout([&] { full->remove_internal_voxels(); }),
            "Voxels::remove_internal_voxels\n  removing 64 voxels, which leaves 32 voxels\n");
  for (int i = 0; i < full->nr_voxels; i++) {
    ASSERT_EQ(full->voxels[i], i < 16 || i >= 80 ? 1 : 0) << i;
  }
}

}  // namespace
