/*
 * Checks the writer and reader of the run-length vt format and the reader of the voxel format,
 * through helpers that write a grid to a temporary file or read given bytes back while recording
 * the console, the result and whether the stream is still held. A vt file is a #vt line, then
 * depth, height and width lines, then a voxel section and a type section, each a series of value
 * and count byte pairs with counts up to 255. In the voxel section a set voxel is stored as 0 and
 * an empty one as 1; types are stored without the 0x80 mark bit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VoxelFile.h"
#include "Voxels.h"
#include "format_test_util.h"
#include "test_util.h"

namespace {

// Builds a grid with its construction trace swallowed, then fills its leading voxels and types
// from the given lists; the lists must not be longer than the grid.
std::unique_ptr<Voxels> make_grid(int w, int h, int d, int with_types,
                                  const std::vector<int>& set_voxels = {},
                                  const std::vector<int>& types = {}) {
  std::unique_ptr<Voxels> grid;
  capture_stdout([&] { grid = std::make_unique<Voxels>(w, h, d, with_types); });
  for (size_t i = 0; i < set_voxels.size(); i++) grid->voxels[i] = set_voxels[i];
  for (size_t i = 0; i < types.size(); i++) grid->types[i] = types[i];
  return grid;
}

// The header lists the extents as depth, height, width, the reverse of the constructor's order.
std::string vt_header(int d, int h, int w) {
  return "#vt\n" + std::to_string(d) + "\n" + std::to_string(h) + "\n" + std::to_string(w) + "\n";
}

}  // namespace

TEST(VtFormat, WriterRunsAndCounts) {
  struct Case {
    const char* name;
    int w;
    int with_types;
    std::vector<int> voxels, types;
    std::string runs;
    std::string line;
  } cases[] = {
      {"marks are not stored",
       5,
       1,
       {1, 1, 1, 0, 0},
       {4, 0x84, 4, 0x84, 4},
       bytes_of({0, 3, 1, 2, 4, 5}),
       "  wrote 5 voxels, in 4 bytes, types in 2 bytes\n"},
      {"runs of 255 and 45", 300, 1, std::vector<int>(300, 1), std::vector<int>(300, 2),
       bytes_of({0, 255, 0, 45, 2, 255, 2, 45}),
       "  wrote 300 voxels, in 4 bytes, types in 4 bytes\n"},
      // Without type values the type section is still complete, all 0.
      {"grid without types",
       300,
       0,
       {},
       {},
       bytes_of({1, 255, 1, 45, 0, 255, 0, 45}),
       "  wrote 300 voxels, in 4 bytes, types in 4 bytes\n"},
      {"empty grid", 0, 1, {}, {}, "", "  wrote 0 voxels, in 0 bytes, types in 0 bytes\n"},
  };
  // Every case is a single row of width w; in the first, types 4 and 0x84 make one run of 5
  // because the mark is dropped, and 300 equal voxels need two runs, 255 and 45.
  for (const Case& c : cases) {
    TempDir dir;
    auto grid = make_grid(c.w, 1, 1, c.with_types, c.voxels, c.types);
    FileRun run = write_grid(*grid, FILE_TYPE_VT, dir);
    // A successful write returns 1, and the console gives the voxel count and each section's
    // length in bytes.
    EXPECT_EQ(run.result, 1) << c.name;
    EXPECT_EQ(run.bytes, vt_header(1, 1, c.w) + c.runs) << c.name;
    EXPECT_EQ(run.console, "VoxelFile::write_file(thinned.vt)\n" + c.line) << c.name;
    // A writer never changes the grid it writes.
    for (size_t i = 0; i < c.types.size(); i++) EXPECT_EQ(grid->types[i], c.types[i]) << c.name;
  }
}

// A grid grown by expand keeps its shorter type array, which then counts as
// absent: the type section is all 0 and nothing is read past the array.
TEST(VtFormat, ShortTypeArrayCountsAsAbsent) {
  TempDir dir;
  // A 1 x 1 x 2 grid with types, which expand grows to 2 x 2 x 2.
  auto grid = make_grid(1, 1, 2, 1, {1, 1}, {4, 4});
  capture_stdout([&] { grid->expand(); });
  ASSERT_EQ(grid->nr_voxels, 8);
  ASSERT_FALSE(grid->has_types());
  FileRun run = write_grid(*grid, FILE_TYPE_VT, dir);
  EXPECT_EQ(run.result, 1);
  // The last pair is a single run of type 0 over all 8 voxels.
  EXPECT_EQ(run.bytes.substr(run.bytes.size() - 2), bytes_of({0, 8}));
}

TEST(VtFormat, ReadBackKeepsVoxelsAndLowTypeBits) {
  std::vector<int> set, types;
  int set_count = 0, zero_types = 0;
  // Every third voxel is set and odd voxels carry the 0x80 mark, so the read-back types show
  // whether the mark is kept; indices with i % 5 equal to 0 are the cells whose type is 0.
  for (int i = 0; i < 24; i++) {
    set.push_back(i % 3 == 0);
    types.push_back((i % 5) | (i % 2 ? 0x80 : 0));
    set_count += i % 3 == 0;
    zero_types += i % 5 == 0;
  }
  auto grid = make_grid(2, 3, 4, 1, set, types);
  TempDir dir;
  FileRun written = write_grid(*grid, FILE_TYPE_VT, dir);
  ASSERT_EQ(written.result, 1);

  // The reader reports the number of set voxels and the number of cells whose type is 0.
  std::string counts =
      "  read " + std::to_string(set_count) + " voxels, " + std::to_string(zero_types) + " types\n";
  // Reading with and without types must give the same voxels and the same counts; only the type
  // array differs.
  for (int with_types : {1, 0}) {
    Voxels back;
    FileRun run = read_grid(back, FILE_TYPE_VT, written.bytes, dir, with_types);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.console, "d x h x w = [4 x 3 x 2]\n" + init_lines(2, 3, 4, with_types) + counts);
    ASSERT_EQ(back.width, 2);
    ASSERT_EQ(back.height, 3);
    ASSERT_EQ(back.depth, 4);
    EXPECT_EQ(bytes_of(back.voxels.get(), 24), bytes_of(grid->voxels.get(), 24));
    if (!with_types) {
      EXPECT_EQ(back.types, nullptr);
      continue;
    }
    // The mark bit is not stored, so only the low seven bits come back.
    for (int i = 0; i < 24; i++) EXPECT_EQ(back.types[i], types[i] & 0x7F) << i;
  }
}

TEST(VtFormat, BadInput) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string console;
    int result;
    bool stream_left;
    std::vector<int> voxels = {}, types = {};  // the grid afterwards, when it was sized
  } cases[] = {
      {"wrong magic", "#mosset 1\n", "Error: first line reads [#mosset] instead of [#vt]\n", 0,
       false},
      {"empty file", "", "Error: first line reads [] instead of [#vt]\n", 0, false},
      {"missing width", "#vt\n4\n3\n", "  error reading header\n", 0, true},
      {"word for a number", "#vt\n4\nthree\n2\n", "  error reading header\n", 0, true},
      {"negative depth", vt_header(-1, 3, 2),
       "d x h x w = [-1 x 3 x 2]\n  error: negative dimension (d x h x w: -1 x 3 x 2)\n", 0, true},
      {"product beyond 32 bits", vt_header(2000, 2000, 2000),
       "d x h x w = [2000 x 2000 x 2000]\n  error: grid of 2000 x 2000 x 2000 voxels exceeds the "
       "limit of 2147483647 voxels\n",
       0, true},
      {"extent beyond int", "#vt\n99999999999\n1\n1\n",
       "d x h x w = [99999999999 x 1 x 1]\n  error: grid of 99999999999 x 1 x 1 voxels exceeds the "
       "limit of 2147483647 voxels\n",
       0, true},
      {"voxel run beyond the grid",
       vt_header(1, 1, 2) + bytes_of({0, 3}),
       "d x h x w = [1 x 1 x 2]\n" + init_lines(2, 1, 1, 1),
       0,
       true,
       {0, 0},
       {0, 0}},
      {"type run beyond the grid",
       vt_header(1, 1, 2) + bytes_of({0, 2, 4, 3}),
       "d x h x w = [1 x 1 x 2]\n" + init_lines(2, 1, 1, 1),
       0,
       true,
       {1, 1},
       {0, 0}},
      {"ends inside the voxel runs",
       vt_header(1, 1, 4) + bytes_of({0, 0, 0, 2}),
       "d x h x w = [1 x 1 x 4]\n" + init_lines(4, 1, 1, 1) + "  read 2 voxels, 0 types\n",
       1,
       true,
       {1, 1, 0, 0},
       {0, 0, 0, 0}},
      {"ends inside the type runs",
       vt_header(1, 1, 4) + bytes_of({0, 2, 1, 2, 0x84, 1, 0, 1}),
       "d x h x w = [1 x 1 x 4]\n" + init_lines(4, 1, 1, 1) + "  read 2 voxels, 1 types\n",
       1,
       true,
       {1, 1, 0, 0},
       {0x84, 0, 0, 0}},
  };
  // A failure at the first line, the header or the size checks leaves the grid unsized; a run
  // reaching past the grid fails after sizing, keeping the runs before it and none of the failing
  // one; a file ending inside a section still succeeds, with unread voxels and types left 0 and a
  // type read kept as it stands, 0x84 included.
  for (const Case& c : cases) {
    TempDir dir;
    Voxels grid;
    bool stream_left = false;
    // stream_left reports whether the stream is still held afterwards; only the two first-line
    // failures leave none.
    FileRun run = read_grid(grid, FILE_TYPE_VT, c.bytes, dir, 1, nullptr, &stream_left);
    // In the size cases 2000 cubed, 8,000,000,000, passes the limit of 2147483647 and is reported
    // in full, as is an extent too large for an int.
    EXPECT_EQ(run.result, c.result) << c.name;
    EXPECT_EQ(run.console, c.console) << c.name;
    EXPECT_EQ(stream_left, c.stream_left) << c.name;
    ASSERT_EQ(grid.nr_voxels, static_cast<int>(c.voxels.size())) << c.name;
    for (size_t i = 0; i < c.voxels.size(); i++) {
      EXPECT_EQ(grid.voxels[i], c.voxels[i]) << c.name << " " << i;
      EXPECT_EQ(grid.types[i], c.types[i]) << c.name << " " << i;
    }
  }
}

TEST(VtFormat, WriterReportsAFailedStream) {
  // Writing to /dev/full fails, and the writer returns 0 after naming the file it could not write.
  auto grid = make_grid(300, 1, 1, 1);
  FileRun run = write_to_full_device(*grid, FILE_TYPE_VT);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.console, "VoxelFile::write_file(/dev/full)\nError writing [/dev/full]\n");
}

TEST(VoxelFormat, ReadsDimensionsAndRuns) {
  struct Case {
    std::string header;
    std::string echo;
  } cases[] = {
      {"#voxel\nbbox [0,1][0,1][0,1]\ndim [1,1,2]\ntype binary\n",
       "bbox [0,1][0,1][0, 1]\ndim [1,1,2]\ntype binary\n"},
      {"#voxel bb\n[ -0.5 , 1.25 ] [0,2e-05][3,1000000]\n dim [1, 1, 2] t binary\n",
       "bbox [-0.5,1.25][0,2e-05][3, 1e+06]\ndim [1,1,2]\ntype binary\n"},
  };
  // The header keywords may be shortened or run together and the numbers may carry spaces; the
  // echo prints each value in general floating form, so 1000000 shows as 1e+06.
  for (const Case& c : cases) {
    TempDir dir;
    Voxels grid;
    FileRun run = read_grid(grid, FILE_TYPE_VT, c.header + bytes_of({1, 1, 0, 0, 0, 1}), dir, 1,
                            &VoxelFile::read_voxel);
    EXPECT_EQ(run.result, 1) << c.header;
    // The count printed is that of the empty voxels.
    EXPECT_EQ(run.console, c.echo + init_lines(2, 1, 1, 1) + "  read 1 voxels\n") << c.header;
    ASSERT_EQ(grid.nr_voxels, 2);
    // The first voxel comes out set and the second empty, and the types come out equal to the
    // voxels.
    EXPECT_EQ(bytes_of(grid.voxels.get(), 2), bytes_of({1, 0}));
    EXPECT_EQ(bytes_of(grid.types.get(), 2), bytes_of({1, 0}));
  }
}

TEST(VoxelFormat, BadInput) {
  struct Case {
    std::string bytes;
    std::string console;
    bool stream_left;
  } cases[] = {
      {"#vt\n1\n1\n1\n", "Error: first line reads [#vt] instead of [#voxel]\n", false},
      {"#voxel\nbbox [0,1][0,1][0,1]\ndim [1,1]\n", "  error reading header\n", true},
      {"#voxel\nbbox [0,1][0,x][0,1]\ndim [1,1,1]\ntype b\n", "  error reading header\n", true},
      {"#voxel\nbbox [0,1][0,1][0,1]\ndim [-1,1,2]\ntype b\n",
       "bbox [0,1][0,1][0, 1]\ndim [-1,1,2]\ntype b\n"
       "  error: negative dimension (d x h x w: -1 x 1 x 2)\n",
       true},
      {"#voxel\nbbox [0,1][0,1][0,1]\ndim [65536,65536,1]\ntype b\n",
       "bbox [0,1][0,1][0, 1]\ndim [65536,65536,1]\ntype b\n"
       "  error: grid of 65536 x 65536 x 1 voxels exceeds the limit of 2147483647 voxels\n",
       true},
  };
  // Each failure here happens before the grid is sized, so nr_voxels stays 0; 65536 x 65536 is
  // 4,294,967,296, past the limit, and only the wrong first line leaves no stream.
  for (const Case& c : cases) {
    TempDir dir;
    Voxels grid;
    bool stream_left = false;
    FileRun run =
        read_grid(grid, FILE_TYPE_VT, c.bytes, dir, 1, &VoxelFile::read_voxel, &stream_left);
    EXPECT_EQ(run.result, 0) << c.bytes;
    EXPECT_EQ(run.console, c.console) << c.bytes;
    EXPECT_EQ(stream_left, c.stream_left) << c.bytes;
    EXPECT_EQ(grid.nr_voxels, 0) << c.bytes;
  }
}
