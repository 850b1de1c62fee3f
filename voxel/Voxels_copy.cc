#include <algorithm>
#include <cstring>
#include <iostream>
#include <utility>

#include "Voxels.h"

void Voxels::make_copy() {
  voxels_copy.reset();
  voxels_copy_length = 0;
  voxels_copy = allocate_or_exit(nr_voxels, " million voxels");
  voxels_copy_length = nr_voxels;
  std::memcpy(voxels_copy.get(), voxels.get(), nr_voxels);
  if (has_types()) {
    types_copy.reset();
    types_copy_length = 0;
    types_copy = allocate_or_exit(nr_voxels, " million voxel type values");
    types_copy_length = nr_voxels;
    std::memcpy(types_copy.get(), types.get(), nr_voxels);
  }
}

void Voxels::swap_copy() {
  if (!has_copy()) {
    std::cout << "Voxels::swap_copy error: no copy available" << std::endl;
    return;
  }
  std::swap(voxels, voxels_copy);
  std::swap(voxels_length, voxels_copy_length);
  if (has_types_copy()) {
    std::swap(types, types_copy);
    std::swap(types_length, types_copy_length);
  }
}

void Voxels::and_with_copy() {
  if (!has_copy()) {
    std::cout << "Voxels::and_with_copy error: no copy available" << std::endl;
    return;
  }
  unsigned char* v = voxels.get();
  const unsigned char* c = voxels_copy.get();
  for (int i = 0; i < nr_voxels; i++) v[i] &= c[i];
}

void Voxels::vote(const unsigned char* image, int axis, int direction, int slice) {
  if (axis < 0 || axis > 2) {
    std::cout << "Voxels::vote error: unknown axis " << axis << std::endl;
    return;
  }
  const int extent[3] = {depth, width, height};
  if (slice < 0 || slice >= extent[axis]) return;
  // The image is width x height whatever the axis; a pixel whose voxel lies
  // beyond the grid's other extents has nowhere to vote.
  for (int r = 0; r < height; r++) {
    const unsigned char* row = image + int64_t(r) * width;
    for (int c = 0; c < width; c++) {
      if (!(row[c] & 1)) continue;
      int cc = direction > 0 ? c : width - 1 - c;
      int x, y, z;
      if (axis == 0) {
        x = slice, y = cc, z = r;
      } else if (axis == 1) {
        x = cc, y = slice, z = r;
      } else {
        x = cc, y = r, z = slice;
      }
      if (x >= depth || y >= width || z >= height) continue;
      voxels[get_index(x, y, z)]++;
    }
  }
}

void Voxels::process_votes() {
  std::cout << "Voxels::process_votes" << std::endl;
  unsigned char* v = voxels.get();
  for (int i = 0; i < nr_voxels; i++) v[i] = v[i] >= 3 ? 1 : 0;
}

namespace {

// The sources of slice x (interior voxels holding exactly 1) spread over
// their 3x3 square in the slice: rows first, then columns through row_pass.
void spread_in_slice(const unsigned char* slice, int w, int h, unsigned char* row_pass,
                     unsigned char* spread) {
  std::memset(row_pass, 0, int64_t(w) * h);
  for (int z = 1; z < h - 1; z++) {
    const unsigned char* in = slice + int64_t(z) * w;
    unsigned char* out = row_pass + int64_t(z) * w;
    for (int y = 1; y < w - 1; y++) {
      unsigned char s = in[y] == 1;
      out[y - 1] |= s;
      out[y] |= s;
      out[y + 1] |= s;
    }
  }
  for (int z = 0; z < h; z++) {
    unsigned char* out = spread + int64_t(z) * w;
    const unsigned char* mid = row_pass + int64_t(z) * w;
    const unsigned char* low = z > 0 ? mid - w : mid;
    const unsigned char* high = z < h - 1 ? mid + w : mid;
    for (int y = 0; y < w; y++) out[y] = low[y] | mid[y] | high[y];
  }
}

}  // namespace

