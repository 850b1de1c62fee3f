// Legacy VTK structured points: written with binary bytes, read as ASCII.
#include <iomanip>
#include <iostream>
#include <limits>

#include "VoxelFile.h"
#include "Voxels.h"

int VoxelFile::write_vtk() {
  std::cout << "VoxelFile::write_vtk" << std::endl;
  int w, h, d;
  voxels->get_dimensions(&w, &h, &d);
  std::ostream& out = *output_stream;
  out << "# vtk DataFile Version 3.0" << std::endl;
  out << "#" << comment << std::endl;
  out << "BINARY" << std::endl;
  out << "DATASET STRUCTURED_POINTS" << std::endl;
  out << "DIMENSIONS " << d << " " << w << " " << h << std::endl;
  out << "ORIGIN 0 0 0" << std::endl;
  out << "SPACING 1 1 1" << std::endl;
  out << "POINT_DATA " << voxels->nr_voxels << std::endl;
  out << "SCALARS voxel_data unsigned_char" << std::endl;
  out << "LOOKUP_TABLE default" << std::endl;

  // Every set voxel is 128, whatever its byte: a plain shift by 7 bits would
  // turn a voxel of 2 into an empty one.
  unsigned char map[256];
  map[0] = 0;
  for (int v = 1; v < 256; v++) map[v] = 128;
  if (!write_x_fastest(map)) return 0;
  return finish_output();
}

namespace {

// Header words are read at most this long, so that a file without white
// space (a binary file, a device) cannot grow one without bound.
constexpr int MAX_WORD = 4096;

bool read_word(std::istream& in, std::string& word) {
  return static_cast<bool>(in >> std::setw(MAX_WORD) >> word);
}

// Reads words until one equals word; false when the stream ends first.
bool skip_to_word(std::istream& in, const char* word) {
  std::string w;
  while (read_word(in, w)) {
    if (w == word) return true;
  }
  return false;
}

}  // namespace

int VoxelFile::read_vtk() {
  std::cout << "VoxelFile::read_vtk" << std::endl;
  std::istream& in = *input_stream;
  if (!skip_to_word(in, "vtk")) {
    std::cout << "Error: no [vtk] version line in [" << filespec << "]" << std::endl;
    return 0;
  }
  // The rest of the version line, then the title line, which may hold blanks.
  for (int line = 0; line < 2; line++) {
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  std::string format;
  if (!read_word(in, format)) {
    std::cout << "Error: [" << filespec << "] ends before its data format line" << std::endl;
    return 0;
  }
  if (format != "ASCII") {
    std::cout << "Error: only support for VTK ASCII for now" << std::endl;
    return 0;
  }

  std::string word;
  for (;;) {
    if (!read_word(in, word)) {
      std::cout << "Error: [" << filespec << "] ends before [LOOKUP_TABLE]" << std::endl;
      return 0;
    }
    if (word == "LOOKUP_TABLE") break;
    if (word != "DIMENSIONS") continue;
    // The legacy layout: the first extent is x (the grid's depth), the second
    // y (width), the third z (height), and x varies fastest in the values.
    int64_t nx, ny, nz;
    if (!(in >> nx >> ny >> nz)) {
      std::cout << "Error: DIMENSIONS in [" << filespec << "] does not hold three integers"
                << std::endl;
      return 0;
    }
    std::cout << "d x h x w = [" << nx << " x " << nz << " x " << ny << "]" << std::endl;
    if (!check_dimensions(ny, nz, nx)) return 0;
    voxels->init(int(ny), int(nz), int(nx), 0);
  }
  read_word(in, word);  // the table name

  int w, h, d;
  voxels->get_dimensions(&w, &h, &d);
  unsigned char* dest = voxels->voxels.get();
  const int64_t slice = voxels->slice_size;
  int64_t count = 0;
  double value;
  // A grid without voxels may still have one extent of two billion: the
  // loops would walk it without reading a value.
  if (voxels->nr_voxels == 0) h = 0;
  for (int z = 0; z < h && in; z++) {
    for (int y = 0; y < w && in; y++) {
      for (int x = 0; x < d; x++) {
        if (!(in >> value)) break;
        dest[x * slice + int64_t(z) * w + y] = value != 0 ? 1 : 0;
        count++;
      }
    }
  }
  input_stream->close();
  std::cout << "  done, read " << count << " voxels" << std::endl;
  return 1;
}
