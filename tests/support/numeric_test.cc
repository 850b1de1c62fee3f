/*
 * Checks the helpers of numeric.h against fixed values: compare_doubles as a qsort comparator,
 * round_to_int with halves going up and saturation at the int limits, swap_bytes, cyclic_distance,
 * wrap_angle into 0 to TWO_PI, and angle_of around the axes.
 */
#include "numeric.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(Numeric, CompareDoublesSortsAndPutsNanLast) {
  struct Case {
    double a, b;
    int expected;
  } cases[] = {{1, 2, -1}, {2, 1, 1}, {3, 3, 0}, {nan_value, 1, 1}, {1, nan_value, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(compare_doubles(&c.a, &c.b), c.expected) << c.a << " " << c.b;
  }
  double values[] = {3, -1, 2.5, 0};
  std::qsort(values, 4, sizeof(double), compare_doubles);
  EXPECT_EQ(values[0], -1);
  EXPECT_EQ(values[3], 3);
}

TEST(Numeric, RoundToIntHalvesUpAndSaturates) {
  struct Case {
    double x;
    int expected;
  } cases[] = {{2.5, 3},
               {-2.5, -2},
               {-0.5, 0},
               {1.5, 2},
               {0.49999999999999994, 1},
               {2147483646.5, INT_MAX},
               {2147483647.0, INT_MAX},
               {3e9, INT_MAX},
               {inf, INT_MAX},
               {-2147483648.0, INT_MIN},
               {-2147483649.0, INT_MIN},
               {-1e300, INT_MIN},
               {-inf, INT_MIN},
               {nan_value, 0}};
  // Halves go towards +infinity (-2.5 gives -2, -0.5 gives 0), and 0.49999999999999994 gives 1
  // because adding 0.5 to it rounds to 1 in double; values past the int range saturate, and NaN
  // gives 0.
  for (const Case& c : cases) EXPECT_EQ(round_to_int(c.x), c.expected) << c.x;
}

TEST(Numeric, SwapBytes) {
  EXPECT_EQ(swap_bytes(uint16_t{0x1234}), 0x3412);
  EXPECT_EQ(swap_bytes(swap_bytes(uint16_t{0xBEEF})), 0xBEEF);
  double swapped = swap_bytes(0.01);
  unsigned char bytes[8];
  std::memcpy(bytes, &swapped, 8);
  // The swapped value's bytes in memory must match this table, and swapping again restores 0.01
  // exactly.
  const unsigned char big_endian[8] = {0x3F, 0x84, 0x7A, 0xE1, 0x47, 0xAE, 0x14, 0x7B};
  EXPECT_EQ(std::memcmp(bytes, big_endian, 8), 0);
  EXPECT_EQ(swap_bytes(swapped), 0.01);
}

TEST(Numeric, CyclicDistance) {
  // The shorter way round the period: 350 to 10 is 20, not 340.
  EXPECT_EQ(cyclic_distance(350, 10, 360), 20);
  EXPECT_EQ(cyclic_distance(10, 350, 360), 20);
  EXPECT_EQ(cyclic_distance(10, 40, 360), 30);
  EXPECT_EQ(cyclic_distance(0, 180, 360), 180);
}

TEST(Numeric, WrapAngle) {
  EXPECT_EQ(wrap_angle(-HALF_PI), -HALF_PI + TWO_PI);
  EXPECT_EQ(wrap_angle(7), 7 - TWO_PI);
  // TWO_PI itself is kept, so the upper end is included.
  EXPECT_EQ(wrap_angle(TWO_PI), TWO_PI);
  EXPECT_EQ(wrap_angle(0), 0);
  // The expected value adds TWO_PI four times in turn, matching the rounding of stepwise addition.
  EXPECT_EQ(wrap_angle(-3 * TWO_PI - 1), -3 * TWO_PI - 1 + TWO_PI + TWO_PI + TWO_PI + TWO_PI);
  EXPECT_TRUE(std::isnan(wrap_angle(nan_value)));
  EXPECT_EQ(wrap_angle(inf), inf);
  EXPECT_EQ(wrap_angle(-inf), -inf);
  // Values where a step of 2*pi changes nothing, or would take ages.
  for (double huge : {1e300, -1e300, 1e17, -1e17, 1e9, -1e9, 0x1p60}) {
    double r = wrap_angle(huge);
    EXPECT_GE(r, 0) << huge;
    EXPECT_LE(r, TWO_PI) << huge;
    EXPECT_NEAR(std::remainder(r - std::fmod(huge, TWO_PI), TWO_PI), 0, 1e-9) << huge;
  }
}

TEST(Numeric, AngleOf) {
  // On the negative x axis the result is -PI, and x = 0 with y = 0 gives -HALF_PI.
  EXPECT_EQ(angle_of(-1, 0), -PI);
  EXPECT_EQ(angle_of(-1, 1), std::atan(-1.0) + PI);
  EXPECT_DOUBLE_EQ(angle_of(-1, 1), 3 * PI / 4);
  EXPECT_EQ(angle_of(0, -2), -HALF_PI);
  EXPECT_EQ(angle_of(0, 0), -HALF_PI);
  EXPECT_EQ(angle_of(0, 3), HALF_PI);
  // A NaN x is treated like x = 0 with positive y.
  EXPECT_EQ(angle_of(nan_value, 1), HALF_PI);
  EXPECT_EQ(angle_of(1, 1), std::atan(1.0));
  EXPECT_EQ(angle_of(-1, -1), std::atan(1.0) - PI);
}
