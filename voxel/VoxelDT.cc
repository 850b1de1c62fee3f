/*
 * Holds a 16-bit distance per voxel, stored slice by slice along x, then rows along z, then cells
 * along y, and computes it in several ways. squared_transform gives squared Euclidean distances to
 * empty voxels in three one-dimensional passes: run lengths along x, then a lower-envelope
 * minimisation along y and along z, each with a brute-force line version for checking.
 * chamfer_pass gives each set voxel a weighted distance taken from its empty neighbours' values.
 * update carries values into a grid grown by one voxel on each side, and find_max_dt_seed and
 * find_median read values back.
 */
#include "VoxelDT.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <iomanip>
#include <iostream>
#include <vector>

#include "Voxels.h"
#include "WallTimer.h"

namespace {

// Clamps a non-negative distance to DT_MAX so that it fits in 16 bits.
uint16_t saturated(int64_t value) { return value < DT_MAX ? uint16_t(value) : DT_MAX; }

// floor(a / b) for b > 0.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A line of zeros lies wholly on empty voxels and is its own transform, so the callers skip it.
bool all_zero(const uint16_t* g, int n) {
  for (int i = 0; i < n; i++) {
    if (g[i]) return false;
  }
  return true;
}

}  // namespace

// For each position, takes the smallest (i - l)^2 + g[l] over every l, in n squared steps; a zero
// stays zero because no term is negative.
void squared_line_brute_force(const uint16_t* g, int n, uint16_t* out) {
  for (int i = 0; i < n; i++) {
    if (g[i] == 0) {
      out[i] = 0;
      continue;
    }
    int64_t best = g[i];
    for (int l = 0; l < n; l++) {
      int64_t d = int64_t(i) - l;
      best = std::min(best, d * d + g[l]);
    }
    out[i] = saturated(best);
  }
}

// The lower envelope of the parabolas (i - l)^2 + g[l]: the first scan keeps,
// in s, the parabolas that are lowest somewhere, each from position t on; the
// second reads the envelope back. Every quantity is an exact integer.
void squared_line_envelope(const uint16_t* g, int n, uint16_t* out, int* scratch) {
  if (n <= 0) return;
  int* s = scratch;
  int* t = scratch + n;
  // f is exact in int64: g is at most 65535 and d stays below n.
  auto f = [g](int64_t i, int l) {
    int64_t d = i - l;
    return d * d + g[l];
  };
  int q = 0;
  s[0] = 0;
  t[0] = 0;
  for (int u = 1; u < n; u++) {
    while (q >= 0 && f(t[q], s[q]) > f(t[q], u)) q--;
    // When every kept parabola is dropped, u becomes the only one, lowest from position 0, and
    // t[0] stays 0.
    if (q < 0) {
      q = 0;
      s[0] = u;
      continue;
    }
    // The first position from which u is at least as low as s[q].
    int64_t p = s[q];
    // With p = 0, g[p] = 4, u = 2 and g[u] = 0, this gives 1 + floor(0 / 4) = 1. At position 0
    // both parabolas give 4, and at 1 u gives 1 against 5. floor_div keeps the result right where
    // the numerator is negative.
    int64_t w = 1 + floor_div(int64_t(u) * u - p * p + g[u] - g[p], 2 * (u - p));
    // A crossing at n or later means u never becomes lowest inside the line, so it is not kept.
    if (w < n) {
      q++;
      s[q] = u;
      t[q] = int(w);
    }
  }
  // Reading from the end, each position takes the parabola whose range holds it and steps back
  // once its start t[q] is reached; t[0] = 0 keeps q in range down to position 0.
  for (int u = n - 1; u >= 0; u--) {
    out[u] = saturated(f(u, s[q]));
    if (u == t[q]) q--;
  }
}

VoxelDT::VoxelDT(Voxels* voxels) : VoxelDataStructure(voxels) { allocate(); }

VoxelDT::~VoxelDT() { dt_data.reset(); }

// Drops the old data and starts from unset values at the grid's current extents.
void VoxelDT::allocate() {
  dt_data.reset();
  dt_data = std::make_unique<VoxelDTData>(depth, height, width);
  reset();
}

void VoxelDT::reset() {
  for (int x = 0; x < dt_data->nr_slices; x++) {
    std::fill_n(dt_data->dt[x].get(), dt_data->slice_size, DT_UNSET);
  }
}

