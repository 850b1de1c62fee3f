#ifndef KESTRUM_TESTS_MODEL_SHAPES_H
#define KESTRUM_TESTS_MODEL_SHAPES_H

#include <cstdint>
#include <string>
#include <vector>

// A generated voxel model, laid out as Voxels lays its grid: index
// x * width * height + z * width + y, bytes 0 (empty) and 1 (set).
struct ShapeModel {
  int width = 0;   // along y
  int height = 0;  // along z
  int depth = 0;   // along x
  std::vector<unsigned char> bytes;
  int64_t set_count() const;
};

// The shapes of the thinning benchmarks, on a grid of about size voxels a side:
// "ball" (radius (size - 1) * 25 / 64, so 50 in 129 and 400 in 1025), "torus",
// "tube" (a pipe along x), "blobs" (smooth random blobs from seed),
// "hollow_ball", "column" (4 x 4 voxels across, along z) and "tangle" (smoothed
// noise cut at 30 %: a web of tunnels that reaches every side of the grid). An
// unknown name gives an empty model.
ShapeModel make_shape(const std::string& name, int size, uint32_t seed = 1);

// The names above, in that order.
extern const char* const shape_names[7];

#endif
