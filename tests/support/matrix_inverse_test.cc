/*
 * Checks Matrix determinant, adjoint, inverse and decompose on a 4 x 4 row-major matrix, together
 * with the console trace each call prints, captured by capture_stdout. compute_inverse prints its
 * name, then runs compute_determinant and compute_adjoint, and hands back its input unchanged when
 * the determinant is too small. decompose is driven through two helpers: compose builds a matrix
 * from sixteen parameters, and decompose runs Matrix::decompose on an array prefilled with 42. The
 * random test chains them, rebuilding each matrix from the parameters it recovers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "Matrix.h"
#include "numeric.h"
#include "test_util.h"

namespace {

// Sixteen entries row by row, so the four arguments land on indices 0, 5, 10 and 15.
Matrix diagonal(double a, double b, double c, double d) {
  return Matrix(a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d);
}

std::string text(const Matrix& m) {
  std::ostringstream out;
  out << m;
  return out.str();
}

void expect_near_matrix(const Matrix& a, const Matrix& b, double tolerance) {
  for (int i = 0; i < 16; i++) {
    EXPECT_NEAR(a.elements[i], b.elements[i], tolerance) << "entry " << i;
  }
}

}  // namespace

TEST(MatrixInverse, DeterminantAndAdjoint) {
  double det = 0;
  std::string out = capture_stdout([&] { det = Matrix(4).compute_determinant(); });
  EXPECT_EQ(det, 1);
  EXPECT_EQ(out, "Matrix::compute_determinant\n  result: 1\n");

  Matrix adjoint;
  out = capture_stdout([&] { adjoint = diagonal(0, 1, 1, 1).compute_adjoint(); });
  EXPECT_EQ(out, "Matrix::compute_adjoint\n");
  // Entries with i + j odd are negated zero minors.
  EXPECT_EQ(text(adjoint), "1 -0 0 -0\n-0 0 -0 0\n0 -0 0 -0\n-0 0 -0 0");

  // A full matrix with determinant 88: a times its adjoint, in either order, must give 88 on the
  // diagonal and zero elsewhere.
  Matrix a(2, -1, 0, 3, 1, 4, 2, -2, 0, 5, 1, 1, 3, 0, -1, 2);
  capture_stdout([&] {
    det = a.compute_determinant();
    adjoint = a.compute_adjoint();
  });
  EXPECT_EQ(det, 88);
  expect_near_matrix(a * adjoint, diagonal(det, det, det, det), 1e-12);
  expect_near_matrix(adjoint * a, diagonal(det, det, det, det), 1e-12);

  // Nine entries row by row: 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2 + 4 - 9 = -3;
  // likewise 2 * 7 - 3 * 5 = -1.
  EXPECT_EQ(det3x3(1, 2, 3, 4, 5, 6, 7, 8, 10), -3);
  EXPECT_EQ(det2x2(2, 3, 5, 7), -1);
}

TEST(MatrixInverse, InverseAndItsThreshold) {
  Matrix inverse;
  // Determinant 2 * 4 * 5 * 1 = 40; the trace fixes the order of the inner calls, and tolerance 0
  // asks for exact reciprocals.
  std::string out = capture_stdout([&] { inverse = diagonal(2, 4, 5, 1).compute_inverse(); });
  EXPECT_EQ(out,
            "Matrix::compute_inverse\nMatrix::compute_determinant\n  result: 40\n"
            "Matrix::compute_adjoint\n");
  expect_near_matrix(inverse, diagonal(0.5, 0.25, 0.2, 1), 0);

  // A determinant of 1e-8 is still inverted while 9.99e-9, -2e-9 and 0 are refused below, so the
  // cut lies between 9.99e-9 and 1e-8 in magnitude, whatever the sign.
  capture_stdout([&] { inverse = diagonal(1e-8, 1, 1, 1).compute_inverse(); });
  expect_near_matrix(inverse, diagonal(1e8, 1, 1, 1), 0);

  struct Case {
    double first;
    const char* result;
  } singular[] = {{9.99e-9, "9.99e-09"}, {-2e-9, "-2e-09"}, {0, "0"}};
  for (const Case& c : singular) {
    Matrix m = diagonal(c.first, 1, 1, 1);
    out = capture_stdout([&] { inverse = m.compute_inverse(); });
    EXPECT_EQ(out, std::string("Matrix::compute_inverse\nMatrix::compute_determinant\n  result: ") +
                       c.result + "\nMatrix::compute_inverse, non-singular matrix, no inverse!\n");
    EXPECT_EQ(text(inverse), text(m));
  }

  // Another stride reads zeros beyond the sixteen entries, and the singular
  // copy keeps its dimension.
  Matrix five(5);
  out = capture_stdout([&] {
    inverse = five.compute_inverse();
    five.compute_adjoint();
  });
  EXPECT_NE(out.find("  result: 0\n"), std::string::npos);
  EXPECT_EQ(inverse.dimension, 5);
  EXPECT_EQ(inverse.nr_elements, 25);
}

TEST(MatrixInverse, InverseOfWellConditionedMatrices) {
  // Entries in [-1, 1) with 4 added at indices 0, 5, 10 and 15: each diagonal entry outweighs the
  // other three in its row, so the determinant stays far above the threshold.
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> value(-1, 1);
  for (int n = 0; n < 200; n++) {
    Matrix m;
    for (int i = 0; i < 16; i++) m.elements[i] = value(gen) + (i % 5 == 0 ? 4 : 0);
    Matrix inverse;
    capture_stdout([&] { inverse = m.compute_inverse(); });
    expect_near_matrix(inverse * m, Matrix(4), 1e-9);
    expect_near_matrix(m * inverse, Matrix(4), 1e-9);
  }
}

namespace {

// Ordered as the U_ indices, so labels[i] names u[i] in messages and in the expected trace.
const char* const labels[16] = {"U_SCALEX",  "U_SCALEY",  "U_SCALEZ",  "U_SHEARXY",
                                "U_SHEARXZ", "U_SHEARYZ", "U_ROTATEX", "U_ROTATEY",
                                "U_ROTATEZ", "U_TRANSX",  "U_TRANSY",  "U_TRANSZ",
                                "U_PERSPX",  "U_PERSPY",  "U_PERSPZ",  "U_PERSPW"};

// The block decompose prints last: one "label: value" line per parameter, in index order.
std::string labelled(const char* const values[16]) {
  std::string s;
  for (int i = 0; i < 16; i++) s += std::string(labels[i]) + ": " + values[i] + "\n";
  return s;
}

// P * T * Rz * Y * Rx * H * S, where Y turns right-handed about y; four
// perspective parameters of 0 stand for none.
Matrix compose(const double u[16]) {
  Matrix s, h, rx, y, rz, t, p;
  s.set_scale(u[U_SCALEX], u[U_SCALEY], u[U_SCALEZ]);
  // Shears sit above the diagonal: x gains shear xy times y and shear xz times z, y gains shear yz
  // times z, all after scaling since H multiplies S.
  h.elements[1] = u[U_SHEARXY];
  h.elements[2] = u[U_SHEARXZ];
  h.elements[6] = u[U_SHEARYZ];
  rx.set_rotation(u[U_ROTATEX], 0, 0);
  // set_rotation turns +x towards +z for a positive y angle, so the negated angle gives the
  // right-handed turn that decompose reports.
  y.set_rotation(0, -u[U_ROTATEY], 0);
  rz.set_rotation(0, 0, u[U_ROTATEZ]);
  t.set_translation(u[U_TRANSX], u[U_TRANSY], u[U_TRANSZ]);
  if (u[U_PERSPX] != 0 || u[U_PERSPY] != 0 || u[U_PERSPZ] != 0 || u[U_PERSPW] != 0) {
    // The four values replace the whole bottom row, U_PERSPW landing in the corner; this relies on
    // U_PERSPX to U_PERSPW being consecutive.
    for (int i = 0; i < 4; i++) p.elements[12 + i] = u[U_PERSPX + i];
  }
  return p * t * rz * y * rx * h * s;
}

struct Decomposed {
  int result;
  double u[16];
  std::string out;
};

Decomposed decompose(const Matrix& m) {
  Decomposed d;
  // An entry still 42 afterwards was never written, which shows that a refusal leaves the array
  // alone.
  for (double& v : d.u) v = 42;
  d.out = capture_stdout([&] { d.result = Matrix::decompose(m, d.u); });
  return d;
}

}  // namespace

TEST(MatrixInverse, DecomposeWithoutPerspective) {
  Matrix t, s;
  t.set_translation(5, -7, 2.5);
  s.set_scale(2, 3, 0.5);
  Matrix m = t * s;
  const Matrix before = m;
  const double expected[16] = {2, 3, 0.5, 0, 0, 0, 0, -0.0, 0, 5, -7, 2.5, 0, 0, 0, 0};
  const char* const printed[16] = {"2", "3", "0.5", "0",   "0", "0", "0", "-0",
                                   "0", "5", "-7",  "2.5", "0", "0", "0", "0"};
  // The doubled matrix doubles its corner entry too, yet the trace, determinant 3 = 2 * 3 * 0.5
  // included, and the parameters stay the same, so the entries are divided by the corner before
  // the determinant is taken.
  for (const Matrix& input : {m, m * 2.0}) {
    Decomposed d = decompose(input);
    EXPECT_EQ(d.result, 1);
    for (int i = 0; i < 16; i++) EXPECT_EQ(d.u[i], expected[i]) << labels[i];
    // EXPECT_EQ cannot tell -0 from 0, so the sign of the y angle is checked on its own.
    EXPECT_TRUE(std::signbit(d.u[U_ROTATEY]));
    EXPECT_EQ(d.out,
              "Matrix::compute_determinant\n  result: 3\n  no perspective\n" + labelled(printed));
  }
  EXPECT_EQ(text(m), text(before));  // the caller's matrix is not transposed

  // A reflection shows as three negated scales.
  s.set_scale(-2, 3, 0.5);
  Decomposed d = decompose(s);
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(d.u[U_SCALEX], -2);
  EXPECT_EQ(d.u[U_SCALEY], -3);
  EXPECT_EQ(d.u[U_SCALEZ], -0.5);
  // diag(-2, 3, 0.5) equals a turn of -PI about x applied after diag(-2, -3, -0.5): the turn flips
  // the signs of y and z back.
  EXPECT_EQ(d.u[U_ROTATEX], -PI);
  EXPECT_EQ(d.u[U_ROTATEY], 0);
  EXPECT_FALSE(std::signbit(d.u[U_ROTATEY]));
  EXPECT_EQ(d.u[U_ROTATEZ], 0);
  EXPECT_TRUE(std::signbit(d.u[U_ROTATEZ]));
}

TEST(MatrixInverse, DecomposeWithPerspective) {
  Matrix m;
  m.set_translation(3, 0, 0);
  m.elements[12] = 1;
  // Bottom row (1, 0, 0, 1) over a translation by 3; the printed right column is that row, read
  // from a transposed copy. U_PERSPW = 1 - 1 * 3 = -2, since P with row (1, 0, 0, -2) times T
  // gives corner 1 * 3 - 2 = 1.
  Decomposed d = decompose(m);
  EXPECT_EQ(d.result, 1);
  const double expected[16] = {1, 1, 1, 0, 0, 0, 0, -0.0, 0, 3, 0, 0, 1, 0, 0, -2};
  for (int i = 0; i < 16; i++) EXPECT_EQ(d.u[i], expected[i]) << labels[i];
  const char* const printed[16] = {"1", "1", "1", "0", "0", "0", "0", "-0",
                                   "0", "3", "0", "0", "1", "0", "0", "-2"};
  EXPECT_EQ(d.out,
            "Matrix::compute_determinant\n  result: 1\n  computing perspective..\n"
            "    right column: 1, 0, 0\n"
            "Matrix::compute_inverse\nMatrix::compute_determinant\n  result: 1\n"
            "Matrix::compute_adjoint\n" +
                labelled(printed));

  // A nearly singular P is not inverted; the perspective is then P times the
  // right column.
  Matrix small(1e-3, 0, 0, 0, 0, 1e-3, 0, 0, 0, 0, 1e-3, 0, 0.5, 0, 0, 1);
  d = decompose(small);
  EXPECT_EQ(d.result, 1);
  EXPECT_NE(d.out.find("  result: 1e-09\nMatrix::compute_inverse, non-singular matrix, no "
                       "inverse!\n"),
            std::string::npos);
  // The determinant 1e-9 is refused, so the rows of the uninverted P meet (0.5, 0, 0, 1): the
  // first row gives 1e-3 * 0.5, the last gives 1.
  EXPECT_EQ(d.u[U_PERSPX], 0.5e-3);
  EXPECT_EQ(d.u[U_PERSPW], 1);
}

TEST(MatrixInverse, DecomposeRefusals) {
  Matrix zero_corner;
  zero_corner.elements[15] = 0;
  Decomposed d = decompose(zero_corner);
  // A zero corner entry is refused before anything is printed or written.
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.out, "");
  for (double v : d.u) EXPECT_EQ(v, 42);

  // Nine entries fill the upper 3 x 3 with two equal rows, so the determinant is 0 and the refusal
  // comes just after it is printed, again with no parameter written.
  Matrix equal_rows(1, 2, 3, 1, 2, 3, 0, 0, 1);
  d = decompose(equal_rows);
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.out, "Matrix::compute_determinant\n  result: 0\n");
  for (double v : d.u) EXPECT_EQ(v, 42);
}

TEST(MatrixInverse, DecomposeRebuildsRandomTransforms) {
  std::mt19937 gen(5);
  auto in = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(gen);
  };
  // Positive scales, angles inside the ranges that the method gives back.
  const double ranges[12][2] = {{0.5, 2},    {0.5, 2},    {0.5, 2}, {-0.5, 0.5},
                                {-0.5, 0.5}, {-0.5, 0.5}, {-3, 3},  {-1.4, 1.4},
                                {-3, 3},     {-3, 3},     {-3, 3},  {-3, 3}};
  for (int n = 0; n < 300; n++) {
    double u[16] = {};
    for (int i = 0; i < 12; i++) u[i] = in(ranges[i][0], ranges[i][1]);
    if (n % 2) {
      for (int i = U_PERSPX; i <= U_PERSPZ; i++) u[i] = in(-0.2, 0.2);
      // Chosen so that the composed corner, px * tx + py * ty + pz * tz + U_PERSPW, comes to 1 and
      // dividing by it leaves the parameters as drawn; even cases keep all four at 0, which
      // compose reads as no perspective.
      u[U_PERSPW] =
          1 - (u[U_PERSPX] * u[U_TRANSX] + u[U_PERSPY] * u[U_TRANSY] + u[U_PERSPZ] * u[U_TRANSZ]);
    }
    Matrix m = compose(u);
    Decomposed d = decompose(m);
    ASSERT_EQ(d.result, 1);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(d.u[i], u[i], 1e-9) << labels[i] << " case " << n;
    expect_near_matrix(compose(d.u), m, 1e-9);
  }
}
