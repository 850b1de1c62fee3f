/*
 * Exercises PalagyiFilter thinning on small models. model fills a grid from a predicate over (x,
 * z, y) and borders it by default. thin runs the whole filter, captures its progress text and
 * checks that set_index is 0 afterwards; that text is compared with thinning_run_text built from
 * the per-direction counts of each step. Helpers read the result back as (x, z, y) coordinates,
 * neighbour counts and 26-connected piece counts. The topology tests use them to check that a
 * column thins to a single line, an even ball to one voxel, and that two separate blobs stay two
 * pieces.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PalagyiFilter.h"
#include "Voxels.h"
#include "run_text.h"
#include "test_util.h"

namespace {

using Shape = std::function<bool(int x, int z, int y)>;

// A model of depth d, height h and width w, filled where shape holds, then
// bordered as the driver does.
std::unique_ptr<Voxels> model(int d, int h, int w, const Shape& shape, bool border = true) {
  std::unique_ptr<Voxels> g;
  capture_stdout([&] {
    g = std::make_unique<Voxels>(w, h, d, 0);
    // x runs over depth, z over height and y over width, while get_index takes them in the order
    // (x, y, z).
    for (int x = 0; x < d; x++)
      for (int z = 0; z < h; z++)
        for (int y = 0; y < w; y++) g->voxels[g->get_index(x, y, z)] = shape(x, z, y) ? 1 : 0;
    // The border adds a layer on every side and shifts each voxel by one in every coordinate. That
    // is why the expected coordinates below are one larger than in the model.
    if (border) g->add_border(false);
  });
  return g;
}

Shape solid() {
  return [](int, int, int) { return true; };
}

std::string thin(Voxels& g) {
  return capture_stdout([&] {
    PalagyiFilter filter(&g);
    filter.apply();
    EXPECT_EQ(filter.set_index, 0);
  });
}

// The counts of a step that deletes nothing; every expected run ends with one such step.
const std::vector<int> none(8, 0);

std::vector<int> set_indices(const Voxels& g) {
  std::vector<int> out;
  for (int i = 0; i < g.nr_voxels; i++)
    if (g.voxels[i]) out.push_back(i);
  return out;
}

// Coordinates (x, z, y) of the set voxels, in index order.
std::vector<std::vector<int>> set_coords(const Voxels& g) {
  std::vector<std::vector<int>> out;
  for (int i : set_indices(g)) {
    int c[3];
    g.index_to_coords(i, c);
    // index_to_coords fills x, y, z; they are reordered to (x, z, y) to match the Shape arguments.
    out.push_back({c[0], c[2], c[1]});
  }
  return out;
}

int set_neighbours(const Voxels& g, int x, int z, int y) {
  int n = 0;
  for (int dx = -1; dx <= 1; dx++)
    for (int dz = -1; dz <= 1; dz++)
      for (int dy = -1; dy <= 1; dy++) {
        int a = x + dx, b = z + dz, c = y + dy;
        // The voxel itself is skipped, and neighbours outside the grid count as empty.
        if ((dx || dz || dy) && a >= 0 && a < g.depth && b >= 0 && b < g.height && c >= 0 &&
            c < g.width && g.voxels[g.get_index(a, c, b)])
          n++;
      }
  return n;
}

// Number of 26-connected pieces of set voxels.
int pieces(const Voxels& g) {
  std::vector<char> seen(g.nr_voxels, 0);
  int count = 0;
  // An iterative flood fill over the 26 neighbours; each set voxel not yet seen starts a new
  // piece.
  for (int start : set_indices(g)) {
    if (seen[start]) continue;
    count++;
    std::vector<int> stack{start};
    seen[start] = 1;
    while (!stack.empty()) {
      int i = stack.back();
      stack.pop_back();
      int c[3];
      g.index_to_coords(i, c);
      for (int dx = -1; dx <= 1; dx++)
        for (int dz = -1; dz <= 1; dz++)
          for (int dy = -1; dy <= 1; dy++) {
            int x = c[0] + dx, z = c[2] + dz, y = c[1] + dy;
            if (x < 0 || x >= g.depth || z < 0 || z >= g.height || y < 0 || y >= g.width) continue;
            int j = g.get_index(x, y, z);
            if (g.voxels[j] && !seen[j]) {
              seen[j] = 1;
              stack.push_back(j);
            }
          }
    }
  }
  return count;
}

}  // namespace

TEST(PalagyiFilter, CountsAndProgressLines) {
  struct Case {
    const char* name;
    int d, h, w;
    Shape shape;
    std::vector<std::vector<int>> steps;
    std::vector<std::vector<int>> left;  // (x, z, y) in the bordered grid
  } cases[] = {
      {"empty", 3, 3, 3, [](int, int, int) { return false; }, {none}, {}},
      {"single voxel",
       3,
       3,
       3,
       [](int x, int z, int y) { return x == 1 && z == 1 && y == 1; },
       {none},
       {{2, 2, 2}}},
      {"line along x", 4, 1, 1, solid(), {none}, {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}}},
      {"line along z", 1, 4, 1, solid(), {none}, {{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}}},
      {"line along y", 1, 1, 4, solid(), {none}, {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 4}}},
      {"cube of 2", 2, 2, 2, solid(), {std::vector<int>(8, 7), none}, {{2, 1, 2}}},
      {"cube of 3", 3, 3, 3, solid(), {{19, 26, 26, 26, 26, 26, 26, 26}, none}, {{2, 2, 2}}},
      {"cube of 5", 5, 5, 5, solid(), {{61, 98, 117, 124, 124, 124, 124, 124}, none}, {{3, 3, 3}}},
  };
  // A step's entries climb to its total deletions: 26 of the 27 voxels for the cube of 3, 124 of
  // 125 for the cube of 5. The final none step finds nothing more. Single voxels and one-voxel
  // lines keep every voxel.
  for (const Case& c : cases) {
    auto g = model(c.d, c.h, c.w, c.shape);
    EXPECT_EQ(thin(*g), thinning_run_text(c.steps)) << c.name;
    EXPECT_EQ(set_coords(*g), c.left) << c.name;
  }
}

TEST(PalagyiFilter, BoxThinsToItsAxisAndASecondRunDeletesNothing) {
  auto g = model(7, 3, 3, solid());
  std::string out = thin(*g);
  // 7 x 3 x 3 is 63 voxels; 58 go in two steps, leaving the five-voxel axis.
  EXPECT_NE(out.find("\rDeleted a total of 58 voxels in 2 steps\n"), std::string::npos);
  // Model coordinates x 1 to 5, z 1, y 1 are 2 to 6, 2, 2 in the bordered grid.
  EXPECT_EQ(set_coords(*g),
            (std::vector<std::vector<int>>{{2, 2, 2}, {3, 2, 2}, {4, 2, 2}, {5, 2, 2}, {6, 2, 2}}));
  // The thinned result is stable: a second run deletes nothing.
  EXPECT_EQ(thin(*g), thinning_run_text({none}));
  EXPECT_EQ(set_coords(*g).size(), 5u);
}

TEST(PalagyiFilter, BytesOtherThanOneNeverMatch) {
  auto g = model(2, 2, 2, solid());
  // With byte 2 everywhere, no voxel is deleted and all eight remain.
  for (int i : set_indices(*g)) g->voxels[i] = 2;
  EXPECT_EQ(thin(*g), thinning_run_text({none}));
  EXPECT_EQ(set_indices(*g).size(), 8u);
}

TEST(PalagyiFilter, TypesOfTheRemainingVoxels) {
  capture_stdout([] {
    Voxels g(4, 4, 4, 1);
    for (int x = 1; x < 3; x++)
      for (int z = 1; z < 3; z++)
        for (int y = 1; y < 3; y++) g.voxels[g.get_index(x, y, z)] = 1;
    PalagyiFilter filter(&g);
    filter.apply();
    // The grid is built with types. Afterwards every remaining voxel carries type 4 and every
    // cleared one carries 0.
    for (int i = 0; i < g.nr_voxels; i++) EXPECT_EQ(g.types[i], g.voxels[i] ? 4 : 0) << i;
  });
}

TEST(PalagyiFilter, ApplyOnceAndDirectionOrder) {
  EXPECT_EQ(std::vector<int>(direction_order, direction_order + 8),
            (std::vector<int>{2, 5, 3, 4, 1, 6, 0, 7}));
  auto g = model(2, 2, 2, solid());
  std::string out = capture_stdout([&] {
    PalagyiFilter filter(&g.operator*());
    for (int k = 0; k < 8; k++) EXPECT_EQ(filter.templates[k].direction, k);
    // One pass over all eight directions already reduces the cube of 2 to its single voxel, so a
    // further direction deletes 0.
    filter.apply_once();
    EXPECT_EQ(filter.set_index, 1);
    EXPECT_EQ(filter.apply_direction(1), 0);
  });
  EXPECT_EQ(out, "PalagyiFilter::apply_once, set_index: 0\n");
  EXPECT_EQ(set_coords(*g), (std::vector<std::vector<int>>{{2, 1, 2}}));
}

// Shapes that other thinning tools get wrong: the templates keep the topology.
TEST(PalagyiFilter, ColumnLeavesALine) {
  auto g = model(100, 4, 4, solid());
  thin(*g);
  auto left = set_coords(*g);
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(pieces(*g), 1);
  // lo and hi track the x span of what remains; ends counts the voxels with exactly one neighbour.
  int lo = 1000, hi = -1, ends = 0;
  for (const auto& c : left) {
    lo = std::min(lo, c[0]);
    hi = std::max(hi, c[0]);
    int n = set_neighbours(*g, c[0], c[1], c[2]);
    EXPECT_LE(n, 2) << c[0] << " " << c[1] << " " << c[2];
    if (n == 1) ends++;
  }
  // Together with the single piece and at most two neighbours per voxel, exactly two ends means a
  // simple line. It must reach at least 90 of the 100 slices along x.
  EXPECT_EQ(ends, 2);
  EXPECT_GE(hi - lo, 90);
}

TEST(PalagyiFilter, BallOfEvenDiameterLeavesOneVoxel) {
  // Diameter 8: the voxel centres within 4 of the centre (3.5, 3.5, 3.5).
  auto ball = [](int x, int z, int y) {
    double dx = x - 3.5, dz = z - 3.5, dy = y - 3.5;
    return dx * dx + dz * dz + dy * dy <= 16.0;
  };
  auto g = model(8, 8, 8, ball);
  thin(*g);
  EXPECT_EQ(set_indices(*g).size(), 1u);
}

TEST(PalagyiFilter, TwoBlobsLeaveTwoPieces) {
  // The boxes cover x 0 to 3 and x 7 to 11, so the gap at x 4 to 6 keeps them apart; thinning must
  // neither join them nor drop either one.
  auto blobs = [](int x, int z, int y) {
    bool first = x < 4 && z < 5 && y < 4;
    bool second = x >= 7 && z >= 2 && y >= 3;
    return first || second;
  };
  auto g = model(12, 7, 8, blobs);
  thin(*g);
  EXPECT_EQ(pieces(*g), 2);
}

// Without the border, voxels outside the grid count as empty instead of being
// read from outside the array (the sanitizer build would catch that).
TEST(PalagyiFilter, UnborderedGridMatchesTheBorderedRun) {
  Shape shapes[] = {solid(), [](int x, int, int y) { return x == 0 || y == 2; }};
  for (const Shape& shape : shapes) {
    auto bordered = model(3, 3, 3, shape);
    auto bare = model(3, 3, 3, shape, false);
    std::string a = thin(*bordered);
    std::string b = thin(*bare);
    EXPECT_EQ(a, b);
    // add_border(true) strips the layer again, so the indices compare in the bare grid's 3x3x3
    // frame.
    capture_stdout([&] { bordered->add_border(true); });
    EXPECT_EQ(set_indices(*bordered), set_indices(*bare));
  }
}
