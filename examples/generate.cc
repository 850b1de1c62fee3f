// Writes the sample models of this folder: kestrum_examples_gen [directory]
#include <cmath>
#include <functional>
#include <iostream>
#include <string>

#include "OutputFile.h"
#include "VoxelFile.h"
#include "Voxels.h"

namespace {

using Shape = std::function<bool(double x, double z, double y)>;

bool ball(double x, double z, double y, double cx, double cz, double cy, double r) {
  double dx = x - cx, dz = z - cz, dy = y - cy;
  return dx * dx + dz * dz + dy * dy <= r * r;
}

// A grid of depth d, height h and width w with the voxels set where shape
// holds, written as dir/name.mosset (replacing an older file of that name).
int write_model(const std::string& dir, const std::string& name, int d, int h, int w,
                const Shape& shape) {
  Voxels grid(w, h, d, 0);
  for (int x = 0; x < d; x++)
    for (int z = 0; z < h; z++)
      for (int y = 0; y < w; y++) grid.voxels[grid.get_index(x, y, z)] = shape(x, z, y) ? 1 : 0;

  VoxelFile file(&grid, dir + "/" + name);
  file.file_type = FILE_TYPE_MOSSET;
  file.filespec = file.base_name + ".mosset";
  file.output_stream = OutputFile::create(file.filespec, false);
  if (!file.output_stream) {
    std::cout << "Error creating [" << file.filespec << "]" << std::endl;
    return 0;
  }
  return file.write_file();
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";

  // A ring around the x axis: it thins to a closed loop.
  auto torus = [](double x, double z, double y) {
    double dz = z - 11.5, dy = y - 11.5;
    double ring = std::sqrt(dz * dz + dy * dy) - 7.5;
    double dx = x - 4.5;
    return ring * ring + dx * dx <= 2.6 * 2.6;
  };
  // A solid box pierced by a square tunnel along x: it thins to a loop as well.
  auto tunnel_box = [](double x, double z, double y) {
    bool box = x >= 1 && x <= 12 && z >= 1 && z <= 12 && y >= 1 && y <= 12;
    bool tunnel = z >= 5 && z <= 8 && y >= 5 && y <= 8;
    return box && !tunnel;
  };
  // Three overlapping balls: a blob without holes, which thins to a short curve or a point.
  auto blob = [](double x, double z, double y) {
    return ball(x, z, y, 6, 7, 7, 4.5) || ball(x, z, y, 12, 8, 9, 3.5) ||
           ball(x, z, y, 9, 4, 10, 3);
  };

  int ok = write_model(dir, "torus", 10, 24, 24, torus) &
           write_model(dir, "tunnel_box", 14, 14, 14, tunnel_box) &
           write_model(dir, "blob", 18, 14, 16, blob);
  return ok ? 0 : 1;
}
