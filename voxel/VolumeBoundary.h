#ifndef KESTRUM_VOXEL_VOLUMEBOUNDARY_H
#define KESTRUM_VOXEL_VOLUMEBOUNDARY_H

#include "VoxelBoundary.h"

// The boundary of a solid volume: every set voxel with an empty face
// neighbour; a step lowers the values of the set 26-neighbours of the front
// by the chamfer weights.
class VolumeBoundary : public VoxelBoundary {
 public:
  VolumeBoundary(Voxels* voxels, VoxelDT* voxel_dt);
  ~VolumeBoundary();

  void find_boundary(int seed) override;
  int step_boundary(int type, int end_voxel) override;
  // Reorders the current list by a depth-first walk over 26-neighbours,
  // finding the list positions of a neighbour through a lookup by index.
  void sort_boundary();
  // The same walk, searching the whole list for every neighbour.
  void sort_boundary_brute_force();

 private:
  void run_sort(bool brute_force);
};

#endif
