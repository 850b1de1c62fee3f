#ifndef KESTRUM_VOXEL_VOXELBOUNDARY_H
#define KESTRUM_VOXEL_VOXELBOUNDARY_H

#include <memory>
#include <string>

#include "ChamferMetric.h"
#include "VoxelDataStructure.h"

class VoxelDT;

// Two lists of voxel indices that form a front: one step reads the current
// list and fills the next one, which then becomes current. With a VoxelDT the
// operations set and lower its values and use its weights.
class VoxelBoundary : public VoxelDataStructure {
 public:
  VoxelDT* voxel_dt;
  ChamferMetric* metric = nullptr;
  // Entry i of list k is boundary_voxels[k][i], for i below nr_boundary_voxels[k].
  std::unique_ptr<int[]> boundary_voxels[2];
  int nr_boundary_voxels[2] = {0, 0};
  int current_boundary = 0;

  VoxelBoundary(Voxels* voxels, VoxelDT* voxel_dt);
  ~VoxelBoundary();

  void init();
  void update() override { clear(); }
  std::string class_name() override { return "VoxelBoundary"; }
  virtual void find_boundary(int seed);
  virtual int step_boundary(int type, int end_voxel);

  void clear();
  void add_boundary_voxel(int index) { append(current_boundary, index); }
  void add_next_boundary_voxel(int index) { append(1 - current_boundary, index); }
  void swap_boundaries();

  void compute_dt(int seed, int end_voxel);
  // Squared distances to the layer of empty voxels around the boundary,
  // through a separable transform over the grid.
  void compute_bf_dt();
  // The same by a search over the whole layer for every set voxel.
  void compute_bf_dt_brute_force();

 protected:
  // Prints the error line and returns false when there is no VoxelDT.
  bool has_dt() const;
  bool has_types() const;

 private:
  void append(int list, int index);
  void run_bf_dt(bool brute_force);
  int room[2] = {0, 0};
  std::unique_ptr<ChamferMetric> own_metric;
};

#endif
