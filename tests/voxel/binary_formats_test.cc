/*
 * Checks how VoxelFile writes and reads the HIPS, MIRA and raw formats, byte for byte, mostly on a
 * 2 × 3 × 4 example grid with five set voxels. write_grid and read_grid run one write or read and
 * return its result, console trace and file bytes. mira_header and mira_axis build the expected
 * MIRA parts, so each test states only what differs. The HIPS tests fix the platform clock because
 * the header carries the write time. Edge cases cover the MIRA extent limit, malformed MIRA
 * headers and writes that fail on the device.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VoxelFile.h"
#include "Voxels.h"
#include "fixed_clock.h"
#include "format_test_util.h"
#include "platform_time.h"
#include "test_util.h"

namespace {

// Flat indices of the example grid's set voxels; all other voxels stay 0.
const int kSet[] = {0, 5, 14, 20, 23};

// The 2 x 3 x 4 grid (width, height, depth) of the format examples.
std::unique_ptr<Voxels> example_grid(int with_types = 1) {
  std::unique_ptr<Voxels> grid;
  // The constructor prints a trace, which is swallowed so that each test compares only the console
  // of the call it checks.
  capture_stdout([&] { grid = std::make_unique<Voxels>(2, 3, 4, with_types); });
  for (int i : kSet) grid->voxels[i] = 1;
  return grid;
}

// The example grid's 24 voxels as the three formats store them.
std::string example_voxel_bytes() {
  std::string bytes(24, '\0');
  // Each set voxel is stored as 255 and each empty one as 0.
  for (int i : kSet) bytes[i] = '\xFF';
  return bytes;
}

std::string example_mira() {
  // The data offset 328 is the 256-byte header plus 8 bytes per axis entry: 256 + 8 × (4 + 2 + 3)
  // = 328.
  return mira_header(4, 2, 3, 256, 328) + mira_axis(4) + mira_axis(2) + mira_axis(3) +
         example_voxel_bytes();
}

using HipsFormat = FixedClock;

}  // namespace

TEST_F(HipsFormat, HeaderLinesAndVoxelBytes) {
  // The header's date line comes from this fixed clock, so the expected bytes are the same on
  // every run.
  set_platform_clock(1773486591, 0);
  TempDir dir;
  auto grid = example_grid();
  grid->voxels[23] = 2;  // any set value is stored as 255
  FileRun run = write_grid(*grid, FILE_TYPE_HIPS, dir);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.console, "VoxelFile::write_file(thinned.hips)\nVoxelFile::write_hips\n");
  // After the name and sequence lines come the frame count 4 (the depth), the date line, then 3
  // (the height) and 2 (the width). A "." line ends the header and the raw voxel bytes follow.
  EXPECT_EQ(run.bytes,
            "Name: thinned.hips\nSequence: 0\n4\nDate/time: 260314_110951\n3\n2\n8\n0\n0\n"
            "Sequence history: \nComment: \n.\n" +
                example_voxel_bytes());
  // Writing maps values to bytes without changing the grid.
  EXPECT_EQ(grid->voxels[23], 2);
}

// A grid that shrank without telling its references (as a crop does) is
// written from its own extents and count, never past its array.
TEST_F(HipsFormat, WritesTheGridsOwnVoxelCount) {
  set_platform_clock(1773486591, 0);
  TempDir dir;
  ChangeDir in_dir(dir.path());
  auto grid = example_grid();
  VoxelFile file(grid.get(), "thinned");
  // The file counts 24 voxels when it is made, and the grid is then cut down to one 2 × 3 slice of
  // 6 voxels.
  ASSERT_EQ(file.nr_voxels, 24);
  grid->voxels = Voxels::allocate(6);
  for (int i = 0; i < 6; i++) grid->voxels[i] = i == 1;
  grid->depth = 1;
  grid->nr_voxels = 6;
  int result = 0;
  capture_stdout([&] {
    file.open_for_writing(FILE_TYPE_HIPS);
    result = file.write_file();
  });
  EXPECT_EQ(result, 1);
  // The frame count is now 1, and only six voxel bytes follow, taken from the new array.
  EXPECT_EQ(read_file("thinned.hips"),
            "Name: thinned.hips\nSequence: 0\n1\nDate/time: 260314_110951\n3\n2\n8\n0\n0\n"
            "Sequence history: \nComment: \n.\n" +
                bytes_of({0, 255, 0, 0, 0, 0}));
}

TEST(MiraFormat, WriterBytes) {
  TempDir dir;
  auto grid = example_grid();
  FileRun first = write_grid(*grid, FILE_TYPE_MIRA, dir);
  EXPECT_EQ(first.result, 1);
  EXPECT_EQ(first.console, "VoxelFile::write_file(thinned.mira)\n");
  // The file holds 352 bytes: the 328-byte data offset plus 24 voxel bytes.
  ASSERT_EQ(first.bytes.size(), 352u);
  // These two spans are pinned as literal bytes, so a fault shared by the writer and mira_header
  // still shows.
  EXPECT_EQ(first.bytes.substr(8, 16),
            bytes_of({0, 4, 0, 2, 0, 3, 0, 0, 0, 1, 0, 0, 0x48, 1, 0, 0}));
  EXPECT_EQ(first.bytes.substr(264, 8), bytes_of({0x3F, 0x84, 0x7A, 0xE1, 0x47, 0xAE, 0x14, 0x7B}));
  EXPECT_EQ(first.bytes, example_mira());
  // The grid keeps its values, so a second write is the same file.
  FileRun second = write_grid(*grid, FILE_TYPE_MIRA, dir);
  // An existing file is not overwritten, so the second write goes to thinned_1.mira.
  EXPECT_EQ(second.console,
            "  [thinned.mira] already exists\nVoxelFile::write_file(thinned_1.mira)\n");
  EXPECT_EQ(second.bytes, first.bytes);
}

// Each extent on both sides of the 16-bit field: 65535 is written whole and
// reads back, 65536 is refused.
TEST(MiraFormat, ExtentLimitOnEveryAxis) {
  for (int axis = 0; axis < 3; axis++) {
    for (int extent : {65535, 65536}) {
      // Only one axis is made large, which keeps the grid at 65535 voxels.
      int e[3] = {1, 1, 1};  // d, w, h
      e[axis] = extent;
      const int d = e[0], w = e[1], h = e[2];
      SCOPED_TRACE("axis " + std::to_string(axis) + ", extent " + std::to_string(extent));
      TempDir dir;
      Voxels grid;
      fill_grid(grid, w, h, d);
      // Setting the last voxel shows that every voxel is written, since the only 0xFF byte comes
      // last.
      grid.voxels[grid.nr_voxels - 1] = 1;
      FileRun run = write_grid(grid, FILE_TYPE_MIRA, dir);
      if (extent == 65536) {
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.console, "VoxelFile::write_file(thinned.mira)\n"
                               "  error: mira extents are limited to 65535 (d x h x w: " +
                                   std::to_string(d) + " x " + std::to_string(h) + " x " +
                                   std::to_string(w) + ")\n");
        // The limit is checked before any byte is written, so the refused file is empty.
        EXPECT_EQ(run.bytes, "");
        continue;
      }
      EXPECT_EQ(run.result, 1);
      std::string voxels(65534, '\0');
      voxels += '\xFF';
      // The header takes 256 bytes, plus 8 bytes for each of the 65535 + 1 + 1 axis entries.
      uint32_t offset = 256 + 8 * (65535 + 2);
      EXPECT_EQ(first_difference(run.bytes, mira_header(d, w, h, 256, offset) + mira_axis(d) +
                                                mira_axis(w) + mira_axis(h) + voxels),
                "");
      Voxels back;
      FileRun read = read_grid(back, FILE_TYPE_MIRA, run.bytes, dir);
      EXPECT_EQ(read.result, 1);
      EXPECT_EQ(back.width, w);
      EXPECT_EQ(back.height, h);
      EXPECT_EQ(back.depth, d);
      EXPECT_EQ(grid_bytes(back), grid_bytes(grid));
    }
  }
}

TEST(MiraFormat, ReadBack) {
  TempDir dir;
  auto grid = example_grid();
  // The voxels must read back the same whether or not the grid keeps a type array. When it does,
  // the types receive the same values.
  for (int with_types : {1, 0}) {
    Voxels back;
    bool stream_left = true;
    FileRun run =
        read_grid(back, FILE_TYPE_MIRA, example_mira(), dir, with_types, nullptr, &stream_left);
    EXPECT_EQ(run.result, 1);
    // The reported count is the five set voxels, not the 24 bytes read.
    EXPECT_EQ(run.console,
              "VoxelFile::read_mira\n  version: 0\n  dimensions (d x h x w): 4 x 3 x 2\n" +
                  init_lines(2, 3, 4, with_types) + "  read 5 voxels\n");
    // read_grid reports through stream_left whether the reader left its stream open, which it must
    // not.
    EXPECT_FALSE(stream_left);
    ASSERT_EQ(back.width, 2);
    ASSERT_EQ(back.height, 3);
    ASSERT_EQ(back.depth, 4);
    EXPECT_EQ(bytes_of(back.voxels.get(), 24), bytes_of(grid->voxels.get(), 24));
    if (with_types) {
      EXPECT_EQ(bytes_of(back.types.get(), 24), bytes_of(grid->voxels.get(), 24));
    }
  }
}

TEST(MiraFormat, ReaderAcceptsVariants) {
  const std::string dims = "  dimensions (d x h x w): 1 x 1 x 4\n";
  // The cases show what the reader tolerates. The terminator may be any character, and the version
  // may be 256. A byte of 255 becomes 1 and other non-zero bytes keep their value. The axis arrays
  // are skipped by going straight to the data offset. Missing voxel data leaves zeros and still
  // succeeds.
  struct Case {
    const char* name;
    std::string bytes;
    std::string console;
    std::vector<int> voxels;
  } cases[] = {
      {"any terminator, version 256, voxel bytes kept",
       mira_header(1, 4, 1, 256, 256, 256, 'Q') + bytes_of({255, 1, 7, 0}),
       "  version: 256\n" + dims + init_lines(4, 1, 1, 1) + "  read 3 voxels\n",
       {1, 1, 7, 0}},
      {"axis arrays of any length are skipped",
       mira_header(1, 4, 1, 256, 260) + "abcd" + bytes_of({0, 255, 0, 0}),
       "  version: 0\n" + dims + init_lines(4, 1, 1, 1) + "  read 1 voxels\n",
       {0, 1, 0, 0}},
      {"voxel data cut short",
       mira_header(1, 4, 1, 256, 256) + bytes_of({255, 255}),
       "  version: 0\n" + dims + init_lines(4, 1, 1, 1) + "  read 2 voxels\n",
       {1, 1, 0, 0}},
      {"data offset beyond the end",
       mira_header(1, 4, 1, 256, 100000),
       "  version: 0\n" + dims + init_lines(4, 1, 1, 1) + "  read 0 voxels\n",
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Voxels grid;
    FileRun run = read_grid(grid, FILE_TYPE_MIRA, c.bytes, dir);
    EXPECT_EQ(run.result, 1) << c.name;
    EXPECT_EQ(run.console, "VoxelFile::read_mira\n" + c.console) << c.name;
    // The grid is sized from the header even when no voxel byte follows.
    ASSERT_EQ(grid.nr_voxels, 4) << c.name;
    EXPECT_EQ(bytes_of(grid.voxels.get(), 4), bytes_of(c.voxels)) << c.name;
  }
}

TEST(MiraFormat, ReaderRefusesBadHeaders) {
  const std::string short_file = "  error: the file ends inside its 256-byte header\n";
  // Byte 4 lies inside the five-letter VOXEL tag at the start of the file.
  std::string wrong_magic = mira_header(4, 2, 3, 256, 328);
  wrong_magic[4] = 'X';
  // In the last case 65535³ is about 2.8 × 10¹⁴ voxels, far above the 2147483647 limit.
  struct Case {
    const char* name;
    std::string bytes;
    std::string console;
  } cases[] = {
      {"empty file", "", short_file},
      {"shorter than the header", mira_header(4, 2, 3, 256, 328).substr(0, 255), short_file},
      {"wrong magic", wrong_magic, "  error: expected VOXEL at the start of the file\n"},
      {"data offset below the header size", mira_header(4, 2, 3, 256, 100),
       "  version: 0\n  dimensions (d x h x w): 4 x 3 x 2\n"
       "  error: data offset 100 lies before the end of the 256-byte header\n"},
      {"extents beyond the data model", mira_header(65535, 65535, 65535, 256, 256),
       "  version: 0\n  dimensions (d x h x w): 65535 x 65535 x 65535\n"
       "  error: grid of 65535 x 65535 x 65535 voxels exceeds the limit of 2147483647 voxels\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Voxels grid;
    bool stream_left = true;
    FileRun run = read_grid(grid, FILE_TYPE_MIRA, c.bytes, dir, 1, nullptr, &stream_left);
    EXPECT_EQ(run.result, 0) << c.name;
    EXPECT_EQ(run.console, "VoxelFile::read_mira\n" + c.console) << c.name;
    EXPECT_FALSE(stream_left) << c.name;
    // A refused file leaves the grid with no voxels and the stream closed.
    EXPECT_EQ(grid.nr_voxels, 0) << c.name;
  }
}

TEST(RawFormat, VoxelBytesOnly) {
  struct Case {
    int value;  // the value of the example's set voxels
    int stored;
  } cases[] = {{1, 255}, {0, 0}, {2, 254}};
  for (const Case& c : cases) {
    TempDir dir;
    auto grid = example_grid(0);
    for (int i : kSet) grid->voxels[i] = c.value;
    FileRun run = write_grid(*grid, FILE_TYPE_RAW, dir);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.console, "VoxelFile::write_file(thinned.raw)\nVoxelFile::write_raw_vox\n");
    std::string expected(24, '\0');
    for (int i : kSet) expected[i] = static_cast<char>(c.stored);
    EXPECT_EQ(run.bytes, expected) << c.value;
    // The grid keeps its values after the write.
    EXPECT_EQ(grid->voxels[kSet[0]], c.value);
  }
}

TEST(BinaryFormats, WritersReportAFailedStream) {
  struct Case {
    int type;
    std::string trace;
  } cases[] = {{FILE_TYPE_HIPS, "VoxelFile::write_hips\n"},
               {FILE_TYPE_MIRA, ""},
               {FILE_TYPE_RAW, "VoxelFile::write_raw_vox\n"}};
  for (const Case& c : cases) {
    auto grid = example_grid();
    // Each writer must notice the failed stream and return 0 with an error line. MIRA prints no
    // trace line of its own before it.
    FileRun run = write_to_full_device(*grid, c.type);
    EXPECT_EQ(run.result, 0) << c.type;
    EXPECT_EQ(run.console,
              "VoxelFile::write_file(/dev/full)\n" + c.trace + "Error writing [/dev/full]\n")
        << c.type;
  }
}
