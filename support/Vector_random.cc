#include <cmath>
#include <cstdlib>

#include "Vector.h"

namespace {

int (*current_draw)() = std::rand;

// One of the 32768 values 0, 1/32767, ..., 1: both ends can occur.
double draw_unit() { return (random_draw() % 32768) / 32767.0; }

}  // namespace

int random_draw() { return current_draw(); }

void set_random_draw(int (*draw)()) { current_draw = draw ? draw : std::rand; }

double random_uniform(double lo, double hi) { return (hi - lo) * draw_unit() + lo; }

// The polar method; only the number made from v is returned, so every call
// takes at least two draws.
double random_gaussian() {
  for (;;) {
    double u = draw_unit() * 2 - 1;
    double v = draw_unit() * 2 - 1;
    double s = u * u + v * v;
    if (s > 1 || s == 0) continue;
    return v * std::sqrt((-2 * std::log(s)) / s);
  }
}

void Vector::set_random_uniform(double lo, double hi) {
  x = random_uniform(lo, hi);
  y = random_uniform(lo, hi);
  z = random_uniform(lo, hi);
}

double Vector::set_random_direction() {
  x = random_gaussian();
  y = random_gaussian();
  z = random_gaussian();
  return normalize();
}

void Vector::set_random_4d() {
  double g0 = random_gaussian();
  double g1 = random_gaussian();
  double g2 = random_gaussian();
  double g3 = random_gaussian();
  double n = std::sqrt(g0 * g0 + g1 * g1 + g2 * g2 + g3 * g3);
  set(g0 / n, g1 / n, g2 / n);
}
