// The thinning engine against the plain scan: the same voxels listed in every
// subiteration, and the same template decision on single neighbourhoods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>

#include "PalagyiFilter.h"
#include "ThinningEngine.h"
#include "Voxels.h"
#include "model_shapes.h"
#include "plain_scan.h"
#include "test_util.h"

namespace {

std::unique_ptr<Voxels> grid_of(const ShapeModel& m, bool border) {
  std::unique_ptr<Voxels> g;
  capture_stdout([&] {
    g = std::make_unique<Voxels>(m.width, m.height, m.depth, 0);
    if (!m.bytes.empty()) std::memcpy(g->voxels.get(), m.bytes.data(), m.bytes.size());
    if (border) g->add_border(false);
  });
  return g;
}

// Runs the whole thinning, step by step, with both the engine and the plain
// scan deciding every subiteration on the same grid, the template sets taken
// in turn from sets (by default the filter's, in its order); returns the
// steps run.
int expect_same_subiterations(Voxels& g, const std::string& what,
                              std::vector<const Templates*> sets = {},
                              const Templates* afterwards = nullptr) {
  PalagyiFilter* filter = nullptr;
  capture_stdout([&] { filter = new PalagyiFilter(&g); });
  std::unique_ptr<PalagyiFilter> owned(filter);
  if (sets.empty()) {
    for (int p = 0; p < 8; p++) sets.push_back(&filter->templates[direction_order[p]]);
  }
  ThinningEngine engine(g);
  std::vector<int> plain, fast;
  int step = 0;
  for (bool deleting = true; deleting && step < 200; step++) {
    deleting = false;
    for (size_t p = 0; p < sets.size(); p++) {
      const Templates& t = *sets[p];
      plain.clear();
      fast.clear();
      palagyi_plain_scan(g, t, plain);
      engine.subiterate(t, fast);
      if (plain != fast) {
        ADD_FAILURE() << what << ": step " << step << ", position " << p << ": plain lists "
                      << plain.size() << ", engine " << fast.size();
        return step;
      }
      deleting = deleting || !fast.empty();
    }
  }
  if (afterwards) {
    // Once nothing goes any more, one more set on the voxels that are left.
    plain.clear();
    fast.clear();
    palagyi_plain_scan(g, *afterwards, plain);
    engine.subiterate(*afterwards, fast);
    EXPECT_EQ(plain, fast) << what << ", afterwards";
    EXPECT_FALSE(plain.empty()) << what << ", afterwards";
  }
  return step;
}

TEST(ThinningEngine, ListsWhatThePlainScanListsOnEveryBenchmarkShape) {
  struct Case {
    const char* shape;
    int size;
  };
  const Case cases[] = {{"ball", 17},        {"ball", 33},   {"torus", 26},
                        {"tube", 30},        {"tube", 90},   {"blobs", 28},
                        {"hollow_ball", 26}, {"column", 24}, {"tangle", 36}};
  for (const Case& c : cases) {
    ShapeModel m = make_shape(c.shape, c.size);
    ASSERT_GT(m.set_count(), 0) << c.shape;
    auto g = grid_of(m, true);
    int steps = expect_same_subiterations(*g, std::string(c.shape) + " " + std::to_string(c.size));
    EXPECT_GE(steps, 2) << c.shape;
  }
  for (uint32_t seed = 2; seed < 8; seed++) {
    auto g = grid_of(make_shape("blobs", 20, seed), true);
    expect_same_subiterations(*g, "blobs seed " + std::to_string(seed));
  }
}

// Rows of more than one word: an ellipsoid long along y, and slabs with a
// few holes, whose voxels go at the ends of a word, where the next word's
// voxels must be tested again.
TEST(ThinningEngine, ListsWhatThePlainScanListsOnLongRows) {
  ShapeModel m;
  m.width = 150;
  m.height = m.depth = 21;
  m.bytes.assign(size_t(m.width) * m.height * m.depth, 0);
  for (int x = 0; x < m.depth; x++) {
    for (int z = 0; z < m.height; z++) {
      for (int y = 0; y < m.width; y++) {
        double u = (y - 75.0) / 67.5, v = (z - 10.0) / 8.8, w = (x - 10.0) / 8.8;
        m.bytes[(size_t(x) * m.height + z) * m.width + y] = u * u + v * v + w * w <= 1.0;
      }
    }
  }
  auto g = grid_of(m, true);
  EXPECT_GE(expect_same_subiterations(*g, "ellipsoid"), 2);
  for (uint32_t seed : {7u, 20u}) {
    std::mt19937 random(seed);
    ShapeModel slab;
    slab.width = 130;
    slab.height = 8;
    slab.depth = 11;
    slab.bytes.resize(size_t(slab.width) * slab.height * slab.depth);
    for (unsigned char& b : slab.bytes) b = random() % 8 != 0;
    auto s = grid_of(slab, true);
    expect_same_subiterations(*s, "slab seed " + std::to_string(seed));
  }
}

// Without the empty layer the web and a solid box reach every side of the
// grid: their outermost voxels are decided with the cells outside as empty.
TEST(ThinningEngine, ListsWhatThePlainScanListsWhereTheModelReachesTheGridsSides) {
  ShapeModel box;
  box.width = 9;
  box.height = 6;
  box.depth = 7;
  box.bytes.assign(9 * 6 * 7, 1);
  const std::pair<ShapeModel, std::string> models[] = {
      {make_shape("tangle", 30), "tangle"},
      {make_shape("tangle", 40, 2), "tangle 40 seed 2"},
      {make_shape("tangle", 21, 4), "tangle seed 4"},
      {box, "box"}};
  for (const auto& [model, what] : models) {
    auto g = grid_of(model, false);
    EXPECT_GE(expect_same_subiterations(*g, what), 2) << what;
  }
}

// A grid of more than 2^22 rows of 32 voxels, one word each: a web at its
// far end is thinned as the same web in a grid of its own, subiteration by
// subiteration.
TEST(ThinningEngine, ThinsAtTheFarEndOfAGridOfManyRows) {
  ShapeModel web = make_shape("tangle", 32, 6);
  const int across = 12, height = 2050, depth = 2100;
  ShapeModel part;
  part.width = web.width;
  part.height = part.depth = across;
  part.bytes.resize(size_t(web.width) * across * across);
  for (int x = 0; x < across; x++) {
    for (int z = 0; z < across; z++) {
      for (int y = 0; y < web.width; y++) {
        part.bytes[(size_t(x) * across + z) * web.width + y] =
            web.bytes[(size_t(x) * web.height + z) * web.width + y];
      }
    }
  }
  auto small = grid_of(part, true);
  std::unique_ptr<Voxels> big;
  capture_stdout([&] { big = std::make_unique<Voxels>(small->width, height, depth, 0); });
  // Where voxel (x, z, y) of the small grid lies in the big one.
  const int64_t x0 = depth - small->depth, z0 = height - small->height;
  auto moved = [&](int i) {
    const int x = i / small->slice_size, z = i / small->width % small->height, y = i % small->width;
    return int(((x0 + x) * height + z0 + z) * small->width + y);
  };
  ASSERT_GT(x0 * height, int64_t(1) << 22);
  for (int i = 0; i < small->nr_voxels; i++) big->voxels[moved(i)] = small->voxels[i];
  PalagyiFilter* filter = nullptr;
  capture_stdout([&] { filter = new PalagyiFilter(small.get()); });
  std::unique_ptr<PalagyiFilter> owned(filter);
  ThinningEngine near(*small), far(*big);
  std::vector<int> expected, got;
  int64_t deleted = 0;
  for (int step = 0, gone = 1; gone && step < 100; step++) {
    gone = 0;
    for (int p = 0; p < 8; p++) {
      const Templates& t = filter->templates[direction_order[p]];
      expected.clear();
      got.clear();
      near.subiterate(t, expected);
      far.subiterate(t, got);
      for (int& i : expected) i = moved(i);
      ASSERT_EQ(expected, got) << "step " << step << ", position " << p;
      gone += int(got.size());
    }
    deleted += gone;
  }
  EXPECT_GT(deleted, 0);
}

// A grid with an extent of 0 holds nothing to thin and nothing to read.
TEST(ThinningEngine, ListsNothingOnAnEmptyGrid) {
  PalagyiFilter* filter = nullptr;
  auto probe = grid_of(make_shape("ball", 5), false);
  capture_stdout([&] { filter = new PalagyiFilter(probe.get()); });
  std::unique_ptr<PalagyiFilter> owned(filter);
  const int extents[][3] = {{0, 4, 4}, {40, 0, 3}, {40, 3, 0}, {2, 0, 0}};
  for (const auto& e : extents) {
    ShapeModel m;
    m.width = e[0];
    m.height = e[1];
    m.depth = e[2];
    auto g = grid_of(m, false);
    ThinningEngine engine(*g);
    ASSERT_TRUE(engine.ready());
    std::vector<int> deleted;
    engine.subiterate(filter->templates[0], deleted);
    EXPECT_TRUE(deleted.empty()) << e[0] << " x " << e[1] << " x " << e[2];
  }
}

// More template sets than the engine remembers at once, an irregular set that
// only the plain scan decides, and sets that come back: every decision as
// the plain scan's.
TEST(ThinningEngine, ListsWhatThePlainScanListsForAnyOrderOfTemplateSets) {
  PalagyiFilter* filter = nullptr;
  auto probe = grid_of(make_shape("ball", 5), false);
  capture_stdout([&] { filter = new PalagyiFilter(probe.get()); });
  std::unique_ptr<PalagyiFilter> owned(filter);
  // Two sets that differ from every direction's: a template left out, and
  // an irregular one (a centre that need not be set).
  Templates fewer = filter->templates[3], irregular = filter->templates[6];
  fewer.templates.pop_back();
  fewer.nr_templates--;
  irregular.templates[0].cells[13] = CELL_DONT_CARE;
  ASSERT_FALSE(ThinningRules(irregular).regular);
  const Templates* t = filter->templates;
  const std::vector<const Templates*> orders[] = {
      {&t[2], &t[5], &fewer, &t[3], &t[4], &t[1], &t[6], &t[0], &t[7], &t[2]},
      {&t[0], &t[0], &irregular, &t[7], &t[1], &t[6], &t[2], &t[5], &t[3], &t[4], &fewer},
  };
  for (const auto& order : orders) {
    for (const char* shape : {"tangle", "hollow_ball"}) {
      auto g = grid_of(make_shape(shape, 24), true);
      EXPECT_GE(expect_same_subiterations(*g, shape, order), 2) << shape;
    }
  }
  // A new set after the eight directions, once their decisions all hold:
  // one template that takes every voxel with an empty face neighbour above.
  Templates eager = filter->templates[0];
  eager.templates.resize(1);
  eager.nr_templates = 1;
  std::fill(std::begin(eager.templates[0].cells), std::end(eager.templates[0].cells),
            CELL_DONT_CARE);
  eager.templates[0].cells[13] = CELL_BLACK;
  eager.templates[0].cells[22] = CELL_WHITE;
  ASSERT_TRUE(ThinningRules(eager).regular);
  auto g = grid_of(make_shape("tangle", 24), true);
  expect_same_subiterations(*g, "tangle, then a ninth set", {}, &eager);
}

// Random models: noise of several densities, smoothed or not, with bytes
// other than 0 and 1, with and without set voxels on the outermost layer.
TEST(ThinningEngine, ListsWhatThePlainScanListsOnRandomModels) {
  std::mt19937 random(5);
  for (int n = 0; n < 360; n++) {
    ShapeModel m;
    // The last ones have rows long enough to start a word each.
    m.width = n < 300 ? 1 + random() % 11 : 31 + random() % 110;
    m.height = 1 + random() % 11;
    m.depth = 1 + random() % 11;
    size_t count = size_t(m.width) * m.height * m.depth;
    double density = 0.2 + 0.75 * (random() % 1000) / 1000.0;
    bool other_bytes = n % 3 == 1;
    m.bytes.resize(count);
    for (unsigned char& b : m.bytes) {
      b = (random() % 1000) < density * 1000 ? 1 : 0;
      if (other_bytes && random() % 25 == 0) b = static_cast<unsigned char>(2 + random() % 254);
    }
    if (n % 2 == 0) {
      // A solid box with a few holes thins through many steps.
      for (unsigned char& b : m.bytes) b = b || random() % 8 != 0;
    }
    auto g = grid_of(m, n % 4 == 3);
    std::ostringstream what;
    what << "random model " << n << " (" << m.depth << " x " << m.height << " x " << m.width << ")";
    expect_same_subiterations(*g, what.str());
  }
}

// The neighbourhoods of the decision test: random bytes, and templates filled
// in and then disturbed, so that both fits and near misses are frequent.
void random_neighbourhood(std::mt19937& random, const Templates& t, unsigned char* nb) {
  int kind = random() % 4;
  auto other = [&] {
    return static_cast<unsigned char>(random() % 3 == 0 ? 255 : 2 + random() % 8);
  };
  if (kind == 0) {
    for (int k = 0; k < 27; k++) nb[k] = random() % 2;
  } else {
    const unsigned char* cells = t.templates[random() % t.nr_templates].cells;
    for (int k = 0; k < 27; k++) {
      switch (cells[k]) {
        case CELL_WHITE:
          nb[k] = 0;
          break;
        case CELL_BLACK:
          nb[k] = 1;
          break;
        case CELL_DONT_CARE:
          nb[k] = random() % 2;
          break;
        default:
          nb[k] = random() % 3 == 0;
      }
    }
    int flips = kind == 1 ? 0 : 1 + random() % 2;
    for (int f = 0; f < flips; f++) {
      int k = random() % 27;
      nb[k] = kind == 3 ? other() : 1 - (nb[k] & 1);
    }
  }
  if (random() % 10 == 0) nb[random() % 27] = other();
}

TEST(ThinningEngine, DecidesAsTemplateMatchInEveryDirection) {
  auto grid = grid_of(make_shape("ball", 5), false);
  Voxels& block = *grid;
  PalagyiFilter* filter = nullptr;
  capture_stdout([&] { filter = new PalagyiFilter(&block); });
  std::unique_ptr<PalagyiFilter> owned(filter);
  int row_starts[9];
  for (int r = 0; r < 9; r++) row_starts[r] = (r / 3 - 1) * 5 + (r % 3 - 1) * 25 - 1;
  const int centre = 2 * 25 + 2 * 5 + 2;
  std::mt19937 random(11);
  for (int d = 0; d < 8; d++) {
    const Templates& t = filter->templates[d];
    ThinningRules rules(t);
    ASSERT_TRUE(rules.regular);
    int fits = 0, misses = 0;
    unsigned char nb[27];
    for (int n = 0; n < 40000; n++) {
      random_neighbourhood(random, t, nb);
      bool expected = false;
      for (int k = 0; k < t.nr_templates && !expected; k++) expected = t.templates[k].match(nb);
      // The same cells placed in a grid, cell 9 a + 3 b + c at (x b, z a, y c).
      for (int k = 0; k < 27; k++) {
        block.voxels[centre + (k / 9 - 1) * 5 + ((k / 3) % 3 - 1) * 25 + (k % 3 - 1)] = nb[k];
      }
      ASSERT_EQ(rules.fits_bytes(nb), expected) << "direction " << d << ", sample " << n;
      ASSERT_EQ(rules.fits_at(block.voxels.get() + centre, row_starts), expected)
          << "direction " << d << ", sample " << n;
      (expected ? fits : misses)++;
    }
    EXPECT_GT(fits, 4000) << "direction " << d;
    EXPECT_GT(misses, 4000) << "direction " << d;
  }
}

// Templates outside the engine's assumptions, one fault at a time, are left
// to the plain scan.
TEST(ThinningEngine, LeavesIrregularTemplatesToThePlainScan) {
  struct Case {
    const char* name;
    void (*spoil)(Templates&);
  };
  const Case cases[] = {
      {"a centre that is not black",
       [](Templates& t) { t.templates[0].cells[13] = CELL_DONT_CARE; }},
      {"no white face cell",
       [](Templates& t) {
         for (int k : {4, 10, 12, 14, 16, 22}) {
           if (t.templates[1].cells[k] == CELL_WHITE) t.templates[1].cells[k] = CELL_DONT_CARE;
         }
       }},
      {"a cell value outside 0..3", [](Templates& t) { t.templates[2].cells[0] = 7; }},
      {"more templates than the engine holds",
       [](Templates& t) {
         while (t.nr_templates <= ThinningRules::MAX_TEMPLATES) {
           Template extra = t.templates[t.nr_templates % 7];
           extra.cells[0] = CELL_DONT_CARE;
           extra.cells[26] = CELL_DONT_CARE;
           t.add(extra);
         }
       }},
  };
  EXPECT_TRUE(ThinningRules(Templates()).regular);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh grid each time: a subiteration deletes what it finds.
    auto g = grid_of(make_shape("ball", 13), true);
    Templates t;
    c.spoil(t);
    EXPECT_FALSE(ThinningRules(t).regular);
    ThinningEngine engine(*g);
    std::vector<int> plain, fast;
    palagyi_plain_scan(*g, t, plain);
    engine.subiterate(t, fast);
    EXPECT_EQ(plain, fast);
    EXPECT_FALSE(plain.empty());
  }
}

