// Gmsh 2.2 ASCII mesh: one 8-node hexahedron per set voxel, corners shared.
#include <algorithm>
#include <charconv>
#include <iostream>
#include <new>

#include "VoxelFile.h"
#include "Voxels.h"

namespace {

// Numbers as an output stream prints them by default (six significant
// digits, general notation), without the stream machinery per line.
char* put_double(char* p, double v) {
  return std::to_chars(p, p + 32, v, std::chars_format::general, 6).ptr;
}

char* put_int(char* p, int64_t v) { return std::to_chars(p, p + 24, v).ptr; }

}  // namespace

void VoxelFile::add_corner_node(int index, int dx, int dy, int dz, std::vector<Vector>& nodes) {
  int c[3];
  voxels->index_to_coords(index, c);
  double s = static_cast<float>(voxels->scale);
  Vector offset(double(c[0] + dx) / voxels->depth * s, double(c[1] + dy) / voxels->width * s,
                double(c[2] + dz) / voxels->height * s);
  nodes.push_back(offset + voxels->translate);
}

int VoxelFile::write_msh() {
  std::ostream& out = *output_stream;
  out << "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n";

  int w, h, d;
  voxels->get_dimensions(&w, &h, &d);
  // The lattice of corner points is sized and indexed from the grid itself;
  // node numbers are ints, so the lattice must stay in the 32-bit range.
  const int64_t lw = int64_t(w) + 1, lslice = lw * (int64_t(h) + 1);
  const int64_t lattice_size = lslice * (int64_t(d) + 1);
  if (lattice_size > MAX_NR_VOXELS) {
    std::cout << "  error: a mesh lattice of " << lattice_size
              << " corner points exceeds the limit of " << MAX_NR_VOXELS << std::endl;
    return discard_output();
  }
  std::unique_ptr<int[]> lattice(new (std::nothrow) int[lattice_size]);
  if (!lattice) {
    std::cout << "  error: could not allocate a mesh lattice of " << lattice_size
              << " corner points" << std::endl;
    return discard_output();
  }
  std::fill(lattice.get(), lattice.get() + lattice_size, -1);
  std::vector<Vector> nodes;
  std::vector<int> elements;

  // Corner (dx, dy, dz) of a voxel sits at lattice offset dx*lslice + dz*lw + dy.
  const int corners[8][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1},
                             {1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}};
  const unsigned char* src = voxels->voxels.get();
  int next_node = 1;
  for (int i = 0; i < voxels->nr_voxels; i++) {
    if (!src[i]) continue;
    int c[3];
    voxels->index_to_coords(i, c);
    int64_t base = c[0] * lslice + c[2] * lw + c[1];
    for (const int* k : corners) {
      int& entry = lattice[base + k[0] * lslice + k[2] * lw + k[1]];
      if (entry < 0) {
        add_corner_node(i, k[0], k[1], k[2], nodes);
        entry = next_node++;
      }
    }
    elements.push_back(i);
  }

  char line[256];
  out << nodes.size() << "\n";
  for (size_t k = 0; k < nodes.size(); k++) {
    char* p = put_int(line, int64_t(k) + 1);
    *p++ = ' ';
    p = put_double(p, nodes[k].x);
    *p++ = ' ';
    p = put_double(p, nodes[k].y);
    *p++ = ' ';
    p = put_double(p, nodes[k].z);
    *p++ = '\n';
    out.write(line, p - line);
  }
  out << "$EndNodes\n$Elements\n" << elements.size() << "\n";

  // Hexahedron corner order: the face z counter-clockwise seen from +Z, then
  // the face z+1 in the same order.
  const int hex[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  static const char tags[] = " 5 2 100 200";
  for (size_t k = 0; k < elements.size(); k++) {
    int c[3];
    voxels->index_to_coords(elements[k], c);
    int64_t base = c[0] * lslice + c[2] * lw + c[1];
    char* p = put_int(line, int64_t(k) + 1);
    p = std::copy(tags, tags + sizeof tags - 1, p);
    for (const int* corner : hex) {
      *p++ = ' ';
      p = put_int(p, lattice[base + corner[0] * lslice + corner[2] * lw + corner[1]]);
    }
    *p++ = '\n';
    out.write(line, p - line);
  }
  out << "$EndElements\n";
  if (!finish_output()) return 0;
  std::cout << elements.size() << " voxels" << std::endl;
  return 1;
}
