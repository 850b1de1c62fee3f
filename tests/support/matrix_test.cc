/*
 * Checks Matrix construction, element access, products, sums, transform builders and text output.
 * Entries are sixteen doubles in row-major order; dimension only sets the stride that get uses
 * over those same entries. The setters keep the dimension, while transpose, products and sums give
 * back dimension 4. Vector products count w on either side, and one test pins that products are
 * rounded before they are summed.
 */
#include "Matrix.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>

#include "numeric.h"

namespace {

using Entries = double[16];

void expect_entries(const Matrix& m, const Entries& e, double tolerance = 0) {
  for (int i = 0; i < 16; i++) {
    if (tolerance == 0) {
      EXPECT_EQ(m.elements[i], e[i]) << "entry " << i;
    } else {
      EXPECT_NEAR(m.elements[i], e[i], tolerance) << "entry " << i;
    }
  }
}

void expect_vector(const Vector& v, const Vector& e, double tolerance = 0) {
  for (int i = 0; i < 4; i++) EXPECT_NEAR(v[i], e[i], tolerance) << "component " << i;
}

const Entries identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Entries 1 to 16 row by row, so get(row, col) = 4 * row + col + 1.
Matrix counting() { return Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16); }

}  // namespace

TEST(Matrix, Construction) {
  Matrix m(4);
  expect_entries(m, identity);
  EXPECT_EQ(m.dimension, 4);
  EXPECT_EQ(m.nr_elements, 16);
  EXPECT_EQ(m.get(3, 3), 1);
  EXPECT_EQ(m.get(0, 3), 0);

  // Nine arguments fill the upper 3 x 3 row by row and leave the rest as identity.
  expect_entries(Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9),
                 {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1});
  // Three vectors become the columns; their w of 7 is dropped and the bottom row stays (0, 0, 0,
  // 1).
  Matrix columns(Vector(1, 2, 3, 7), Vector(4, 5, 6, 7), Vector(7, 8, 9, 7));
  expect_entries(columns, {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1});
  EXPECT_EQ(columns.dimension, 4);
  EXPECT_EQ(counting().get(2, 1), 10);

  // The setters keep the dimension; only the entries change.
  Matrix s(3);
  s.set(1, 2, 3, 4, 5, 6, 7, 8, 9);
  expect_entries(s, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1});
  s.set(Vector(1, 2, 3), Vector(4, 5, 6), Vector(7, 8, 9));
  expect_entries(s, columns.elements);
  s.clear();
  expect_entries(s, Entries{});
  s.set_identity();
  expect_entries(s, identity);
  EXPECT_EQ(s.dimension, 3);
  EXPECT_EQ(s.nr_elements, 9);
}

TEST(Matrix, OtherDimensionsStrideOverTheSameEntries) {
  Matrix three(3);
  expect_entries(three, identity);
  // get reads index row * dimension + col, here 1 * 3 + 2 = 5.
  EXPECT_EQ(three.get(1, 2), 1);  // entry 5
  EXPECT_EQ(three.get(1, 1), 0);  // entry 4
  struct Case {
    int dimension, row, col;
    double expected;
  } cases[] = {{4, 4, 0, 0},  {4, -1, 0, 0},
               {4, 0, -1, 0}, {5, 3, 0, 1},
               {5, 3, 1, 0},  {5, 3, 3, 0},
               {8, 3, 3, 0},  {INT_MAX, INT_MAX, INT_MAX, 0},
               {-4, 1, 4, 1}, {INT_MIN, 1, INT_MAX, 0}};
  // Indices outside 0 to 15 read as 0: dimension 5, row 3, col 0 reaches 15, the corner 1, but col
  // 1 reaches 16; dimension -4, row 1, col 4 reaches index 0; the INT_MAX case, whose index does
  // not fit an int, still gives 0.
  for (const Case& c : cases) {
    EXPECT_EQ(Matrix(c.dimension).get(c.row, c.col), c.expected)
        << c.dimension << " " << c.row << " " << c.col;
  }
  Matrix t(5);
  t.transpose();
  // transpose gives back dimension 4 whatever the matrix was built with.
  EXPECT_EQ(t.dimension, 4);
  EXPECT_EQ(t.nr_elements, 16);
  expect_entries(Matrix(9) * Matrix(9), identity);
  EXPECT_EQ((Matrix(9) + Matrix(9)).dimension, 4);
}

