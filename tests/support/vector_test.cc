/*
 * Checks Vector's arithmetic, comparison, normalisation, rounding, clamping, text parsing and
 * traced stream input, and how each treats the fourth component w.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "Vector.h"
#include "test_util.h"

TEST(Vector, ArithmeticReturnsUnitW) {
  Vector s = Vector(1, 2, 3, 0) + Vector(1, 1, 1, 0);
  EXPECT_EQ(s, Vector(2, 3, 4));
  EXPECT_EQ(s.w, 1.0);
  std::ostringstream out;
  out << Vector(0, 0, 0) << " " << Vector(1, 2.5, -3);
  EXPECT_EQ(out.str(), "[0, 0, 0, 1] [1, 2.5, -3, 1]");
  EXPECT_TRUE(std::signbit((-Vector(0, 0, 0)).x));
}

TEST(Vector, ComparisonIgnoresW) {
  // Equality compares only x, y and z with ==. As a result -0 equals 0, and a NaN component makes
  // a vector unequal to itself.
  EXPECT_EQ(Vector(1, 2, 3, 5), Vector(1, 2, 3, 7));
  EXPECT_EQ(Vector(0, 0, 0), Vector(-0.0, 0, 0));
  Vector nan(std::nan(""), 0, 0);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_EQ(distance(Vector(0, 0, 0, 1), Vector(3, 4, 0, 7)), 5.0);
}

TEST(Vector, NormalizeRoundClamp) {
  Vector v(3, 0, 4);
  // normalize returns the length it had before scaling. A zero vector is left as it is and returns
  // 0.
  EXPECT_EQ(v.normalize(), 5.0);
  EXPECT_EQ(v, Vector(0.6, 0, 0.8));
  Vector zero(0, 0, 0);
  EXPECT_EQ(zero.normalize(), 0.0);
  EXPECT_EQ(zero, Vector(0, 0, 0));
  // The cases fit floor(x + 0.5): -2.5 goes to -2 and -0.5 to 0. 0.49999999999999994 + 0.5 rounds
  // to 1.0 in double, so the result is 1.
  EXPECT_EQ(round_components(Vector(2.5, -2.5, -0.5)), Vector(3, -2, 0));
  EXPECT_EQ(round_components(Vector(0.49999999999999994, 0, 0)).x, 1.0);
  Vector c(-1, 0.5, 2, 9);
  c.clamp(0, 1);
  EXPECT_EQ(c, Vector(0, 0.5, 1));
  EXPECT_EQ(c.w, 9.0);
}

TEST(Vector, Parse) {
  // Commas, spaces and a leading '=' are all accepted, and w keeps its prior value 4.
  for (const char* text : {"1.5,2,3", "1.5 2 3", "=1.5, 2, 3"}) {
    Vector v(0, 0, 0, 4);
    v.parse(text);
    EXPECT_EQ(v, Vector(1.5, 2, 3)) << text;
    EXPECT_EQ(v.w, 4.0);
  }
}

TEST(Vector, StreamInputTraces) {
  Vector v;
  std::istringstream in("[1, 2, 3]");
  std::string out = capture_stdout([&] { in >> v; });
  EXPECT_EQ(out,
            "Vector operator>>\nread char [\nread T[0]: 1\nread T[1]: 2\nread T[2]: 3\n"
            "read char ]\n");
  EXPECT_EQ(v, Vector(1, 2, 3));

  std::istringstream odd("(4;5;6)");
  out = capture_stdout([&] { odd >> v; });
  EXPECT_EQ(v, Vector(4, 5, 6));
  EXPECT_NE(out.find("read char (\n"), std::string::npos);

  // Only three numbers are read. The comma after 3 is taken as the closing character, which leaves
  // " 1]" in the stream.
  std::istringstream four("[1, 2, 3, 1]");
  out = capture_stdout([&] { four >> v; });
  EXPECT_EQ(v, Vector(1, 2, 3));
  EXPECT_NE(out.find("read char ,\n"), std::string::npos);
  std::string rest;
  std::getline(four, rest);
  EXPECT_EQ(rest, " 1]");
}
