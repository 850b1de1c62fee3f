/*
 * Counts and locates nonzero bytes in raw byte runs, and classifies voxels by how many of their 26
 * neighbours are set. Interior voxels read their neighbours through nb27_offsets added to the
 * index. Voxels on the outer layer go through get_neighbourhood_in_grid, which fills a 27-cell
 * block. count_neighbours and count_ring choose between the two routes with on_outer_layer.
 * find_feature_points calls init_nb27_offsets before counting and writes a type for each set voxel
 * when types exist, and operator<< prints the grid row by row with a second dump of the types.
 */
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "Voxels.h"

// The count is kept per block of at most 65536 bytes and added into the 64-bit total, so it cannot
// wrap however large n is; n of zero or less gives 0.
int64_t Voxels::count_set_bytes(const unsigned char* bytes, int64_t n) {
  int64_t count = 0;
  while (n > 0) {
    // A 32-bit count per block lets the compiler count in wide lanes.
    int64_t block = n < 65536 ? n : 65536;
    uint32_t c = 0;
    for (int64_t i = 0; i < block; i++) c += bytes[i] != 0;
    count += c;
    bytes += block;
    n -= block;
  }
  return count;
}

// Empty stretches are skipped eight bytes at a time.
int64_t Voxels::first_set_byte(const unsigned char* bytes, int64_t n) {
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (word) break;
  }
  // The byte loop starts at the first nonzero word, or at a tail of fewer than 8 bytes, so n = 0
  // gives -1.
  for (; i < n; i++) {
    if (bytes[i]) return i;
  }
  return -1;
}

// Mirrors first_set_byte from the end: i is one past the unscanned bytes, so each word covers
// bytes i - 8 .. i - 1. Example: n = 10 with only byte 1 set; the word over bytes 2..9 is zero, i
// drops to 2, and the byte loop returns 1.
int64_t Voxels::last_set_byte(const unsigned char* bytes, int64_t n) {
  int64_t i = n;
  for (; i >= 8; i -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i - 8, 8);
    if (word) break;
  }
  for (; i > 0; i--) {
    if (bytes[i - 1]) return i - 1;
  }
  return -1;
}

int Voxels::count_set_neighbours(int index, bool outer) const {
  int n = 0;
  if (!outer) {
    const unsigned char* v = voxels.get() + index;
    // The 27 offsets include the centre, so its own value is taken off below, leaving the 26
    // neighbours; the offsets must have been filled, as find_feature_points does with
    // init_nb27_offsets.
    for (int i = 0; i < 27; i++) n += v[nb27_offsets[i]] != 0;
    return n - (v[0] != 0);
  }
  unsigned char cells[27];
  get_neighbourhood_in_grid(index, cells);
  // Cell 13 is the voxel itself.
  for (int i = 0; i < 27; i++) n += i != 13 && cells[i] != 0;
  return n;
}

int Voxels::count_neighbours(int index) const {
  return count_set_neighbours(index, on_outer_layer(index));
}

// Zero neighbours also gives 1, so an isolated voxel counts as an end point too.
int Voxels::is_end_point(int index) const { return count_neighbours(index) <= 1 ? 1 : 0; }

int Voxels::is_isolated(int index) const { return count_neighbours(index) == 0 ? 1 : 0; }

int Voxels::count_ring(int plane, int index) const {
  if (plane < 0 || plane > 2) return 0;
  int n = 0;
  if (!on_outer_layer(index)) {
    // ring_offsets[plane] gives the eight voxels around index in one plane; a plane outside 0..2
    // has already given 0.
    for (int i = 0; i < 8; i++) n += voxels[index + ring_offsets[plane][i]] != 0;
    return n;
  }
  // The same rings as cells of the 3x3x3 block (9 * z + 3 * x + y).
  static const int ring_cells[3][8] = {{3, 12, 21, 22, 23, 14, 5, 4},
                                       {1, 10, 19, 22, 25, 16, 7, 4},
                                       {9, 10, 11, 14, 17, 16, 15, 12}};
  unsigned char cells[27];
  get_neighbourhood_in_grid(index, cells);
  for (int i = 0; i < 8; i++) n += cells[ring_cells[plane][i]] != 0;
  return n;
}

int Voxels::find_seed() const {
  int64_t found = first_set_byte(voxels.get(), nr_voxels);
  if (found < 0) {
    std::cout << "Voxels::find_seed error: no voxels" << std::endl;
    return -1;
  }
  std::cout << "Voxels::find_seed, returning " << found << std::endl;
  // The cast to int assumes the index fits in an int, like nr_voxels.
  return static_cast<int>(found);
}

void Voxels::print_count() const {
  std::cout << "Voxels::print_count" << std::endl;
  int64_t count = count_set_bytes(voxels.get(), nr_voxels);
  std::cout << "  counted " << count << " set voxels out of " << nr_voxels << std::endl;
}

void Voxels::find_feature_points() {
  std::cout << "Voxels::find_feature_points" << std::endl;
  init_nb27_offsets();
  unsigned char* t = has_types() ? types.get() : nullptr;
  int extremal = 0, junctions = 0;
  for_each_set_voxel([&](int i, bool outer) {
    int n = count_set_neighbours(i, outer);
    unsigned char type = TYPE_OTHER;
    // Exactly one set neighbour makes an end point, three or more a junction, and zero or two
    // leave TYPE_OTHER.
    if (n == 1) {
      type = TYPE_END_POINT;
      extremal++;
    } else if (n >= 3) {
      type = TYPE_JUNCTION;
      junctions++;
    }
    if (t) t[i] = type;
  });
  std::cout << "  found " << extremal << " extremal and " << junctions << " junction points"
            << std::endl;
}

void Voxels::clear_mark_bits() {
  if (!has_types()) return;
  // Keeps the low seven bits of each type byte and clears bit 7; without types nothing changes.
  for (int i = 0; i < nr_voxels; i++) types[i] &= 127;
}

namespace {

// One row per z line, x ascending and z from high to low; a set voxel shows
// the low seven bits of values[i], an empty one a dot.
void dump_rows(std::ostream& out, const Voxels& g, const unsigned char* values) {
  std::string line;
  for (int x = 0; x < g.depth; x++) {
    for (int z = g.height - 1; z >= 0; z--) {
      std::ostringstream label;
      label << std::setw(2) << x << ", " << std::setw(2) << z << ": ";
      line = label.str();
      // Index order is y fastest, then z, then x, so a whole row of y values is contiguous from
      // here.
      int row = x * g.slice_size + z * g.width;
      for (int y = 0; y < g.width; y++) {
        if (g.voxels[row + y]) {
          line += std::to_string(values[row + y] & 127);
          line += ' ';
        } else {
          line += ". ";
        }
      }
      out << line << std::endl;
    }
  }
}

}  // namespace

// Both dumps go to out, but the heading and the separator go to std::cout, so with another stream
// they do not appear between the dumps.
std::ostream& operator<<(std::ostream& out, const Voxels& grid) {
  std::cout << "Voxels operator<<" << std::endl;
  dump_rows(out, grid, grid.voxels.get());
  std::cout << std::endl << "-----" << std::endl << std::endl;
  if (grid.has_types()) dump_rows(out, grid, grid.types.get());
  return out;
}
