/*
 * Owns the voxel grid's byte arrays. init and add_border check new extents with fits_data_model,
 * replace the arrays, drop the copies, rebuild the neighbour offset tables and finally call
 * notify_refs so that every VoxelRef of this grid re-reads the extents. Neighbour reads go through
 * those offset tables. The plain readers index directly, the _in_grid readers test coordinates for
 * voxels on the outermost layer, and the nb26 range readers test the flat index. The free
 * functions at the end map indices through current_grid.
 */
#include "Voxels.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <new>

#include "VoxelRef.h"

// Set by both constructors and cleared by the destructor of the grid it names; while it is null
// the free coordinate functions return zeros.
Voxels* current_grid = nullptr;

namespace {

// Prints the count in whole millions, truncated (2,500,000 prints 2), followed by what, then exits
// with status 1.
[[noreturn]] void allocation_failure(int64_t count, const char* what) {
  std::cout << "  Error: could not allocate memory for " << count / 1000000 << what << std::endl;
  std::exit(1);
}

// The voxel count for the allocation message of extents that may not fit:
// the whole grid, or the largest 64-bit value where even that overflows.
int64_t requested_voxels(int64_t width, int64_t height, int64_t depth) {
  // Negative extents have no meaningful count, so the message reports 0.
  if (width < 0 || height < 0 || depth < 0) return 0;
  int64_t slice, count;
  // The product is computed in two steps, and either step may leave int64_t; for example three
  // extents of 2^31 - 1 give about 2^93.
  if (__builtin_mul_overflow(width, height, &slice) ||
      __builtin_mul_overflow(slice, depth, &count)) {
    return std::numeric_limits<int64_t>::max();
  }
  return count;
}

}  // namespace

bool fits_data_model(int64_t width, int64_t height, int64_t depth) {
  if (width < 0 || height < 0 || depth < 0) return false;
  // Each extent is bounded first so that the products below stay inside 64 bits: two factors under
  // 2^31 give less than 2^62.
  if (width > MAX_NR_VOXELS || height > MAX_NR_VOXELS || depth > MAX_NR_VOXELS) return false;
  int64_t slice = width * height;
  // The slice is tested on its own because with depth 0 the grid product is 0 even when the slice
  // is too big for the int slice_size.
  return slice <= MAX_NR_VOXELS && slice * depth <= MAX_NR_VOXELS;
}

ByteArray Voxels::allocate(int64_t n) {
  // A zero count still allocates one byte, so an empty grid gets a non-null array; nothrow turns a
  // failure into a null result.
  return ByteArray(new (std::nothrow) unsigned char[n > 0 ? static_cast<size_t>(n) : 1]);
}

ByteArray Voxels::allocate_or_exit(int64_t n, const char* what) {
  ByteArray bytes = allocate(n);
  if (!bytes) allocation_failure(n, what);
  return bytes;
}

// Zero extents and no arrays until init is called.
Voxels::Voxels() { current_grid = this; }

Voxels::Voxels(int width, int height, int depth, int with_types) {
  init(width, height, depth, with_types);
  current_grid = this;
  notify_flag = 0;
}

Voxels::~Voxels() {
  // Only the grid currently named is cleared, so destroying an older grid leaves a newer
  // current_grid in place.
  if (current_grid == this) current_grid = nullptr;
}

void Voxels::init(int new_width, int new_height, int new_depth, int with_types) {
  std::cout << "Voxels::init(" << new_width << ", " << new_height << ", " << new_depth << ", "
            << with_types << ")" << std::endl;

  // Readers refuse such extents before they get here; this keeps the int
  // fields of the data model from ever overflowing.
  voxels.reset();
  if (!fits_data_model(new_width, new_height, new_depth)) {
    allocation_failure(requested_voxels(new_width, new_height, new_depth), " million voxels");
  }
  width = new_width;
  height = new_height;
  depth = new_depth;
  // Neither product can overflow int, because fits_data_model bounded both.
  slice_size = width * height;
  nr_voxels = slice_size * depth;

  voxels = allocate(nr_voxels);
  if (!voxels) allocation_failure(nr_voxels, " million voxels");
  voxels_length = nr_voxels;
  voxels_copy.reset();
  types_copy.reset();
  types.reset();
  // With all lengths at 0, has_types and has_copy report the old buffers as absent.
  voxels_copy_length = types_copy_length = types_length = 0;
  // When with_types is 0, types stays null, so clear and set_types skip it.
  if (with_types) {
    types = allocate(nr_voxels);
    if (!types) allocation_failure(nr_voxels, " million voxel type values");
    types_length = nr_voxels;
  }
  // new[] leaves the bytes unset, so every voxel and type starts at 0 here.
  clear(0);
  // The offsets bake in width and slice_size, and references read the new extents, so both steps
  // come only after the fields are set.
  init_neighbour_offsets();
  notify_refs();
}

