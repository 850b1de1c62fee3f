// Looking at a grid: neighbour counts, seeds, counts, feature points and the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "grid_test_util.h"

namespace {

TEST(VoxelsInspect, SeedAndCountLines) {
  struct Case {
    int w, h, d;
    std::vector<int> set;
    int seed;
    std::string seed_line, count_line;
  };
  const Case cases[] = {
      {2,
       2,
       2,
       {0, 5, 7},
       0,
       "Voxels::find_seed, returning 0\n",
       "  counted 3 set voxels out of 8\n"},
      {3, 1, 2, {4}, 4, "Voxels::find_seed, returning 4\n", "  counted 1 set voxels out of 6\n"},
      {2,
       2,
       2,
       {},
       -1,
       "Voxels::find_seed error: no voxels\n",
       "  counted 0 set voxels out of 8\n"},
      {0,
       0,
       0,
       {},
       -1,
       "Voxels::find_seed error: no voxels\n",
       "  counted 0 set voxels out of 0\n"},
  };
  for (const Case& c : cases) {
    auto g = quiet_grid(c.w, c.h, c.d);
    for (int i : c.set) g->voxels[i] = 1;
    int seed = 0;
    EXPECT_EQ(capture_stdout([&] { seed = g->find_seed(); }), c.seed_line);
    EXPECT_EQ(seed, c.seed);
    EXPECT_EQ(capture_stdout([&] { g->print_count(); }), "Voxels::print_count\n" + c.count_line);
  }
}

// The word-at-a-time scans against a byte loop, across word boundaries and
// with values other than 1.
TEST(VoxelsInspect, ScansMatchByteLoop) {
  std::mt19937 random(3);
  for (int n : {1, 7, 8, 9, 63, 64, 65, 1000, 70001}) {
    for (double density : {0.0, 0.001, 0.3}) {
      auto g = quiet_grid(n, 1, 1);
      std::bernoulli_distribution set(density);
      for (int i = 0; i < n; i++) g->voxels[i] = set(random) ? 1 + random() % 255 : 0;
      auto bytes = voxel_bytes(*g);
      auto first = std::find_if(bytes.begin(), bytes.end(), [](unsigned char b) { return b; });
      int expected_seed = first == bytes.end() ? -1 : int(first - bytes.begin());
      int seed = 0;
      capture_stdout([&] { seed = g->find_seed(); });
      EXPECT_EQ(seed, expected_seed) << n;
      auto count = std::count_if(bytes.begin(), bytes.end(), [](unsigned char b) { return b; });
      EXPECT_EQ(capture_stdout([&] { g->print_count(); }),
                "Voxels::print_count\n  counted " + std::to_string(count) + " set voxels out of " +
                    std::to_string(n) + "\n");
      auto last = std::find_if(bytes.rbegin(), bytes.rend(), [](unsigned char b) { return b; });
      EXPECT_EQ(Voxels::last_set_byte(bytes.data(), n),
                last == bytes.rend() ? -1 : int64_t(bytes.rend() - last - 1));
    }
  }
}

TEST(VoxelsInspect, NeighbourTestsInside) {
  // Neighbours of the centre of a 5x5x5 grid, as (x, y, z) offsets.
  struct Case {
    std::vector<std::array<int, 3>> around;
    int count, end_point, isolated;
  };
  const Case cases[] = {
      {{}, 0, 1, 1},
      {{{1, 0, 0}}, 1, 1, 0},
      {{{-1, 0, 0}, {1, 1, 1}}, 2, 0, 0},
      {{{-1, -1, -1}, {0, 0, 1}, {1, 0, -1}}, 3, 0, 0},
  };
  for (const Case& c : cases) {
    auto g = quiet_grid(5, 5, 5);
    int centre = g->get_index(2, 2, 2);
    g->voxels[centre] = 1;
    for (auto o : c.around) g->voxels[g->get_index(2 + o[0], 2 + o[1], 2 + o[2])] = 1;
    EXPECT_EQ(g->count_neighbours(centre), c.count);
    EXPECT_EQ(g->is_end_point(centre), c.end_point);
    EXPECT_EQ(g->is_isolated(centre), c.isolated);
  }
  // Only x - 1 and x + 1 set: two in the plane z constant, none in x constant.
  auto g = quiet_grid(5, 5, 5);
  int centre = g->get_index(2, 2, 2);
  g->voxels[g->get_index(1, 2, 2)] = g->voxels[g->get_index(3, 2, 2)] = 1;
  EXPECT_EQ(g->count_ring(2, centre), 2);
  EXPECT_EQ(g->count_ring(1, centre), 2);
  EXPECT_EQ(g->count_ring(0, centre), 0);
  EXPECT_EQ(g->count_ring(3, centre), 0);
}

// A voxel on the outermost layer counts what lies inside the grid: in a full
// 3x3x3 grid a corner has 7 neighbours, an edge 11, a face 17, the centre 26.
TEST(VoxelsInspect, OuterLayerCountsOnlyTheGrid) {
  auto full = quiet_grid(3, 3, 3);
  std::fill(full->voxels.get(), full->voxels.get() + 27, 1);
  EXPECT_EQ(full->count_neighbours(full->get_index(0, 0, 0)), 7);
  EXPECT_EQ(full->count_neighbours(full->get_index(2, 0, 2)), 7);
  EXPECT_EQ(full->count_neighbours(full->get_index(1, 0, 0)), 11);
  EXPECT_EQ(full->count_neighbours(full->get_index(1, 1, 2)), 17);
  EXPECT_EQ(full->count_neighbours(13), 26);
  EXPECT_EQ(full->count_ring(0, 0), 3);

  // Every voxel of random grids counts as the same voxel inside the empty layer.
  std::mt19937 random(11);
  for (auto e : std::vector<std::array<int, 3>>{{1, 1, 1}, {4, 1, 3}, {3, 4, 5}, {6, 5, 2}}) {
    auto g = quiet_grid(e[0], e[1], e[2]);
    fill_random(*g, random, 0.5);
    auto b = bordered_copy(*g);
    for (int x = 0; x < g->depth; x++) {
      for (int z = 0; z < g->height; z++) {
        for (int y = 0; y < g->width; y++) {
          int i = g->get_index(x, y, z), j = b->get_index(x + 1, y + 1, z + 1);
          ASSERT_EQ(g->count_neighbours(i), b->count_neighbours(j)) << x << y << z;
          for (int plane = 0; plane < 3; plane++) {
            ASSERT_EQ(g->count_ring(plane, i), b->count_ring(plane, j)) << plane;
          }
        }
      }
    }
  }
}

TEST(VoxelsInspect, FeaturePoints) {
  auto g = quiet_grid(7, 7, 9, 1);
  // A line of five along x, a T of arms two long and an isolated voxel.
  for (int x = 1; x <= 5; x++) g->voxels[g->get_index(x, 1, 1)] = 1;
  int line_end = g->get_index(1, 1, 1), line_mid = g->get_index(3, 1, 1);
  int tee_centre = g->get_index(4, 3, 3), tee_end = g->get_index(4, 3, 5);
  for (int x = 2; x <= 6; x++) g->voxels[g->get_index(x, 3, 3)] = 1;
  g->voxels[g->get_index(4, 3, 4)] = g->voxels[tee_end] = 1;
  int alone = g->get_index(7, 5, 1);
  g->voxels[alone] = 1;
  g->types[line_end] = 130;
  g->types[0] = 200;  // an empty voxel keeps its type value
  EXPECT_EQ(capture_stdout([&] { g->find_feature_points(); }),
            "Voxels::find_feature_points\n  found 5 extremal and 4 junction points\n");
  EXPECT_EQ(g->types[line_end], 2);
  EXPECT_EQ(g->types[g->get_index(5, 1, 1)], 2);
  EXPECT_EQ(g->types[line_mid], 4);
  EXPECT_EQ(g->types[tee_centre], 3);
  EXPECT_EQ(g->types[tee_end], 2);
  EXPECT_EQ(g->types[alone], 4);
  EXPECT_EQ(g->types[0], 200);
  EXPECT_EQ(g->is_end_point(alone), 1);

  // A set voxel on the outer layer of a full 2x2x2 grid has 7 neighbours.
  auto cube = quiet_grid(2, 2, 2, 1);
  std::fill(cube->voxels.get(), cube->voxels.get() + 8, 1);
  EXPECT_EQ(capture_stdout([&] { cube->find_feature_points(); }),
            "Voxels::find_feature_points\n  found 0 extremal and 8 junction points\n");
}

TEST(VoxelsInspect, FeaturePointsAfterExtentsChanged) {
  // expand leaves the offset tables stale; the classification rebuilds them.
  auto g = quiet_grid(3, 3, 6);
  for (int x = 1; x <= 3; x++) g->voxels[g->get_index(x, 1, 1)] = 1;
  capture_stdout([&] { g->expand(); });
  EXPECT_EQ(capture_stdout([&] { g->find_feature_points(); }),
            "Voxels::find_feature_points\n  found 2 extremal and 0 junction points\n");
}

TEST(VoxelsInspect, ClearMarkBits) {
  auto g = quiet_grid(3, 1, 1, 1);
  g->types[0] = 138;
  g->types[1] = 10;
  g->types[2] = 255;
  g->clear_mark_bits();
  EXPECT_EQ(type_bytes(*g, 3), (std::vector<unsigned char>{10, 10, 127}));
}

TEST(VoxelsInspect, DumpRowsAndSeparator) {
  // depth 1, height 2, width 3: z = 1 holds 1, 0, 1.
  auto g = quiet_grid(3, 2, 1, 1);
  g->voxels[g->get_index(0, 0, 1)] = 1;
  g->voxels[g->get_index(0, 2, 1)] = 1;
  g->set_types(4);
  std::ostringstream rows;
  std::string console = capture_stdout([&] { rows << *g; });
  EXPECT_EQ(console, "Voxels operator<<\n\n-----\n\n");
  EXPECT_EQ(rows.str(), " 0,  1: 1 . 1 \n 0,  0: . . . \n 0,  1: 4 . 4 \n 0,  0: . . . \n");
  // On the console itself the four parts come in order.
  EXPECT_EQ(capture_stdout([&] { std::cout << *g; }),
            "Voxels operator<<\n 0,  1: 1 . 1 \n 0,  0: . . . \n\n-----\n\n"
            " 0,  1: 4 . 4 \n 0,  0: . . . \n");

  // Rows of x 0 before x 1, z from high to low; 255 shows as 127; labels of
  // two digits and more keep their width; no type array, no type rows.
  auto big = quiet_grid(1, 11, 2);
  big->voxels[big->get_index(1, 0, 10)] = 255;
  big->voxels[big->get_index(0, 0, 0)] = 3;
  std::ostringstream out;
  EXPECT_EQ(capture_stdout([&] { out << *big; }), "Voxels operator<<\n\n-----\n\n");
  std::istringstream lines(out.str());
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_EQ(got.size(), 22u);
  EXPECT_EQ(got[0], " 0, 10: . ");
  EXPECT_EQ(got[10], " 0,  0: 3 ");
  EXPECT_EQ(got[11], " 1, 10: 127 ");
  EXPECT_EQ(got[21], " 1,  0: . ");
}

}  // namespace
