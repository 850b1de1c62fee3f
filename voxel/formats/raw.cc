// Raw voxel bytes: 0 or 255 per voxel in index order, no header.
#include <iostream>

#include "VoxelFile.h"
#include "Voxels.h"
#include "format_helpers.h"

int VoxelFile::write_raw_vox() {
  std::cout << "VoxelFile::write_raw_vox" << std::endl;
  write_voxel_bytes(*output_stream, voxels->voxels.get(), voxels->nr_voxels, SetByte::NEGATED);
  return finish_output();
}
