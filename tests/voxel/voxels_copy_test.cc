// The copy buffer, votes, dilation, inversion and the rectangle sums.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <functional>

#include "grid_test_util.h"

namespace {

TEST(VoxelsCopy, SwapNeedsACopy) {
  auto g = quiet_grid(2, 2, 2, 1);
  g->voxels[3] = 1;
  const unsigned char* live = g->voxels.get();
  EXPECT_EQ(capture_stdout([&] { g->swap_copy(); }),
            "Voxels::swap_copy error: no copy available\n");
  EXPECT_EQ(capture_stdout([&] { g->and_with_copy(); }),
            "Voxels::and_with_copy error: no copy available\n");
  EXPECT_EQ(g->voxels.get(), live);
  EXPECT_EQ(g->voxels[3], 1);

  EXPECT_EQ(capture_stdout([&] { g->make_copy(); }), "");
  const unsigned char* copy = g->voxels_copy.get();
  const unsigned char* types = g->types.get();
  ASSERT_NE(g->types_copy, nullptr);
  EXPECT_EQ(g->voxels_copy[3], 1);
  g->swap_copy();
  EXPECT_EQ(g->voxels.get(), copy);
  EXPECT_EQ(g->voxels_copy.get(), live);
  EXPECT_NE(g->types.get(), types);
  g->swap_copy();
  EXPECT_EQ(g->voxels.get(), live);
  EXPECT_EQ(g->voxels_copy.get(), copy);
  EXPECT_EQ(g->types.get(), types);

  // Without types the copy has none, and the swap moves only the voxels.
  auto plain = quiet_grid(2, 2, 2);
  plain->make_copy();
  EXPECT_EQ(plain->types_copy, nullptr);
  plain->swap_copy();
  EXPECT_EQ(plain->types, nullptr);
}

// A copy that the address space cannot hold ends the process as init does.
void copy_beyond_address_space() {
  std::cout.rdbuf(std::cerr.rdbuf());
  Voxels grid;
  grid.init(1000, 1000, 200, 0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  rlim_t limit = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + (100L << 20));
  rlimit as{limit, limit};
  setrlimit(RLIMIT_AS, &as);
  grid.make_copy();
}

TEST(VoxelsCopyDeathTest, CopyThatCannotBeAllocated) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more than the limit allows";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(copy_beyond_address_space(), testing::ExitedWithCode(1),
              "  Error: could not allocate memory for 200 million voxels\n$");
}

TEST(VoxelsCopy, AndWithCopy) {
  auto g = quiet_grid(4, 1, 1);
  const unsigned char values[] = {0, 1, 1, 3};
  std::copy(values, values + 4, g->voxels.get());
  g->make_copy();
  capture_stdout([&] { g->invert(); });
  g->and_with_copy();
  EXPECT_EQ(voxel_bytes(*g), (std::vector<unsigned char>{0, 0, 0, 2}));  // 3 & 254

  g->voxels_copy[0] = 3, g->voxels_copy[1] = 2;
  g->voxels[0] = 1, g->voxels[1] = 1;
  g->and_with_copy();
  EXPECT_EQ(g->voxels[0], 1);
  EXPECT_EQ(g->voxels[1], 0);
}

