#ifndef KESTRUM_VOXEL_PALAGYIFILTER_H
#define KESTRUM_VOXEL_PALAGYIFILTER_H

#include <string>
#include <vector>

#include "Templates.h"
#include "VoxelFilter.h"

class Voxels;

// Directional thinning: every step runs eight subiterations, one per diagonal
// direction, each deleting at once every voxel that fits one of its templates.
class PalagyiFilter : public VoxelFilter {
 public:
  Templates templates[8];
  int set_index = 0;

  explicit PalagyiFilter(Voxels* voxels);
  ~PalagyiFilter() = default;

  std::string class_name() override { return "PalagyiFilter"; }
  void apply() override;
  int apply_direction(int position);
  void apply_once();
};

// The direction each position of a step uses; opposite directions pair up.
extern const int direction_order[8];

// The plain scan of one subiteration: appends to deleted, in increasing
// order, every set voxel of the grid whose neighbourhood fits one of the
// templates. Voxels outside the grid count as empty.
void palagyi_plain_scan(const Voxels& grid, const Templates& templates, std::vector<int>& deleted);

#endif
