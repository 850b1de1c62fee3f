/*
 * Inverts and decomposes Matrix values by cofactors. minor_of takes 3x3 determinants through get;
 * compute_adjoint and compute_determinant build on it, and compute_inverse divides the adjoint by
 * the determinant. decompose uses these to split a transform into scale, shear, rotation,
 * translation and perspective. The three member methods and decompose print a trace to std::cout.
 */
#include <cmath>
#include <iostream>

#include "Matrix.h"

namespace {

// The determinant of what remains when row r and column c are removed.
double minor_of(const Matrix& m, int r, int c) {
  double e[9];
  int n = 0;
  for (int i = 0; i < 4; i++) {
    if (i == r) continue;
    for (int j = 0; j < 4; j++) {
      if (j != c) e[n++] = m.get(i, j);
    }
  }
  // e holds the remaining 3x3 row by row, so its columns become det3x3's argument triples; the
  // determinant is the same as for the rows.
  return det3x3(e[0], e[3], e[6], e[1], e[4], e[7], e[2], e[5], e[8]);
}

const char* const parameter_labels[16] = {
    "U_SCALEX: ",  "U_SCALEY: ",  "U_SCALEZ: ",  "U_SHEARXY: ", "U_SHEARXZ: ", "U_SHEARYZ: ",
    "U_ROTATEX: ", "U_ROTATEY: ", "U_ROTATEZ: ", "U_TRANSX: ",  "U_TRANSY: ",  "U_TRANSZ: ",
    "U_PERSPX: ",  "U_PERSPY: ",  "U_PERSPZ: ",  "U_PERSPW: "};

}  // namespace

double det3x3(double a1, double a2, double a3, double b1, double b2, double b3, double c1,
              double c2, double c3) {
  return a1 * (b2 * c3 - b3 * c2) - b1 * (a2 * c3 - a3 * c2) + c1 * (a2 * b3 - a3 * b2);
}

double det2x2(double a, double b, double c, double d) { return a * d - b * c; }

Matrix Matrix::compute_adjoint() const {
  std::cout << "Matrix::compute_adjoint" << std::endl;
  Matrix a(4);
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      // Entry (i, j) takes the cofactor of (j, i), the transposed cofactor matrix, which divided
      // by the determinant gives the inverse.
      double m = minor_of(*this, j, i);
      a.elements[4 * i + j] = (i + j) % 2 ? -m : m;
    }
  }
  return a;
}

double Matrix::compute_determinant() const {
  std::cout << "Matrix::compute_determinant" << std::endl;
  // Laplace expansion along row 0, with alternating signs.
  double det = get(0, 0) * minor_of(*this, 0, 0) - get(0, 1) * minor_of(*this, 0, 1) +
               get(0, 2) * minor_of(*this, 0, 2) - get(0, 3) * minor_of(*this, 0, 3);
  std::cout << "  result: " << det << std::endl;
  return det;
}

Matrix Matrix::compute_inverse() const {
  std::cout << "Matrix::compute_inverse" << std::endl;
  double det = compute_determinant();
  if (std::fabs(det) < 1e-8) {
    std::cout << "Matrix::compute_inverse, non-singular matrix, no inverse!" << std::endl;
    return *this;
  }
  Matrix inverse = compute_adjoint();
  for (double& e : inverse.elements) e /= det;
  return inverse;
}

// The row-vector method of unmatrix: after the transpose the translation lies
// in the bottom row and the perspective in the right column.
int Matrix::decompose(Matrix m, double parameters[16]) {
  m.transpose();
  double* e = m.elements;
  if (e[15] == 0) return 0;
  // Dividing by e[15] makes it 1; a value of 2 halves every entry.
  if (e[15] != 1) {
    double scale = e[15];
    for (double& v : m.elements) v /= scale;
  }
  Matrix p = m;
  // p is the matrix without its perspective column. When p is singular, neither the perspective
  // nor the rows can be solved, so 0 is returned.
  p.elements[3] = p.elements[7] = p.elements[11] = 0;
  p.elements[15] = 1;
  if (p.compute_determinant() == 0) return 0;

  double u[16];
  if (e[3] != 0 || e[7] != 0 || e[11] != 0) {
    std::cout << "  computing perspective.." << std::endl;
    std::cout << "    right column: " << e[3] << ", " << e[7] << ", " << e[11] << std::endl;
    Vector r(e[3], e[7], e[11], e[15]);
    // Solves p * persp = r through p's inverse; the column is then cleared so the rest reads as an
    // affine transform.
    Vector persp = p.compute_inverse() * r;
    u[U_PERSPX] = persp.x;
    u[U_PERSPY] = persp.y;
    u[U_PERSPZ] = persp.z;
    u[U_PERSPW] = persp.w;
    e[3] = e[7] = e[11] = 0;
    e[15] = 1;
  } else {
    std::cout << "  no perspective" << std::endl;
    u[U_PERSPX] = u[U_PERSPY] = u[U_PERSPZ] = u[U_PERSPW] = 0;
  }

  u[U_TRANSX] = e[12];
  u[U_TRANSY] = e[13];
  u[U_TRANSZ] = e[14];
  e[12] = e[13] = e[14] = 0;

  Vector r0(e[0], e[1], e[2]), r1(e[4], e[5], e[6]), r2(e[8], e[9], e[10]);
  // Gram-Schmidt on the rows. The rows (2,0,0), (1,3,0) and (0,0,4) give scale x 2, shear xy 1
  // (then 1/3 after dividing by scale y 3), and scale z 4 with no xz or yz shear.
  u[U_SCALEX] = r0.length();
  r0.normalize();
  u[U_SHEARXY] = dot(r0, r1);
  r1 = r1 + (-u[U_SHEARXY]) * r0;
  u[U_SCALEY] = r1.length();
  r1.normalize();
  u[U_SHEARXY] /= u[U_SCALEY];
  u[U_SHEARXZ] = dot(r0, r2);
  r2 = r2 + (-u[U_SHEARXZ]) * r0;
  u[U_SHEARYZ] = dot(r1, r2);
  r2 = r2 + (-u[U_SHEARYZ]) * r1;
  u[U_SCALEZ] = r2.length();
  r2.normalize();
  u[U_SHEARXZ] /= u[U_SCALEZ];
  u[U_SHEARYZ] /= u[U_SCALEZ];

  // A negative triple product means a reflection, so every scale and row is negated to leave a
  // rotation.
  if (dot(r0, cross(r1, r2)) < 0) {
    for (int i = U_SCALEX; i <= U_SCALEZ; i++) u[i] = -u[i];
    r0 = -r0;
    r1 = -r1;
    r2 = -r2;
  }

  u[U_ROTATEY] = std::asin(-r0.z);
  // When the cosine of the y angle is 0, the x and z turns cannot be told apart, so z is taken as
  // 0.
  if (std::cos(u[U_ROTATEY]) != 0) {
    u[U_ROTATEX] = std::atan2(r1.z, r2.z);
    u[U_ROTATEZ] = std::atan2(r0.y, r0.x);
  } else {
    u[U_ROTATEX] = std::atan2(-r2.x, r1.y);
    u[U_ROTATEZ] = 0;
  }

  for (int i = 0; i < 16; i++) {
    parameters[i] = u[i];
    std::cout << parameter_labels[i] << u[i] << std::endl;
  }
  return 1;
}
