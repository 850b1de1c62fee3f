/*
 * Geometry on Vector: turn tests and segment crossing in the xy plane, and the xz angle of a line.
 * It also holds the in-place members: removing a component along an axis, rotating about an axis,
 * the componentwise product and the y/z swap. segments_intersect is built on four calls of
 * orientation, and angle_xz relies on normalize.
 */
#include <cmath>

#include "Vector.h"
#include "numeric.h"

int orientation(const Vector& p0, const Vector& p1, const Vector& p2) {
  if (p0 == p1) return p2 == p0 ? 0 : 2;
  if (p2 == p0 || p2 == p1) return 0;
  // d is the z component of (p1 - p0) x (p2 - p0), twice the signed area of the triangle. For
  // (0,0), (1,0), (0,1) it is 1, a counter-clockwise turn.
  double d = p1.x * p2.y - p2.x * p1.y - p2.y * p0.x + p2.x * p0.y + p1.y * p0.x - p0.y * p1.x;
  if (d > 1e-6) return 1;
  if (d < -1e-6) return -1;
  if (dot(p1 - p0, p2 - p0) < 0) return -2;
  if (dot(p0 - p1, p2 - p1) < 0) return 2;
  return 0;
}

bool segments_intersect(const Vector& a1, const Vector& a2, const Vector& b1, const Vector& b2) {
  int o1 = orientation(a1, a2, b1);
  int o2 = orientation(a1, a2, b2);
  int o3 = orientation(b1, b2, a1);
  int o4 = orientation(b1, b2, a2);
  // Each segment must have the other's ends on opposite sides or touching it. The codes 2 and -2
  // for collinear points keep disjoint collinear segments apart: for (0,0)-(1,0) and (2,0)-(3,0),
  // o1 = o2 = 2 and the product is 4.
  return o1 * o2 <= 0 && o3 * o4 <= 0;
}

double angle_xz(const Vector& a, const Vector& b) {
  Vector d = b - a;
  d.normalize();
  // atan of z/x gives d and -d the same angle, hence the range [-pi/2, pi/2]. When a equals b, d
  // stays zero and the result is -pi/2.
  if (d.x != 0) return std::atan(d.z / d.x);
  return d.z > 0 ? HALF_PI : -HALF_PI;
}

int Vector::dominant_axis() const {
  if (x > y && x > z) return 0;
  if (y > x && y > z) return 1;
  return 2;
}

void Vector::remove_component(const Vector& axis) {
  double s = dot(*this, axis);
  *this = *this - axis * s;
}

// Rodrigues' formula, with k x v formed as -(v x k).
void Vector::rotate(const Vector& axis, double angle) {
  double c = std::cos(angle);
  double d = dot(*this, axis);
  Vector t = cross(*this, axis);
  *this = *this * c;
  *this = *this + axis * (d * (1 - c));
  *this = *this - t * std::sin(angle);
}

void Vector::multiply_components(const Vector& v) {
  x *= v.x;
  y *= v.y;
  z *= v.z;
}

void Vector::swap_yz() {
  double t = y;
  y = z;
  z = t;
}
