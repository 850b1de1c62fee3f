// VRML 2.0 surface: one cube per boundary voxel, drawn on the sides that face
// an empty neighbour, two triangles per side.
#include <charconv>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "VolumeBoundary.h"
#include "VoxelFile.h"
#include "Voxels.h"

namespace {

// Numbers as an output stream prints a double by default.
char* put_float(char* p, float v) {
  return std::to_chars(p, p + 32, double(v), std::chars_format::general, 6).ptr;
}

char* put_text(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// Sides in the order of the face neighbours: x-1, x+1, z-1, z+1, y-1, y+1;
// each triangle counter-clockwise seen from outside the cube.
const std::string_view face_lines[6] = {
    "          0 1 3 -1 0 3 2 -1\n", "          4 6 7 -1 4 7 5 -1\n",
    "          0 2 6 -1 0 6 4 -1\n", "          1 5 7 -1 1 7 3 -1\n",
    "          0 4 5 -1 0 5 1 -1\n", "          7 6 2 -1 7 2 3 -1\n"};

}  // namespace

int VoxelFile::write_wrl() {
  std::cout << "VoxelFile::write_wrl" << std::endl;
  int w, h, d;
  voxels->get_dimensions(&w, &h, &d);
  const float c = 0.5f / float(d);

  // Every cube has the same corner points, so the text between the
  // translation and the index lines is the same for every block.
  std::string middle =
      "\n  children [\n    Shape {\n      geometry IndexedFaceSet {\n"
      "        coord Coordinate {\n          point [\n";
  for (int k = 0; k < 8; k++) {
    char point[128];
    char* p = put_text(point, "            ");
    p = put_float(p, k & 4 ? c : -c);
    *p++ = ' ';
    p = put_float(p, k & 2 ? c : -c);
    *p++ = ' ';
    p = put_float(p, k & 1 ? c : -c);
    *p++ = '\n';
    middle.append(point, p);
  }
  middle += "          ]\n        }\n        coordIndex [\n";
  const std::string head = "Transform {\n  translation ";
  const std::string tail = "        ]\n      }\n    }\n  ]\n}\n";

  std::ostream& out = *output_stream;
  out << "#VRML V2.0 utf8\n";
  int64_t triangles = 0;
  int n = 0;
  {
    VolumeBoundary boundary(voxels, nullptr);
    boundary.find_boundary(-1);
    n = boundary.nr_boundary_voxels[boundary.current_boundary];
    const int* list = boundary.boundary_voxels[boundary.current_boundary].get();
    std::string block(head.size() + 3 * 32 + middle.size() + 6 * 32 + tail.size(), '\0');
    for (int i = 0; i < n; i++) {
      int xyz[3];
      voxels->index_to_coords(list[i], xyz);
      char* p = put_text(block.data(), head);
      p = put_float(p, float(xyz[0]) / float(d) + c);
      *p++ = ' ';
      p = put_float(p, float(xyz[1]) / float(w) + c);
      *p++ = ' ';
      p = put_float(p, float(xyz[2]) / float(h) + c);
      p = put_text(p, middle);
      unsigned char faces[6];
      voxels->get_face_neighbours_in_grid(list[i], faces);
      for (int f = 0; f < 6; f++) {
        if (faces[f]) continue;
        p = put_text(p, face_lines[f]);
        triangles += 2;
      }
      p = put_text(p, tail);
      out.write(block.data(), p - block.data());
      if ((i + 1) % 1000 == 0) {
        std::cout << "\rwrote " << i + 1 << " out of " << n << " voxels" << std::flush;
      }
    }
  }
  bool written = finish_output();
  output_stream.reset();
  if (written) {
    std::cout << "\rdone, wrote " << triangles << " triangles for " << n << " voxels" << std::endl;
  }
  return 0;
}
