/*
 * Drives the mosset reader and writer through VoxelFile's type dispatch and compares every console
 * line they print. read_mosset writes the given bytes to a temporary file and reads them back. It
 * returns the result code, the console text, the filled grid and whether the input stream still
 * exists. write_mosset writes a grid and returns the file bytes. The tests fix the header layout
 * (dim given as depth, height, width), the value-and-count run encoding of the data, how the
 * header parser handles reordered lines and unknown keywords, how runs meet the end of the grid,
 * and which malformed headers are refused before the grid is sized.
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

// Depth 1, height 1, width 2: read back, it sizes the grid as init_lines(2, 1, 1), two voxels in
// all.
const std::string header_1x1x2 = "#mosset 1\ndim 1 1 2\n";

struct Read {
  int result;
  std::string out;
  std::unique_ptr<Voxels> grid;
  bool stream_kept;
};

// Reads the given file contents through the mosset dispatch.
Read read_mosset(const std::string& contents, int with_types = 0) {
  TempDir dir;
  write_file(dir.file("m.mosset"), contents);
  Read r{-1, "", nullptr, false};
  // Built in its own capture so that anything the constructor prints stays out of r.out, which
  // must hold only the reader's lines.
  capture_stdout([&] { r.grid = std::make_unique<Voxels>(); });
  // The base name has no extension; the reader opens m.mosset, the file just written.
  VoxelFile f(r.grid.get(), dir.file("m"));
  f.with_types = with_types;
  r.out = capture_stdout([&] {
    f.open_for_reading(FILE_TYPE_MOSSET);
    r.result = f.read_file("", "mosset");
  });
  // Sampled after read_file returns. The failure table expects the stream to be dropped only when
  // the first line is wrong, and kept otherwise.
  r.stream_kept = f.input_stream != nullptr;
  return r;
}

// Writes g through the mosset dispatch; returns the console text, *file the bytes.
std::string write_mosset(Voxels& g, std::string* file, int* result = nullptr) {
  TempDir dir;
  VoxelFile f(&g, dir.file("w"));
  std::string out = capture_stdout([&] {
    f.open_for_writing(FILE_TYPE_MOSSET);
    int r = f.write_file();
    if (result) *result = r;
  });
  *file = read_file(dir.file("w.mosset"));
  return out.substr(out.find('\n') + 1);  // drop the write_file line, which names the temp dir
}

}  // namespace

TEST(Mosset, WritesHeaderAndRunsByteForByte) {
  std::unique_ptr<Voxels> g;
  capture_stdout([&] { g = std::make_unique<Voxels>(610, 1, 1, 0); });
  // 600 ones, then 10 zeros. A run holds at most 255, so the ones split into 255, 255 and 90, and
  // the zeros make a fourth pair: 8 bytes in all.
  for (int i = 0; i < 600; i++) g->voxels[i] = 1;
  std::string file;
  int result = -1;
  EXPECT_EQ(write_mosset(*g, &file, &result), "Wrote 600 set voxels out of 610, in 8 bytes\n");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(file, "#mosset 1\ndim 1 1 610\ntranslate 0 0 0\nscale 1\ndata\n" +
                      bytes_of({1, 255, 1, 255, 1, 90, 0, 10}));

  // Numbers as the stream prints them by default; other bytes are stored unchanged.
  capture_stdout([&] { g->init(2, 3, 1, 0); });
  g->translate = Vector(0.5, -1.0 / 3, 1e6);
  g->scale = 0.00001;
  g->voxels[0] = 7;
  g->voxels[5] = 255;
  // The six voxels, dim 1 3 2 (depth, height, width), encode as (7,1), (0,4), (255,1). The set
  // count is of nonzero bytes, so 7 and 255 make 2.
  EXPECT_EQ(write_mosset(*g, &file), "Wrote 2 set voxels out of 6, in 6 bytes\n");
  EXPECT_EQ(file, "#mosset 1\ndim 1 3 2\ntranslate 0.5 -0.333333 1e+06\nscale 1e-05\ndata\n" +
                      bytes_of({7, 1, 0, 4, 255, 1}));

  // init resets the extents but leaves translate and scale, which still appear in the empty grid's
  // header; no run bytes follow data.
  capture_stdout([&] { g->init(0, 0, 0, 0); });
  EXPECT_EQ(write_mosset(*g, &file), "Wrote 0 set voxels out of 0, in 0 bytes\n");
  EXPECT_EQ(file, "#mosset 1\ndim 0 0 0\ntranslate 0.5 -0.333333 1e+06\nscale 1e-05\ndata\n");
}

TEST(Mosset, RoundTrip) {
  std::unique_ptr<Voxels> g;
  capture_stdout([&] { g = std::make_unique<Voxels>(5, 4, 3, 0); });
  // Every third index is set, since i*7 mod 3 is 0 exactly when i is, so the runs alternate
  // between lengths 1 and 2.
  for (int i = 0; i < g->nr_voxels; i++) g->voxels[i] = (i * 7 % 3) == 0;
  g->translate = Vector(1.23456789, -2, 0.1);
  g->scale = 2.0 / 3;
  std::string file;
  write_mosset(*g, &file);
  // with_types 1 makes the reader size a types array and, after a complete read, fill it from the
  // voxels, as the loop below checks.
  Read r = read_mosset(file, 1);
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.out.substr(0, r.out.find("  read ")),
            "reading mosset version 1\n" + init_lines(5, 4, 3, 1));
  EXPECT_EQ(grid_bytes(*r.grid), grid_bytes(*g));
  // The header keeps six significant digits, so the round trip loses precision: 1.23456789 reads
  // back as 1.23457 and 2/3 as 0.666667.
  EXPECT_EQ(r.grid->translate, Vector(1.23457, -2, 0.1));
  EXPECT_EQ(r.grid->scale, 0.666667);
  for (int i = 0; i < g->nr_voxels; i++) EXPECT_EQ(r.grid->types[i], g->voxels[i]) << i;
}

TEST(Mosset, HeaderLeniency) {
  struct Case {
    const char* name;
    std::string file;
    std::string messages;  // between the version line and the init lines
    std::string voxels;
    Vector translate;
    double scale;
  } cases[] = {
      {"ordered", header_1x1x2 + "translate 1 2 3\nscale 4\ndata\n" + bytes_of({1, 2}), "",
       bytes_of({1, 1}), Vector(1, 2, 3), 4},
      {"scale first, an author line, dim split",
       "#mosset 7\nscale 4\nauthor x y\ntranslate 1 2 3\ndim 1\n1\n 2\ndata\n" + bytes_of({1, 2}),
       "  unrecognized keyword [author], skipping\n", bytes_of({1, 1}), Vector(1, 2, 3), 4},
      {"repeated keywords: the last counts",
       "#mosset 1\ndim 9 9 9\nscale 2\ndim 1 1 2\nscale 4\ndata\n" + bytes_of({0, 1, 1, 1}), "",
       bytes_of({0, 1}), Vector(0, 0, 0), 4},
      {"no translate or scale", header_1x1x2 + "data\n" + bytes_of({1, 1}), "", bytes_of({1, 0}),
       Vector(0, 0, 0), 1},
      {"DIM and Data are not keywords", header_1x1x2 + "DIM 5 5 5\nData\ndata\n" + bytes_of({1, 2}),
       "  unrecognized keyword [DIM], skipping\n  unrecognized keyword [Data], skipping\n",
       bytes_of({1, 1}), Vector(0, 0, 0), 1},
      {"an unrecognized keyword swallows a data behind it",
       header_1x1x2 + "note data\ndata\n" + bytes_of({1, 2}),
       "  unrecognized keyword [note], skipping\n", bytes_of({1, 1}), Vector(0, 0, 0), 1},
      {"carriage return: the line feed is the first value byte",
       header_1x1x2 + "data\r\n" + bytes_of({1, 0, 1}), "", bytes_of({10, 0}), Vector(0, 0, 0), 1},
      {"runs of count 0 change nothing",
       header_1x1x2 + "data\n" + bytes_of({1, 0, 0, 1, 5, 0, 1, 1, 9, 0}), "", bytes_of({0, 1}),
       Vector(0, 0, 0), 1},
  };
  for (const Case& c : cases) {
    Read r = read_mosset(c.file);
    ASSERT_EQ(r.result, 1) << c.name << "\n" << r.out;
    // "#mosset " is eight characters, so index 8 is the single-digit version that each case uses.
    std::string version = c.file.substr(8, 1);
    int set = 0;
    // The read line counts nonzero voxels. For example, the carriage-return case gives voxels 10
    // and 0, so it reports 1.
    for (char v : c.voxels) set += v != 0;
    EXPECT_EQ(r.out, "reading mosset version " + version + "\n" + c.messages + init_lines(2, 1, 1) +
                         "  read " + std::to_string(set) + " voxels\n")
        << c.name;
    EXPECT_EQ(grid_bytes(*r.grid), c.voxels) << c.name;
    EXPECT_EQ(r.grid->translate, c.translate) << c.name;
    EXPECT_EQ(r.grid->scale, c.scale) << c.name;
    // The file is closed, and the stream stays until the VoxelFile closes it.
    EXPECT_TRUE(r.stream_kept) << c.name;
  }
}

TEST(Mosset, RunsAgainstTheGridEnd) {
  struct Case {
    const char* name;
    std::string data;
    int result;
    std::string voxels;
    const char* tail;
  } cases[] = {
      {"runs cover the grid exactly", bytes_of({1, 3, 0, 1}), 1, bytes_of({1, 1, 1, 0}),
       "  read 3 voxels\n"},
      {"a run one voxel too long", bytes_of({1, 3, 0, 2}), 0, bytes_of({1, 1, 1, 0}), ""},
      {"the file ends early", bytes_of({1, 1}), 1, bytes_of({1, 0, 0, 0}), "  read 1 voxels\n"},
      {"the file ends inside a pair", bytes_of({1, 2, 1}), 1, bytes_of({1, 1, 0, 0}),
       "  read 2 voxels\n"},
      {"nothing after data", "", 1, bytes_of({0, 0, 0, 0}), "  read 0 voxels\n"},
      {"bytes behind the last run are not read", bytes_of({0, 4, 1, 1}), 1, bytes_of({0, 0, 0, 0}),
       "  read 0 voxels\n"},
  };
  for (const Case& c : cases) {
    // dim 1 2 2 is depth 1, height 2, width 2, which is four voxels. After three set voxels, a run
    // of count 2 passes the end, and that read fails without its read line.
    Read r = read_mosset("#mosset 1\ndim 1 2 2\ndata\n" + c.data, 1);
    EXPECT_EQ(r.result, c.result) << c.name;
    EXPECT_EQ(r.out, "reading mosset version 1\n" + init_lines(2, 2, 1, 1) + c.tail) << c.name;
    EXPECT_EQ(grid_bytes(*r.grid), c.voxels) << c.name;
    // set_types runs only after a complete read.
    EXPECT_EQ(r.grid->types[0], c.result == 1 && c.voxels[0] ? 1 : 0) << c.name;
  }

  // An empty grid takes no runs, so the bytes after data are never read and the read still
  // succeeds.
  Read zero = read_mosset("#mosset 1\ndim 0 0 0\ndata\n" + bytes_of({1, 1}));
  EXPECT_EQ(zero.result, 1);
  EXPECT_EQ(zero.out, "reading mosset version 1\n" + init_lines(0, 0, 0) + "  read 0 voxels\n");
}

TEST(Mosset, FailureTable) {
  // A depth of -1 is reported as a missing dimension, while -3 takes the negative-extent message.
  // 2048 x 1024 x 1024 is 2^31, one past the int limit, and 99999999999 does not parse as an int.
  struct Case {
    const char* name;
    std::string file;
    std::string out;
    bool stream_released;
  } cases[] = {
      {"empty file", "", "Error: first line reads [] instead of [#mosset]\n", true},
      {"other magic", "#vt 1\n", "Error: first line reads [#vt] instead of [#mosset]\n", true},
      {"magic in capitals", "#MOSSET 1\n",
       "Error: first line reads [#MOSSET] instead of [#mosset]\n", true},
      {"version unreadable", "#mosset x\ndim 1 1 1\ndata\n",
       "reading mosset version 0\n  error reading header\n", false},
      {"header ends", "#mosset 1\ndim 1 1 1\n",
       "reading mosset version 1\n  error reading header\n", false},
      {"header ends inside dim", "#mosset 1\ndim 1 1",
       "reading mosset version 1\n  error reading header\n", false},
      {"number unreadable", "#mosset 1\ndim 1 x 1\ndata\n",
       "reading mosset version 1\n  error reading header\n", false},
      {"scale unreadable", "#mosset 1\nscale big\ndim 1 1 1\ndata\n",
       "reading mosset version 1\n  error reading header\n", false},
      {"no dim", "#mosset 1\nscale 2\ndata\n",
       "reading mosset version 1\n  missing dimension in header\n", false},
      {"dim with depth -1", "#mosset 1\ndim -1 2 2\ndata\n",
       "reading mosset version 1\n  missing dimension in header\n", false},
      {"negative extent", "#mosset 1\ndim 2 -3 2\ndata\n",
       "reading mosset version 1\n  error: negative dimension (d x h x w: 2 x -3 x 2)\n", false},
      {"product past the data model", "#mosset 1\ndim 2048 1024 1024\ndata\n",
       "reading mosset version 1\n  error: grid of 2048 x 1024 x 1024 voxels exceeds the limit "
       "of 2147483647 voxels\n",
       false},
      {"huge extents", "#mosset 1\ndim 2000000000 2000000000 2000000000\ndata\n",
       "reading mosset version 1\n  error: grid of 2000000000 x 2000000000 x 2000000000 voxels "
       "exceeds the limit of 2147483647 voxels\n",
       false},
      {"extent past int", "#mosset 1\ndim 99999999999 1 1\ndata\n",
       "reading mosset version 1\n  error reading header\n", false},
  };
  // Every refusal comes before the grid is sized, so nr_voxels stays 0. stream_kept separates a
  // wrong first line, whose stream is dropped, from a later header error, whose stream remains.
  for (const Case& c : cases) {
    Read r = read_mosset(c.file);
    EXPECT_EQ(r.result, 0) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.stream_kept, !c.stream_released) << c.name;
    EXPECT_EQ(r.grid->nr_voxels, 0) << c.name;  // refused before the grid was sized
  }
}