// The filter's own run with the engine prints and leaves exactly what it
// prints and leaves with the plain scan, also one subiteration at a time.
TEST(ThinningEngine, FilterRunsAsWithThePlainScan) {
  std::mt19937 random(3);
  ShapeModel noisy;
  noisy.width = 9;
  noisy.height = 7;
  noisy.depth = 8;
  for (int i = 0; i < 9 * 7 * 8; i++) {
    noisy.bytes.push_back(random() % 5 ? 1 : random() % 2 ? 0 : 3);
  }
  const std::pair<ShapeModel, bool> models[] = {
      {make_shape("ball", 21), true}, {make_shape("torus", 20), true}, {noisy, false}};
  for (const auto& [model, border] : models) {
    std::string output[2], bytes[2];
    for (int plain = 0; plain < 2; plain++) {
      auto g = grid_of(model, border);
      PalagyiFilter::use_plain_scan = plain == 1;
      output[plain] = capture_stdout([&] {
        PalagyiFilter filter(g.get());
        filter.apply();
        filter.apply_once();
        filter.apply_direction(3);
      });
      PalagyiFilter::use_plain_scan = false;
      bytes[plain].assign(g->voxels.get(), g->voxels.get() + g->nr_voxels);
    }
    EXPECT_EQ(output[0], output[1]);
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_NE(output[0].find("Deleted a total of "), std::string::npos);
  }
  // One subiteration outside a run, on a grid that has not been thinned yet.
  auto a = grid_of(make_shape("blobs", 22), true);
  auto b = grid_of(make_shape("blobs", 22), true);
  int deleted[2];
  capture_stdout([&] {
    PalagyiFilter fa(a.get()), fb(b.get());
    deleted[0] = fa.apply_direction(5);
    PalagyiFilter::use_plain_scan = true;
    deleted[1] = fb.apply_direction(5);
    PalagyiFilter::use_plain_scan = false;
  });
  EXPECT_EQ(deleted[0], deleted[1]);
  EXPECT_GT(deleted[0], 0);
  EXPECT_EQ(0, std::memcmp(a->voxels.get(), b->voxels.get(), a->nr_voxels));
}

}  // namespace
