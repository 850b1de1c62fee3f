#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "format_files.h"

namespace {

// The uncompressed NBT of a grid of two voxels along each axis.
std::string nbt_2x2x2(const std::string& blocks) { return schematic_nbt(2, 2, 2, blocks); }

TEST(SchematicFormat, FullCubeGivesTheNbtGzipped) {
  Voxels grid;
  fill_grid(grid, 2, 2, 2, std::string(8, '\1'));
  TempDir dir;
  ChangeDir here(dir.path());
  VoxelFile file(&grid, "thinned");
  capture_stdout([&] { file.open_for_writing(FILE_TYPE_SCHEMATIC); });
  int result = 0;
  std::string console = capture_stdout([&] { result = file.write_schematic(); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(console,
            "VoxelFile::write_schematic\n"
            "  width 2, height 2, depth 2\n"
            "  writing 8 voxels\n");
  std::string bytes = read_file("thinned.schematic");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
  std::string nbt = gunzip(bytes);
  EXPECT_EQ(nbt.size(), 140u);
  EXPECT_EQ(nbt, nbt_2x2x2(std::string(8, '\1')));
  EXPECT_EQ(nbt.substr(0, 12), std::string("\12\0\11Schematic", 12));
  EXPECT_EQ(nbt.substr(nbt.size() - 6), std::string("\12\0\0\0\0\0", 6));
  // Nothing but the output is left in the directory.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
  EXPECT_EQ(entries, 1);
}

TEST(SchematicFormat, BlockIds) {
  struct Case {
    bool from_value;
    uint8_t block_id;
    std::string blocks;
  };
  const std::string voxels("\0\5\1\0\2\0\0\0", 8);
  const Case cases[] = {
      {false, 1, std::string("\0\1\1\0\1\0\0\0", 8)},
      {false, 7, std::string("\0\7\7\0\7\0\0\0", 8)},
      {true, 1, voxels},
  };
  for (const Case& c : cases) {
    Voxels grid;
    fill_grid(grid, 2, 2, 2, voxels);
    FormatRun run =
        write_grid(grid, FILE_TYPE_SCHEMATIC, &VoxelFile::write_schematic, [&](VoxelFile& f) {
          f.block_id_from_value = c.from_value;
          f.block_id = c.block_id;
        });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(gunzip(run.bytes), nbt_2x2x2(c.blocks));
  }
  Voxels empty;
  fill_grid(empty, 2, 2, 2);
  EXPECT_EQ(gunzip(write_grid(empty, FILE_TYPE_SCHEMATIC, &VoxelFile::write_schematic).bytes),
            nbt_2x2x2(std::string(8, '\0')));
}

TEST(SchematicFormat, LargeGridKeepsEveryByte) {
  // 26 is the byte 0x1A, and the block array spans several compression buffers.
  Voxels grid;
  fill_grid(grid, 26, 40, 30);
  for (int i = 0; i < grid.nr_voxels; i++) grid.voxels[i] = (i % 7 == 0 || i % 11 == 0) ? 1 : 0;
  std::string nbt =
      gunzip(write_grid(grid, FILE_TYPE_SCHEMATIC, &VoxelFile::write_schematic).bytes);
  const int n = 26 * 40 * 30;
  ASSERT_EQ(nbt.size(), size_t(124 + 2 * n));
  EXPECT_EQ(nbt.substr(12, 10), std::string("\2\0\5Width\0\x1a", 10));
  EXPECT_EQ(nbt.substr(22, 11), std::string("\2\0\6Length\0\x28", 11));
  EXPECT_EQ(nbt.substr(33, 11), std::string("\2\0\6Height\0\x1e", 11));
  EXPECT_EQ(nbt.substr(72, 4), std::string("\0\0\x79\xe0", 4));
  EXPECT_EQ(nbt.substr(76, n), grid_bytes(grid));
}

// Each extent on both sides of the signed 16-bit field: 32767 is stored,
// 32768 is refused.
TEST(SchematicFormat, ExtentLimitOnEveryAxis) {
  for (int axis = 0; axis < 3; axis++) {
    for (int extent : {32767, 32768}) {
      int e[3] = {1, 1, 1};  // width, height, depth
      e[axis] = extent;
      const int w = e[0], h = e[1], d = e[2];
      SCOPED_TRACE("axis " + std::to_string(axis) + ", extent " + std::to_string(extent));
      Voxels grid;
      fill_grid(grid, w, h, d);
      grid.voxels[0] = 1;
      FormatRun run = write_grid(grid, FILE_TYPE_SCHEMATIC, &VoxelFile::write_schematic);
      std::string dims = "  width " + std::to_string(w) + ", height " + std::to_string(h) +
                         ", depth " + std::to_string(d) + "\n";
      if (extent == 32768) {
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.console, "VoxelFile::write_schematic\n" + dims +
                                   "  error: a schematic holds extents up to 32767\n");
        EXPECT_EQ(run.bytes, "");
        continue;
      }
      EXPECT_EQ(run.result, 1);
      EXPECT_EQ(run.console,
                "VoxelFile::write_schematic\n" + dims + "  writing 32767 voxels\n");
      EXPECT_EQ(first_difference(gunzip(run.bytes), schematic_nbt(w, h, d, grid_bytes(grid))), "");
    }
  }
}

TEST(SchematicFormat, NeverWritesThroughAFileOrLinkOfTheUser) {
  TempDir dir;
  ChangeDir here(dir.path());
  write_file("victim", "precious");
  std::filesystem::create_symlink("victim", "temp.sch");
  Voxels grid;
  fill_grid(grid, 2, 2, 2, std::string(8, '\1'));
  VoxelFile file(&grid, "thinned");
  capture_stdout([&] { file.open_for_writing(FILE_TYPE_SCHEMATIC); });
  int result = 0;
  capture_stdout([&] { result = file.write_schematic(); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(read_file("victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink("temp.sch"));
  EXPECT_EQ(gunzip(read_file("thinned.schematic")), nbt_2x2x2(std::string(8, '\1')));
}

TEST(SchematicFormat, FailedCompressionRemovesItsFilesAndNoOther) {
  TempDir dir;
  ChangeDir here(dir.path());
  // Every name the writer would try for its temporary file is taken.
  std::string prefix = "thinned.schematic." + std::to_string(::getpid()) + "-";
  for (int k = 0; k < 100; k++) write_file(prefix + std::to_string(k) + ".tmp", "mine");
  Voxels grid;
  fill_grid(grid, 2, 2, 2, std::string(8, '\1'));
  VoxelFile file(&grid, "thinned");
  capture_stdout([&] { file.open_for_writing(FILE_TYPE_SCHEMATIC); });
  int result = 1;
  std::string console = capture_stdout([&] { result = file.write_schematic(); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(console.substr(console.rfind("  writing")),
            "  writing 8 voxels\ngzip compression failed\n");
  EXPECT_FALSE(std::filesystem::exists("thinned.schematic"));
  for (int k = 0; k < 100; k++) EXPECT_EQ(read_file(prefix + std::to_string(k) + ".tmp"), "mine");
}

TEST(SchematicFormat, FailedNbtWriteIsReported) {
  Voxels grid;
  fill_grid(grid, 2, 2, 2);
  VoxelFile file(&grid, "full");
  file.filespec = "/dev/full";
  file.output_stream = OutputFile::create("/dev/full", false);
  ASSERT_NE(file.output_stream, nullptr);
  int result = 1;
  std::string console = capture_stdout([&] { result = file.write_schematic(); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(console.substr(console.rfind("  writing")),
            "  writing 8 voxels\nError writing [/dev/full]\n");
}

}  // namespace
