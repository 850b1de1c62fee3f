// Placeholder until this format is built: it answers as a type without one.
#include <iostream>

#include "VoxelFile.h"

int VoxelFile::read_vt() {
  std::cout << "  error: unsupported filetype " << file_type << std::endl;
  return 0;
}

int VoxelFile::write_vt() {
  std::cout << "  error: unknown filetype " << file_type << std::endl;
  return 0;
}

int VoxelFile::read_voxel() {
  std::cout << "  error: unsupported filetype " << file_type << std::endl;
  return 0;
}
