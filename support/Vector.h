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

  // 0 for x, 1 for y, 2 for z: the strictly largest signed component; any tie
  // for the largest gives 2.
  int dominant_axis() const;
  // axis is expected of unit length; it is used as given. Both set w to 1.
  void remove_component(const Vector& axis);
  void rotate(const Vector& axis, double angle);  // right-handed, radians
  void multiply_components(const Vector& v);
  void swap_yz();

  void set_random_uniform(double lo, double hi);
  // Returns the length of the Gaussian draw before it was normalised.
  double set_random_direction();
  // x, y, z of a random unit vector in four dimensions; w = 1.
  void set_random_4d();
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

// The turn p0 -> p1 -> p2 in the xy plane: 1 counter-clockwise, -1 clockwise;
// for collinear points (within an absolute band of 1e-6) -2 when p0 lies between
// p1 and p2, 2 when p2 lies beyond p1 or p0 equals p1 with p2 elsewhere, and 0
// when p2 lies on the segment p0-p1.
int orientation(const Vector& p0, const Vector& p1, const Vector& p2);
bool segments_intersect(const Vector& a1, const Vector& a2, const Vector& b1, const Vector& b2);
// The angle of the line from a to b, from the x axis towards z, in [-pi/2, pi/2].
double angle_xz(const Vector& a, const Vector& b);

// Every random number comes from random_draw, which returns the C library's
// rand unless a test has put a source of chosen values in its place;
// set_random_draw(nullptr) goes back to rand.
int random_draw();
void set_random_draw(int (*draw)());
double random_uniform(double lo, double hi);  // both ends included
double random_gaussian();                     // standard normal

std::ostream& operator<<(std::ostream& out, const Vector& v);
std::istream& operator>>(std::istream& in, Vector& v);

#endif
