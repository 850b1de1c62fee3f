// The bounding box, cropping, expansion, downsampling, axis swaps and the
// sphere sample.
#include <gtest/gtest.h>

#include <array>

#include "grid_test_util.h"

namespace {

// Packs the box into one array so a test can compare all nine values in one check: the minimum
// corner, the maximum corner, then the size, each in x, z, y order.
std::array<int, 9> box_of(const Voxels& g) {
  return {g.bbox_min[0], g.bbox_min[1],  g.bbox_min[2],  g.bbox_max[0], g.bbox_max[1],
          g.bbox_max[2], g.bbox_size[0], g.bbox_size[1], g.bbox_size[2]};
}

TEST(VoxelsResample, BoundingBox) {
  auto g = quiet_grid(4, 4, 8);
  int count = -1;
  EXPECT_EQ(capture_stdout([&] { count = g->compute_bounding_box(); }),
            "Voxels::compute_bounding_box\n");
  // An empty grid counts no voxels and leaves every box value at zero.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(box_of(*g), (std::array<int, 9>{}));

  // (x, y, z) = (5, 1, 2) gives (5, 2, 1) in the order x, z, y.
  g->voxels[g->get_index(5, 1, 2)] = 1;
  capture_stdout([&] { count = g->compute_bounding_box(); });
  EXPECT_EQ(count, 1);
  // One voxel gives the same corner for minimum and maximum, and a size of 1 along every axis.
  EXPECT_EQ(box_of(*g), (std::array<int, 9>{5, 2, 1, 5, 2, 1, 1, 1, 1}));
  int lo[3], hi[3];
  g->get_bounding_box(lo, hi);
  EXPECT_EQ((std::array<int, 6>{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]}),
            (std::array<int, 6>{5, 2, 1, 5, 2, 1}));

  // Random sparse grids against a voxel by voxel box.
  std::mt19937 random(9);
  for (auto e : std::vector<std::array<int, 3>>{{1, 1, 1}, {17, 3, 5}, {40, 9, 7}, {9, 30, 2}}) {
    for (double density : {0.001, 0.01, 0.5}) {
      auto r = quiet_grid(e[0], e[1], e[2]);
      fill_random(*r, random, density);
      // The minimum starts at the extents (depth, height, width, matching the x, z, y order), and
      // the maximum starts at -1, so the first set voxel replaces both.
      std::array<int, 9> want = {r->depth, r->height, r->width, -1, -1, -1, 0, 0, 0};
      int n = 0;
      for (int x = 0; x < r->depth; x++) {
        for (int z = 0; z < r->height; z++) {
          for (int y = 0; y < r->width; y++) {
            if (!r->voxels[r->get_index(x, y, z)]) continue;
            n++;
            int c[3] = {x, z, y};
            for (int k = 0; k < 3; k++) {
              want[k] = std::min(want[k], c[k]);
              want[3 + k] = std::max(want[3 + k], c[k]);
            }
          }
        }
      }
      // With no set voxel the expected box is all zeros, as for the empty grid above, not the
      // start values.
      if (n == 0) want = {};
      // Size is max - min + 1 per axis; for example, x from 2 to 5 gives 4.
      for (int k = 0; k < 3 && n; k++) want[6 + k] = want[3 + k] - want[k] + 1;
      capture_stdout([&] { count = r->compute_bounding_box(); });
      EXPECT_EQ(count, n);
      EXPECT_EQ(box_of(*r), want);
    }
  }
}