TEST(Matrix, VectorProductsIncludeW) {
  Matrix t;
  t.set_translation(5, 6, 7);
  expect_vector(t * Vector(1, 2, 3, 1), Vector(6, 8, 10, 1));
  expect_vector(t * Vector(1, 2, 3, 0), Vector(1, 2, 3, 0));
  // As a row vector: w = 1 * 5 + 2 * 6 + 3 * 7 + 1 = 39.
  expect_vector(Vector(1, 2, 3, 1) * t, Vector(1, 2, 3, 39));
  Matrix v;
  // The vector's w is ignored and the corner stays 1.
  v.set_translation(Vector(5, 6, 7, 0));
  expect_entries(v, t.elements);

  Matrix perspective(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0);
  // The bottom row (0, 0, 1, 0) copies z into w, giving 3.
  expect_vector(perspective * Vector(1, 2, 3, 1), Vector(1, 2, 3, 3));
  // Row 0 gives 1 - 2 + 6 + 4 * 0.5 = 7; as a row vector, column 0 gives 1 - 5 + 18 + 13 * 0.5 =
  // 20.5.
  expect_vector(counting() * Vector(1, -1, 2, 0.5), Vector(7, 17, 27, 37));
  expect_vector(Vector(1, -1, 2, 0.5) * counting(), Vector(20.5, 23, 25.5, 28));
}

TEST(Matrix, ProductsSumsAndTranspose) {
  Matrix t;
  t.set_translation(1, 2, 3);
  // Column 3 of counting * t is counting times (1, 2, 3, 1): 1 + 4 + 9 + 4 = 18.
  expect_entries(counting() * t, {1, 2, 3, 18, 5, 6, 7, 46, 9, 10, 11, 74, 13, 14, 15, 102});
  expect_entries(t * counting(), {14, 16, 18, 20, 31, 34, 37, 40, 48, 52, 56, 60, 13, 14, 15, 16});
  expect_entries(counting() + t, {2, 2, 3, 5, 5, 7, 7, 10, 9, 10, 12, 15, 13, 14, 15, 17});
  expect_entries(counting() - t, {0, 2, 3, 3, 5, 5, 7, 6, 9, 10, 10, 9, 13, 14, 15, 15});
  expect_entries(counting() * 0.5,
                 {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7, 7.5, 8});

  Matrix m = counting();
  m.transpose();
  expect_entries(m, {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16});
}

