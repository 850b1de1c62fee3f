// Placeholder until this format is built: it answers as a type without one.
#include <iostream>

#include "VoxelFile.h"

int VoxelFile::read_nrrd() {
  std::cout << "  error: unsupported filetype " << file_type << std::endl;
  return 0;
}

int VoxelFile::write_nrrd() {
  std::cout << "  error: unknown filetype " << file_type << std::endl;
  return 0;
}