TEST(VoxelsResample, FilledAreaAndCrop) {
  auto g = quiet_grid(4, 4, 8);
  EXPECT_EQ(capture_stdout([&] { g->print_filled_area(); }),
            "Voxels::print_filled_area\nVoxels::compute_bounding_box\n"
            "  area filled: 0 x 0 x 0\n  integer bounding box: [0,0,0] - [0,0,0]\n");
  // Cropping an empty grid prints no new size and keeps all 4 * 4 * 8 = 128 voxels.
  EXPECT_EQ(capture_stdout([&] { g->crop(); }), "Voxels::crop\nVoxels::compute_bounding_box\n");
  EXPECT_EQ(g->nr_voxels, 128);

  g->voxels[g->get_index(5, 1, 2)] = 1;
  g->voxels[g->get_index(6, 3, 0)] = 1;
  // Voxels at (5, 1, 2) and (6, 3, 0): x runs 5..6, z runs 0..2 and y runs 1..3, hence 2 x 3 x 3
  // and the corners printed in x, z, y order.
  EXPECT_EQ(capture_stdout([&] { g->print_filled_area(); }),
            "Voxels::print_filled_area\nVoxels::compute_bounding_box\n"
            "  area filled: 2 x 3 x 3\n  integer bounding box: [5,0,1] - [6,2,3]\n");
  // Crop keeps 2 * 3 * 3 = 18 voxels, then reports the area again, now starting at the origin.
  EXPECT_EQ(capture_stdout([&] { g->crop(); }),
            "Voxels::crop\nVoxels::compute_bounding_box\n  new size: 18\n"
            "Voxels::print_filled_area\nVoxels::compute_bounding_box\n"
            "  area filled: 2 x 3 x 3\n  integer bounding box: [0,0,0] - [1,2,2]\n");
  EXPECT_EQ((std::array<int, 5>{g->depth, g->height, g->width, g->slice_size, g->nr_voxels}),
            (std::array<int, 5>{2, 3, 3, 9, 18}));
  std::vector<unsigned char> want(18, 0);
  want[0 * 9 + 2 * 3 + 0] = 1;  // (5, 1, 2) - (5, 1, 0)
  want[1 * 9 + 0 * 3 + 2] = 1;  // (6, 3, 0) - (5, 1, 0)
  EXPECT_EQ(voxel_bytes(*g), want);
  // A second crop of an already tight grid leaves the bytes as they are.
  capture_stdout([&] { g->crop(); });
  EXPECT_EQ(voxel_bytes(*g), want);

  auto one = quiet_grid(3, 3, 3);
  one->voxels[13] = 7;
  // A single voxel crops to a one-voxel grid that keeps its value, 7, not just a set flag.
  EXPECT_NE(capture_stdout([&] { one->crop(); }).find("  new size: 1\n"), std::string::npos);
  EXPECT_EQ(voxel_bytes(*one), std::vector<unsigned char>{7});
}

TEST(VoxelsResample, Expand) {
  struct Case {
    int w, h, d, cube;
  };
  // The cube side is the largest extent: {2, 2, 6} gives 6 and {3, 5, 1} gives 5.
  for (Case c : {Case{4, 4, 2, 4}, Case{2, 2, 6, 6}, Case{3, 5, 1, 5}, Case{3, 3, 3, 3}}) {
    auto g = quiet_grid(c.w, c.h, c.d);
    // Values 1 to 7 make every voxel set and let misplaced bytes show up.
    for (int i = 0; i < g->nr_voxels; i++) g->voxels[i] = 1 + i % 7;
    auto before = voxel_bytes(*g);
    std::string n = std::to_string(c.cube);
    EXPECT_EQ(capture_stdout([&] { g->expand(); }), "Voxels::expand\n  new dimensions [" + n +
                                                        " x " + n + " x " + n +
                                                        "]\nVoxels::compute_bounding_box\n");
    ASSERT_EQ(
        (std::array<int, 5>{g->width, g->height, g->depth, g->slice_size, g->nr_voxels}),
        (std::array<int, 5>{c.cube, c.cube, c.cube, c.cube * c.cube, c.cube * c.cube * c.cube}));
    for (int x = 0; x < c.cube; x++) {
      for (int z = 0; z < c.cube; z++) {
        for (int y = 0; y < c.cube; y++) {
          // Old voxels keep their (x, y, z) under the new strides, and the rest are zero. For {2,
          // 2, 6}, (1, 0, 0) moves from byte 4 to byte 36.
          bool old = x < c.d && z < c.h && y < c.w;
          ASSERT_EQ(g->voxels[g->get_index(x, y, z)],
                    old ? before[x * c.w * c.h + z * c.w + y] : 0);
        }
      }
    }
    // Expand recomputes the box, and since every old voxel was set, its x size equals the old
    // depth.
    EXPECT_EQ(g->bbox_size[0], c.d);
  }
  // A cube beyond the data model leaves the grid as it was.
  auto long_row = quiet_grid(2000, 1, 1);
  long_row->voxels[1999] = 1;
  // A side of 2000 would need 8,000,000,000 voxels, so expand prints the error and keeps the
  // extents and data.
  EXPECT_EQ(capture_stdout([&] { long_row->expand(); }),
            "Voxels::expand\n  new dimensions [2000 x 2000 x 2000]\n  error: cube too large\n");
  EXPECT_EQ(long_row->nr_voxels, 2000);
  EXPECT_EQ(long_row->voxels[1999], 1);
}

