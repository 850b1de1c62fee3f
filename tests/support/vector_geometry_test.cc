/*
 * Checks the geometry helpers that come with Vector, mostly against tables of hand-worked cases.
 * segments_intersect is also compared, on 20000 random segment pairs, with an integer
 * cross-product test kept in this file, so exact arithmetic decides each expected answer. Both
 * random tests use fixed seeds, so a failure repeats on every run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "Vector.h"
#include "numeric.h"

TEST(VectorGeometry, Orientation) {
  // The expected codes pin the contract. A left turn gives 1 and a right turn -1. For collinear
  // points p2 gives 2 beyond p1, -2 behind p0, and 0 between them or on an end. A repeated p0 and
  // p1 counts as beyond.
  struct Case {
    Vector p0, p1, p2;
    int expected;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1},
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, -1},
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 2},
      {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, -2},
      {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, 0},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0},
      // Inside the band of 1e-6, which is not scaled by the sides.
      {{0, 0, 0}, {1, 0, 0}, {2, 0.0000001, 0}, 2},
      {{0, 0, 0}, {1e-4, 0, 0}, {0, 1e-4, 0}, 0},
      {{0, 0, 0}, {1e-3, 0, 0}, {0, 1e-2, 0}, 1},
      {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}, 2},
      {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}, 0},
      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 0},
      // Equality and the collinear order are three-dimensional.
      {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, 2},
      {{0, 0, 0}, {0, 0, 1}, {0, 0, -1}, -2},
      {{0, 0, 0}, {0, 0, 1}, {0, 0, 0.5}, 0},
  };
  // The band is absolute. For (1e-3, 0, 0) and (0, 1e-2, 0) the cross product is 1e-5, which
  // clears 1e-6 and gives 1. For 1e-4 on both axes it is 1e-8, which does not, so the points count
  // as collinear.
  for (const Case& c : cases) {
    EXPECT_EQ(orientation(c.p0, c.p1, c.p2), c.expected) << c.p0 << " " << c.p1 << " " << c.p2;
  }
}

TEST(VectorGeometry, SegmentsIntersect) {
  // Segments count as meeting when they cross, overlap along a line or only touch at an end.
  // Collinear segments with a gap between them do not.
  struct Case {
    Vector a1, a2, b1, b2;
    bool expected;
  } cases[] = {
      {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true},
      {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 5, 0}, false},
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, true},
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, false},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true},
      {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {2, -3, 0}, true},
      {{0, 0, 0}, {4, 0, 0}, {1, 0, 0}, {3, 0, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(segments_intersect(c.a1, c.a2, c.b1, c.b2), c.expected)
        << c.a1 << " " << c.a2 << " " << c.b1 << " " << c.b2;
    // Swapping the segments and reversing each one must not change the answer, which catches a
    // result that depends on argument order.
    EXPECT_EQ(segments_intersect(c.b2, c.b1, c.a2, c.a1), c.expected);
  }
}

namespace {

struct Point {
  int64_t x, y;
};

// Twice the signed area of o, a, b: positive when b lies left of the ray from o to a, and zero
// when the three are collinear. With coordinates in -4..4 each product is at most 64 in size.
int64_t turn(Point o, Point a, Point b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// p collinear with a and b: is it within their bounding box?
bool within(Point a, Point b, Point p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// A proper crossing needs each segment's ends strictly on opposite sides of the other. Otherwise
// the segments meet only if some end is collinear with the other segment and inside its box.
bool exact_intersect(Point a1, Point a2, Point b1, Point b2) {
  int64_t d1 = turn(b1, b2, a1), d2 = turn(b1, b2, a2);
  int64_t d3 = turn(a1, a2, b1), d4 = turn(a1, a2, b2);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
    return true;
  }
  return (d1 == 0 && within(b1, b2, a1)) || (d2 == 0 && within(b1, b2, a2)) ||
         (d3 == 0 && within(a1, a2, b1)) || (d4 == 0 && within(a1, a2, b2));
}

}  // namespace

TEST(VectorGeometry, SegmentsIntersectAgreesWithExactTest) {
  std::mt19937 gen(11);
  // A 9 × 9 lattice makes collinear, touching and overlapping pairs common, and those are the
  // cases where tolerance matters.
  std::uniform_int_distribution<int> coord(-4, 4);
  int hits = 0;
  for (int n = 0; n < 20000; n++) {
    Point p[4];
    for (Point& q : p) q = {coord(gen), coord(gen)};
    // A segment of one point is not a segment to the orientation codes.
    if ((p[0].x == p[1].x && p[0].y == p[1].y) || (p[2].x == p[3].x && p[2].y == p[3].y)) continue;
    Vector v[4];
    // All points lie in the z = 0 plane, so the 2-D reference applies.
    for (int i = 0; i < 4; i++) v[i] = Vector(double(p[i].x), double(p[i].y), 0);
    bool expected = exact_intersect(p[0], p[1], p[2], p[3]);
    hits += expected;
    ASSERT_EQ(segments_intersect(v[0], v[1], v[2], v[3]), expected)
        << v[0] << " " << v[1] << " " << v[2] << " " << v[3];
  }
  // At least 1000 intersecting pairs must occur, so agreement cannot come from answering false
  // nearly everywhere.
  EXPECT_GT(hits, 1000);
}

TEST(VectorGeometry, DominantAxis) {
  // The expected axes show signed comparison. Axis 0 or 1 wins only when its component is strictly
  // larger than both others, so -5 loses to 1. Every tie, such as (1, 1, 0) or (2, 2, 2), falls to
  // axis 2.
  struct Case {
    Vector v;
    int expected;
  } cases[] = {{{3, 1, 2}, 0}, {{1, 3, 2}, 1},  {{1, 2, 3}, 2},  {{1, 1, 0}, 2},
               {{2, 2, 2}, 2}, {{-5, 1, 0}, 1}, {{0, 0, -1}, 2}, {{1, 0, 1}, 2}};
  for (const Case& c : cases) EXPECT_EQ(c.v.dominant_axis(), c.expected) << c.v;
}

TEST(VectorGeometry, InPlaceEdits) {
  Vector v(1, 2, 3, 0);
  // (1, 2, 3) minus its dot product 3 times (0, 0, 1) leaves (1, 2, 0). w comes back as 1 although
  // it started at 0.
  v.remove_component(Vector(0, 0, 1));
  EXPECT_EQ(v, Vector(1, 2, 0));
  EXPECT_EQ(v.w, 1.0);
  // The axis is used as given: a longer one takes away more.
  v.set(1, 2, 3);
  // Here the dot product is 6, so 6 × (0, 0, 2) = (0, 0, 12) is taken away and z becomes 3 - 12 =
  // -9.
  v.remove_component(Vector(0, 0, 2));
  EXPECT_EQ(v, Vector(1, 2, -9));

  Vector r(1, 0, 0, 0);
  r.rotate(Vector(0, 0, 1), HALF_PI);
  // cos(π/2) is not exactly zero in double, so x is compared within 1e-16 while y and z must match
  // exactly.
  EXPECT_NEAR(r.x, 0, 1e-16);
  EXPECT_EQ(r.y, 1.0);
  EXPECT_EQ(r.z, 0.0);
  EXPECT_EQ(r.w, 1.0);
  r.set(0, 1, 0);
  // A quarter turn about x takes y to z, the right-handed sense.
  r.rotate(Vector(1, 0, 0), HALF_PI);
  EXPECT_NEAR(distance(r, Vector(0, 0, 1)), 0, 1e-16);

  Vector m(1, 2, 3, 5);
  // Only x, y and z are multiplied. m keeps its own w of 5, and the factor's 9 plays no part.
  m.multiply_components(Vector(2, -3, 0.5, 9));
  EXPECT_EQ(m, Vector(2, -6, 1.5));
  EXPECT_EQ(m.w, 5.0);
  m.swap_yz();
  EXPECT_EQ(m, Vector(2, 1.5, -6));
  EXPECT_EQ(m.w, 5.0);
}

TEST(VectorGeometry, RotationKeepsLengthAndTurnsRightHanded) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> value(-3, 3);
  for (int n = 0; n < 500; n++) {
    Vector axis(value(gen), value(gen), value(gen));
    axis.normalize();
    Vector v(value(gen), value(gen), value(gen));
    double angle = value(gen);
    Vector r = v;
    r.rotate(axis, angle);
    EXPECT_NEAR(r.length(), v.length(), 1e-12);
    // A rotation about the axis must leave the component along the axis unchanged.
    EXPECT_NEAR(dot(r, axis), dot(v, axis), 1e-12);
    // A small positive turn moves v along axis x v.
    Vector s = v;
    s.rotate(axis, 1e-4);
    // A turn of 1e-4 moves v by about 1e-4 × (axis × v). A right-handed rotation therefore gives a
    // non-negative dot product, which is zero only when v is parallel to the axis.
    EXPECT_GE(dot(s - v, cross(axis, v)), 0);
  }
}

TEST(VectorGeometry, AngleXz) {
  // The cases fit the arctangent of dz / dx, with y ignored. Swapping a and b flips both
  // differences and leaves π/4. With dx = 0 the result is π/2 only for dz > 0; otherwise,
  // identical points included, it is -π/2.
  struct Case {
    Vector a, b;
    double expected;
  } cases[] = {
      {{0, 0, 0}, {1, 5, 1}, std::atan(1.0)},   {{1, 5, 1}, {0, 0, 0}, std::atan(1.0)},
      {{0, 0, 0}, {-1, 0, 1}, -std::atan(1.0)}, {{0, 0, 0}, {0, 0, 1}, HALF_PI},
      {{0, 0, 1}, {0, 0, 0}, -HALF_PI},         {{2, 3, 4}, {2, 3, 4}, -HALF_PI},
      {{0, 0, 0}, {0, 7, 0}, -HALF_PI},
  };
  for (const Case& c : cases) EXPECT_EQ(angle_xz(c.a, c.b), c.expected) << c.a << " " << c.b;
  // The table compares exactly with std::atan, while this line checks the same value against PI /
  // 4 within a few ulps.
  EXPECT_DOUBLE_EQ(angle_xz(Vector(0, 0, 0), Vector(1, 5, 1)), PI / 4);
}
