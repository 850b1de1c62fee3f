#ifndef KESTRUM_VOXEL_PALAGYIFILTER_H
#define KESTRUM_VOXEL_PALAGYIFILTER_H

#include <cstddef>
#include <string>

#include "Templates.h"
#include "VoxelFilter.h"

class ThinningEngine;
class Voxels;

// Directional thinning: every step runs eight subiterations, one per diagonal
// direction, each deleting at once every voxel that fits one of its templates.
class PalagyiFilter : public VoxelFilter {
 public:
  Templates templates[8];
  int set_index = 0;

  // When set, every subiteration runs the plain scan of the whole grid: the
  // reference that the tests and the benchmarks measure the engine against.
  static bool use_plain_scan;

  explicit PalagyiFilter(Voxels* voxels);
  ~PalagyiFilter();

  std::string class_name() override { return "PalagyiFilter"; }
  void apply() override;
  int apply_direction(int position);
  void apply_once();

  // The memory the thinning engine of the last run held, in bytes.
  size_t engine_bytes() const { return engine_bytes_; }

 private:
  size_t engine_bytes_ = 0;
  // The thinning engine of the run in progress; null outside apply.
  ThinningEngine* engine_ = nullptr;
};

// The direction each position of a step uses; opposite directions pair up.
extern const int direction_order[8];

#endif
