// The fast methods against the brute-force ones they stand in for: the same
// values, lists and lines on many grids.
#include <gtest/gtest.h>

#include <vector>

#include "VolumeBoundary.h"
#include "VoxelDT.h"
#include "dt_fixtures.h"

namespace {

struct GridShape {
  int width, height, depth;
};

// Extents of 1, lopsided grids and lines long enough to saturate.
const GridShape kLopsided[] = {{1, 1, 1},  {1, 1, 40},   {40, 1, 1},  {1, 40, 1},
                               {2, 3, 60}, {60, 2, 3},   {3, 60, 2},  {7, 1, 9},
                               {1, 9, 7},  {30, 3, 520}, {3, 2, 700}, {1, 700, 1}};

// Fills grid with set voxels of the given density in percent.
void random_fill(Voxels& grid, TestRandom& random, int density) {
  for (int i = 0; i < grid.nr_voxels; i++) grid.voxels[i] = random.below(100) < density;
}

// The grids of one differential test: random ones of every density, the
// lopsided ones nearly full, and every benchmark shape at a small size.
template <typename Check>
void for_each_grid(int with_types, Check check) {
  TestRandom random(11);
  for (int k = 0; k < 60; k++) {
    Voxels grid;
    size_grid(grid, 1 + random.below(9), 1 + random.below(9), 1 + random.below(9), with_types);
    random_fill(grid, random, 10 + random.below(91));
    check(grid, "random " + std::to_string(k));
  }
  for (const GridShape& s : kLopsided) {
    Voxels grid;
    size_grid(grid, s.width, s.height, s.depth, with_types);
    random_fill(grid, random, 99);
    check(grid, "lopsided " + std::to_string(s.width) + "x" + std::to_string(s.height) + "x" +
                    std::to_string(s.depth));
  }
  for (const char* name : shape_names) {
    Voxels grid;
    load_shape(grid, make_shape(name, 17), with_types);
    check(grid, name);
  }
}

TEST(SquaredLine, EnvelopeEqualsBruteForce) {
  TestRandom random(3);
  const int lengths[] = {1, 2, 3, 5, 17, 64, 300, 1000};
  // Value ranges: small, near the saturation limit, and mixed with zeros.
  const int ranges[][2] = {{0, 50}, {60000, 65534}, {65534, 65534}, {0, 65534}, {1, 4}};
  for (int n : lengths) {
    for (const auto& range : ranges) {
      for (int zeros : {0, 1, 20}) {
        std::vector<uint16_t> g(n), slow(n), fast(n);
        std::vector<int> scratch(2 * n);
        for (int i = 0; i < n; i++) {
          bool zero = random.below(100) < zeros;
          g[i] = zero ? 0 : uint16_t(range[0] + random.below(range[1] - range[0] + 1));
        }
        squared_line_brute_force(g.data(), n, slow.data());
        squared_line_envelope(g.data(), n, fast.data(), scratch.data());
        ASSERT_EQ(fast, slow) << "n " << n << ", values " << range[0] << " to " << range[1];
      }
    }
  }
}

using Differential = StillClock;

TEST_F(Differential, SquaredTransform) {
  for_each_grid(0, [](Voxels& grid, const std::string& name) {
    VoxelDT fast(&grid), slow(&grid);
    std::string fast_lines = capture_stdout([&] { fast.compute_squared_edt(); });
    std::string slow_lines = capture_stdout([&] { slow.compute_squared_edt_brute_force(); });
    ASSERT_EQ(values_of(fast), values_of(slow)) << name;
    ASSERT_EQ(fast_lines, slow_lines) << name;
  });
}

TEST_F(Differential, SquaredTransformSaturates) {
  Voxels grid;
  // The planes outside the grid along x are 300 voxels from the middle.
  size_grid(grid, 300, 2, 600);
  std::fill_n(grid.voxels.get(), grid.nr_voxels, 1);
  grid.voxels[0] = 0;
  VoxelDT fast(&grid), slow(&grid);
  capture_stdout([&] {
    fast.compute_squared_edt();
    slow.compute_squared_edt_brute_force();
  });
  std::vector<uint16_t> values = values_of(fast);
  ASSERT_EQ(values, values_of(slow));
  EXPECT_EQ(*std::max_element(values.begin(), values.end()), 65534);
}

TEST_F(Differential, ComputeBfDt) {
  for_each_grid(1, [](Voxels& grid, const std::string& name) {
    std::vector<unsigned char> bytes(grid.voxels.get(), grid.voxels.get() + grid.nr_voxels);
    // A mark on some type values, which set_types clears.
    for (int i = 0; i < grid.nr_voxels; i += 3) grid.types[i] = 128;
    Voxels copy;
    size_grid(copy, grid.width, grid.height, grid.depth, 1);
    std::copy(bytes.begin(), bytes.end(), copy.voxels.get());
    VoxelDT fast_dt(&grid), slow_dt(&copy);
    VolumeBoundary fast(&grid, &fast_dt), slow(&copy, &slow_dt);
    std::string fast_lines = capture_stdout([&] { fast.compute_bf_dt(); });
    std::string slow_lines = capture_stdout([&] { slow.compute_bf_dt_brute_force(); });
    ASSERT_EQ(values_of(fast_dt), values_of(slow_dt)) << name;
    ASSERT_EQ(fast_lines, slow_lines) << name;
    ASSERT_EQ(std::vector<unsigned char>(grid.types.get(), grid.types.get() + grid.nr_voxels),
              std::vector<unsigned char>(copy.types.get(), copy.types.get() + copy.nr_voxels))
        << name;
    ASSERT_EQ(fast.current_boundary, slow.current_boundary);
    ASSERT_EQ(fast.nr_boundary_voxels[fast.current_boundary],
              slow.nr_boundary_voxels[slow.current_boundary]);
  });
}

// Distances beyond the 16-bit range, one line of set voxels per axis.
TEST_F(Differential, ComputeBfDtSaturates) {
  const GridShape lines[] = {{1, 1, 600}, {600, 1, 1}, {1, 600, 1}, {200, 200, 1}};
  for (const GridShape& s : lines) {
    Voxels a, b;
    size_grid(a, s.width, s.height, s.depth, 1);
    size_grid(b, s.width, s.height, s.depth, 1);
    std::fill_n(a.voxels.get(), a.nr_voxels, 1);
    std::fill_n(b.voxels.get(), b.nr_voxels, 1);
    a.voxels[0] = b.voxels[0] = 0;
    VoxelDT dt_a(&a), dt_b(&b);
    VolumeBoundary fast(&a, &dt_a), slow(&b, &dt_b);
    capture_stdout([&] {
      fast.compute_bf_dt();
      slow.compute_bf_dt_brute_force();
    });
    std::vector<uint16_t> values = values_of(dt_a);
    ASSERT_EQ(values, values_of(dt_b));
    EXPECT_EQ(values.back(), 65534);
  }
}

TEST_F(Differential, SortBoundary) {
  TestRandom random(5);
  auto same_order = [](Voxels& grid, const std::vector<int>& list, const std::string& name) {
    VolumeBoundary fast(&grid, nullptr), slow(&grid, nullptr);
    for (int v : list) {
      fast.add_boundary_voxel(v);
      slow.add_boundary_voxel(v);
    }
    capture_stdout([&] {
      fast.sort_boundary();
      slow.sort_boundary_brute_force();
    });
    const int* a = fast.boundary_voxels[0].get();
    const int* b = slow.boundary_voxels[0].get();
    ASSERT_EQ(std::vector<int>(a, a + list.size()), std::vector<int>(b, b + list.size())) << name;
  };
  // Random lists with repeated voxels on random grids.
  for (int k = 0; k < 80; k++) {
    Voxels grid;
    size_grid(grid, 1 + random.below(8), 1 + random.below(8), 1 + random.below(8));
    std::vector<int> list(random.below(3 * grid.nr_voxels + 1));
    for (int& v : list) v = random.below(grid.nr_voxels);
    same_order(grid, list, "random " + std::to_string(k));
  }
  // The boundary of every shape, and the fronts of a chamfer distance with
  // a voxel once per lowering.
  for (const char* name : shape_names) {
    Voxels grid;
    load_shape(grid, make_shape(name, 17));
    VoxelDT dt(&grid);
    VolumeBoundary boundary(&grid, &dt);
    capture_stdout([&] { boundary.find_boundary(-1); });
    for (int step = 0; step < 4; step++) {
      const int* list = boundary.boundary_voxels[boundary.current_boundary].get();
      same_order(
          grid,
          std::vector<int>(list, list + boundary.nr_boundary_voxels[boundary.current_boundary]),
          std::string(name) + " step " + std::to_string(step));
      boundary.step_boundary(127, -1);
    }
  }
}

}  // namespace
