/*
 * End-to-end tests of the program's vt, mira, raw and hips output and of its vt and mira input,
 * each run through run_kestrum in a fresh temporary directory. A 4 x 3 x 2 mosset model holding
 * two voxels is thinned and written in each format. The written file is compared with bytes built
 * here, or for HIPS with a header pattern and its data, and the console is matched from the
 * add_border lines to the end. The reading test feeds both hand-built files and the program's own
 * output back in. Bad headers must end the run with status 1 and leave no thinned.mosset.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "test_util.h"

namespace {

// A 2 x 3 x 4 model (width, height, depth) whose two voxels, 14 and 20, form
// a line along x that thinning leaves as it is.
std::string runs(std::initializer_list<int> bytes) {
  std::string s;
  // Only the low eight bits of each int are kept, so 0xFF and the other values above 127 become
  // the byte of that value.
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// The run bytes form (value, count) pairs: 14 zeros, a one, 5 zeros, a one and 3 zeros, 24 in all
// for 4 x 3 x 2. Voxels 14 and 20 are therefore set.
const std::string kMosset = "#mosset 1\ndim 4 3 2\ntranslate 0 0 0\nscale 1\ndata\n" +
                            runs({0, 14, 1, 1, 0, 5, 1, 1, 0, 3});

std::string voxel_bytes() {
  // The 24 voxels one byte each, with the two set voxels at 255. This is the expected raw output
  // and the data part of mira and HIPS.
  std::string bytes(24, '\0');
  bytes[14] = bytes[20] = '\xFF';
  return bytes;
}

std::string mira_file() {
  // The file is the 256-byte header, then the axis values, then the 24 voxel bytes.
  // BadInputEndsWithStatus1 zeroes the four bytes at offset 20, which the reader reports as the
  // data offset.
  std::string header(256, '\0');
  header.replace(0, 6, "VOXEL\x1A");
  header.replace(8, 16, runs({0, 4, 0, 2, 0, 3, 0, 0, 0, 1, 0, 0, 0x48, 1, 0, 0}));
  std::string axes;
  const std::string step = runs({0x3F, 0x84, 0x7A, 0xE1, 0x47, 0xAE, 0x14, 0x7B});
  const std::string two_steps = runs({0x3F, 0x94, 0x7A, 0xE1, 0x47, 0xAE, 0x14, 0x7B});
  const std::string three_steps = runs({0x3F, 0x9E, 0xB8, 0x51, 0xEB, 0x85, 0x1E, 0xB8});
  const std::string zero(8, '\0');
  // Nine eight-byte values in three groups, each starting with zero: four, two and three values,
  // matching the extents 4, 2 and 3.
  axes = zero + step + two_steps + three_steps + zero + step + zero + step + two_steps;
  return header + axes + voxel_bytes();
}

// The size check comes first, so a tail longer than the text is never compared at a negative
// offset.
bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(Formats3EndToEnd, WritesEveryFormat) {
  struct Case {
    const char* keyword;
    std::string tail;   // the console from the write on
    std::string bytes;  // the file, for all but HIPS
  } cases[] = {
      {"vt",
       "VoxelFile::write_file(thinned.vt)\n  wrote 24 voxels, in 10 bytes, types in 2 "
       "bytes\ndone\n",
       "#vt\n4\n3\n2\n" + runs({1, 14, 0, 1, 1, 5, 0, 1, 1, 3, 0, 24})},
      {"mira", "VoxelFile::write_file(thinned.mira)\ndone\n", mira_file()},
      {"raw", "VoxelFile::write_file(thinned.raw)\nVoxelFile::write_raw_vox\ndone\n",
       voxel_bytes()},
      {"hips", "VoxelFile::write_file(thinned.hips)\nVoxelFile::write_hips\ndone\n", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir.file("model.mosset"), kMosset);
    RunResult run = run_kestrum(dir.path(), std::string("-t ") + c.keyword + " model.mosset");
    EXPECT_EQ(run.status, 0) << c.keyword;
    // The whole tail after the add_border lines is fixed, so an extra or missing console line
    // after the write fails the match.
    EXPECT_TRUE(ends_with(run.output,
                          "Voxels::add_border(1)\n  old dimensions (d x h x w): 6 x 5 x 4\n"
                          "  new dimensions (d x h x w): 4 x 3 x 2\n" +
                              c.tail))
        << c.keyword << "\n"
        << run.output;
    std::string written = read_file(dir.file(std::string("thinned.") + c.keyword));
    // The HIPS header carries the date and time of the write, so only HIPS is matched against a
    // pattern instead of fixed bytes.
    if (std::string(c.keyword) != "hips") {
      EXPECT_EQ(written, c.bytes) << c.keyword;
      continue;
    }
    std::smatch match;
    ASSERT_TRUE(std::regex_match(
        written, match,
        std::regex("Name: thinned\\.hips\nSequence: 0\n4\nDate/time: [0-9]{6}_[0-9]{6}\n3\n2\n8\n"
                   "0\n0\nSequence history: \nComment: \n\\.\n([^]*)")));
    // In ECMAScript regular expressions [^]* matches any byte, newlines included, so the group
    // holds all the data after the "." line.
    EXPECT_EQ(match[1].str(), voxel_bytes());
  }
}

// What -t vt and -t mira write is read again as the program's input.
TEST(Formats3EndToEnd, ReadsVtAndMiraInput) {
  // The two sources differ only in the count of types the load prints, so each has its own
  // expected console.
  struct Case {
    const char* keyword;
    std::string input;
    std::string load;      // the console of the load
    std::string own_load;  // the same for the program's own file
  } cases[] = {
      {"vt",
       "#vt\n4\n3\n2\n" + runs({1, 14, 0, 1, 1, 5, 0, 1, 1, 3, 0, 14, 4, 1, 0, 5, 4, 1, 0, 3}),
       "d x h x w = [4 x 3 x 2]\nVoxels::init(2, 3, 4, 0)\n  Voxels::clear\n"
       "  read 2 voxels, 22 types\n",
       "d x h x w = [4 x 3 x 2]\nVoxels::init(2, 3, 4, 0)\n  Voxels::clear\n"
       "  read 2 voxels, 24 types\n"},
      {"mira", mira_file(),
       "VoxelFile::read_mira\n  version: 0\n  dimensions (d x h x w): 4 x 3 x 2\n"
       "Voxels::init(2, 3, 4, 0)\n  Voxels::clear\n  read 2 voxels\n",
       "VoxelFile::read_mira\n  version: 0\n  dimensions (d x h x w): 4 x 3 x 2\n"
       "Voxels::init(2, 3, 4, 0)\n  Voxels::clear\n  read 2 voxels\n"},
  };
  for (const Case& c : cases) {
    for (bool own_output : {false, true}) {
      TempDir dir;
      std::string name = std::string("model.") + c.keyword;
      // The program writes thinned.<keyword> from kMosset, and the rename lets the second run take
      // it as input under the model name.
      if (own_output) {
        write_file(dir.file("model.mosset"), kMosset);
        ASSERT_EQ(run_kestrum(dir.path(), std::string("-t ") + c.keyword + " model.mosset").status,
                  0);
        std::filesystem::rename(dir.file(std::string("thinned.") + c.keyword), dir.file(name));
      } else {
        write_file(dir.file(name), c.input);
      }
      RunResult run = run_kestrum(dir.path(), name);
      EXPECT_EQ(run.status, 0) << name;
      // The load must appear whole, from the "loading" line through add_border(0), somewhere in
      // the output.
      std::string load = "loading voxel file...\n  filename: [model], extension: [" +
                         std::string(c.keyword) + "]\n" + (own_output ? c.own_load : c.load) +
                         "Voxels::add_border(0)\n";
      EXPECT_NE(run.output.find(load), std::string::npos) << name << "\n" << run.output;
      // Both sources must thin back to exactly kMosset, so neither reader loses or adds a voxel.
      EXPECT_EQ(read_file(dir.file("thinned.mosset")), kMosset) << name;
    }
  }
}

TEST(Formats3EndToEnd, BadInputEndsWithStatus1) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string tail;
  } cases[] = {
      {"model.vt", "#vt\n4\n3\n", "  error reading header\n\n"},
      {"model.vt", "#vt\n-1\n3\n2\n",
       "d x h x w = [-1 x 3 x 2]\n  error: negative dimension (d x h x w: -1 x 3 x 2)\n\n"},
      {"model.vt", "#vt\n2000\n2000\n2000\n",
       "d x h x w = [2000 x 2000 x 2000]\n  error: grid of 2000 x 2000 x 2000 voxels exceeds the "
       "limit of 2147483647 voxels\n\n"},
      {"model.mira", "VOXEL\x1A",
       "VoxelFile::read_mira\n  error: the file ends inside its 256-byte header\n\n"},
      {"model.mira", mira_file().replace(20, 4, runs({0, 0, 0, 0})),
       "VoxelFile::read_mira\n  version: 0\n  dimensions (d x h x w): 4 x 3 x 2\n"
       "  error: data offset 0 lies before the end of the 256-byte header\n\n"},
  };
  // The cases cover a header cut short, a negative extent, a grid past the int limit, a mira file
  // shorter than its header, and a mira data offset of zero.
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir.file(c.name), c.bytes);
    RunResult run = run_kestrum(dir.path(), c.name);
    EXPECT_EQ(run.status, 1) << c.tail;
    EXPECT_TRUE(ends_with(run.output, c.tail)) << c.tail << "\n" << run.output;
    // A refused input must not leave a thinned.mosset behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("thinned.mosset")));
  }
}
