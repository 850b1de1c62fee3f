/*
 * Implements the Vector arithmetic declared in Vector.h: length and normalisation, clamping, text
 * parsing, the free arithmetic and comparison operators, and stream output and input. The free
 * operators build their results with the three-argument constructor, so each Vector they return
 * has w = 1 whatever the operands' w. In this file only operator<< reads w.
 */
#include "Vector.h"

#include <cmath>
#include <iostream>
#include <sstream>

double Vector::length() const { return std::sqrt(x * x + y * y + z * z); }

// Returns the length from before the scaling: (3, 4, 0) returns 5 and becomes (0.6, 0.8, 0). A
// zero vector is left as it is and 0 is returned, so there is no division by zero. w is not
// touched.
double Vector::normalize() {
  double l = length();
  if (l != 0.0) {
    x /= l;
    y /= l;
    z /= l;
  }
  return l;
}

// Each of x, y and z is limited on its own, and w is left alone. With lo = 0 and hi = 1, (-2, 0.5,
// 7) becomes (0, 0.5, 1).
void Vector::clamp(double lo, double hi) {
  for (double* c : {&x, &y, &z}) {
    if (*c > hi) {
      *c = hi;
    } else if (*c < lo) {
      *c = lo;
    }
  }
}

// The text is taken by value, so the caller's string keeps its commas. Turning ',' and '=' into
// blanks lets "1,2,3" be read like "1 2 3". w is not set.
void Vector::parse(std::string text) {
  for (char& c : text) {
    if (c == ',' || c == '=') c = ' ';
  }
  std::istringstream in(text);
  in >> x >> y >> z;
}

Vector operator+(const Vector& a, const Vector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector operator-(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector operator-(const Vector& a) { return {-a.x, -a.y, -a.z}; }
Vector operator*(const Vector& v, double s) { return {v.x * s, v.y * s, v.z * s}; }
Vector operator*(double s, const Vector& v) { return v * s; }
Vector operator/(const Vector& v, double s) { return {v.x / s, v.y / s, v.z / s}; }
Vector abs_components(const Vector& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
// floor(v + 0.5) rounds halves upwards, not away from zero: 2.5 gives 3 and -2.5 gives -2.
Vector round_components(const Vector& v) {
  return {std::floor(v.x + 0.5), std::floor(v.y + 0.5), std::floor(v.z + 0.5)};
}
// Right-handed: cross((1, 0, 0), (0, 1, 0)) gives (0, 0, 1).
Vector cross(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Exact comparison of x, y and z only, so two vectors that differ only in w are equal. orientation
// uses this to find coincident points.
bool operator==(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool operator!=(const Vector& a, const Vector& b) { return !(a == b); }
double dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Skips the square root, for comparing distances.
double distance_squared(const Vector& a, const Vector& b) { return (a - b).length_squared(); }
double distance(const Vector& a, const Vector& b) { return (a - b).length(); }

// Writes four components, w included, as in "[1, 2, 3, 1]".
std::ostream& operator<<(std::ostream& out, const Vector& v) {
  return out << "[" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << "]";
}

// Reads the bracketed form "[x, y, z]"; the bracket and separator characters
// are taken as they come, without being compared.
std::istream& operator>>(std::istream& in, Vector& v) {
  // Every step of this reader also writes a line to standard output, so these lines appear in the
  // console among the program's own output.
  std::cout << "Vector operator>>" << std::endl;
  char c = 0;
  in >> c;
  std::cout << "read char " << c << std::endl;
  for (int i = 0; i < 3; i++) {
    in >> v[i];
    std::cout << "read T[" << i << "]: " << v[i] << std::endl;
    // A separator is read only between the numbers. For "[1, 2, 3]" the reads are '[', 1, ',', 2,
    // ',', 3 and then ']' after the loop. >> on a char skips whitespace, so the blanks need no
    // reads of their own.
    if (i < 2) in >> c;
  }
  in >> c;
  std::cout << "read char " << c << std::endl;
  return in;
}
