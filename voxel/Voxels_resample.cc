/*
 * Finds the bounding box of the set voxels and reshapes the grid by cropping to it, padding to a
 * cube, halving with a 2x2x2 count against a threshold, and transposing two equal axes in place.
 * compute_bounding_box fills bbox_min, bbox_max and bbox_size, which crop and print_filled_area
 * read right after calling it. Each reshaping method rewrites width, height, depth, slice_size,
 * nr_voxels and voxels_length together, keeping the index order y fastest, then z, then x.
 * sample_sphere reads a 64 x 64 image of the voxels that lie on a sphere around the grid's centre.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <utility>

#include "Voxels.h"

// Returns the number of set voxels. lo starts at each extent and hi at -1, so the first set row
// overwrites both. Only slices holding a set byte are scanned row by row, and only the bytes
// between a row's first and last set byte are counted. Example: one set voxel at x = 2, z = 5, y =
// 7 gives bbox_min = bbox_max = {2, 5, 7} and bbox_size {1, 1, 1}. An empty grid sets all three
// boxes to zero.
int Voxels::compute_bounding_box() {
  std::cout << "Voxels::compute_bounding_box" << std::endl;
  // Axis order x, z, y.
  int lo[3] = {depth, height, width}, hi[3] = {-1, -1, -1};
  int64_t count = 0;
  const unsigned char* v = voxels.get();
  for (int x = 0; x < depth; x++) {
    const unsigned char* slice = v + int64_t(x) * slice_size;
    if (first_set_byte(slice, slice_size) < 0) continue;
    for (int z = 0; z < height; z++) {
      const unsigned char* row = slice + int64_t(z) * width;
      int64_t first = first_set_byte(row, width);
      if (first < 0) continue;
      int64_t last = last_set_byte(row, width);
      count += count_set_bytes(row + first, last - first + 1);
      lo[0] = std::min(lo[0], x);
      hi[0] = std::max(hi[0], x);
      lo[1] = std::min(lo[1], z);
      hi[1] = std::max(hi[1], z);
      lo[2] = std::min(lo[2], static_cast<int>(first));
      hi[2] = std::max(hi[2], static_cast<int>(last));
    }
  }
  for (int k = 0; k < 3; k++) {
    bbox_min[k] = count ? lo[k] : 0;
    bbox_max[k] = count ? hi[k] : 0;
    bbox_size[k] = count ? hi[k] - lo[k] + 1 : 0;
  }
  return static_cast<int>(count);
}

// Gives the box as of the last compute_bounding_box call, not necessarily the current grid.
void Voxels::get_bounding_box(int* min, int* max) const {
  for (int k = 0; k < 3; k++) {
    min[k] = bbox_min[k];
    max[k] = bbox_max[k];
  }
}

void Voxels::print_filled_area() {
  std::cout << "Voxels::print_filled_area" << std::endl;
  compute_bounding_box();
  std::cout << "  area filled: " << bbox_size[0] << " x " << bbox_size[1] << " x " << bbox_size[2]
            << std::endl;
  std::cout << "  integer bounding box: [" << bbox_min[0] << "," << bbox_min[1] << ","
            << bbox_min[2] << "] - [" << bbox_max[0] << "," << bbox_max[1] << "," << bbox_max[2]
            << "]" << std::endl;
}

void Voxels::crop() {
  std::cout << "Voxels::crop" << std::endl;
  if (compute_bounding_box() == 0) return;
  const int new_depth = bbox_size[0], new_height = bbox_size[1], new_width = bbox_size[2];
  const int64_t n = int64_t(new_depth) * new_height * new_width;
  std::cout << "  new size: " << n << std::endl;
  ByteArray cropped = allocate_or_exit(n, " million voxels");
  unsigned char* to = cropped.get();
  // Each (x, z) row of the box is one contiguous run of new_width bytes starting at y =
  // bbox_min[2]; copying in x-then-z order keeps the grid's index order in the new array.
  for (int x = bbox_min[0]; x <= bbox_max[0]; x++) {
    for (int z = bbox_min[1]; z <= bbox_max[1]; z++) {
      std::memcpy(to, voxels.get() + get_index(x, bbox_min[2], z), new_width);
      to += new_width;
    }
  }
  width = new_width;
  height = new_height;
  depth = new_depth;
  slice_size = width * height;
  nr_voxels = static_cast<int>(n);
  voxels = std::move(cropped);
  voxels_length = nr_voxels;
  print_filled_area();
}

void Voxels::expand() {
  // The cube's side is the largest extent. The voxels stay at the low corner, so each set voxel
  // keeps its coordinates but gets a new index from the new strides.
  const int64_t c = std::max({width, height, depth});
  std::cout << "Voxels::expand" << std::endl;
  std::cout << "  new dimensions [" << c << " x " << c << " x " << c << "]" << std::endl;
  if (!fits_data_model(c, c, c)) {
    std::cout << "  error: cube too large" << std::endl;
    return;
  }
  const int64_t n = c * c * c;
  // A cube keeps its array; otherwise each byte of the new one is written once.
  if (width != c || height != c || depth != c) {
    ByteArray cube = allocate_or_exit(n, " million voxels");
    // Example: width 4, height 3, depth 2 gives c = 4; slices 0 and 1 each copy three rows of 4
    // bytes, with no row tail to zero, then zero the last (4 - 3) * 4 = 4 bytes; slices 2 and 3
    // are zeroed whole.
    for (int64_t x = 0; x < c; x++) {
      unsigned char* slice = cube.get() + x * c * c;
      if (x >= depth) {
        std::memset(slice, 0, c * c);
        continue;
      }
      for (int64_t z = 0; z < height; z++) {
        std::memcpy(slice + z * c, voxels.get() + x * slice_size + z * width, width);
        std::memset(slice + z * c + width, 0, c - width);
      }
      std::memset(slice + height * c, 0, (c - height) * c);
    }
    voxels = std::move(cube);
  }
  width = height = depth = static_cast<int>(c);
  slice_size = static_cast<int>(c * c);
  nr_voxels = static_cast<int>(n);
  voxels_length = nr_voxels;
  compute_bounding_box();
}

// Only whole 2x2x2 blocks are taken: an odd extent loses its last layer.
void Voxels::downsample(int threshold) {
  std::cout << "Voxels::downsample" << std::endl;
  const int w = width / 2, h = height / 2, d = depth / 2;
  const int s = w * h, n = s * d;
  voxels_copy.reset();
  voxels_copy_length = 0;
  // Any earlier copy is dropped, and the half-size result is built in voxels_copy.
  voxels_copy = allocate_or_exit(n, " million voxels");
  voxels_copy_length = n;
  unsigned char* to = voxels_copy.get();
  for (int x = 0; x < d; x++) {
    for (int z = 0; z < h; z++) {
      const unsigned char* r00 = voxels.get() + get_index(2 * x, 0, 2 * z);
      const unsigned char* r01 = r00 + width;
      const unsigned char* r10 = r00 + slice_size;
      const unsigned char* r11 = r10 + width;
      unsigned char* out = to + int64_t(x) * s + int64_t(z) * w;
      for (int y = 0; y < w; y++) {
        // Counts the set voxels among the eight at 2x..2x+1, 2z..2z+1 and 2y..2y+1; with threshold
        // 1 any touched block becomes set, with 8 only full blocks do.
        int count = (r00[2 * y] != 0) + (r00[2 * y + 1] != 0) + (r01[2 * y] != 0) +
                    (r01[2 * y + 1] != 0) + (r10[2 * y] != 0) + (r10[2 * y + 1] != 0) +
                    (r11[2 * y] != 0) + (r11[2 * y + 1] != 0);
        out[y] = count >= threshold ? 1 : 0;
      }
    }
  }
  // The new extents first, so that the half-size array counts as the copy
  // that swap_copy puts in place.
  width = w;
  height = h;
  depth = d;
  slice_size = s;
  nr_voxels = n;
  // After the swap, the full-size array becomes the copy and keeps its old length.
  swap_copy();
}

namespace {

// Side of the square tiles that the transpositions swap.
constexpr int TILE = 32;

// Exchanges base[a * stride + b] and base[b * stride + a] for a < b within
// one tile pair of an n x n plane.
void swap_tile(unsigned char* base, int64_t stride, int ta, int tb, int n) {
  int a_end = std::min(ta + TILE, n), b_end = std::min(tb + TILE, n);
  for (int a = ta; a < a_end; a++) {
    // In a diagonal tile (ta == tb), b starts at a + 1, so each pair is swapped once and the
    // diagonal stays. In an off-diagonal tile, tb is already above every a.
    for (int b = std::max(tb, a + 1); b < b_end; b++) {
      std::swap(base[a * stride + b], base[b * stride + a]);
    }
  }
}

}  // namespace

// In place, by tiles: a transposition needs no scratch plane when both axes
// have the same extent.
void Voxels::swap_yz() {
  std::cout << "Voxels::swap_yz" << std::endl;
  if (width != height) {
    std::cout << "  error: swap_yz needs width = height" << std::endl;
    return;
  }
  // In each x slice, byte z * width + y trades with y * width + z; width and height stay as they
  // are, which is why they must be equal.
  for (int x = 0; x < depth; x++) {
    unsigned char* slice = voxels.get() + int64_t(x) * slice_size;
    for (int ta = 0; ta < width; ta += TILE) {
      for (int tb = ta; tb < width; tb += TILE) swap_tile(slice, width, ta, tb, width);
    }
  }
}

void Voxels::swap_xy() {
  std::cout << "Voxels::swap_xy" << std::endl;
  if (width != depth) {
    std::cout << "  error: swap_xy needs width = depth" << std::endl;
    return;
  }
  // Every z plane of a tile pair in turn, so the rows of both tiles stay in cache.
  for (int ta = 0; ta < width; ta += TILE) {
    for (int tb = ta; tb < width; tb += TILE) {
      for (int z = 0; z < height; z++) {
        // With base z * width and stride slice_size, a is x and b is y: byte x * slice_size + z *
        // width + y trades with y * slice_size + z * width + x.
        swap_tile(voxels.get() + int64_t(z) * width, slice_size, ta, tb, width);
      }
    }
  }
}

void Voxels::sample_sphere(int radius, unsigned char* image) const {
  const int half = width / 2;
  // A radius above width / 2 prints the error and leaves image untouched; image needs 64 * 64
  // bytes.
  if (half < radius) {
    std::cout << "  Error: maximum radius is " << half << std::endl;
    return;
  }
  const double pi = 3.141592653589793;
  const double r = radius;
  // theta takes the odd multiples of pi / 128 and phi steps by 2pi / 64 from 0, around the centre
  // (half, half, half); the casts truncate toward zero. Example: j = 0 gives phi = 0, so x = y =
  // half and z = half + radius. A point outside the grid reads as 0.
  for (int k = 0; k < 64; k++) {
    double theta = (2 * k + 1) * pi / 128;
    for (int j = 0; j < 64; j++) {
      double phi = j * 2 * pi / 64;
      int64_t x = half + static_cast<int64_t>((r * std::sin(phi)) * std::cos(theta));
      int64_t y = half + static_cast<int64_t>((r * std::sin(phi)) * std::sin(theta));
      int64_t z = half + static_cast<int64_t>(r * std::cos(phi));
      bool inside = x >= 0 && x < depth && y >= 0 && y < width && z >= 0 && z < height;
      image[64 * k + j] = inside && voxels[x * slice_size + z * width + y] ? 1 : 0;
    }
  }
}
