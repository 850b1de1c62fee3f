/*
 * Builds and combines 4x4 transforms kept row by row in a fixed array. Constructors and the set
 * overloads fill the entries, the set_ helpers replace them with a translation, scale, mirror or
 * rotation, and free operators multiply, add, subtract and scale matrices or apply them to
 * Vectors. The nine-value forms fill only the upper-left 3x3 block and leave the rest as identity,
 * so each matrix stays a full 4x4 whatever dimension says. The operators' results carry dimension
 * 4.
 */
#include "Matrix.h"

#include <cmath>
#include <cstdint>
#include <iostream>

Matrix::Matrix(int dimension)
    : dimension(dimension),
      // Converting the wrapped 64-bit square keeps a huge dimension defined.
      nr_elements(static_cast<int>(static_cast<int64_t>(dimension) * dimension)) {
  set_identity();
}

Matrix::Matrix(double a, double b, double c, double d, double e, double f, double g, double h,
               double i)
    : dimension(4), nr_elements(16) {
  set(a, b, c, d, e, f, g, h, i);
}

Matrix::Matrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
               double m13, double m20, double m21, double m22, double m23, double m30, double m31,
               double m32, double m33)
    : dimension(4), nr_elements(16) {
  set(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}

Matrix::Matrix(const Vector& a, const Vector& b, const Vector& c) : dimension(4), nr_elements(16) {
  set(a, b, c);
}

void Matrix::set(double a, double b, double c, double d, double e, double f, double g, double h,
                 double i) {
  set(a, b, c, 0, d, e, f, 0, g, h, i, 0, 0, 0, 0, 1);
}

void Matrix::set(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
                 double m13, double m20, double m21, double m22, double m23, double m30, double m31,
                 double m32, double m33) {
  const double values[16] = {m00, m01, m02, m03, m10, m11, m12, m13,
                             m20, m21, m22, m23, m30, m31, m32, m33};
  for (int i = 0; i < 16; i++) elements[i] = values[i];
}

void Matrix::set(const Vector& a, const Vector& b, const Vector& c) {
  set(a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z);
}

void Matrix::set_identity() { set(1, 0, 0, 0, 1, 0, 0, 0, 1); }

void Matrix::clear() {
  for (double& e : elements) e = 0;
}

double Matrix::get(int row, int col) const {
  // The stride is dimension, not 4: with dimension 3, get(1, 0) reads elements[3].
  int64_t i = static_cast<int64_t>(row) * dimension + col;
  return i >= 0 && i < 16 ? elements[i] : 0.0;
}

void Matrix::transpose() {
  for (int r = 0; r < 4; r++) {
    for (int c = r + 1; c < 4; c++) {
      double t = elements[4 * r + c];
      elements[4 * r + c] = elements[4 * c + r];
      elements[4 * c + r] = t;
    }
  }
  // The swap always covers the full 4x4 block, so dimension and nr_elements are reset to match it.
  dimension = 4;
  nr_elements = 16;
}

void Matrix::set_translation(double tx, double ty, double tz) {
  set(1, 0, 0, tx, 0, 1, 0, ty, 0, 0, 1, tz, 0, 0, 0, 1);
}

void Matrix::set_translation(const Vector& t) { set_translation(t.x, t.y, t.z); }

void Matrix::set_scale(double sx, double sy, double sz) { set(sx, 0, 0, 0, sy, 0, 0, 0, sz); }

void Matrix::set_scale(const Vector& s) { set_scale(s.x, s.y, s.z); }

void Matrix::set_mirror(int first, int second, int third) {
  set_identity();
  // Diagonal entries 10, 5 and 0 scale z, y and x.
  if (first) elements[10] = -1;
  if (second) elements[5] = -1;
  if (third) elements[0] = -1;
}

void Matrix::set_rotation(double rx, double ry, double rz) {
  double c = std::cos(rx), s = std::sin(rx);
  Matrix x_turn(1, 0, 0, 0, c, -s, 0, s, c);
  c = std::cos(ry);
  s = std::sin(ry);
  // Opposite to the right-handed turn about y: +x goes toward +z.
  Matrix y_turn(c, 0, -s, 0, 1, 0, s, 0, c);
  c = std::cos(rz);
  s = std::sin(rz);
  // Applied to a column vector, z_turn acts first, then y_turn, then x_turn.
  Matrix z_turn(c, -s, 0, s, c, 0, 0, 0, 1);
  *this = (x_turn * y_turn) * z_turn;
}

void Matrix::set_rotation(const Vector& axis, double angle) {
  double x = axis.x, y = axis.y, z = axis.z;
  // At angle 0, c is 1 and s and k are 0, so the result is the identity for any axis.
  double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  set(k * x * x + c, k * x * y + s * z, k * x * z - s * y,  //
      k * x * y - s * z, k * y * y + c, k * y * z + s * x,  //
      k * x * z + s * y, k * y * z - s * x, k * z * z + c);
}

void Matrix::set_align_with_z(Vector direction, int inverse) {
  direction.normalize();
  double x = direction.x, y = direction.y, z = direction.z;
  // c is the length of the direction's projection onto the yz plane.
  double c = std::sqrt(y * y + z * z);
  Matrix about_x(4);
  // On the x axis there is nothing to turn about x, and the zero direction
  // has nothing to align.
  if (c != 0) {
    // about_x takes (x, y, z) to (x, 0, c), and about_y then takes that to (0, 0, 1). For (0, 1,
    // 0), c is 1 and about_y is the identity.
    about_x.set(1, 0, 0, 0, z / c, -y / c, 0, y / c, z / c);
  } else if (x == 0) {
    *this = Matrix(4);
    return;
  }
  // When c is 0 and x is not, about_x stays the identity and about_y alone turns (1, 0, 0) or (-1,
  // 0, 0) onto +z.
  Matrix about_y(c, 0, -x, 0, 1, 0, x, 0, c);
  if (inverse) {
    // A transposed rotation is its inverse, and the reversed product undoes about_y * about_x.
    about_x.transpose();
    about_y.transpose();
    *this = about_x * about_y;
  } else {
    *this = about_y * about_x;
  }
}

Vector operator*(const Vector& v, const Matrix& m) {
  const double* e = m.elements;
  Vector r;
  // r[j] is v dotted with column j, w included.
  for (int j = 0; j < 4; j++) r[j] = v.x * e[j] + v.y * e[4 + j] + v.z * e[8 + j] + v.w * e[12 + j];
  return r;
}

Vector operator*(const Matrix& m, const Vector& v) {
  const double* e = m.elements;
  Vector r;
  for (int i = 0; i < 4; i++) {
    const double* row = e + 4 * i;
    r[i] = row[0] * v.x + row[1] * v.y + row[2] * v.z + row[3] * v.w;
  }
  return r;
}

Matrix operator*(const Matrix& a, const Matrix& b) {
  // m starts as the identity, but every entry is overwritten.
  Matrix m(4);
  for (int i = 0; i < 4; i++) {
    const double* row = a.elements + 4 * i;
    for (int j = 0; j < 4; j++) {
      const double* col = b.elements + j;
      m.elements[4 * i + j] =
          row[0] * col[0] + row[1] * col[4] + row[2] * col[8] + row[3] * col[12];
    }
  }
  return m;
}

Matrix operator+(const Matrix& a, const Matrix& b) {
  Matrix m(4);
  for (int i = 0; i < 16; i++) m.elements[i] = a.elements[i] + b.elements[i];
  return m;
}

Matrix operator-(const Matrix& a, const Matrix& b) {
  Matrix m(4);
  for (int i = 0; i < 16; i++) m.elements[i] = a.elements[i] - b.elements[i];
  return m;
}

Matrix operator*(const Matrix& m, double s) {
  Matrix r(4);
  for (int i = 0; i < 16; i++) r.elements[i] = m.elements[i] * s;
  return r;
}

// Rows (0, -z, y), (z, 0, -x) and (-y, x, 0), built through the nine-value constructor.
Matrix cross_product_matrix(const Vector& v) { return {0, -v.z, v.y, v.z, 0, -v.x, -v.y, v.x, 0}; }

Matrix outer_product_matrix(const Vector& v) {
  double x = v.x, y = v.y, z = v.z;
  return {x * x, y * x, z * x, y * x, y * y, z * y, z * x, z * y, z * z};
}

std::ostream& operator<<(std::ostream& out, const Matrix& m) {
  for (int r = 0; r < 4; r++) {
    const double* row = m.elements + 4 * r;
    out << row[0] << " " << row[1] << " " << row[2] << " " << row[3];
    if (r < 3) out << std::endl;
  }
  return out;
}
