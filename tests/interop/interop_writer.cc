// Writes the files that the interop tests hand to the other tools' readers,
// and the grid they must find in them.
//
//   interop_writer pattern DIR       out.vtk, out.nrrd, out.schematic, out.msh
//                                    and expected.txt of a fixed grid
//   interop_writer model DIR         model.mosset, a model for kestrum to thin
//   interop_writer expect FILE OUT   OUT: the grid of the mosset FILE
//
// expected.txt: "width height depth scale tx ty tz", then one voxel byte per
// voxel in the grid's index order (y fastest, then z, then x).
#include <fstream>
#include <iostream>
#include <string>

#include "VoxelFile.h"
#include "Voxels.h"

namespace {

int write_expected(const Voxels& grid, const std::string& path) {
  std::ofstream out(path);
  out.precision(17);
  out << grid.width << " " << grid.height << " " << grid.depth << " " << grid.scale << " "
      << grid.translate.x << " " << grid.translate.y << " " << grid.translate.z << "\n";
  for (int i = 0; i < grid.nr_voxels; i++) out << int(grid.voxels[i]) << "\n";
  out.close();
  return out ? 0 : 1;
}

// Every extent different and no symmetry, so that a turned or mirrored axis
// shows; a few voxels hold bytes other than 1.
void make_pattern(Voxels& grid) {
  grid.init(3, 4, 5, 0);
  for (int x = 0; x < grid.depth; x++) {
    for (int z = 0; z < grid.height; z++) {
      for (int y = 0; y < grid.width; y++) {
        if ((x * 7 + y * 3 + z * 5 + x * y) % 4 == 0) grid.voxels[grid.get_index(x, y, z)] = 1;
      }
    }
  }
  grid.voxels[grid.get_index(4, 2, 3)] = 2;
  grid.voxels[grid.get_index(0, 2, 0)] = 5;
  grid.scale = 2.5;
  grid.translate = Vector(0.5, -1.25, 3);
}

int write_as(Voxels& grid, const std::string& base, int type) {
  VoxelFile file(&grid, base);
  if (!file.open_for_writing(type)) return 1;
  return file.write_file() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  Voxels grid;
  if (mode == "pattern" && argc == 3) {
    std::string dir = argv[2];
    make_pattern(grid);
    int failed = 0;
    for (int type : {FILE_TYPE_VTK, FILE_TYPE_NRRD, FILE_TYPE_SCHEMATIC, FILE_TYPE_MSH}) {
      failed |= write_as(grid, dir + "/out", type);
    }
    return failed | write_expected(grid, dir + "/expected.txt");
  }
  if (mode == "model" && argc == 3) {
    // Two thick bars crossing, and a thin one standing on them: the skeleton
    // keeps branches along every axis.
    grid.init(9, 8, 11, 0);
    for (int x = 0; x < 11; x++) {
      for (int y = 0; y < 9; y++) {
        for (int z = 1; z < 4; z++) {
          bool along_x = y >= 3 && y < 6, along_y = x >= 4 && x < 7;
          if (along_x || along_y) grid.voxels[grid.get_index(x, y, z)] = 1;
        }
      }
    }
    for (int z = 4; z < 8; z++) grid.voxels[grid.get_index(5, 4, z)] = 1;
    grid.scale = 3;
    grid.translate = Vector(-1, 2, 0.5);
    return write_as(grid, std::string(argv[2]) + "/model", FILE_TYPE_MOSSET);
  }
  if (mode == "expect" && argc == 4) {
    std::string name = argv[2];
    VoxelFile file(&grid, name.substr(0, name.rfind('.')));
    file.with_types = 0;
    if (!file.open_for_reading(FILE_TYPE_MOSSET) || !file.read_filespec(name)) return 1;
    return write_expected(grid, argv[3]);
  }
  std::cerr << "usage: interop_writer pattern DIR | model DIR | expect FILE OUT" << std::endl;
  return 2;
}