void Voxels::clear(int value) {
  std::cout << "  Voxels::clear" << std::endl;
  // value is cut to a byte (clear(256) fills zeros); types are always zeroed, whatever value is
  // given.
  if (voxels) std::memset(voxels.get(), static_cast<unsigned char>(value), nr_voxels);
  if (has_types()) std::memset(types.get(), 0, nr_voxels);
}

// Adds one empty voxel on every side, or strips the outermost layer, keeping voxels in place
// relative to each other; extents 4, 5, 6 become 6, 7, 8 when adding or 2, 3, 4 when removing.
void Voxels::add_border(bool remove) {
  std::cout << "Voxels::add_border(" << (remove ? 1 : 0) << ")" << std::endl;
  // t is the old layer skipped on each side. k is the shift from an old coordinate to a new one:
  // +1 when adding, -1 when removing.
  int t = remove ? 1 : 0;
  int k = remove ? -1 : 1;
  // In 64 bits: an extent at the int limit grows beyond it.
  int64_t new_width = int64_t(width) + 2 * k;
  int64_t new_height = int64_t(height) + 2 * k;
  int64_t new_depth = int64_t(depth) + 2 * k;
  std::cout << "  old dimensions (d x h x w): " << depth << " x " << height << " x " << width
            << std::endl;
  std::cout << "  new dimensions (d x h x w): " << new_depth << " x " << new_height << " x "
            << new_width << std::endl;
  // Tested before fits_data_model, which would treat the negative extents as an allocation failure
  // and end the process.
  if (remove && (width < 2 || height < 2 || depth < 2)) {
    std::cout << "  error: a grid of less than 2 voxels along an axis has no border" << std::endl;
    return;
  }
  if (!fits_data_model(new_width, new_height, new_depth)) {
    allocation_failure(requested_voxels(new_width, new_height, new_depth), " million voxels");
  }
  int new_slice = static_cast<int>(new_width * new_height);
  int new_nr = static_cast<int>(new_slice * new_depth);

  // The type array, where there is one, is re-laid with the voxels so that it
  // keeps one entry per voxel in the current index order.
  ByteArray* arrays[2] = {&voxels, &types};
  for (ByteArray* array : arrays) {
    // A grid that was never sized still gets its (empty) voxel array.
    if (array == &types && !has_types()) continue;
    ByteArray laid = allocate(new_nr);
    if (!laid) {
      allocation_failure(new_nr,
                         array == &voxels ? " million voxels" : " million voxel type values");
    }
    // One pass over the new array: each new row is its copied part between
    // the zeros of the layer, and the layer's own rows and slices are zeros.
    unsigned char* to = laid.get();
    const unsigned char* from = array->get();
    // row is the number of old voxels copied per line: width when adding, width - 2 when removing.
    // New z lines z_first..z_last receive data: 1..height when adding, 0..height - 3 when
    // removing.
    int row = width - 2 * t;
    int z_first = t + k, z_last = height - t - 1 + k;
    for (int64_t x = 0; x < new_depth; x++) {
      unsigned char* slice = to + x * new_slice;
      int64_t old_x = x - k;
      // Border slices when adding, and every slice when removing leaves no row (width 2) or no
      // line (height 2), become all zeros.
      if (old_x < t || old_x >= depth - t || row <= 0 || z_first > z_last) {
        std::memset(slice, 0, new_slice);
        continue;
      }
      std::memset(slice, 0, int64_t(z_first) * new_width);
      for (int z = z_first; z <= z_last; z++) {
        unsigned char* out = slice + int64_t(z) * new_width;
        int y0 = t + k;
        std::memset(out, 0, y0);
        // When removing, new voxel x 0, z 0, y 0 reads old x 1, z 1, y 1; when adding, y0 is 1 so
        // each copied row sits after one zero.
        std::memcpy(out + y0, from + old_x * slice_size + int64_t(z - k) * width + t, row);
        std::memset(out + y0 + row, 0, new_width - y0 - row);
      }
      std::memset(slice + int64_t(z_last + 1) * new_width, 0,
                  int64_t(new_height - z_last - 1) * new_width);
    }
    *array = std::move(laid);
    (array == &voxels ? voxels_length : types_length) = new_nr;
  }
  // The copies keep the old layout, so they are dropped rather than left to be misread.
  voxels_copy.reset();
  types_copy.reset();
  voxels_copy_length = types_copy_length = 0;

  width = static_cast<int>(new_width);
  height = static_cast<int>(new_height);
  depth = static_cast<int>(new_depth);
  slice_size = new_slice;
  nr_voxels = new_nr;
  init_neighbour_offsets();
  notify_refs();
}

