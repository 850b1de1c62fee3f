#include <cstring>
#include <iostream>
#include <vector>

#include "Voxels.h"

namespace {

// Cells of the 3x3x3 block, 9 * a + 3 * b + c (a steps z, b steps x, c steps
// y); cell 13 is the voxel itself and is never entered by a walk.
//
//        c=0 c=1 c=2
//  b=0    0   1   2      a=0: 0..8, a=1: 9..17 (13 the centre), a=2: 18..26
//  b=1    3   4   5
//  b=2    6   7   8
constexpr int CENTRE = 13;
constexpr int faces[6] = {4, 10, 12, 14, 16, 22};

enum Adjacency { ADJ_26, ADJ_6, ADJ_FACE_EDGE };

struct AdjacencyTable {
  int cells[27][16];
};

constexpr int differing_coords(int p, int q) {
  return (p / 9 != q / 9) + (p / 3 % 3 != q / 3 % 3) + (p % 3 != q % 3);
}

constexpr int squared_step(int p, int q) {
  int da = p / 9 - q / 9, db = p / 3 % 3 - q / 3 % 3, dc = p % 3 - q % 3;
  return da * da + db * db + dc * dc;
}

constexpr bool within_one(int p, int q) {
  auto near = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
  return near(p / 9, q / 9) && near(p / 3 % 3, q / 3 % 3) && near(p % 3, q % 3);
}

constexpr AdjacencyTable make_table(Adjacency kind) {
  AdjacencyTable t{};
  for (int p = 0; p < 27; p++) {
    int n = 0;
    for (int k = 0; k < 16; k++) t.cells[p][k] = -1;
    if (p == CENTRE) continue;
    int p_kind = differing_coords(p, CENTRE);
    for (int q = 0; q < 27; q++) {
      if (q == p || q == CENTRE) continue;
      bool adjacent = kind == ADJ_26 ? within_one(p, q) : squared_step(p, q) == 1;
      // Corner cells neither enter nor carry a face-and-edge walk.
      if (kind == ADJ_FACE_EDGE) {
        adjacent = adjacent && p_kind <= 2 && differing_coords(q, CENTRE) <= 2;
      }
      if (adjacent) t.cells[p][n++] = q;
    }
  }
  return t;
}

constexpr AdjacencyTable adjacent_26 = make_table(ADJ_26);
constexpr AdjacencyTable adjacent_6 = make_table(ADJ_6);
constexpr AdjacencyTable adjacent_face_edge = make_table(ADJ_FACE_EDGE);

// Marks every cell reachable from start over the table through cells that are
// set (want_set) or empty; start is marked. A cell is stacked once, so the
// stack never holds more than the 26 cells around the centre.
void walk(const unsigned char* cells, const AdjacencyTable& table, bool want_set, int start,
          bool* marks) {
  int stack[27];
  int top = 0;
  marks[start] = true;
  stack[top++] = start;
  while (top > 0) {
    int p = stack[--top];
    for (int k = 0; k < 16 && table.cells[p][k] >= 0; k++) {
      int q = table.cells[p][k];
      if (marks[q] || (cells[q] != 0) != want_set) continue;
      marks[q] = true;
      stack[top++] = q;
    }
  }
}

int first_empty_face(const unsigned char* cells) {
  for (int f : faces) {
    if (!cells[f]) return f;
  }
  return -1;
}

bool empty_face_unmarked(const unsigned char* cells, const bool* marks) {
  for (int f : faces) {
    if (!cells[f] && !marks[f]) return true;
  }
  return false;
}

// The same walks on a 27-bit mask of the block (bit i = cell i): one step of
// a walk is a dilation of the reached cells, limited to the allowed ones.
constexpr uint32_t FULL = (1u << 27) - 1;
constexpr uint32_t cells_where(int what, int value) {
  uint32_t m = 0;
  for (int i = 0; i < 27; i++) {
    int coord = what == 0 ? i % 3 : i / 3 % 3;
    if (coord == value) m |= 1u << i;
  }
  return m;
}
constexpr uint32_t C_LOW = cells_where(0, 0), C_HIGH = cells_where(0, 2);
constexpr uint32_t B_LOW = cells_where(1, 0), B_HIGH = cells_where(1, 2);
constexpr uint32_t CENTRE_BIT = 1u << CENTRE;
constexpr uint32_t FACE_BITS =
    (1u << 4) | (1u << 10) | (1u << 12) | (1u << 14) | (1u << 16) | (1u << 22);

// 26-adjacency is the 3x3x3 cube, which separates into the three axes.
inline uint32_t dilate_26(uint32_t m) {
  m |= ((m & ~C_HIGH) << 1) | ((m & ~C_LOW) >> 1);
  m |= ((m & ~B_HIGH) << 3) | ((m & ~B_LOW) >> 3);
  return (m | (m << 9) | (m >> 9)) & FULL;
}

inline uint32_t dilate_6(uint32_t m) {
  return (m | ((m & ~C_HIGH) << 1) | ((m & ~C_LOW) >> 1) | ((m & ~B_HIGH) << 3) |
          ((m & ~B_LOW) >> 3) | (m << 9) | (m >> 9)) &
         FULL;
}

// The allowed cells reachable from the lowest cell of seed.
inline uint32_t reach(uint32_t seed, uint32_t allowed, uint32_t (*step)(uint32_t)) {
  uint32_t reached = seed & (0u - seed);
  for (;;) {
    uint32_t next = step(reached) & allowed;
    if (next == reached) return reached;
    reached = next;
  }
}

// Bit k = 3 * dz + dx of a column mask goes to cell 9 * dz + 3 * dx (column 0).
struct SpreadTable {
  uint32_t cells[512];
};
constexpr SpreadTable make_spread() {
  SpreadTable t{};
  for (int m = 0; m < 512; m++) {
    for (int k = 0; k < 9; k++) {
      if (m >> k & 1) t.cells[m] |= 1u << (3 * k);
    }
  }
  return t;
}
constexpr SpreadTable spread_table = make_spread();
constexpr const uint32_t* spread_column = spread_table.cells;

// set: the set cells of the block, centre excluded.
int simple_mask(uint32_t set) {
  if (set == 0) return 0;
  if (set == (FULL & ~CENTRE_BIT)) return 1;
  if (reach(set, set, dilate_26) != set) return 0;
  uint32_t empty = ~set & FULL & ~CENTRE_BIT;
  uint32_t empty_faces = empty & FACE_BITS;
  if (empty_faces == 0) return 1;
  return (reach(empty_faces, empty, dilate_6) & empty_faces) == empty_faces ? 1 : 0;
}

uint32_t mask_of(const unsigned char* cells) {
  uint32_t m = 0;
  for (int i = 0; i < 27; i++) m |= uint32_t(cells[i] != 0) << i;
  return m & ~CENTRE_BIT;
}

}  // namespace

