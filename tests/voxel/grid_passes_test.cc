// The passes over a whole grid that run at memory speed, against their plain
// definitions: the empty border, and the run-length voxel data of mosset.
#include <gtest/gtest.h>

#include <random>

#include "VoxelFile.h"
#include "Voxels.h"
#include "format_test_util.h"
#include "test_util.h"

namespace {

// The 0x0x0 grid checks that a border can be added to an empty grid. add_border(false) wraps the
// grid in one empty voxel on every side, and add_border(true) must give back exactly the original
// bytes.
TEST(GridPasses, BorderIsAddedAndRemovedAsDefined) {
  std::mt19937 random(7);
  const int extents[][3] = {{1, 1, 1}, {2, 3, 4}, {5, 1, 7}, {9, 8, 3}, {17, 13, 11}, {0, 0, 0}};
  for (const auto& e : extents) {
    int w = e[0], h = e[1], d = e[2];
    Voxels g;
    capture_stdout([&] { g.init(w, h, d, 0); });
    for (int i = 0; i < g.nr_voxels; i++) g.voxels[i] = static_cast<unsigned char>(random());
    std::vector<unsigned char> before(g.voxels.get(), g.voxels.get() + g.nr_voxels);
    capture_stdout([&] { g.add_border(false); });
    ASSERT_EQ(g.width, w + 2);
    for (int x = 0; x < d + 2; x++) {
      for (int z = 0; z < h + 2; z++) {
        for (int y = 0; y < w + 2; y++) {
          bool inside = x >= 1 && x <= d && z >= 1 && z <= h && y >= 1 && y <= w;
          // In the unbordered grid, x (over depth) changes slowest and y (over width) fastest, so
          // index = x*w*h + z*w + y.
          unsigned char expected = inside ? before[(x - 1) * w * h + (z - 1) * w + (y - 1)] : 0;
          ASSERT_EQ(g.voxels[g.get_index(x, y, z)], expected) << x << " " << z << " " << y;
        }
      }
    }
    capture_stdout([&] { g.add_border(true); });
    ASSERT_EQ(g.nr_voxels, w * h * d);
    EXPECT_EQ(std::vector<unsigned char>(g.voxels.get(), g.voxels.get() + g.nr_voxels), before);
  }
}

TEST(GridPasses, MossetRunsAreTheDefinedRunsAndReadBack) {
  TempDir dir;
  ChangeDir in(dir.path());
  std::mt19937 random(9);
  for (int n = 0; n < 6; n++) {
    int w = 3 + random() % 40, h = 1 + random() % 9, d = 1 + random() % 9;
    Voxels g;
    capture_stdout([&] { g.init(w, h, d, 0); });
    // Long runs of any byte, with single bytes between them.
    for (int i = 0; i < g.nr_voxels;) {
      // A length of 0 writes nothing; a length of 1 puts single bytes between the long runs.
      int length = random() % 4 == 0 ? 1 : random() % 700;
      unsigned char v = random() % 3 == 0 ? static_cast<unsigned char>(random()) : random() % 2;
      for (int k = 0; k < length && i < g.nr_voxels; k++) g.voxels[i++] = v;
    }
    std::vector<unsigned char> bytes(g.voxels.get(), g.voxels.get() + g.nr_voxels);
    std::string name = "runs" + std::to_string(n);
    capture_stdout([&] {
      VoxelFile out(&g, name);
      out.open_for_writing(FILE_TYPE_MOSSET);
      out.write_file();
    });
    std::string file = read_file(name + ".mosset");
    // The run data begins right after the "data\n" line and must match plain_runs of the raw
    // bytes, including runs of bytes other than 0 and 1.
    size_t data = file.find("data\n");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(file.substr(data + 5), plain_runs(std::string(bytes.begin(), bytes.end()))) << name;
    Voxels back;
    capture_stdout([&] {
      VoxelFile input(&back, name);
      // with_types 0 reads the voxels only, so just the voxel bytes are compared after reading.
      input.with_types = 0;
      input.open_for_reading(FILE_TYPE_MOSSET);
      input.read_filespec(name + ".mosset");
    });
    ASSERT_EQ(back.nr_voxels, g.nr_voxels);
    EXPECT_EQ(std::vector<unsigned char>(back.voxels.get(), back.voxels.get() + back.nr_voxels),
              bytes);
  }
}

}  // namespace
