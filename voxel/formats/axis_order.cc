// The VTK and NRRD files lay the grid out with x fastest, the reverse of the
// grid's own index order (y fastest, then z, then x).
#include <iostream>

#include "VoxelFile.h"

int VoxelFile::write_x_fastest(const unsigned char* map) {
  int w, h, d;
  voxels->get_dimensions(&w, &h, &d);
  // One z plane at a time keeps the buffer small beside the grid.
  int64_t plane = int64_t(w) * d;
  ByteArray buffer = Voxels::allocate(plane);
  if (!buffer) {
    std::cout << "  error: could not allocate a buffer of " << plane << " bytes" << std::endl;
    return discard_output();
  }
  const unsigned char* src = voxels->voxels.get();
  const int64_t slice = voxels->slice_size;
  std::ostream& out = *output_stream;
  for (int z = 0; z < h; z++) {
    unsigned char* dst = buffer.get();
    for (int y = 0; y < w; y++) {
      const unsigned char* row = src + int64_t(z) * w + y;
      for (int x = 0; x < d; x++) *dst++ = map[row[x * slice]];
    }
    out.write(reinterpret_cast<const char*>(buffer.get()), static_cast<std::streamsize>(plane));
  }
  return 1;
}