// Each of these is t*t - u*u, whose products are both rounded before the
// subtraction; a fused multiply-add would keep a low bit of one of them.
TEST(Matrix, ProductsAreRoundedBeforeTheyAreAdded) {
  // t * t = 1 + 2^-26 + 2^-54 rounds to 1 + 2^-26 and u * u = 1 + 2^-27 + 2^-56 rounds to 1 +
  // 2^-27, leaving 2^-27; keeping the exact t * t would give 2^-27 + 2^-54.
  const double t = 1 + 0x1p-27, u = 1 + 0x1p-28;
  const double expected = 0x1p-27;
  EXPECT_EQ(det2x2(t, u, u, t), expected);
  EXPECT_EQ(dot(Vector(t, -u, 0), Vector(t, u, 0)), expected);
  EXPECT_EQ(cross(Vector(0, t, u), Vector(0, u, t)).x, expected);
  Matrix m(t, -u, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_EQ((m * Vector(t, u, 0, 1)).x, expected);
  // Entry 0 of the product is row 0 of m against column 0: t * t + (-u) * u.
  EXPECT_EQ((m * Matrix(t, 0, 0, u, 0, 0, 0, 0, 1)).elements[0], expected);
}

TEST(Matrix, TransformBuilders) {
  Matrix m(3);
  m.set_scale(2, 3, 4);
  expect_entries(m, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
  m.set_scale(Vector(2, 3, 4, 0));
  expect_entries(m, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
  EXPECT_EQ(m.dimension, 3);

  struct Mirror {
    int first, second, third;
    double x, y, z;
  } mirrors[] = {
      {1, 0, 0, 1, 1, -1}, {0, 1, 0, 1, -1, 1}, {0, 0, 1, -1, 1, 1}, {7, 0, -1, -1, 1, -1}};
  // A nonzero first flag negates z, the second y and the third x; any nonzero value counts, so (7,
  // 0, -1) negates x and z.
  for (const Mirror& c : mirrors) {
    m.set_mirror(c.first, c.second, c.third);
    expect_entries(m, {c.x, 0, 0, 0, 0, c.y, 0, 0, 0, 0, c.z, 0, 0, 0, 0, 1});
  }

  struct Turn {
    double rx, ry, rz;
    Vector from, to;
  } turns[] = {
      {0, HALF_PI, 0, {1, 0, 0, 1}, {0, 0, 1, 1}},
      {0, HALF_PI, 0, {0, 0, 1, 1}, {-1, 0, 0, 1}},
      {0, 0, HALF_PI, {1, 0, 0, 1}, {0, 1, 0, 1}},
      {HALF_PI, 0, 0, {0, 1, 0, 1}, {0, 0, 1, 1}},
      // Rx first, then Ry, then Rz, applied right to left to the column.
      {HALF_PI, 0, HALF_PI, {1, 0, 0, 1}, {0, 0, 1, 1}},
  };
  // A positive y angle sends +x to +z; the angle form sets dimension 4 here although r starts at
  // 3.
  for (const Turn& c : turns) {
    Matrix r(3);
    r.set_rotation(c.rx, c.ry, c.rz);
    EXPECT_EQ(r.dimension, 4);
    expect_vector(r * c.from, c.to, 1e-15);
  }

  Matrix about(3);
  about.set_rotation(Vector(0, 0, 1, 0), HALF_PI);
  // The axis form turns the other way from the angle form, sending x to -y about +z, and the
  // row-vector product gives the opposite turn; it also keeps dimension 3.
  expect_vector(about * Vector(1, 0, 0, 1), Vector(0, -1, 0, 1), 1e-15);
  expect_vector(Vector(1, 0, 0, 1) * about, Vector(0, 1, 0, 1), 1e-15);
  EXPECT_EQ(about.dimension, 3);
  Matrix ry;
  ry.set_rotation(0, 0.7, 0);
  about.set_rotation(Vector(0, 1, 0), 0.7);
  expect_entries(about, ry.elements, 1e-15);
  // The axis is not normalised: twice its length scales the k terms.
  about.set_rotation(Vector(0, 0, 2), HALF_PI);
  // With axis (0, 0, 2), entry 10 is 2 * 2 * (1 - cos) + cos, about 4 at a quarter turn, and entry
  // 1 is 2 * sin HALF_PI = 2.
  EXPECT_EQ(about.elements[10], 4 * (1 - std::cos(HALF_PI)) + std::cos(HALF_PI));
  EXPECT_EQ(about.elements[1], 2);
}

TEST(Matrix, AlignWithZ) {
  Vector d(1, 2, 3);
  Vector unit = d / d.length();
  Matrix m(3);
  // Mode 0 turns the direction onto +z and sets dimension 4; the caller's vector is left
  // unchanged.
  m.set_align_with_z(d, 0);
  EXPECT_EQ(m.dimension, 4);
  EXPECT_EQ(m.nr_elements, 16);
  EXPECT_EQ(d, Vector(1, 2, 3));  // the caller's direction is left as it was
  expect_vector(m * unit, Vector(0, 0, 1, 1), 1e-15);
  Matrix back;
  // Mode 1 is the inverse turn, +z onto the direction, so back * m is the identity.
  back.set_align_with_z(d, 1);
  expect_vector(back * Vector(0, 0, 1), Vector(unit.x, unit.y, unit.z, 1), 1e-15);
  expect_entries(back * m, identity, 1e-15);

  m.set_align_with_z(Vector(0, 0, 5), 0);
  expect_entries(m, identity);
  m.set_align_with_z(Vector(0, 0, -5), 0);
  // Straight down gives a half turn about x: y and z negated.
  expect_entries(m, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});

  // On the x axis only the turn about y is left.
  for (double x : {1.0, -3.0}) {
    double sign = x > 0 ? 1 : -1;
    Matrix a(3);
    a.set_align_with_z(Vector(x, 0, 0), 0);
    EXPECT_EQ(a.dimension, 4);
    expect_entries(a, {0, 0, -sign, 0, 0, 1, 0, 0, sign, 0, 0, 0, 0, 0, 0, 1});
    expect_vector(a * Vector(sign, 0, 0), Vector(0, 0, 1, 1));
    Matrix b;
    b.set_align_with_z(Vector(x, 0, 0), 1);
    expect_vector(b * Vector(0, 0, 1), Vector(sign, 0, 0, 1));
  }
  Matrix zero(3);
  zero.clear();
  // A zero direction gives the identity, even from a cleared matrix.
  zero.set_align_with_z(Vector(0, 0, 0), 1);
  expect_entries(zero, identity);
  EXPECT_EQ(zero.dimension, 4);
}

TEST(Matrix, RotationsKeepLengths) {
  Vector v(0.3, -1.7, 2.2, 1);
  for (int n = 0; n < 200; n++) {
    double a = 0.37 * n - 30, b = 0.11 * n + 1, c = -0.23 * n;
    Matrix r;
    r.set_rotation(a, b, c);
    EXPECT_NEAR((r * v).length(), v.length(), 1e-12);
    Vector axis(std::sin(a), std::cos(b), std::sin(c) + 0.1);
    axis.normalize();
    r.set_rotation(axis, c);
    EXPECT_NEAR((r * v).length(), v.length(), 1e-12);
    EXPECT_NEAR((v * r).length(), v.length(), 1e-12);
    r.set_align_with_z(axis, n % 2);
    EXPECT_NEAR((r * v).length(), v.length(), 1e-12);
  }
}

TEST(Matrix, FromVector) {
  Vector v(2, 3, 5);
  expect_entries(cross_product_matrix(v), {0, -5, 3, 0, 5, 0, -2, 0, -3, 2, 0, 0, 0, 0, 0, 1});
  Vector u(7, -11, 13, 0);
  // u has w = 0, so the corner 1 adds nothing and the product equals cross(v, u) exactly.
  Vector c = cross_product_matrix(v) * u;
  EXPECT_EQ(c, cross(v, u));
  expect_entries(outer_product_matrix(v), {4, 6, 10, 0, 6, 9, 15, 0, 10, 15, 25, 0, 0, 0, 0, 1});
}

TEST(Matrix, TextOutput) {
  std::ostringstream out;
  out << Matrix(4) << "|";
  EXPECT_EQ(out.str(), "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1|");
  Matrix m = counting() +
             Matrix(0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5);
  std::ostringstream half;
  half << m;
  EXPECT_EQ(half.str(),
            "1.5 2.5 3.5 4.5\n5.5 6.5 7.5 8.5\n9.5 10.5 11.5 12.5\n13.5 14.5 15.5 16.5");
  std::ostringstream small;
  small << Matrix(-0.0, 1e-5, 1234567, 1.0 / 3, 0, 0, 0, 0, 0);
  // Six significant digits: 1234567 prints as 1.23457e+06 and 1/3 as 0.333333, and -0 keeps its
  // sign; rows end without a trailing newline.
  EXPECT_EQ(small.str(), "-0 1e-05 1.23457e+06 0\n0.333333 0 0 0\n0 0 0 0\n0 0 0 1");
}
