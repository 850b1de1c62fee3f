#ifndef KESTRUM_SUPPORT_VECTOR_H
#define KESTRUM_SUPPORT_VECTOR_H

#include <iosfwd>
#include <string>

// A point or direction: three Cartesian components and a homogeneous w.
class Vector {
 public:
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 1.0;

  Vector() = default;
  Vector(double x, double y, double z) : x(x), y(y), z(z), w(1.0) {}
  Vector(double x, double y, double z, double w) : x(x), y(y), z(z), w(w) {}

  void set(double nx, double ny, double nz) { set(nx, ny, nz, 1.0); }
  void set(double nx, double ny, double nz, double nw) {
    x = nx;
    y = ny;
    z = nz;
    w = nw;
  }
  void parse(std::string text);

  // Index 0..3 addresses x, y, z, w.
  double& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

  double sum() const { return x + y + z; }
  double length_squared() const { return x * x + y * y + z * z; }
  double length() const;
  double normalize();
  void clamp(double lo, double hi);
};

Vector operator+(const Vector& a, const Vector& b);
Vector operator-(const Vector& a, const Vector& b);
Vector operator-(const Vector& a);
Vector operator*(const Vector& v, double s);
Vector operator*(double s, const Vector& v);
Vector operator/(const Vector& v, double s);
Vector abs_components(const Vector& v);
Vector round_components(const Vector& v);
Vector cross(const Vector& a, const Vector& b);

bool operator==(const Vector& a, const Vector& b);
bool operator!=(const Vector& a, const Vector& b);
double dot(const Vector& a, const Vector& b);
double distance_squared(const Vector& a, const Vector& b);
double distance(const Vector& a, const Vector& b);

std::ostream& operator<<(std::ostream& out, const Vector& v);
std::istream& operator>>(std::istream& in, Vector& v);

#endif