// A type array or copy left shorter than the grid by a change of extents is
// not there for any operation; ASan sees every access beyond it.
TEST(VoxelsCopy, ShortArraysCountAsAbsent) {
  auto g = quiet_grid(2, 2, 1, 1);
  std::fill(g->voxels.get(), g->voxels.get() + 4, 1);
  g->set_types(4);
  g->types[0] = 132;
  g->make_copy();
  capture_stdout([&] { g->expand(); });  // 2x2x1 becomes 2x2x2: the arrays of 4 stay
  ASSERT_EQ(g->nr_voxels, 8);
  ASSERT_FALSE(g->has_types());
  ASSERT_FALSE(g->has_copy());
  const std::vector<unsigned char> types_before = type_bytes(*g, 4);
  const std::vector<std::pair<const char*, std::function<std::string()>>> uses = {
      {"clear", [&] { return capture_stdout([&] { g->clear(1); }); }},
      {"set_types", [&] { return capture_stdout([&] { g->set_types(2); }); }},
      {"clear_mark_bits", [&] { return capture_stdout([&] { g->clear_mark_bits(); }); }},
      {"find_feature_points", [&] { return capture_stdout([&] { g->find_feature_points(); }); }},
      {"dilate", [&] { return capture_stdout([&] { g->dilate(); }); }},
      {"mark_all_simple", [&] { return capture_stdout([&] { g->mark_all_simple(); }); }},
      {"swap_copy", [&] { return capture_stdout([&] { g->swap_copy(); }); }},
      {"and_with_copy", [&] { return capture_stdout([&] { g->and_with_copy(); }); }},
      {"operator<<", [&] { return capture_stdout([&] { std::cout << *g; }); }},
  };
  std::string said;
  for (const auto& use : uses) said += use.second();
  EXPECT_NE(said.find("Voxels::swap_copy error: no copy available\n"), std::string::npos);
  EXPECT_NE(said.find("Voxels::and_with_copy error: no copy available\n"), std::string::npos);
  EXPECT_NE(said.find("  marked 8 voxels\n"), std::string::npos);
  EXPECT_EQ(type_bytes(*g, 4), types_before);
  EXPECT_EQ(voxel_bytes(*g), std::vector<unsigned char>(8, 1));

  // A new copy at the new size is a copy again; the border drops it.
  g->make_copy();
  EXPECT_TRUE(g->has_copy());
  EXPECT_FALSE(g->has_types_copy());
  capture_stdout([&] { g->add_border(false); });
  EXPECT_EQ(g->voxels_copy, nullptr);
  EXPECT_FALSE(g->has_types());
}

