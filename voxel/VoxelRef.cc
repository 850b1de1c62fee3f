#include "VoxelRef.h"

#include <iostream>

#include "Voxels.h"

std::vector<VoxelRef*> VoxelRef::refs;

VoxelRef::VoxelRef(Voxels* voxels) : voxels(voxels) {
  refs.push_back(this);
  update_dimensions();
}

VoxelRef::~VoxelRef() {
  for (auto it = refs.begin(); it != refs.end(); ++it) {
    if (*it == this) {
      refs.erase(it);
      return;
    }
  }
  // The dynamic type has already unwound to VoxelRef here.
  std::cout << "VoxelRef destructor error for " << VoxelRef::class_name()
            << ", not found in refs list" << std::endl;
}

void VoxelRef::update_dimensions() {
  nr_voxels = voxels->nr_voxels;
  slice_size = voxels->slice_size;
  prev_width = width;
  prev_height = height;
  prev_depth = depth;
  voxels->get_dimensions(&width, &height, &depth);
  dims_changed = (width != prev_width || height != prev_height || depth != prev_depth) ? 1 : 0;
}

void VoxelRef::update_all() {
  // The count is taken once: a reference created by an update is not told
  // in the same walk.
  size_t n = refs.size();
  for (size_t i = 0; i < n && i < refs.size(); i++) {
    VoxelRef* ref = refs[i];
    if (ref->voxels->notify_flag) {
      ref->update_dimensions();
      ref->update();
    }
  }
}
