/*
 * Checks the distance-transform pieces one at a time: the chamfer weight table, VoxelDTData's
 * sliced 16-bit storage and the asserts that refuse sizes it cannot hold, and VoxelDT's squared
 * transform, chamfer pass, seed search, median, printing and resizing when its grid changes. Each
 * test sizes a Voxels grid with size_grid, builds a VoxelDT on it and writes values directly
 * through at(). Console output is captured and compared exactly, so changing any printed message
 * breaks these tests. The squared-transform test runs under StillClock so its timer lines are
 * fixed.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <sstream>
#include <type_traits>

#include "ChamferMetric.h"
#include "VolumeBoundary.h"
#include "VoxelDT.h"
#include "VoxelDTData.h"
#include "VoxelDataStructure.h"
#include "dt_fixtures.h"

// Allocation failure is part of what these tests check; under AddressSanitizer
// a failed allocation must come back as null, as it does without it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

// These types must be neither copy-constructible nor copy-assignable; adding either one stops this
// file from compiling.
static_assert(!std::is_copy_constructible_v<ChamferMetric> &&
              !std::is_copy_assignable_v<ChamferMetric>);
static_assert(!std::is_copy_constructible_v<VoxelDTData> &&
              !std::is_copy_assignable_v<VoxelDTData>);
static_assert(!std::is_copy_constructible_v<VoxelDT> && !std::is_copy_assignable_v<VoxelDT>);
static_assert(!std::is_copy_constructible_v<VoxelBoundary> &&
              !std::is_copy_assignable_v<VoxelBoundary>);
static_assert(!std::is_copy_constructible_v<VolumeBoundary> &&
              !std::is_copy_assignable_v<VolumeBoundary>);

// The weights of the face, edge and corner cells and of the centre.
std::vector<int> weights_by_kind(const ChamferMetric& m) {
  // In the 3x3x3 neighbourhood, cell 9a+3b+c has coordinates a, b and c, each 0 to 2, and 13 is
  // the centre. Cell 4 (0,1,1) differs from the centre in one coordinate, so it is a face cell;
  // cell 1 (0,0,1) differs in two, an edge; cell 0 differs in all three, a corner.
  const int face = 4, edge = 1, corner = 0;
  return {m.get_weight(face), m.get_weight(edge), m.get_weight(corner), m.get_weight(13)};
}

TEST(ChamferMetric, TablePointsAtTheWeightFields) {
  ChamferMetric metric;
  int sum = 0;
  // With the default weights 3, 4 and 5, the 27 cells sum to 6 faces x 3 + 12 edges x 4 + 8
  // corners x 5 = 106, and the centre adds 0.
  for (int cell = 0; cell < 27; cell++) sum += metric.get_weight(cell);
  EXPECT_EQ(sum, 6 * 3 + 12 * 4 + 8 * 5);
  for (int cell : {4, 10, 12, 14, 16, 22}) EXPECT_EQ(metric.get_weight(cell), 3) << cell;
  for (int cell : {1, 3, 5, 7, 9, 11, 15, 17, 19, 21, 23, 25}) {
    EXPECT_EQ(metric.get_weight(cell), 4) << cell;
  }
  for (int cell : {0, 2, 6, 8, 18, 20, 24, 26}) EXPECT_EQ(metric.get_weight(cell), 5) << cell;
  EXPECT_EQ(metric.get_weight(13), 0);

  // The constructor takes the weights in the order face, edge, corner.
  EXPECT_EQ(weights_by_kind(ChamferMetric(1, 2, 3)), (std::vector<int>{1, 2, 3, 0}));
  metric.set(7, 8, 9);
  EXPECT_EQ(weights_by_kind(metric), (std::vector<int>{7, 8, 9, 0}));
  // Writing the field directly changes what get_weight returns for all six face cells, with no
  // call to set.
  metric.face_weight = 2;
  EXPECT_EQ(weights_by_kind(metric), (std::vector<int>{2, 8, 9, 0}));
  for (int cell : {4, 10, 12, 14, 16, 22}) EXPECT_EQ(metric.get_weight(cell), 2) << cell;
}

TEST(VoxelDTData, SlicesAndPositions) {
  // With 4 slices of 3 x 2, slice_size is 6 and flat index i is dt[i / 6][i % 6]: 13 is dt[2][1]
  // and 23 is dt[3][5].
  VoxelDTData data(4, 3, 2);
  EXPECT_EQ(data.nr_slices, 4);
  EXPECT_EQ(data.slice_size, 6);
  EXPECT_EQ(data.at(13), &data.dt[2][1]);
  EXPECT_EQ(data.at(23), &data.dt[3][5]);
  *data.at(13) = 0xFFFF;
  EXPECT_EQ(data.get(13), 65535);
  *data.at(0) = 7;
  EXPECT_EQ(data.dt[0][0], 7);

  // Zero slices still give a non-null slice table.
  VoxelDTData none(0, 3, 2);
  EXPECT_EQ(none.nr_slices, 0);
  EXPECT_NE(none.dt, nullptr);
}

// Leaves this process little more address space than it already holds.
void limit_memory() {
  // If statm cannot be read, pages stays 0 and the limit is 256 MiB alone.
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  // The first statm field is the process size in pages; a page is taken to be 4096 bytes, and 256
  // MiB is added on top.
  rlim_t limit = rlim_t(pages) * 4096 + (rlim_t(256) << 20);
  struct rlimit r = {limit, limit};
  setrlimit(RLIMIT_AS, &r);
}

// Each death message must name VoxelDTData.cc and a line number.
TEST(VoxelDTDataDeathTest, ValuesThatCannotBeHadEndTheProcess) {
  const std::string where = ", file voxel/VoxelDTData\\.cc, line [0-9]+";
  // A slice beyond the data model is refused before anything is allocated.
  EXPECT_DEATH(VoxelDTData(1, 65536, 65536), "Assertion failed: .*" + where);
  EXPECT_DEATH(VoxelDTData(1, -1, 5), "Assertion failed: .*" + where);
  // 46340 x 46340 is 2147395600 voxels, just under 2^31, so the slice size fits in an int, but at
  // 2 bytes a voxel one slice is about 4 GB. Under the 256 MiB limit that allocation fails, and
  // the assert on dt[i] fires.
  EXPECT_DEATH(
      {
        limit_memory();
        VoxelDTData data(3, 46340, 46340);
      },
      "Assertion failed: dt\\[i\\]" + where);
  // Two billion empty slices pass the size check, but the slice table of two billion pointers
  // cannot be allocated under the limit, so the assert on dt fires first.
  EXPECT_DEATH(
      {
        limit_memory();
        VoxelDTData data(2000000000, 0, 0);
      },
      "Assertion failed: dt" + where);
}

// VolumeBoundary reports "VoxelBoundary", not a name of its own.
TEST(VoxelDataStructure, ClassNames) {
  Voxels grid;
  VoxelDataStructure base(&grid);
  VoxelDT dt(&grid);
  VolumeBoundary boundary(&grid, nullptr);
  EXPECT_EQ(base.class_name(), "VoxelDataStructure");
  EXPECT_EQ(dt.class_name(), "VoxelDT");
  EXPECT_EQ(boundary.class_name(), "VoxelBoundary");
}

using VoxelDTTest = StillClock;

// In set_block, x runs over depth, so a line along x needs depth 5. Values are squared distances
// to the nearest empty voxel or to the empty planes outside the grid along x: the middle of the
// 5-voxel line is 3 from either plane, giving 9.
TEST_F(VoxelDTTest, SquaredTransform) {
  struct Case {
    const char* name;
    int width, height, depth;
    std::vector<int> block;                     // x0, x1, y0, y1, z0, z1 of the set voxels
    std::vector<std::pair<int, int>> expected;  // (index, value)
  };
  const Case cases[] = {
      {"a line along x", 1, 1, 5, {0, 4, 0, 0, 0, 0}, {{0, 1}, {1, 4}, {2, 9}, {3, 4}, {4, 1}}},
      // Only the planes outside the grid along x count as empty.
      {"a row along y", 3, 1, 1, {0, 0, 0, 2, 0, 0}, {{0, 1}, {1, 1}, {2, 1}}},
      {"a column along z", 1, 4, 1, {0, 0, 0, 0, 0, 3}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
      {"the 3x3x3 block in 5x5x5",
       5,
       5,
       5,
       {1, 3, 1, 3, 1, 3},
       {{62, 4}, {31, 1}, {93, 1}, {61, 1}, {0, 0}, {124, 0}}},
      // A deep voxel saturates one below the unset value.
      {"a line of 600",
       1,
       1,
       600,
       {0, 599, 0, 0, 0, 0},
       {{254, 65025}, {255, 65534}, {299, 65534}, {344, 65534}, {345, 65025}}},
  };
  // For the 600 line, index 254 is 255 from the plane at -1, giving 65025; index 255 would give
  // 256^2 = 65536, so it saturates to 65534. Counting from the plane at 600 gives the same two
  // values at 344 and 345.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Voxels grid;
    size_grid(grid, c.width, c.height, c.depth);
    set_block(grid, c.block[0], c.block[1], c.block[2], c.block[3], c.block[4], c.block[5]);
    VoxelDT dt(&grid);
    std::string console = capture_stdout([&] { dt.compute_squared_edt(); });
    EXPECT_EQ(console,
              "VoxelDT::compute_squared_edt\nTimer [squared edt] started\n"
              "Timer [squared edt] stopped at 0 seconds\n");
    for (auto [index, value] : c.expected) EXPECT_EQ(dt.get(index), value) << index;
    // Of the 3x3x3 block, only the centre (62) is two voxels from an empty one; the other 26 are
    // next to one, and every empty voxel holds 0.
    if (std::string(c.name) == "the 3x3x3 block in 5x5x5") {
      int ones = 0, zeros = 0;
      for (int i = 0; i < grid.nr_voxels; i++) {
        ones += dt.get(i) == 1;
        zeros += dt.get(i) == 0 && !grid.voxels[i];
      }
      EXPECT_EQ(ones, 26);
      EXPECT_EQ(zeros, 125 - 27);
    }
  }
}

// A neighbour gives its value plus its kind's default weight: corner 10 + 5 = 15, face 0 + 3 = 3,
// and edge 2 + 4 = 6 beats face 9 + 3 = 12. The sum 65533 + 3 saturates to 65534, and unset
// neighbours give nothing, so the centre stays 65535.
TEST(VoxelDT, ChamferPass) {
  // 3x3x3 grid with only the centre set: what the centre gets from its
  // empty neighbours' values.
  struct Case {
    const char* name;
    std::vector<std::pair<int, uint16_t>> empty_values;  // the others stay unset
    uint16_t centre;
  };
  const Case cases[] = {
      {"no empty neighbour has a value", {}, 65535},
      {"a corner neighbour only", {{26, 10}}, 15},
      {"the nearest kind wins", {{4, 0}, {1, 0}, {0, 0}}, 3},
      {"an edge is nearer than a far face", {{4, 9}, {1, 2}}, 6},
      {"sums saturate", {{4, 65533}, {12, 65534}}, 65534},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Voxels grid;
    size_grid(grid, 3, 3, 3);
    grid.voxels[13] = 1;
    VoxelDT dt(&grid);
    for (auto [index, value] : c.empty_values) *dt.at(index) = value;
    dt.chamfer_pass();
    EXPECT_EQ(dt.get(13), c.centre);
  }

  Voxels grid;
  size_grid(grid, 5, 5, 5);
  set_block(grid, 1, 3, 1, 3, 1, 3);
  VoxelDT dt(&grid);
  capture_stdout([&] { dt.compute_squared_edt(); });
  // After the squared transform the empty voxels hold 0, so each of the 26 outer block voxels gets
  // 0 + 3. The centre, which held 4, gets 65535: it has no empty neighbour, and the pass does not
  // carry values on through set voxels.
  dt.chamfer_pass();
  int threes = 0;
  for (int i = 0; i < grid.nr_voxels; i++) threes += dt.get(i) == 3;
  EXPECT_EQ(threes, 26);
  EXPECT_EQ(dt.get(62), 65535);
}

// min_dt is max_dt lowered by margin percent: 4 at 50 gives 2, 9 at 10 gives 8.1, and the empty
// grid's -1 at 10 gives -0.9.
TEST(VoxelDT, FindMaxDtSeed) {
  Voxels grid;
  size_grid(grid, 5, 5, 5);
  VoxelDT dt(&grid);
  struct Case {
    const char* name;
    Vector closest_to;
    double margin;
    int result;
    std::string lines;
  };
  const Case empty_cases[] = {
      {"nothing set", Vector(-1, -1, -1), 0, -1, "  max_index: -1, max_dt: -1\n"},
      {"nothing set, with a margin", Vector(-1, -1, -1), 10, -1,
       "  max_index: -1, max_dt: -1\n  min_dt: -0.9\n"
       "  with margin_perc of 10, closest_to: [-1, -1, -1, 1], max_index = -1\n"},
  };
  const Case cases[] = {
      {"the higher index among equals", Vector(-1, -1, -1), 0, 20, "  max_index: 20, max_dt: 4\n"},
      {"the one nearer to closest_to", Vector(0, 0, 0.3), 0, 10, "  max_index: 10, max_dt: 4\n"},
      // The second scan measures from (-1, -1, -1) all the same.
      {"within the margin", Vector(-1, -1, -1), 50, 10,
       "  max_index: 20, max_dt: 4\n  min_dt: 2\n"
       "  with margin_perc of 50, closest_to: [-1, -1, -1, 1], max_index = 10\n"},
      {"a margin that leaves the highest only", Vector(-1, -1, -1), 10, 30,
       "  max_index: 30, max_dt: 9\n  min_dt: 8.1\n"
       "  with margin_perc of 10, closest_to: [-1, -1, -1, 1], max_index = 30\n"},
  };
  auto run = [&](const Case& c) {
    SCOPED_TRACE(c.name);
    int result = 0;
    std::string console =
        capture_stdout([&] { result = dt.find_max_dt_seed(c.closest_to, c.margin); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(console, "VoxelDT::find_max_dt_seed\n" + c.lines);
  };
  for (const Case& c : empty_cases) run(c);
  // Voxels 10 and 20 tie at 4. With closest_to at (-1, -1, -1) the higher index wins, and with a
  // margin the nearer one, 10, is chosen among those at or above min_dt.
  grid.voxels[10] = grid.voxels[20] = 1;
  *dt.at(10) = *dt.at(20) = 4;
  *dt.at(30) = 9;  // an empty voxel's value does not count
  // The first three cases run while voxel 30 is still empty, so its 9 is ignored; once it is set,
  // a 10% margin leaves it alone.
  for (int k = 0; k < 3; k++) run(cases[k]);
  grid.voxels[30] = 1;
  run(cases[3]);
}

// One set voxel gives -1. Values above 255 are counted together, so 300, 65535, 7, 300 gives 255.
TEST(VoxelDT, FindMedian) {
  struct Case {
    std::vector<uint16_t> values;  // of the set voxels; one empty voxel holds 1
    int result;
  };
  const Case cases[] = {
      {{7}, -1},
      {{2, 2}, 2},
      {{1, 1, 4, 4, 9}, 1},
      {{1, 4, 4, 9}, 4},
      // Values above 255, unset included, share the last counter.
      {{300, 65535, 7, 300}, 255},
      {{1000, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    Voxels grid;
    size_grid(grid, int(c.values.size()) + 1, 1, 1);
    VoxelDT dt(&grid);
    for (size_t i = 0; i < c.values.size(); i++) {
      grid.voxels[i] = 1;
      *dt.at(int(i)) = c.values[i];
    }
    *dt.at(int(c.values.size())) = 1;
    int result = 0;
    std::string console = capture_stdout([&] { result = dt.find_median(); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(console,
              "VoxelDT::find_median\nTotal number of voxels: " + std::to_string(c.values.size()) +
                  "\nMedian DT value: " + std::to_string(c.result) + "\n");
  }
}

// Each slice is printed with its higher row first. 0 prints as "." and 65535 as a blank, which is
// why nothing appears between 5 and 12.
TEST(VoxelDT, PrintsSliceBySlice) {
  Voxels grid;
  size_grid(grid, 4, 2, 2);
  VoxelDT dt(&grid);
  const uint16_t values[16] = {0, 5, 65535, 12, 1, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0};
  for (int i = 0; i < 16; i++) *dt.at(i) = values[i];
  std::ostringstream out;
  // operator<< names itself on stdout, not on the stream it writes to.
  std::string console = capture_stdout([&] { out << dt; });
  EXPECT_EQ(console, "VoxelDT operator<<\n");
  EXPECT_EQ(out.str(),
            " 0,  1:  1 . . . \n"
            " 0,  0: .  5   12 \n"
            " 1,  1: 100 . . . \n"
            " 1,  0: . . . . \n");
}

TEST(VoxelDT, UpdateFollowsTheBorder) {
  Voxels grid;
  size_grid(grid, 4, 3, 2);
  VoxelDT dt(&grid);
  *dt.at(0) = 7;
  *dt.at(23) = 9;  // x 1, z 2, y 3
  // The border takes 4x3x2 to 6x5x4: slice_size 6 x 5 = 30 and 4 slices. Each kept value moves up
  // by one in x, y and z, so 0 goes to (1,1,1) and (1,3,2) to (2,4,3). The new border voxels are
  // unset.
  std::string console = capture_stdout([&] { grid.add_border(false); });
  EXPECT_NE(console.find("\nVoxelDT::update\n"), std::string::npos);
  ASSERT_EQ(dt.dt_data->nr_slices, 4);
  ASSERT_EQ(dt.dt_data->slice_size, 30);
  int set = 0;
  for (int i = 0; i < grid.nr_voxels; i++) set += dt.get(i) != 65535;
  EXPECT_EQ(set, 2);
  EXPECT_EQ(dt.get(grid.get_index(1, 1, 1)), 7);
  EXPECT_EQ(dt.get(grid.get_index(2, 4, 3)), 9);

  // Every other change leaves no value behind, and nothing is written
  // outside the new data.
  const std::function<void()> changes[] = {
      [&] { grid.add_border(true); },
      [&] { grid.init(4, 3, 4, 0); },  // only the depth grew by 2
      [&] { grid.notify_refs(); },
  };
  for (const auto& change : changes) {
    for (int i = 0; i < grid.nr_voxels; i++) *dt.at(i) = 1;
    capture_stdout(change);
    // The data must be resized to exactly the grid's new voxel count, or the reads below would go
    // past its end.
    ASSERT_EQ(int64_t(dt.dt_data->nr_slices) * dt.dt_data->slice_size, grid.nr_voxels);
    for (int i = 0; i < grid.nr_voxels; i++) ASSERT_EQ(dt.get(i), 65535) << i;
  }
}

}  // namespace
