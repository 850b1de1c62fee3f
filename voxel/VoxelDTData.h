#ifndef KESTRUM_VOXEL_VOXELDTDATA_H
#define KESTRUM_VOXEL_VOXELDTDATA_H

#include <cstdint>
#include <memory>

// One unsigned 16-bit value per voxel, one array per x slice of the grid.
// Index i lies in slice i / slice_size at position i % slice_size.
class VoxelDTData {
 public:
  int nr_slices;
  int slice_size;
  std::unique_ptr<std::unique_ptr<uint16_t[]>[]> dt;

  // Ends the process with an assertion failure when the values cannot be had.
  VoxelDTData(int nr_slices, int height, int width);
  ~VoxelDTData();
  VoxelDTData(const VoxelDTData&) = delete;
  VoxelDTData& operator=(const VoxelDTData&) = delete;

  uint16_t get(int index) const { return dt[index / slice_size][index % slice_size]; }
  uint16_t* at(int index) { return &dt[index / slice_size][index % slice_size]; }
};

#endif