// One step of dilation by the 3x3x3 cube, done as separable passes: each
// slice's sources are spread in y and z once, and a voxel's reach is the OR
// of three such planes. The planes are made from slices not yet written, so
// the voxels this call adds never spread in the same call.
void Voxels::dilate() {
  std::cout << "Voxels::dilate" << std::endl;
  init_neighbour_offsets();
  unsigned char* t = has_types() ? types.get() : nullptr;
  const int64_t s = slice_size;
  const bool has_interior = width >= 3 && height >= 3 && depth >= 3;
  ByteArray planes = has_interior ? allocate_or_exit(4 * s, " million voxels") : nullptr;
  unsigned char* ring[3] = {nullptr, nullptr, nullptr};
  unsigned char* row_pass = nullptr;
  if (has_interior) {
    std::memset(planes.get(), 0, 3 * s);
    for (int k = 0; k < 3; k++) ring[k] = planes.get() + k * s;
    row_pass = planes.get() + 3 * s;
  }
  for (int x = 0; x < depth; x++) {
    unsigned char* slice = voxels.get() + x * s;
    if (has_interior) {
      // ring[0..2] hold the spread planes of x - 1, x and x + 1.
      if (x + 1 <= depth - 2) {
        spread_in_slice(slice + s, width, height, row_pass, ring[2]);
      } else {
        std::memset(ring[2], 0, s);
      }
      const unsigned char *a = ring[0], *b = ring[1], *c = ring[2];
      for (int64_t i = 0; i < s; i++) {
        unsigned char v = slice[i];
        bool add = (v == 0 && (a[i] | b[i] | c[i])) || v == 3;
        slice[i] = add ? 1 : v;
        if (t && add) t[x * s + i] = 1;
      }
      std::rotate(ring, ring + 1, ring + 3);
    } else {
      for (int64_t i = 0; i < s; i++) {
        if (slice[i] != 3) continue;
        slice[i] = 1;
        if (t) t[x * s + i] = 1;
      }
    }
  }
}

void Voxels::invert() {
  std::cout << "Voxels::invert" << std::endl;
  unsigned char* v = voxels.get();
  for (int i = 0; i < nr_voxels; i++) v[i] = static_cast<unsigned char>(1 - v[i]);
}

void Voxels::add_noise(double amount) {
  std::cout << "Voxels::add_noise(" << amount << ")   DISABLED for now" << std::endl;
}

namespace {

// The sum of the bytes base + a * a_stride + b * b_stride over both ranges,
// each clipped to its extent; 32-bit unsigned, as a wrapping sum.
int sum_plane(const unsigned char* v, int64_t base, int a_start, int a_end, int a_extent,
              int64_t a_stride, int b_start, int b_end, int b_extent, int64_t b_stride) {
  a_start = std::max(a_start, 0);
  a_end = std::min(a_end, a_extent);
  b_start = std::max(b_start, 0);
  b_end = std::min(b_end, b_extent);
  uint32_t sum = 0;
  for (int a = a_start; a < a_end; a++) {
    const unsigned char* line = v + base + a * a_stride;
    for (int b = b_start; b < b_end; b++) sum += line[b * b_stride];
  }
  return static_cast<int>(sum);
}

}  // namespace

int Voxels::sum_rect_z(int z, int x_end, int x_start, int y_start, int y_end) const {
  if (z < 0 || z >= height) return 0;
  return sum_plane(voxels.get(), int64_t(z) * width, x_start, x_end, depth, slice_size, y_start,
                   y_end, width, 1);
}

int Voxels::sum_rect_y(int y, int z_end, int z_start, int x_end, int x_start) const {
  if (y < 0 || y >= width) return 0;
  return sum_plane(voxels.get(), y, x_start, x_end, depth, slice_size, z_start, z_end, height,
                   width);
}

int Voxels::sum_rect_x(int x, int z_end, int z_start, int y_start, int y_end) const {
  if (x < 0 || x >= depth) return 0;
  return sum_plane(voxels.get(), int64_t(x) * slice_size, y_start, y_end, width, 1, z_start, z_end,
                   height, width);
}