TEST(VoxelsCopy, Votes) {
  // width 3, height 2, depth 4: the image is 3 x 2 whatever the axis.
  auto g = quiet_grid(3, 2, 4);
  const unsigned char image[6] = {1, 2, 3, 0, 0, 5};  // votes at (c, r) = (0,0), (2,0), (2,1)
  struct Case {
    int axis, direction, slice;
    std::vector<std::array<int, 3>> voted;  // (x, y, z)
  };
  const Case cases[] = {
      {0, 1, 2, {{2, 0, 0}, {2, 2, 0}, {2, 2, 1}}},
      {0, 0, 2, {{2, 2, 0}, {2, 0, 0}, {2, 0, 1}}},
      {0, -5, 3, {{3, 2, 0}, {3, 0, 0}, {3, 0, 1}}},
      {1, 1, 1, {{0, 1, 0}, {2, 1, 0}, {2, 1, 1}}},
      {2, 1, 1, {{0, 0, 1}, {2, 0, 1}, {2, 1, 1}}},
      {0, 1, 4, {}},   // beyond depth
      {1, 1, -1, {}},  // before the first y
      {2, 1, 2, {}},   // beyond height
  };
  for (const Case& c : cases) {
    capture_stdout([&] { g->clear(); });
    EXPECT_EQ(capture_stdout([&] { g->vote(image, c.axis, c.direction, c.slice); }), "");
    std::vector<unsigned char> expected(g->nr_voxels, 0);
    for (auto v : c.voted) expected[g->get_index(v[0], v[1], v[2])]++;
    EXPECT_EQ(voxel_bytes(*g), expected) << c.axis << " " << c.direction << " " << c.slice;
  }
  capture_stdout([&] { g->clear(); });
  EXPECT_EQ(capture_stdout([&] { g->vote(image, 3, 1, 0); }),
            "Voxels::vote error: unknown axis 3\n");
  EXPECT_EQ(capture_stdout([&] { g->vote(image, -1, 1, 0); }),
            "Voxels::vote error: unknown axis -1\n");
  EXPECT_EQ(voxel_bytes(*g), std::vector<unsigned char>(24, 0));

  // A pixel whose voxel lies beyond depth casts nothing: width 4, depth 2.
  auto narrow = quiet_grid(4, 1, 2);
  const unsigned char row[4] = {1, 1, 1, 1};
  narrow->vote(row, 2, 1, 0);
  EXPECT_EQ(voxel_bytes(*narrow), (std::vector<unsigned char>{1, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(VoxelsCopy, ProcessVotes) {
  // One voxel per slice x, voted for by a one-pixel image: two votes are not
  // enough, three are, 256 wrap to 0 and 257 to 1.
  auto g = quiet_grid(1, 1, 4);
  const unsigned char pixel[1] = {1};
  const int votes[4] = {2, 3, 256, 257};
  for (int x = 0; x < 4; x++) {
    for (int k = 0; k < votes[x]; k++) g->vote(pixel, 0, 1, x);
  }
  EXPECT_EQ(voxel_bytes(*g), (std::vector<unsigned char>{2, 3, 0, 1}));
  EXPECT_EQ(capture_stdout([&] { g->process_votes(); }), "Voxels::process_votes\n");
  EXPECT_EQ(voxel_bytes(*g), (std::vector<unsigned char>{0, 1, 0, 0}));
}

// Dilation as the neighbour walk defines it, one voxel at a time.
void plain_dilate(Voxels& g) {
  g.init_neighbour_offsets();
  for (int x = 1; x < g.depth - 1; x++) {
    for (int z = 1; z < g.height - 1; z++) {
      for (int y = 1; y < g.width - 1; y++) {
        int i = g.get_index(x, y, z);
        if (g.voxels[i] != 1) continue;
        for (int k = 0; k < 26; k++) {
          int n = i + g.nb26_offsets[k];
          if (g.voxels[n] == 0) g.voxels[n] = 3;
        }
      }
    }
  }
  for (int i = 0; i < g.nr_voxels; i++) {
    if (g.voxels[i] != 3) continue;
    g.voxels[i] = 1;
    if (g.types) g.types[i] = 1;
  }
}

TEST(VoxelsCopy, DilateMatchesNeighbourWalk) {
  std::mt19937 random(5);
  const int extents[][3] = {{1, 1, 1}, {2, 5, 5},  {5, 2, 5}, {3, 3, 3},
                            {4, 7, 5}, {9, 8, 10}, {33, 5, 4}};
  for (const auto& e : extents) {
    for (double density : {0.02, 0.2}) {
      auto g = quiet_grid(e[0], e[1], e[2], 1);
      auto want = quiet_grid(e[0], e[1], e[2], 1);
      for (int i = 0; i < g->nr_voxels; i++) {
        unsigned char v = random() % 1000 < density * 1000 ? 1 + random() % 3 : 0;
        g->voxels[i] = want->voxels[i] = v;
        g->types[i] = want->types[i] = 7;
      }
      EXPECT_EQ(capture_stdout([&] { g->dilate(); }), "Voxels::dilate\n");
      plain_dilate(*want);
      EXPECT_EQ(voxel_bytes(*g), voxel_bytes(*want)) << e[0] << " " << e[1] << " " << e[2];
      EXPECT_EQ(type_bytes(*g, g->nr_voxels), type_bytes(*want, want->nr_voxels));
    }
  }
  // One voxel at (2, 2, 2) of 5x5x5 becomes the cube (1..3)^3; on the outer
  // layer, or of value 2, it spreads nowhere.
  auto g = quiet_grid(5, 5, 5);
  g->voxels[g->get_index(2, 2, 2)] = 1;
  g->voxels[g->get_index(0, 4, 2)] = 1;
  g->voxels[g->get_index(4, 0, 0)] = 2;
  capture_stdout([&] { g->dilate(); });
  int set = 0;
  for (int i = 0; i < g->nr_voxels; i++) set += g->voxels[i] != 0;
  EXPECT_EQ(set, 27 + 2);
  EXPECT_EQ(g->voxels[g->get_index(1, 1, 1)], 1);
  EXPECT_EQ(g->voxels[g->get_index(3, 3, 3)], 1);
  EXPECT_EQ(g->voxels[g->get_index(4, 0, 0)], 2);
}

TEST(VoxelsCopy, InvertAndNoise) {
  auto g = quiet_grid(4, 1, 1);
  const unsigned char values[] = {0, 1, 2, 255};
  std::copy(values, values + 4, g->voxels.get());
  EXPECT_EQ(capture_stdout([&] { g->invert(); }), "Voxels::invert\n");
  EXPECT_EQ(voxel_bytes(*g), (std::vector<unsigned char>{1, 0, 255, 2}));
  capture_stdout([&] { g->invert(); });
  EXPECT_EQ(voxel_bytes(*g), (std::vector<unsigned char>{0, 1, 2, 255}));
  EXPECT_EQ(capture_stdout([&] { g->add_noise(0.05); }),
            "Voxels::add_noise(0.05)   DISABLED for now\n");
  EXPECT_EQ(capture_stdout([&] { g->add_noise(0.000001); }),
            "Voxels::add_noise(1e-06)   DISABLED for now\n");
  EXPECT_EQ(voxel_bytes(*g), (std::vector<unsigned char>{0, 1, 2, 255}));
}

TEST(VoxelsCopy, RectangleSums) {
  // width 4 (y), height 3 (z), depth 5 (x); voxel value = 1 + x + z + y, and
  // one voxel of 200.
  auto g = quiet_grid(4, 3, 5);
  for (int x = 0; x < 5; x++) {
    for (int z = 0; z < 3; z++) {
      for (int y = 0; y < 4; y++) g->voxels[g->get_index(x, y, z)] = 1 + x + z + y;
    }
  }
  g->voxels[g->get_index(4, 3, 2)] = 200;
  auto plain = [&](int x0, int x1, int z0, int z1, int y0, int y1) {
    int sum = 0;
    for (int x = std::max(x0, 0); x < std::min(x1, 5); x++) {
      for (int z = std::max(z0, 0); z < std::min(z1, 3); z++) {
        for (int y = std::max(y0, 0); y < std::min(y1, 4); y++)
          sum += g->voxels[g->get_index(x, y, z)];
      }
    }
    return sum;
  };
  // sum_rect_z(z, x end, x start, y start, y end)
  EXPECT_EQ(g->sum_rect_z(1, 4, 1, 0, 4), plain(1, 4, 1, 2, 0, 4));
  EXPECT_EQ(g->sum_rect_z(2, 5, 0, 3, 4), plain(0, 5, 2, 3, 3, 4));
  EXPECT_EQ(g->sum_rect_z(2, 9, -3, -1, 7), plain(0, 5, 2, 3, 0, 4));
  // sum_rect_y(y, z end, z start, x end, x start)
  EXPECT_EQ(g->sum_rect_y(3, 3, 1, 5, 2), plain(2, 5, 1, 3, 3, 4));
  EXPECT_EQ(g->sum_rect_y(0, 10, -10, 10, -10), plain(0, 5, 0, 3, 0, 1));
  // sum_rect_x(x, z end, z start, y start, y end)
  EXPECT_EQ(g->sum_rect_x(4, 3, 0, 1, 4), plain(4, 5, 0, 3, 1, 4));
  EXPECT_EQ(g->sum_rect_x(0, 2, 1, -2, 2), plain(0, 1, 1, 2, 0, 2));
  // Empty ranges and fixed coordinates outside the grid give 0.
  for (int r :
       {g->sum_rect_z(1, 3, 3, 0, 4), g->sum_rect_z(1, 4, 0, 2, 2), g->sum_rect_y(1, 1, 2, 5, 0),
        g->sum_rect_x(2, 3, 0, 4, 1), g->sum_rect_z(3, 5, 0, 0, 4), g->sum_rect_y(-1, 3, 0, 5, 0),
        g->sum_rect_x(5, 3, 0, 0, 4)}) {
    EXPECT_EQ(r, 0);
  }
}

}  // namespace