// update_all updates only references whose grid has notify_flag set, so raising it just around the
// walk reaches this grid's references alone.
void Voxels::notify_refs() {
  notify_flag = 1;
  VoxelRef::update_all();
  notify_flag = 0;
}

void Voxels::get_dimensions(int* w, int* h, int* d) const {
  *w = width;
  *h = height;
  *d = depth;
}

// Each type becomes the value cut to a byte where the voxel is non-zero, and 0 elsewhere; nothing
// happens without a type array.
void Voxels::set_types(int value) {
  if (!has_types()) return;
  unsigned char v = static_cast<unsigned char>(value);
  for (int i = 0; i < nr_voxels; i++) types[i] = voxels[i] ? v : 0;
}

// Undoes get_index: with width 4 and slice_size 20, index 47 gives x 2, rest 7, y 3 and z 1.
void Voxels::index_to_coords(int index, int* coords) const {
  // Zero extents give the origin instead of dividing by zero.
  if (slice_size == 0 || width == 0) {
    coords[0] = coords[1] = coords[2] = 0;
    return;
  }
  int rest = index % slice_size;
  coords[0] = index / slice_size;
  coords[1] = rest % width;
  coords[2] = rest / width;
}

void Voxels::get_neighbourhood(int index, unsigned char* values) const {
  // No check at all: every one of the 27 offsets must stay inside the array for this voxel.
  for (int i = 0; i < 27; i++) values[i] = voxels[index + nb27_offsets[i]];
}

// Reads count entries of nb26_offsets starting at first (faces at 0, edges at 6, corners at 18); a
// neighbour index below 0 or at or past nr_voxels reads as 0.
void Voxels::get_nb26_range(int index, int first, int count, unsigned char* values) const {
  for (int i = 0; i < count; i++) {
    int64_t n = int64_t(index) + nb26_offsets[first + i];
    values[i] = (n < 0 || n >= nr_voxels) ? 0 : voxels[n];
  }
}

void Voxels::get_face_neighbours(int index, unsigned char* values) const {
  get_nb26_range(index, 0, 6, values);
}

void Voxels::get_edge_neighbours(int index, unsigned char* values) const {
  get_nb26_range(index, 6, 12, values);
}

void Voxels::get_corner_neighbours(int index, unsigned char* values) const {
  get_nb26_range(index, 18, 8, values);
}

bool Voxels::outer_coords(int index, int* c) const {
  index_to_coords(index, c);
  return c[0] == 0 || c[0] == depth - 1 || c[1] == 0 || c[1] == width - 1 || c[2] == 0 ||
         c[2] == height - 1;
}

bool Voxels::on_outer_layer(int index) const {
  int c[3];
  return outer_coords(index, c);
}

// Interior voxels take the unchecked path, and only outer ones pay for the coordinate test.
void Voxels::get_neighbourhood_in_grid(int index, unsigned char* values) const {
  int c[3];
  if (!outer_coords(index, c)) {
    get_neighbourhood(index, values);
    return;
  }
  for (int i = 0; i < 27; i++) {
    // Cell i follows init_nb27_offsets: i / 9 steps z, i / 3 % 3 steps x and i % 3 steps y, so
    // cell 13 is the voxel itself.
    int x = c[0] + i / 3 % 3 - 1, y = c[1] + i % 3 - 1, z = c[2] + i / 9 - 1;
    bool inside = x >= 0 && x < depth && y >= 0 && y < width && z >= 0 && z < height;
    values[i] = inside ? voxels[index + nb27_offsets[i]] : 0;
  }
}