TEST(VoxelsResample, Downsample) {
  std::mt19937 random(4);
  for (auto e : std::vector<std::array<int, 3>>{{4, 4, 4}, {5, 3, 7}, {6, 8, 2}, {1, 4, 4}}) {
    // Threshold -1 keeps every block and 9 keeps none, since a block holds at most 8 voxels.
    for (int threshold : {-1, 1, 4, 8, 9}) {
      auto g = quiet_grid(e[0], e[1], e[2]);
      fill_random(*g, random, 0.5);
      g->voxels[0] = 5;  // any non-zero byte counts
      auto before = voxel_bytes(*g);
      // Odd extents are truncated; for example, {5, 3, 7} halves to 2, 1, 3.
      const int w = e[0] / 2, h = e[1] / 2, d = e[2] / 2;
      std::vector<unsigned char> want(w * h * d);
      for (int x = 0; x < d; x++) {
        for (int z = 0; z < h; z++) {
          for (int y = 0; y < w; y++) {
            int n = 0;
            for (int k = 0; k < 8; k++) {
              // k walks the 2x2x2 block: k / 4 picks the x offset, k % 2 the y offset and k / 2 %
              // 2 the z offset. The indices use the old strides because g is not downsampled yet.
              n += before[g->get_index(2 * x + k / 4, 2 * y + k % 2, 2 * z + k / 2 % 2)] != 0;
            }
            want[x * w * h + z * w + y] = n >= threshold;
          }
        }
      }
      EXPECT_EQ(capture_stdout([&] { g->downsample(threshold); }), "Voxels::downsample\n");
      ASSERT_EQ((std::array<int, 5>{g->width, g->height, g->depth, g->slice_size, g->nr_voxels}),
                (std::array<int, 5>{w, h, d, w * h, w * h * d}));
      EXPECT_EQ(voxel_bytes(*g), want);
      // Downsample keeps the full-resolution bytes in voxels_copy.
      ASSERT_TRUE(g->voxels_copy);
      EXPECT_EQ(
          std::vector<unsigned char>(g->voxels_copy.get(), g->voxels_copy.get() + before.size()),
          before);
      // The full-resolution bytes come back; the extents stay halved.
      g->swap_copy();
      EXPECT_EQ(std::vector<unsigned char>(g->voxels.get(), g->voxels.get() + before.size()),
                before);
      EXPECT_EQ(g->nr_voxels, w * h * d);
      g->swap_copy();
      EXPECT_EQ(voxel_bytes(*g), want);
    }
  }
}

