#include "numeric.h"

#include <climits>
#include <cmath>
#include <cstring>

int compare_doubles(const void* a, const void* b) {
  double p = *static_cast<const double*>(a);
  double q = *static_cast<const double*>(b);
  if (p < q) return -1;
  if (p == q) return 0;
  return 1;
}

int round_to_int(double x) {
  double r = std::floor(x + 0.5);
  if (std::isnan(r)) return 0;
  // Converting a value outside the range of int is undefined.
  if (r >= 2147483648.0) return INT_MAX;
  if (r <= -2147483648.0) return INT_MIN;
  return static_cast<int>(r);
}

uint16_t swap_bytes(uint16_t v) { return static_cast<uint16_t>((v << 8) | (v >> 8)); }

double swap_bytes(double d) {
  unsigned char bytes[sizeof d];
  std::memcpy(bytes, &d, sizeof d);
  for (size_t i = 0; i < sizeof d / 2; i++) {
    unsigned char t = bytes[i];
    bytes[i] = bytes[sizeof d - 1 - i];
    bytes[sizeof d - 1 - i] = t;
  }
  double result;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

double cyclic_distance(double a, double b, double period) {
  double first, second;
  if (a > b) {
    first = a - b;
    second = b + (period - a);
  } else {
    first = b - a;
    second = (period - b) + a;
  }
  return first < second ? first : second;
}

double wrap_angle(double x) {
  if (!std::isfinite(x)) return x;
  // Far from the range the stepwise loops would take too long, or never end
  // once 2*pi is below half the spacing of the doubles; fmod is exact.
  if (std::fabs(x) > 1024 * TWO_PI) x = std::fmod(x, TWO_PI);
  while (x > TWO_PI) x -= TWO_PI;
  while (x < 0) x += TWO_PI;
  return x;
}

double angle_of(double x, double y) {
  if (x > 0) return std::atan(y / x);
  if (x < 0) return y > 0 ? std::atan(y / x) + PI : std::atan(y / x) - PI;
  return y > 0 ? HALF_PI : -HALF_PI;
}
