#ifndef KESTRUM_VOXEL_VOXELREF_H
#define KESTRUM_VOXEL_VOXELREF_H

#include <string>
#include <vector>

class Voxels;

// Base of every object bound to a grid. It caches the grid's sizes and is
// listed in refs for as long as it lives, so that a grid that changes can tell
// everything that depends on it.
class VoxelRef {
 public:
  Voxels* voxels;
  int nr_voxels = 0;
  int slice_size = 0;
  int width = 0;
  int depth = 0;
  int height = 0;
  int prev_width = 0;
  int prev_depth = 0;
  int prev_height = 0;
  int dims_changed = 0;

  static std::vector<VoxelRef*> refs;

  explicit VoxelRef(Voxels* voxels);
  // Not virtual on purpose: objects are destroyed through their own type.
  ~VoxelRef();
  VoxelRef(const VoxelRef&) = delete;
  VoxelRef& operator=(const VoxelRef&) = delete;

  virtual void update() {}
  virtual std::string class_name() { return "VoxelRef"; }

  void update_dimensions();
  static void update_all();
};

#endif