int Voxels::is_simple_by_walk(const unsigned char* cells) {
  bool marks[27] = {};
  int start = -1;
  for (int i = 0; i < 27 && start < 0; i++) {
    if (i != CENTRE && cells[i]) start = i;
  }
  if (start < 0) return 0;
  walk(cells, adjacent_26, true, start, marks);
  for (int i = 0; i < 27; i++) {
    if (i != CENTRE && cells[i] && !marks[i]) return 0;
  }
  std::memset(marks, 0, sizeof marks);
  start = first_empty_face(cells);
  if (start < 0) return 1;
  walk(cells, adjacent_6, false, start, marks);
  return empty_face_unmarked(cells, marks) ? 0 : 1;
}

int Voxels::is_simple_by_mask(const unsigned char* cells) { return simple_mask(mask_of(cells)); }

int Voxels::is_simple_at(int index, bool outer) const {
  if (outer) {
    unsigned char cells[27];
    get_neighbourhood_in_grid(index, cells);
    return simple_mask(mask_of(cells));
  }
  const unsigned char* v = voxels.get() + index;
  uint32_t m = 0;
  for (int i = 0; i < 27; i++) m |= uint32_t(v[nb27_offsets[i]] != 0) << i;
  return simple_mask(m & ~CENTRE_BIT);
}

