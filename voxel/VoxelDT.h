#ifndef KESTRUM_VOXEL_VOXELDT_H
#define KESTRUM_VOXEL_VOXELDT_H

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "ChamferMetric.h"
#include "Vector.h"
#include "VoxelDTData.h"
#include "VoxelDataStructure.h"

// 0xFFFF means that no distance is known for a voxel; every computed value
// stops one below it, so that a deep voxel never reads as unset.
constexpr uint16_t DT_UNSET = 0xFFFF;
constexpr uint16_t DT_MAX = 0xFFFE;

// One line of the separable squared transform: out[i] becomes the smallest
// (i - l)^2 + g[l] over the whole line, at most DT_MAX; g and out are
// distinct arrays of n values. The brute force tries every l for every i;
// the envelope version walks the lower envelope of the parabolas in time
// linear in n and needs 2 n ints of scratch.
void squared_line_brute_force(const uint16_t* g, int n, uint16_t* out);
void squared_line_envelope(const uint16_t* g, int n, uint16_t* out, int* scratch);

// A distance value for every voxel of a grid: the squared Euclidean distance
// to the nearest empty voxel, or chamfer sums of step weights.
class VoxelDT : public VoxelDataStructure {
 public:
  std::unique_ptr<VoxelDTData> dt_data;
  ChamferMetric metric;

  explicit VoxelDT(Voxels* voxels);
  ~VoxelDT();

  void allocate();
  void reset();
  void update() override;
  std::string class_name() override { return "VoxelDT"; }

  void chamfer_pass();
  void compute_squared_edt();
  // The same transform with the brute-force minimum over every line.
  void compute_squared_edt_brute_force();
  // The separable passes on the present values, without trace lines: along x
  // the planes outside the grid count as empty only where asked; nothing
  // outside the grid counts along y and z.
  void squared_transform(bool outside_x_empty, bool brute_force);

  int find_max_dt_seed(const Vector& closest_to, double margin_perc);
  int find_median();

  uint16_t get(int index) const { return dt_data->get(index); }
  uint16_t* at(int index) { return dt_data->at(index); }

 private:
  void run_squared_edt(bool brute_force);
};

std::ostream& operator<<(std::ostream& out, VoxelDT& dt);

#endif