void VoxelDT::update() {
  std::cout << "VoxelDT::update" << std::endl;
  auto fresh = std::make_unique<VoxelDTData>(depth, height, width);
  for (int x = 0; x < fresh->nr_slices; x++) {
    std::fill_n(fresh->dt[x].get(), fresh->slice_size, DT_UNSET);
  }
  // The values move with the voxels only when the grid gained its one-voxel
  // layer on every side; the old data must have the previous extents.
  const int pw = prev_width, ph = prev_height, pd = prev_depth;
  // A 4x4x4 grid grown to 6x6x6 moves the value of (x, z, y) to (x + 1, z + 1, y + 1). Any other
  // change, or old data of other extents, leaves every value unset.
  bool grown = depth - pd == 2 && height - ph == 2 && width - pw == 2;
  if (grown && dt_data && dt_data->nr_slices == pd &&
      int64_t(dt_data->slice_size) == int64_t(pw) * ph) {
    for (int x = 0; x < pd; x++) {
      const uint16_t* from = dt_data->dt[x].get();
      uint16_t* to = fresh->dt[x + 1].get();
      for (int z = 0; z < ph; z++) {
        std::copy_n(from + int64_t(z) * pw, pw, to + int64_t(z + 1) * width + 1);
      }
    }
  }
  dt_data = std::move(fresh);
}

void VoxelDT::chamfer_pass() {
  const unsigned char* vox = voxels->voxels.get();
  const int* offsets = voxels->nb26_offsets;
  // Only set voxels are written and only empty voxels are read, so this single in-place pass in
  // index order gives the same result as any other order. A voxel with no valued empty neighbour
  // becomes unset, and sums below 0 stop at 0.
  for (int a = 0; a < nr_voxels; a++) {
    if (!vox[a]) continue;
    int64_t best = INT64_MAX;
    for (int k = 0; k < 26; k++) {
      int64_t p = int64_t(a) + offsets[k];
      if (p < 0 || p >= nr_voxels || vox[p]) continue;
      uint16_t value = get(int(p));
      // An empty neighbour without a distance gives none to pass on.
      if (value == DT_UNSET) continue;
      // The first six offsets are weighted as face neighbours, the next twelve as edges and the
      // last eight as corners.
      int weight = k < 6 ? metric.face_weight : k < 18 ? metric.edge_weight : metric.corner_weight;
      best = std::min(best, int64_t(value) + weight);
    }
    *at(a) = best == INT64_MAX ? DT_UNSET : saturated(std::max<int64_t>(best, 0));
  }
}

void VoxelDT::compute_squared_edt() { run_squared_edt(false); }

void VoxelDT::compute_squared_edt_brute_force() { run_squared_edt(true); }

void VoxelDT::run_squared_edt(bool brute_force) {
  std::cout << "VoxelDT::compute_squared_edt" << std::endl;
  WallTimer timer("squared edt", 1);
  // allocate resets every value first, so the result does not depend on earlier contents.
  allocate();
  squared_transform(true, brute_force);
}

void VoxelDT::squared_transform(bool outside_x_empty, bool brute_force) {
  const int W = width, H = height, D = depth, S = slice_size;
  // An empty grid, or data whose extents differ from the grid's, leaves the values unchanged.
  if (int64_t(W) * H * D <= 0 || dt_data->nr_slices != D || dt_data->slice_size != S) return;
  const unsigned char* vox = voxels->voxels.get();

  // Along x, a run counter per position of the slice. Runs from 256 on give
  // DT_MAX whatever their length, so 256 also stands for a line that no
  // empty voxel has begun yet.
  const uint16_t far = 256;
  uint16_t square[far + 1];
  for (int r = 0; r <= far; r++) square[r] = saturated(int64_t(r) * r);
  std::vector<uint16_t> run(S);
  for (int backward = 0; backward < 2; backward++) {
    // True starts each run at 0, as if an empty voxel lay just beyond each end of x. False starts
    // it at far, so a set voxel at an end gets no distance from that side.
    std::fill(run.begin(), run.end(), outside_x_empty ? 0 : far);
    for (int k = 0; k < D; k++) {
      int x = backward ? D - 1 - k : k;
      const unsigned char* v = vox + int64_t(x) * S;
      uint16_t* out = dt_data->dt[x].get();
      for (int j = 0; j < S; j++) {
        uint16_t r = v[j] ? uint16_t(run[j] < far ? run[j] + 1 : far) : 0;
        run[j] = r;
        uint16_t value = square[r];
        // The forward sweep writes each value and the backward sweep keeps the smaller. For the
        // x-line empty, set, set, set, empty, the runs are 0 1 2 3 0 and then 0 3 2 1 0, giving 0
        // 1 4 1 0.
        if (!backward || value < out[j]) out[j] = value;
      }
    }
  }

  // g and line fit the longer of the y and z lines, and scratch holds the s and t arrays of
  // squared_line_envelope.
  std::vector<uint16_t> g(std::max(W, H)), line(std::max(W, H));
  std::vector<int> scratch(2 * size_t(std::max(W, H)));
  auto transform = [&](int n) {
    if (brute_force) {
      squared_line_brute_force(g.data(), n, line.data());
    } else {
      squared_line_envelope(g.data(), n, line.data(), scratch.data());
    }
  };
  // A line of one cell is its own transform, so the y pass needs W above 1 and the z pass needs H
  // above 1.
  for (int x = 0; x < D && W > 1; x++) {
    uint16_t* slice = dt_data->dt[x].get();
    for (int z = 0; z < H; z++) {
      uint16_t* row = slice + int64_t(z) * W;
      if (all_zero(row, W)) continue;
      std::copy_n(row, W, g.data());
      transform(W);
      std::copy_n(line.data(), W, row);
    }
  }
  for (int x = 0; x < D && H > 1; x++) {
    uint16_t* slice = dt_data->dt[x].get();
    for (int y = 0; y < W; y++) {
      // A z line is gathered with stride W from the slice.
      for (int z = 0; z < H; z++) g[z] = slice[int64_t(z) * W + y];
      if (all_zero(g.data(), H)) continue;
      transform(H);
      for (int z = 0; z < H; z++) slice[int64_t(z) * W + y] = line[z];
    }
  }
}