int Voxels::is_simple(int index) const { return is_simple_at(index, on_outer_layer(index)); }

int Voxels::is_removable(int index) const {
  if (!is_simple(index)) return 0;
  return count_neighbours(index) >= 2 ? 1 : 0;
}

int Voxels::count_background_components(int index) const {
  unsigned char cells[27];
  get_neighbourhood_in_grid(index, cells);
  int start = first_empty_face(cells);
  if (start < 0) return 0;
  bool marks[27] = {};
  walk(cells, adjacent_face_edge, false, start, marks);
  return empty_face_unmarked(cells, marks) ? 2 : 1;
}

int Voxels::count_octant_faces(int octant, int index) const {
  // Face slots as get_face_neighbours gives them: x-1, x+1, z-1, z+1, y-1, y+1.
  static const int octant_faces[8][3] = {{0, 2, 4}, {0, 2, 5}, {1, 2, 5}, {1, 2, 4},
                                         {0, 3, 4}, {0, 3, 5}, {1, 3, 5}, {1, 3, 4}};
  if (octant < 0 || octant > 7) return 0;
  unsigned char values[6];
  get_face_neighbours(index, values);
  int n = 0;
  for (int f : octant_faces[octant]) n += values[f] != 0;
  return n;
}

// Row by row: each column y of the row gets a 9-bit mask of the rows around
// it (bit 3 * dz + dx), so that a voxel's block is three table lookups. Rows
// and columns outside the grid are empty.
void Voxels::mark_all_simple() {
  std::cout << "Voxels::mark_all_simple" << std::endl;
  set_types(1);
  unsigned char* t = has_types() ? types.get() : nullptr;
  int marked = 0;
  ByteArray column_bytes = allocate_or_exit((int64_t(width) + 2) * 2, " million voxels");
  uint16_t* column = reinterpret_cast<uint16_t*>(column_bytes.get());
  column[0] = column[width + 1] = 0;
  const unsigned char* v = voxels.get();
  for (int x = 0; x < depth; x++) {
    for (int z = 0; z < height; z++) {
      const int64_t row = int64_t(x) * slice_size + int64_t(z) * width;
      if (first_set_byte(v + row, width) < 0) continue;
      std::memset(column + 1, 0, sizeof(uint16_t) * width);
      for (int k = 0; k < 9; k++) {
        int dz = k / 3 - 1, dx = k % 3 - 1;
        if (z + dz < 0 || z + dz >= height || x + dx < 0 || x + dx >= depth) continue;
        const unsigned char* around = v + row + int64_t(dz) * width + int64_t(dx) * slice_size;
        for (int y = 0; y < width; y++) column[y + 1] |= uint16_t((around[y] != 0) << k);
      }
      for (int y = 0; y < width; y++) {
        if (!v[row + y]) continue;
        uint32_t m = spread_column[column[y]] | spread_column[column[y + 1]] << 1 |
                     spread_column[column[y + 2]] << 2;
        if (!simple_mask(m & ~CENTRE_BIT)) continue;
        if (t) t[row + y] = static_cast<unsigned char>((t[row + y] & 128) + TYPE_SIMPLE);
        marked++;
      }
    }
  }
  std::cout << "  marked " << marked << " voxels" << std::endl;
}

void Voxels::remove_internal_voxels() {
  std::cout << "Voxels::remove_internal_voxels" << std::endl;
  std::vector<int> internal;
  int count = 0;
  const int s = slice_size;
  unsigned char* v = voxels.get();
  for (int i = 0; i < nr_voxels; i++) {
    if (!v[i]) continue;
    count++;
    bool all_set;
    if (i >= s && i < nr_voxels - s) {
      all_set = v[i - s] && v[i + s] && v[i - width] && v[i + width] && v[i - 1] && v[i + 1];
    } else {
      unsigned char values[6];
      get_face_neighbours(i, values);
      all_set = !has_zero(values, 6);
    }
    if (all_set) internal.push_back(i);
  }
  int k = static_cast<int>(internal.size());
  std::cout << "  removing " << k << " voxels, which leaves " << count - k << " voxels"
            << std::endl;
  for (int i : internal) v[i] = 0;
}