void Voxels::get_face_neighbours_in_grid(int index, unsigned char* values) const {
  int c[3];
  index_to_coords(index, c);
  // Faces in table order: x-1, x+1, z-1, z+1, y-1, y+1.
  const bool inside[6] = {c[0] > 0,          c[0] + 1 < depth, c[2] > 0,
                          c[2] + 1 < height, c[1] > 0,         c[1] + 1 < width};
  for (int i = 0; i < 6; i++) values[i] = inside[i] ? voxels[index + nb26_offsets[i]] : 0;
}

// Returns 1 as soon as one of the first n values is 0; when n is 0 it returns 0.
int Voxels::has_zero(const unsigned char* values, int n) {
  for (int i = 0; i < n; i++) {
    if (values[i] == 0) return 1;
  }
  return 0;
}

// Cells of the 3x3x3 block are adjacent when every coordinate differs by at most 1: cells 0 and 13
// are adjacent, 0 and 2 are not, and a cell counts as adjacent to itself.
int Voxels::are_adjacent(int cell1, int cell2) {
  auto near = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
  return near(cell1 / 9, cell2 / 9) && near(cell1 / 3 % 3, cell2 / 3 % 3) &&
                 near(cell1 % 3, cell2 % 3)
             ? 1
             : 0;
}

void Voxels::init_neighbour_offsets() {
  init_nb26_offsets();
  init_nb27_offsets();
  init_ring_offsets();
}

// The tables are computed in 64 bits: a grid that fits the data model can
// still have offsets beyond int (a single slice of nearly the whole limit);
// they wrap, and such a grid has no voxel whose neighbours they could reach.
void Voxels::init_nb26_offsets() {
  const int64_t w = width, s = slice_size;
  // The order of 6 faces, then 12 edges, then 8 corners is what the ranges of the face, edge and
  // corner readers assume.
  const int64_t table[26] = {
      -s,         s,          -w,         w,          -1,        1,          // faces
      -s - w,     -s + w,     s - w,      s + w,      -s - 1,    -s + 1,     // edges
      s - 1,      s + 1,      -w - 1,     -w + 1,     w - 1,     w + 1,      //
      -s - w - 1, -s - w + 1, -s + w - 1, -s + w + 1, s - w - 1, s - w + 1,  // corners
      s + w - 1,  s + w + 1};
  for (int i = 0; i < 26; i++) nb26_offsets[i] = static_cast<int>(table[i]);
}

// Cell 9*a + 3*b + c of the 3x3x3 block: a steps z (layer), b steps x (row),
// c steps y (column); cell 13 is the voxel itself.
void Voxels::init_nb27_offsets() {
  for (int a = 0; a < 3; a++) {
    for (int b = 0; b < 3; b++) {
      for (int c = 0; c < 3; c++) {
        nb27_offsets[9 * a + 3 * b + c] =
            static_cast<int>(int64_t(a - 1) * width + int64_t(b - 1) * slice_size + (c - 1));
      }
    }
  }
}

// Each plane's 8 neighbours run round the voxel in ring order, so consecutive entries, and the
// last and the first, are adjacent; for constant x this means (z, y) steps (-1,-1), (0,-1), (1,-1)
// and so on.
void Voxels::init_ring_offsets() {
  const int64_t w = width, s = slice_size;
  const int64_t table[3][8] = {{-w - 1, -1, w - 1, w, w + 1, 1, -w + 1, -w},   // x constant
                               {-s - w, -s, -s + w, w, s + w, s, s - w, -w},   // y constant
                               {-s - 1, -s, -s + 1, 1, s + 1, s, s - 1, -1}};  // z constant
  for (int plane = 0; plane < 3; plane++) {
    for (int i = 0; i < 8; i++) ring_offsets[plane][i] = static_cast<int>(table[plane][i]);
  }
}

// Uses current_grid's extents, or returns the origin while there is none.
void index_to_coords(int index, int* coords) {
  if (!current_grid) {
    coords[0] = coords[1] = coords[2] = 0;
    return;
  }
  current_grid->index_to_coords(index, coords);
}

// Both indices are mapped through current_grid; for example coordinates (0,0,0) and (1,2,2) give
// 9.
int squared_distance(int index_a, int index_b) {
  int a[3], b[3];
  index_to_coords(index_a, a);
  index_to_coords(index_b, b);
  int dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

Vector index_to_vector(int index) {
  int c[3];
  index_to_coords(index, c);
  const Voxels* g = current_grid;
  if (!g) return Vector(0, 0, 0);
  return Vector(double(float(c[0]) / float(g->depth)), double(float(c[1]) / float(g->width)),
                double(float(c[2]) / float(g->height)));
}