int VoxelDT::find_max_dt_seed(const Vector& closest_to, double margin_perc) {
  std::cout << "VoxelDT::find_max_dt_seed" << std::endl;
  const unsigned char* vox = voxels->voxels.get();
  // closest_to of (-1, -1, -1) means there is no point to break ties with.
  bool present = !(closest_to.x == -1 && closest_to.y == -1 && closest_to.z == -1);
  int max_dt = -1, max_index = -1;
  double best = DBL_MAX;
  // Scanning from the last index, only a strictly larger value replaces the choice, so without a
  // point the highest index holding the maximum wins. With a point, an equal value wins only when
  // it is strictly nearer.
  for (int i = nr_voxels - 1; i >= 0; i--) {
    if (!vox[i] || get(i) == DT_UNSET) continue;
    int value = get(i);
    if (value > max_dt) {
      max_dt = value;
      max_index = i;
      if (present) best = distance(index_to_vector(i), closest_to);
    } else if (value == max_dt && present) {
      double d = distance(index_to_vector(i), closest_to);
      if (d < best) {
        max_index = i;
        best = d;
      }
    }
  }
  std::cout << "  max_index: " << max_index << ", max_dt: " << max_dt << std::endl;
  // A margin of 0, a negative margin or NaN returns the maximum's voxel.
  if (!(margin_perc > 0)) return max_index;

  // With max_dt 20 and a margin of 10, min_dt is 18, and the valued set voxel nearest to
  // closest_to among those from 18 up is returned. The lowest index wins on equal distances, and
  // the result is -1 when no voxel is valued.
  float min_dt = float((1 - margin_perc / 100) * max_dt);
  std::cout << "  min_dt: " << double(min_dt) << std::endl;
  int chosen = -1;
  double nearest = DBL_MAX;
  for (int i = 0; i < nr_voxels; i++) {
    if (!vox[i] || get(i) == DT_UNSET || float(get(i)) < min_dt) continue;
    double d = distance(index_to_vector(i), closest_to);
    if (d < nearest) {
      nearest = d;
      chosen = i;
    }
  }
  std::cout << "  with margin_perc of " << margin_perc << ", closest_to: " << closest_to
            << ", max_index = " << chosen << std::endl;
  return chosen;
}

int VoxelDT::find_median() {
  std::cout << "VoxelDT::find_median" << std::endl;
  const unsigned char* vox = voxels->voxels.get();
  int64_t histogram[256] = {};
  int64_t count = 0;
  for (int i = 0; i < nr_voxels; i++) {
    if (!vox[i]) continue;
    count++;
    // Larger values, unset included, share the last counter.
    histogram[std::min<int>(get(i), 255)]++;
  }
  int result = -1;
  // Fewer than two set voxels give -1.
  if (count >= 2) {
    int64_t half = count / 2;
    result = 255;
    // Returns the first value at which the cumulative count reaches half the set voxels: with five
    // set voxels, one at 3 and four at 7, half is 2 and the result is 7.
    for (int v = 0; v < 256; v++) {
      half -= histogram[v];
      if (half <= 0) {
        result = v;
        break;
      }
    }
  }
  std::cout << "Total number of voxels: " << count << std::endl;
  std::cout << "Median DT value: " << result << std::endl;
  return result;
}

// Prints each x slice with z from the top row down and y across: 0 as a dot, unset as a blank, and
// other values in two columns.
std::ostream& operator<<(std::ostream& out, VoxelDT& dt) {
  std::cout << "VoxelDT operator<<" << std::endl;
  for (int x = 0; x < dt.depth; x++) {
    for (int z = dt.height - 1; z >= 0; z--) {
      out << std::setw(2) << x << ", " << std::setw(2) << z << ": ";
      for (int y = 0; y < dt.width; y++) {
        uint16_t value = dt.get(x * dt.slice_size + z * dt.width + y);
        if (value == 0) {
          out << ". ";
        } else if (value == DT_UNSET) {
          out << "  ";
        } else {
          out << std::setw(2) << value << ' ';
        }
      }
      out << std::endl;
    }
  }
  return out;
}
