#ifndef KESTRUM_TESTS_VOXEL_DT_FIXTURES_H
#define KESTRUM_TESTS_VOXEL_DT_FIXTURES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VoxelDT.h"
#include "Voxels.h"
#include "fixed_clock.h"
#include "model_shapes.h"
#include "platform_time.h"
#include "test_util.h"

// A test whose timers read a clock that stands still, so that their lines
// read "0 seconds".
class StillClock : public FixedClock {
 protected:
  void SetUp() override {
    FixedClock::SetUp();
    set_platform_clock(1700000000, 0);
  }
};

// Sizes grid quietly, every voxel empty.
inline void size_grid(Voxels& grid, int width, int height, int depth, int with_types = 0) {
  capture_stdout([&] { grid.init(width, height, depth, with_types); });
}

// Sets every voxel of the block [x0, x1] x [y0, y1] x [z0, z1].
inline void set_block(Voxels& grid, int x0, int x1, int y0, int y1, int z0, int z1) {
  for (int x = x0; x <= x1; x++) {
    for (int y = y0; y <= y1; y++) {
      for (int z = z0; z <= z1; z++) grid.voxels[grid.get_index(x, y, z)] = 1;
    }
  }
}

inline void load_shape(Voxels& grid, const ShapeModel& model, int with_types = 0) {
  size_grid(grid, model.width, model.height, model.depth, with_types);
  for (int i = 0; i < grid.nr_voxels; i++) grid.voxels[i] = model.bytes[i];
}

// Every value of a transform in index order.
inline std::vector<uint16_t> values_of(const VoxelDT& dt) {
  std::vector<uint16_t> v(dt.nr_voxels);
  for (int i = 0; i < dt.nr_voxels; i++) v[i] = dt.get(i);
  return v;
}

// A small generator of the tests' own, so that a seed gives the same grid.
struct TestRandom {
  uint64_t state;
  explicit TestRandom(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 7) {}
  uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  }
  int below(int n) { return int(next() % uint32_t(n)); }
};

#endif
