#ifndef KESTRUM_SUPPORT_MATRIX_H
#define KESTRUM_SUPPORT_MATRIX_H

#include <iosfwd>

#include "Vector.h"

// Indices into the sixteen parameters that Matrix::decompose fills.
enum {
  U_SCALEX,
  U_SCALEY,
  U_SCALEZ,
  U_SHEARXY,
  U_SHEARXZ,
  U_SHEARYZ,
  U_ROTATEX,
  U_ROTATEY,
  U_ROTATEZ,
  U_TRANSX,
  U_TRANSY,
  U_TRANSZ,
  U_PERSPX,
  U_PERSPY,
  U_PERSPZ,
  U_PERSPW
};

// A 4x4 homogeneous transform of column vectors, stored row by row: row r,
// column c is elements[4 * r + c]. The storage is always 4x4; dimension is
// only the row stride that get and the inverse operations read with.
class Matrix {
 public:
  int dimension;
  int nr_elements;
  double elements[16];

  // The identity, whatever the dimension.
  explicit Matrix(int dimension = 4);
  Matrix(double a, double b, double c, double d, double e, double f, double g, double h, double i);
  Matrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
         double m13, double m20, double m21, double m22, double m23, double m30, double m31,
         double m32, double m33);
  // The three Vectors become columns 0 to 2.
  Matrix(const Vector& a, const Vector& b, const Vector& c);

  // These keep dimension and nr_elements.
  void set(double a, double b, double c, double d, double e, double f, double g, double h,
           double i);
  void set(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
           double m13, double m20, double m21, double m22, double m23, double m30, double m31,
           double m32, double m33);
  void set(const Vector& a, const Vector& b, const Vector& c);
  void set_identity();
  void clear();

  // The entry at row * dimension + col, or 0 for a position outside the
  // sixteen entries.
  double get(int row, int col) const;
  void transpose();

  void set_translation(double tx, double ty, double tz);
  void set_translation(const Vector& t);
  void set_scale(double sx, double sy, double sz);
  void set_scale(const Vector& s);
  // The flags mirror z, y and x, in this order.
  void set_mirror(int first, int second, int third);
  // (Rx * Ry) * Rz, where Ry turns +x toward +z.
  void set_rotation(double rx, double ry, double rz);
  // The transpose of the right-handed rotation by angle about the axis, which
  // is used as given.
  void set_rotation(const Vector& axis, double angle);
  // The rotation that turns the direction onto +z, or +z onto it when inverse
  // is not 0. A direction on the x axis turns about y only; the zero direction
  // gives the identity.
  void set_align_with_z(Vector direction, int inverse);

  // These trace on standard output.
  Matrix compute_adjoint() const;
  double compute_determinant() const;
  // A singular matrix (|det| < 1e-8) comes back as a copy of itself.
  Matrix compute_inverse() const;
  // Scale, shear, rotation, translation and perspective into parameters
  // (indexed by U_SCALEX to U_PERSPW); 1 when filled, 0 when m cannot be
  // decomposed, and then parameters is not written. m is a copy, so the
  // transpose the method starts with leaves the caller's matrix alone.
  static int decompose(Matrix m, double parameters[16]);
};

Vector operator*(const Vector& v, const Matrix& m);  // v as a row vector, w included
Vector operator*(const Matrix& m, const Vector& v);  // v as a column vector, w included
Matrix operator*(const Matrix& a, const Matrix& b);
Matrix operator+(const Matrix& a, const Matrix& b);
Matrix operator-(const Matrix& a, const Matrix& b);
Matrix operator*(const Matrix& m, double s);

// Upper-left 3x3 blocks: the matrix that turns u into cross(v, u), and v * v^T.
Matrix cross_product_matrix(const Vector& v);
Matrix outer_product_matrix(const Vector& v);

// The determinant of the 3x3 matrix with the columns (a1, a2, a3),
// (b1, b2, b3), (c1, c2, c3), and a * d - b * c.
double det3x3(double a1, double a2, double a3, double b1, double b2, double b3, double c1,
              double c2, double c3);
double det2x2(double a, double b, double c, double d);

// Rows 0 to 2 end with a line end; row 3 ends with nothing.
std::ostream& operator<<(std::ostream& out, const Matrix& m);

#endif
