// Placeholder until this format is built: it answers as a type without one.
#include <iostream>

#include "VoxelFile.h"

int VoxelFile::write_msh() {
  std::cout << "  error: unknown filetype " << file_type << std::endl;
  return 0;
}
