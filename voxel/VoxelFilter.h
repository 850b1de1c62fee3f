#ifndef KESTRUM_VOXEL_VOXELFILTER_H
#define KESTRUM_VOXEL_VOXELFILTER_H

#include "VoxelRef.h"

// Base of the grid filters.
class VoxelFilter : public VoxelRef {
 public:
  explicit VoxelFilter(Voxels* voxels) : VoxelRef(voxels) {}
  virtual void apply();
};

#endif