TEST(VoxelsResample, AxisSwaps) {
  std::mt19937 random(6);
  // Extents beyond one tile of the transposition.
  for (auto e : std::vector<std::array<int, 3>>{{1, 1, 1}, {5, 5, 3}, {37, 37, 2}, {70, 70, 1}}) {
    auto g = quiet_grid(e[0], e[1], e[2]);
    for (int i = 0; i < g->nr_voxels; i++) g->voxels[i] = random() % 256;
    auto before = voxel_bytes(*g);
    // Every case has width equal to height, which swap_yz requires.
    EXPECT_EQ(capture_stdout([&] { g->swap_yz(); }), "Voxels::swap_yz\n");
    for (int x = 0; x < g->depth; x++) {
      for (int a = 0; a < g->height; a++) {
        for (int b = 0; b < g->width; b++) {
          // Within each x slice the y and z coordinates trade places.
          ASSERT_EQ(g->voxels[g->get_index(x, b, a)], before[g->get_index(x, a, b)]);
        }
      }
    }
    // A second swap restores the original bytes.
    capture_stdout([&] { g->swap_yz(); });
    EXPECT_EQ(voxel_bytes(*g), before);
  }
  // Every case has width equal to depth, which swap_xy requires.
  for (auto e : std::vector<std::array<int, 3>>{{1, 1, 1}, {4, 3, 4}, {40, 2, 40}}) {
    auto g = quiet_grid(e[0], e[1], e[2]);
    for (int i = 0; i < g->nr_voxels; i++) g->voxels[i] = random() % 256;
    auto before = voxel_bytes(*g);
    EXPECT_EQ(capture_stdout([&] { g->swap_xy(); }), "Voxels::swap_xy\n");
    for (int z = 0; z < g->height; z++) {
      for (int a = 0; a < g->depth; a++) {
        for (int b = 0; b < g->width; b++) {
          ASSERT_EQ(g->voxels[g->get_index(a, b, z)], before[g->get_index(b, a, z)]);
        }
      }
    }
    capture_stdout([&] { g->swap_xy(); });
    EXPECT_EQ(voxel_bytes(*g), before);
  }
  // Unequal extents: the error line, and nothing moves.
  auto g = quiet_grid(4, 3, 5);
  for (int i = 0; i < g->nr_voxels; i++) g->voxels[i] = i;
  auto before = voxel_bytes(*g);
  EXPECT_EQ(capture_stdout([&] { g->swap_yz(); }),
            "Voxels::swap_yz\n  error: swap_yz needs width = height\n");
  EXPECT_EQ(capture_stdout([&] { g->swap_xy(); }),
            "Voxels::swap_xy\n  error: swap_xy needs width = depth\n");
  EXPECT_EQ(voxel_bytes(*g), before);
}

TEST(VoxelsResample, SampleSphere) {
  auto g = quiet_grid(8, 8, 8);
  g->voxels[g->get_index(4, 4, 4)] = 1;
  // The value 9 marks pixels the sampler never wrote.
  std::vector<unsigned char> image(64 * 64, 9);
  // Radius 0 samples only the centre voxel (4, 4, 4), so every pixel reads 1 and nothing is
  // printed.
  EXPECT_EQ(capture_stdout([&] { g->sample_sphere(0, image.data()); }), "");
  EXPECT_EQ(image, std::vector<unsigned char>(64 * 64, 1));

  std::fill(image.begin(), image.end(), 9);
  // The refused radius leaves every pixel at 9.
  EXPECT_EQ(capture_stdout([&] { g->sample_sphere(5, image.data()); }),
            "  Error: maximum radius is 4\n");
  EXPECT_EQ(image, std::vector<unsigned char>(64 * 64, 9));

  // Radius 4 on a full grid: the +z pole lies at z = 8, beyond the grid, and
  // samples 0; the equator (j = 16) lies inside.
  std::fill(g->voxels.get(), g->voxels.get() + g->nr_voxels, 1);
  g->sample_sphere(4, image.data());
  // Row k is the theta step and column j is the phi step, as used by the check below.
  for (int k = 0; k < 64; k++) {
    EXPECT_EQ(image[64 * k + 0], 0) << k;
    EXPECT_EQ(image[64 * k + 16], 1) << k;
    EXPECT_EQ(image[64 * k + 32], 1) << k;  // z = 0
  }
  // A half-filled grid (y < 4 empty) against the sample points directly.
  for (int i = 0; i < g->nr_voxels; i++) g->voxels[i] = i % 8 >= 4;
  g->sample_sphere(3, image.data());
  const double pi = 3.141592653589793;
  for (int k = 0; k < 64; k++) {
    for (int j = 0; j < 64; j++) {
      // Theta takes the centre of each of 64 bins across (0, pi), and phi steps by 2 * pi / 64.
      double theta = (2 * k + 1) * pi / 128, phi = j * 2 * pi / 64;
      // int() truncates toward zero, so a small negative offset still lands on y = 4. For example,
      // an offset of -0.6 gives y = 4, which is set.
      int y = 4 + int((3 * std::sin(phi)) * std::sin(theta));
      ASSERT_EQ(image[64 * k + j], y >= 4 ? 1 : 0) << k << " " << j;
    }
  }
}

}  // namespace
