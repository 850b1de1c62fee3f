#ifndef KESTRUM_VOXEL_VOXELDATASTRUCTURE_H
#define KESTRUM_VOXEL_VOXELDATASTRUCTURE_H

#include <string>

#include "VoxelRef.h"

// Base of the structures that keep values or lists for the voxels of a grid.
class VoxelDataStructure : public VoxelRef {
 public:
  explicit VoxelDataStructure(Voxels* voxels);
  ~VoxelDataStructure();

  std::string class_name() override;
};

#endif
