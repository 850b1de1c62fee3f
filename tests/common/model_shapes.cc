#include "model_shapes.h"

#include <algorithm>
#include <cmath>

const char* const shape_names[7] = {"ball",        "torus",  "tube",  "blobs",
                                    "hollow_ball", "column", "tangle"};

int64_t ShapeModel::set_count() const {
  return std::count_if(bytes.begin(), bytes.end(), [](unsigned char b) { return b != 0; });
}

namespace {

ShapeModel sized(int width, int height, int depth) {
  ShapeModel m;
  m.width = width;
  m.height = height;
  m.depth = depth;
  m.bytes.assign(size_t(width) * height * depth, 0);
  return m;
}

// Sets every voxel whose centre satisfies inside(x, y, z).
template <typename Inside>
void fill(ShapeModel& m, Inside inside) {
  size_t i = 0;
  for (int x = 0; x < m.depth; x++) {
    for (int z = 0; z < m.height; z++) {
      for (int y = 0; y < m.width; y++, i++) m.bytes[i] = inside(double(x), double(y), double(z));
    }
  }
}

// The voxels within radius of the centre, one span per row.
void fill_ball(ShapeModel& m, double c, double radius, unsigned char value) {
  double r2 = radius * radius;
  for (int x = 0; x < m.depth; x++) {
    for (int z = 0; z < m.height; z++) {
      double left = r2 - (x - c) * (x - c) - (z - c) * (z - c);
      if (left < 0) continue;
      double half = std::sqrt(left);
      int from = std::max(0, int(std::ceil(c - half)));
      int to = std::min(m.width - 1, int(std::floor(c + half)));
      size_t row = (size_t(x) * m.height + z) * m.width;
      for (int y = from; y <= to; y++) m.bytes[row + y] = value;
    }
  }
}

// A small generator of its own, so that a seed gives the same model everywhere.
struct Random {
  uint64_t state;
  explicit Random(uint32_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) / double(uint64_t(1) << 53);
  }
};

// Replaces every line of n values along the axis of stride by the sums of
// the width values centred on each, wrapping around, so the field stays
// periodic; the lines start at every a * across + b * other.
void box_pass(std::vector<float>& f, int n, size_t stride, size_t across, size_t other, int width) {
  int half = width / 2;
  std::vector<double> line(static_cast<size_t>(n));
  auto at = [n](int k) { return size_t(((k % n) + n) % n); };
  for (size_t a = 0; a < size_t(n); a++) {
    for (size_t b = 0; b < size_t(n); b++) {
      float* first = f.data() + a * across + b * other;
      for (int k = 0; k < n; k++) line[size_t(k)] = first[size_t(k) * stride];
      double sum = 0;
      for (int k = -half; k <= half; k++) sum += line[at(k)];
      for (int k = 0; k < n; k++) {
        first[size_t(k) * stride] = float(sum);
        sum += line[at(k + half + 1)] - line[at(k - half)];
      }
    }
  }
}

// White noise smoothed to a width of about size / 14 and cut so that 30 % of
// the voxels are set: one web of tunnels and handles reaching every side.
ShapeModel tangle(int size, uint32_t seed) {
  ShapeModel m = sized(size, size, size);
  if (m.bytes.empty()) return m;
  std::vector<float> field(m.bytes.size());
  Random random(seed);
  for (float& v : field) v = float(random.next() - 0.5);
  // Three box passes along each axis come close to a Gaussian: a box of
  // width w adds (w * w - 1) / 12 to the variance.
  double sigma = size / 14.0;
  int width = int(std::lround(std::sqrt(4 * sigma * sigma + 1))) | 1;
  size_t s = size_t(size);
  for (int pass = 0; pass < 3; pass++) {
    box_pass(field, size, 1, s * s, s, width);
    box_pass(field, size, s, s * s, 1, width);
    box_pass(field, size, s * s, s, 1, width);
  }
  std::vector<float> sorted = field;
  size_t cut = sorted.size() - sorted.size() * 3 / 10;
  std::nth_element(sorted.begin(), sorted.begin() + cut, sorted.end());
  float level = sorted[cut];
  for (size_t i = 0; i < field.size(); i++) m.bytes[i] = field[i] >= level;
  return m;
}

}  // namespace

ShapeModel make_shape(const std::string& name, int size, uint32_t seed) {
  double c = (size - 1) / 2.0;
  if (name == "ball") {
    ShapeModel m = sized(size, size, size);
    fill_ball(m, c, (size - 1) * 25.0 / 64.0, 1);
    return m;
  }
  if (name == "hollow_ball") {
    ShapeModel m = sized(size, size, size);
    fill_ball(m, c, size * 0.4, 1);
    fill_ball(m, c, size * 0.32, 0);
    return m;
  }
  if (name == "torus") {
    ShapeModel m = sized(size, size, size);
    double big = size * 0.3, small = size * 0.12;
    fill(m, [&](double x, double y, double z) {
      double ring = std::hypot(x - c, y - c) - big;
      return ring * ring + (z - c) * (z - c) <= small * small;
    });
    return m;
  }
  if (name == "tube") {
    int across = std::max(8, size / 2);
    ShapeModel m = sized(across, across, size);
    double a = (across - 1) / 2.0, outer = across * 0.4, inner = across * 0.28;
    fill(m, [&](double x, double y, double z) {
      double r2 = (y - a) * (y - a) + (z - a) * (z - a);
      return x >= 2 && x <= size - 3 && r2 <= outer * outer && r2 >= inner * inner;
    });
    return m;
  }
  if (name == "column") {
    ShapeModel m = sized(8, size, 8);
    fill(m, [&](double x, double y, double z) {
      return x >= 2 && x <= 5 && y >= 2 && y <= 5 && z >= 1 && z <= size - 2;
    });
    return m;
  }
  if (name == "blobs") {
    ShapeModel m = sized(size, size, size);
    Random random(seed);
    struct Blob {
      double x, y, z, r;
    };
    std::vector<Blob> blobs(12);
    for (Blob& b : blobs) {
      b.r = size * (0.06 + 0.08 * random.next());
      b.x = size * 0.2 + size * 0.6 * random.next();
      b.y = size * 0.2 + size * 0.6 * random.next();
      b.z = size * 0.2 + size * 0.6 * random.next();
    }
    // A sum of smooth bumps, cut at one level: blobs that merge where they meet.
    fill(m, [&](double x, double y, double z) {
      double field = 0;
      for (const Blob& b : blobs) {
        double d2 = ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y) + (z - b.z) * (z - b.z)) /
                    (b.r * b.r);
        if (d2 < 9) field += std::exp(-d2);
      }
      return field >= 0.5;
    });
    return m;
  }
  if (name == "tangle") return tangle(size, seed);
  return ShapeModel();
}
