/*
 * Checks VolumeBoundary, which keeps two lists of voxel indices, a current one and a next one, and
 * grows a distance transform in a VoxelDT from them. find_boundary fills the current list and
 * resets the transform. step_boundary moves the front on by one layer and swaps the lists, and
 * compute_dt repeats steps from a seed. compute_bf_dt writes squared distances to the empty layer
 * around the set voxels. The tests also cover sorting, missing inputs and the base class
 * VoxelBoundary, whose find and step calls only report that they should not be called directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VolumeBoundary.h"
#include "VoxelDT.h"
#include "dt_fixtures.h"

namespace {

// Copies the current list, whose length is kept in nr_boundary_voxels.
std::vector<int> current_list(const VoxelBoundary& b) {
  const int* list = b.boundary_voxels[b.current_boundary].get();
  return std::vector<int>(list, list + b.nr_boundary_voxels[b.current_boundary]);
}

// The 5x5x5 grid whose inner 3x3x3 block is set.
void block_in_5(Voxels& grid, int with_types = 0) {
  size_grid(grid, 5, 5, 5, with_types);
  set_block(grid, 1, 3, 1, 3, 1, 3);
}

TEST(VolumeBoundary, FindBoundary) {
  Voxels grid;
  block_in_5(grid);
  VoxelDT dt(&grid);
  VolumeBoundary boundary(&grid, &dt);
  *dt.at(0) = 5;  // reset first
  std::string console = capture_stdout([&] { boundary.find_boundary(-1); });
  // Index 62 is the centre of the block and the only set voxel with no empty neighbour, so the
  // other 26 set voxels form the boundary.
  EXPECT_EQ(console, "VolumeBoundary::find_boundary(-1)\n  found 26 boundary voxels\n");
  std::vector<int> expected;
  for (int i = 0; i < grid.nr_voxels; i++) {
    if (grid.voxels[i] && i != 62) expected.push_back(i);
  }
  EXPECT_EQ(boundary.current_boundary, 0);
  EXPECT_EQ(current_list(boundary), expected);
  for (int i = 0; i < grid.nr_voxels; i++) {
    // Boundary voxels start at 3. Every other voxel, the centre and index 0 included, is reset to
    // 65535.
    EXPECT_EQ(dt.get(i), grid.voxels[i] && i != 62 ? 3 : 65535) << i;
  }

  console = capture_stdout([&] { boundary.find_boundary(7); });
  // A seed replaces the search: the list holds only that voxel, its value is 0 and the rest are
  // reset.
  EXPECT_EQ(console, "VolumeBoundary::find_boundary(7)\n  single_seed_voxel = 7\n");
  EXPECT_EQ(current_list(boundary), std::vector<int>{7});
  EXPECT_EQ(dt.get(7), 0);
  EXPECT_EQ(dt.get(6), 65535);

  // A seed outside the grid adds nothing.
  for (int seed : {-2, 125}) {
    // 125 is one past the last of the 125 voxels.
    console = capture_stdout([&] { boundary.find_boundary(seed); });
    EXPECT_EQ(console, "VolumeBoundary::find_boundary(" + std::to_string(seed) +
                           ")\n  single_seed_voxel = " + std::to_string(seed) +
                           "\n  error: seed outside the grid\n");
    EXPECT_EQ(current_list(boundary), std::vector<int>{});
  }
}

// Counts of boundary voxels where neighbours outside the grid count as empty,
// and lists longer than the room the grid's extents once gave.
TEST(VolumeBoundary, BoundaryOfGridsSetToTheEdge) {
  struct Case {
    const char* name;
    int width, height, depth;
    int found;
  };
  const Case cases[] = {
      {"one voxel", 1, 1, 1, 1},
      // By index arithmetic 8 of these would see a set voxel past the edge.
      {"a full 3x3x3 grid", 3, 3, 3, 26},
      {"a full 4x4x4 grid", 4, 4, 4, 56},
      {"a line of 100 along x", 1, 1, 100, 100},
      {"a full 2x50x3 grid", 2, 50, 3, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Voxels grid;
    size_grid(grid, c.width, c.height, c.depth);
    std::fill_n(grid.voxels.get(), grid.nr_voxels, 1);
    VolumeBoundary boundary(&grid, nullptr);
    std::string console = capture_stdout([&] { boundary.find_boundary(-1); });
    EXPECT_EQ(console, "VolumeBoundary::find_boundary(-1)\n  found " + std::to_string(c.found) +
                           " boundary voxels\n");
    EXPECT_EQ(int(current_list(boundary).size()), c.found);
  }

  // A grid that grew after the boundary was built.
  Voxels grid;
  size_grid(grid, 1, 1, 1);
  VolumeBoundary boundary(&grid, nullptr);
  size_grid(grid, 10, 10, 10);
  std::fill_n(grid.voxels.get(), grid.nr_voxels, 1);
  capture_stdout([&] { boundary.find_boundary(-1); });
  // There are 10³ - 8³ = 488 face voxels, although the boundary was built while the grid held one
  // voxel.
  EXPECT_EQ(current_list(boundary).size(), 1000u - 512u);
}

TEST(VolumeBoundary, ChamferFrontFromOneSeed) {
  Voxels grid;
  size_grid(grid, 7, 7, 7);
  set_block(grid, 1, 5, 1, 5, 1, 5);
  VoxelDT dt(&grid);
  VolumeBoundary boundary(&grid, &dt);
  const int centre = grid.get_index(3, 3, 3);
  std::string console = capture_stdout([&] { boundary.compute_dt(centre, -1); });
  EXPECT_EQ(console, "VolumeBoundary::find_boundary(" + std::to_string(centre) +
                         ")\n  single_seed_voxel = " + std::to_string(centre) + "\n");
  struct Probe {
    int dx, dy, dz, value;
  };
  // The expected values fit chamfer weights of 3 per face step, 4 per edge step and 5 per corner
  // step. (2, 1, 0) is one face and one edge step, 3 + 4 = 7, and (2, 2, 2) is two corner steps, 5
  // + 5 = 10.
  const Probe probes[] = {{0, 0, 0, 0},  {1, 0, 0, 3}, {0, -1, 0, 3},  {1, 1, 0, 4},
                          {0, 1, -1, 4}, {1, 1, 1, 5}, {-1, -1, 1, 5}, {2, 0, 0, 6},
                          {0, 0, -2, 6}, {2, 1, 0, 7}, {2, 2, 2, 10}};
  for (const Probe& p : probes) {
    EXPECT_EQ(dt.get(grid.get_index(3 + p.dx, 3 + p.dy, 3 + p.dz)), p.value)
        << p.dx << " " << p.dy << " " << p.dz;
  }
  // The front never enters empty voxels, so they keep 65535.
  for (int i = 0; i < grid.nr_voxels; i++) {
    if (!grid.voxels[i]) {
      ASSERT_EQ(dt.get(i), 65535) << i;
    }
  }
  // The front died out in its last step.
  EXPECT_EQ(current_list(boundary), std::vector<int>{});
}

TEST(VolumeBoundary, Steps) {
  Voxels grid;
  size_grid(grid, 3, 3, 7, 1);
  // A line of set voxels along x through the middle of every slice.
  for (int x = 0; x < 7; x++) grid.voxels[grid.get_index(x, 1, 1)] = 1;
  VoxelDT dt(&grid);
  VolumeBoundary boundary(&grid, &dt);
  auto at_x = [&](int x) { return grid.get_index(x, 1, 1); };

  // On an empty list a step only makes the other list current.
  boundary.clear();
  // clear empties the lists. A step then finds no front and returns 0, but it still swaps, making
  // list 1 current.
  EXPECT_EQ(boundary.step_boundary(127, -1), 0);
  EXPECT_EQ(boundary.current_boundary, 1);

  capture_stdout([&] { boundary.find_boundary(at_x(0)); });
  // A step returns 1 when it lowered some value; here at_x(1) gets 0 + 3.
  EXPECT_EQ(boundary.step_boundary(127, -1), 1);
  EXPECT_EQ(dt.get(at_x(1)), 3);
  // Meeting the end voxel returns 0, although the step lowered a value.
  EXPECT_EQ(boundary.step_boundary(127, at_x(2)), 0);
  EXPECT_EQ(dt.get(at_x(2)), 6);
  // After the step the current list holds only the new front, at_x(2).
  EXPECT_EQ(current_list(boundary), std::vector<int>{at_x(2)});

  // A type that no neighbour has passes the front's value on unweighted.
  capture_stdout([&] { boundary.find_boundary(at_x(0)); });
  *dt.at(at_x(0)) = 8;
  EXPECT_EQ(boundary.step_boundary(9, -1), 1);
  EXPECT_EQ(dt.get(at_x(1)), 8);
  grid.types[at_x(2)] = 128 + 9;  // the mark is not part of the type
  EXPECT_EQ(boundary.step_boundary(9, -1), 1);
  // Once at_x(2) has type 9, even with the mark 128 added, the face weight applies: 8 + 3 = 11.
  EXPECT_EQ(dt.get(at_x(2)), 11);
}

TEST(VolumeBoundary, ComputeDtToAnEndVoxel) {
  Voxels grid;
  size_grid(grid, 3, 3, 7);
  for (int x = 0; x < 7; x++) grid.voxels[grid.get_index(x, 1, 1)] = 1;
  VoxelDT dt(&grid);
  VolumeBoundary boundary(&grid, &dt);
  // The seed 4 and at_x(6) are the two ends of the line, six face steps apart, so the end voxel
  // gets 6 × 3 = 18. (6, 0, 0) is empty, so the front dies out and its value stays 65535. 200 lies
  // past the 63 voxels of the grid.
  struct Case {
    int end_voxel;
    std::string report;
  };
  // The front is stepped until it meets the end voxel, or dies out.
  const Case cases[] = {
      {grid.get_index(6, 1, 1), "end_voxel = 58\ndt of end_voxel = 18, done\n"},
      {grid.get_index(6, 0, 0), "end_voxel = 54\ndt of end_voxel = 65535, done\n"},
      {200, "end_voxel = 200\n  error: end voxel outside the grid\n"},
  };
  for (const Case& c : cases) {
    std::string console = capture_stdout([&] { boundary.compute_dt(4, c.end_voxel); });
    EXPECT_EQ(console, "VolumeBoundary::find_boundary(4)\n  single_seed_voxel = 4\n" + c.report);
  }
}

TEST(VolumeBoundary, MissingInputsChangeNothing) {
  Voxels grid;
  block_in_5(grid);
  VolumeBoundary plain(&grid, nullptr);
  capture_stdout([&] { plain.find_boundary(-1); });
  // Each refused call below must leave the list from this find_boundary untouched.
  const std::vector<int> before = current_list(plain);
  int result = -1;
  std::string console = capture_stdout([&] { result = plain.step_boundary(127, -1); });
  EXPECT_EQ(console, "  error: no distance transform\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(current_list(plain), before);
  console = capture_stdout([&] { plain.compute_dt(7, -1); });
  EXPECT_EQ(console, "  error: no distance transform\n");
  EXPECT_EQ(current_list(plain), before);
  console = capture_stdout([&] { plain.compute_bf_dt(); });
  EXPECT_EQ(console, "VoxelBoundary::compute_bf_dt\n  error: no distance transform\n");
  EXPECT_EQ(current_list(plain), before);

  // The grid has no type values.
  VoxelDT dt(&grid);
  VolumeBoundary boundary(&grid, &dt);
  capture_stdout([&] { boundary.find_boundary(-1); });
  console = capture_stdout([&] { result = boundary.step_boundary(9, -1); });
  EXPECT_EQ(console, "  error: no type values\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(current_list(boundary), before);
  console = capture_stdout([&] { boundary.compute_bf_dt(); });
  EXPECT_EQ(console, "VoxelBoundary::compute_bf_dt\n  error: no type values\n");
  EXPECT_EQ(current_list(boundary), before);
  // The 3 set by find_boundary shows that the refused step wrote nothing.
  EXPECT_EQ(dt.get(grid.get_index(1, 1, 1)), 3);
}

using ComputeBfDt = StillClock;

// In this fixture the timer lines read 0 seconds, so the console can be compared as a whole.
TEST_F(ComputeBfDt, DistancesToTheOutsideLayer) {
  for (bool brute_force : {false, true}) {
    SCOPED_TRACE(brute_force ? "brute force" : "separable");
    Voxels grid;
    block_in_5(grid, 1);
    // Index 0 is empty. Its type carries the mark 128 to show that compute_bf_dt clears marks.
    grid.types[0] = 128 + 4;
    VoxelDT dt(&grid);
    VolumeBoundary boundary(&grid, &dt);
    std::string console = capture_stdout(
        [&] { brute_force ? boundary.compute_bf_dt_brute_force() : boundary.compute_bf_dt(); });
    EXPECT_EQ(console,
              "VoxelBoundary::compute_bf_dt\nTimer [compute bf dt] started\n"
              "VolumeBoundary::find_boundary(-1)\n  found 26 boundary voxels\n"
              "VoxelBoundary::compute_bf_dt took 0 seconds\n"
              "Timer [compute bf dt] stopped at 0 seconds\n");
    std::vector<int> layer = current_list(boundary);
    // The layer is the empty voxels that share a face with the block: 6 faces of 3 × 3 gives 54,
    // each listed once.
    EXPECT_EQ(layer.size(), 54u);
    std::vector<int> distinct = layer;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), 54u);
    EXPECT_EQ(grid.types[0], 0);  // set_types leaves no mark
    for (int i = 0; i < grid.nr_voxels; i++) {
      bool in_layer = std::binary_search(distinct.begin(), distinct.end(), i);
      // Distances are squared. Every block voxel except the centre touches the layer and gets 1;
      // the centre is two steps away and gets 4. The layer gets 0 and farther empty voxels 65535.
      int expected = grid.voxels[i] ? (i == 62 ? 4 : 1) : in_layer ? 0 : 65535;
      EXPECT_EQ(dt.get(i), expected) << i;
      // Types end as 1 for set voxels, 9 for the layer and 0 elsewhere.
      EXPECT_EQ(grid.types[i], grid.voxels[i] ? 1 : in_layer ? 9 : 0) << i;
    }
  }
}

TEST_F(ComputeBfDt, ProgressAndEmptyLayer) {
  struct Case {
    const char* name;
    int depth, first, last;  // set voxels along a line in x
    std::string progress;
    uint16_t deepest;
  };
  const Case cases[] = {
      {"2500 set voxels", 2502, 1, 2500, "1000\n2000\n", 65534},
      {"99 set voxels", 101, 1, 99, "", 2500},
      {"no empty voxel", 1000, 0, 999, "1000\n", 65535},
  };
  for (const Case& c : cases) {
    for (bool brute_force : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (brute_force ? ", brute force" : ""));
      Voxels grid;
      size_grid(grid, 1, 1, c.depth, 1);
      set_block(grid, c.first, c.last, 0, 0, 0, 0);
      VoxelDT dt(&grid);
      VolumeBoundary boundary(&grid, &dt);
      std::string console = capture_stdout(
          [&] { brute_force ? boundary.compute_bf_dt_brute_force() : boundary.compute_bf_dt(); });
      size_t took = console.find("VoxelBoundary::compute_bf_dt took");
      ASSERT_NE(took, std::string::npos);
      size_t found = console.find(" boundary voxels\n");
      // 17 is the length of " boundary voxels" with its newline, so this is the text printed
      // between the count line and the timing line.
      EXPECT_EQ(console.substr(found + 17, took - found - 17), c.progress);
      uint16_t deepest = dt.get((c.first + c.last) / 2);
      EXPECT_EQ(deepest, c.deepest);
    }
  }
}

TEST(VolumeBoundary, SortBoundary) {
  struct Case {
    const char* name;
    std::vector<int> list;
    std::vector<int> sorted;
  };
  // On a 5x5x5 grid: 62 is the centre, 61 and 63 its neighbours along y.
  const Case cases[] = {
      {"a row listed middle, left, right", {62, 61, 63}, {62, 63, 61}},
      {"two voxels that are not neighbours", {63, 0}, {63, 0}},
      {"two groups", {0, 62, 1, 63}, {0, 1, 62, 63}},
      {"a voxel listed twice", {62, 61, 62}, {62, 61, 62}},
      {"an empty list", {}, {}},
  };
  // Both sorts must give the same order. Neighbours are brought together, as in the two-groups
  // case, while non-neighbours and duplicate entries keep their order.
  for (const Case& c : cases) {
    for (bool brute_force : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (brute_force ? ", brute force" : ""));
      Voxels grid;
      size_grid(grid, 5, 5, 5);
      VolumeBoundary boundary(&grid, nullptr);
      for (int v : c.list) boundary.add_boundary_voxel(v);
      std::string console = capture_stdout(
          [&] { brute_force ? boundary.sort_boundary_brute_force() : boundary.sort_boundary(); });
      EXPECT_EQ(console, "VolumeBoundary::sort_boundary\n");
      EXPECT_EQ(current_list(boundary), c.sorted);
    }
  }
}

TEST(VoxelBoundary, BaseOperationsAreNotForDirectUse) {
  Voxels grid;
  block_in_5(grid);
  VoxelDT dt(&grid);
  VoxelBoundary boundary(&grid, &dt);
  // The base class uses the metric of the transform it was given.
  EXPECT_EQ(boundary.metric, &dt.metric);
  int result = -1;
  std::string console = capture_stdout([&] {
    boundary.find_boundary(5);
    result = boundary.step_boundary(127, -1);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(console,
            "VoxelBoundary::find_boundary(5)\n  not supposed to get called directly\n"
            "VoxelBoundary::step_boundary()\n  not supposed to get called directly\n");
  // compute_dt calls find_boundary, then step_boundary, and stops once that step returns 0.
  console = capture_stdout([&] { boundary.compute_dt(5, -1); });
  EXPECT_EQ(console,
            "VoxelBoundary::find_boundary(5)\n  not supposed to get called directly\n"
            "VoxelBoundary::step_boundary()\n  not supposed to get called directly\n");

  // The lists follow the grid: update empties both.
  boundary.add_boundary_voxel(3);
  boundary.add_next_boundary_voxel(4);
  // swap_boundaries makes the next list, which holds 4, current.
  boundary.swap_boundaries();
  EXPECT_EQ(current_list(boundary), std::vector<int>{4});
  // notify_refs, which the grid sends when it changes, empties both lists and makes list 0 current
  // again.
  capture_stdout([&] { grid.notify_refs(); });
  EXPECT_EQ(boundary.current_boundary, 0);
  EXPECT_EQ(boundary.nr_boundary_voxels[0] + boundary.nr_boundary_voxels[1], 0);
}

}  // namespace
