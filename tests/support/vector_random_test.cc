#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Vector.h"

namespace {

std::vector<int> fed;
size_t draws = 0;

int fed_draw() {
  if (draws < fed.size()) return fed[draws++];
  ADD_FAILURE() << "more draws than values fed";
  draws++;
  return 16384;  // a pair of these is accepted by the normal draw
}

// Random numbers drawn from values the test chooses.
class FedDraws : public ::testing::Test {
 protected:
  void SetUp() override { set_random_draw(fed_draw); }
  void TearDown() override { set_random_draw(nullptr); }
  static void feed(std::vector<int> values) {
    fed = std::move(values);
    draws = 0;
  }
};

}  // namespace

TEST_F(FedDraws, UniformTakesBothEnds) {
  struct Case {
    double lo, hi;
    int draw;
    double expected;
  } cases[] = {{0, 1, 0, 0},     {0, 1, 32767, 1},
               {0, 1, 32768, 0}, {0, 1, 65535, 1},
               {-1, 3, 0, -1},   {-1, 3, 32767, 3},
               {2, -2, 0, 2},    {2, -2, 32767, -2},
               {0, 32767, 1, 1}, {0, 1, 16384, 16384 / 32767.0}};
  for (const Case& c : cases) {
    feed({c.draw});
    EXPECT_EQ(random_uniform(c.lo, c.hi), c.expected) << c.lo << " " << c.hi << " " << c.draw;
    EXPECT_EQ(draws, 1u);
  }
  feed({0, 32767, 16384});
  Vector v(9, 9, 9, 5);
  v.set_random_uniform(-1, 1);
  EXPECT_EQ(v.x, -1);
  EXPECT_EQ(v.y, 1);
  EXPECT_EQ(v.z, 16384 / 32767.0 * 2 - 1);
  EXPECT_EQ(v.w, 5);
}

namespace {

// The polar method's number for the accepted pair (r1, r2).
double polar(int r1, int r2) {
  double u = r1 / 32767.0 * 2 - 1;
  double v = r2 / 32767.0 * 2 - 1;
  double s = u * u + v * v;
  return v * std::sqrt((-2 * std::log(s)) / s);
}

}  // namespace

TEST_F(FedDraws, GaussianDrawsAgainOutsideTheUnitCircle) {
  // (0, 0) and (32767, 32767) are corners; (0, 16384) lies just outside the
  // circle. The fourth pair is the first inside it.
  feed({0, 0, 32767, 32767, 0, 16384, 24575, 8191});
  double g = random_gaussian();
  EXPECT_EQ(g, polar(24575, 8191));
  EXPECT_EQ(draws, 8u);
  EXPECT_NE(g, polar(8191, 24575));  // the number of v, not of its twin u

  // Three normal numbers in order, then one normalisation.
  feed({24575, 8191, 8191, 24575, 16384, 16384});
  Vector d(0, 0, 0, 6);
  double length = d.set_random_direction();
  EXPECT_EQ(draws, 6u);
  Vector g3(polar(24575, 8191), polar(8191, 24575), polar(16384, 16384));
  EXPECT_EQ(length, g3.length());
  EXPECT_EQ(d, g3 / g3.length());
  EXPECT_EQ(d.w, 6);

  // Four normal numbers; the fourth only enters the length.
  feed({24575, 8191, 8191, 24575, 16384, 16384, 20000, 30000});
  d.set_random_4d();
  EXPECT_EQ(draws, 8u);
  double n = std::sqrt(g3.x * g3.x + g3.y * g3.y + g3.z * g3.z +
                       polar(20000, 30000) * polar(20000, 30000));
  EXPECT_EQ(d, Vector(g3.x / n, g3.y / n, g3.z / n));
  EXPECT_EQ(d.w, 1);
}

TEST(VectorRandom, GeneratorProperties) {
  const int n = 20000;
  double sum = 0, lo = 1e9, hi = -1e9;
  for (int i = 0; i < n; i++) {
    double r = random_uniform(-1, 3);
    sum += r;
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_GE(lo, -1);
  EXPECT_LE(hi, 3);
  EXPECT_LT(lo, -0.99);
  EXPECT_GT(hi, 2.99);
  EXPECT_NEAR(sum / n, 1, 0.05);

  double gsum = 0, gsquares = 0;
  for (int i = 0; i < n; i++) {
    double g = random_gaussian();
    gsum += g;
    gsquares += g * g;
  }
  EXPECT_NEAR(gsum / n, 0, 0.05);
  EXPECT_NEAR(gsquares / n, 1, 0.1);

  Vector mean(0, 0, 0);
  for (int i = 0; i < n; i++) {
    Vector d(0, 0, 0, 3);
    EXPECT_GT(d.set_random_direction(), 0);
    ASSERT_NEAR(d.length(), 1, 1e-12);
    ASSERT_EQ(d.w, 3);
    mean = mean + d;
    Vector q(0, 0, 0, 3);
    q.set_random_4d();
    ASSERT_LE(q.length(), 1 + 1e-12);
    ASSERT_EQ(q.w, 1);
  }
  EXPECT_NEAR((mean / n).length(), 0, 0.05);
}
