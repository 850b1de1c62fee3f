#ifndef KESTRUM_TESTS_VOXEL_GRID_TEST_UTIL_H
#define KESTRUM_TESTS_VOXEL_GRID_TEST_UTIL_H

#include <memory>
#include <random>
#include <vector>

#include "Voxels.h"
#include "test_util.h"

// A cleared grid, sized without its trace lines.
inline std::unique_ptr<Voxels> quiet_grid(int width, int height, int depth, int with_types = 0) {
  auto g = std::make_unique<Voxels>();
  capture_stdout([&] { g->init(width, height, depth, with_types); });
  return g;
}

inline std::vector<unsigned char> voxel_bytes(const Voxels& g) {
  return std::vector<unsigned char>(g.voxels.get(), g.voxels.get() + g.nr_voxels);
}

inline std::vector<unsigned char> type_bytes(const Voxels& g, int n) {
  return std::vector<unsigned char>(g.types.get(), g.types.get() + n);
}

// Every voxel set with probability density, as value 1.
inline void fill_random(Voxels& g, std::mt19937& random, double density) {
  std::bernoulli_distribution set(density);
  for (int i = 0; i < g.nr_voxels; i++) g.voxels[i] = set(random) ? 1 : 0;
}

// The same grid with the empty layer around it, sized quietly.
inline std::unique_ptr<Voxels> bordered_copy(const Voxels& g) {
  auto b = quiet_grid(g.width, g.height, g.depth);
  std::copy(g.voxels.get(), g.voxels.get() + g.nr_voxels, b->voxels.get());
  capture_stdout([&] { b->add_border(false); });
  return b;
}

#endif
