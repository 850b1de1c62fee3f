// Thins a mosset model and prints how many voxels its skeleton keeps.
#include <cstdint>
#include <iostream>
#include <string>

#include "PalagyiFilter.h"
#include "VoxelFile.h"
#include "Voxels.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cout << "usage: thin_count <model.mosset>" << std::endl;
    return 2;
  }
  std::string name = argv[1];
  Voxels grid;
  VoxelFile input(&grid, name.substr(0, name.rfind('.')));
  input.with_types = 0;
  if (!input.open_for_reading(FILE_TYPE_MOSSET) || !input.read_filespec(name)) return 1;

  // The filter reads every voxel's whole neighbourhood: the grid gets an
  // empty layer around it for the run.
  grid.add_border(false);
  {
    PalagyiFilter filter(&grid);
    filter.apply();
  }
  grid.add_border(true);

  int64_t count = 0;
  for (int i = 0; i < grid.nr_voxels; i++) count += grid.voxels[i] != 0;
  std::cout << "skeleton voxels: " << count << std::endl;
  return 0;
}
