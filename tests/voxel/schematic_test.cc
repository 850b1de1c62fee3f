/*
 * Checks the schematic writer, which encodes the grid as an NBT tree, gzips it using temporary
 * files in the output's directory, and leaves only name.schematic behind. nbt_2x2x2 spells out the
 * expected tree for a 2x2x2 grid, so whole outputs can be compared after gunzip. Other tests vary
 * how block ids are chosen, span several compression buffers and hit the 16-bit extent limit. The
 * rest check that a symlink at a temporary name, a full set of taken temporary names, or a failing
 * output device leave existing files untouched and are reported.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "format_files.h"

namespace {

// One NBT tag header: the type byte, a two-byte big-endian name length whose high byte is always 0
// here, then the name.
std::string tag(char type, const std::string& name) {
  return std::string(1, type) + '\0' + char(name.size()) + name;
}

// The uncompressed NBT of a grid of two voxels along each axis.
std::string nbt_2x2x2(const std::string& blocks) {
  // The Schematic compound holds: shorts Width, Length and Height of 2; the string Materials
  // "Alpha"; byte arrays Blocks and Data of 8 bytes, Data all zero; empty lists of compounds
  // Entities and TileEntities. The end tag closes it.
  return tag(10, "Schematic") + tag(2, "Width") + std::string("\0\2", 2) + tag(2, "Length") +
         std::string("\0\2", 2) + tag(2, "Height") + std::string("\0\2", 2) + tag(8, "Materials") +
         std::string("\0\5", 2) + "Alpha" + tag(7, "Blocks") + std::string("\0\0\0\10", 4) +
         blocks + tag(7, "Data") + std::string("\0\0\0\10", 4) + std::string(8, '\0') +
         tag(9, "Entities") + std::string("\12\0\0\0\0", 5) + tag(9, "TileEntities") +
         std::string("\12\0\0\0\0", 5) + std::string(1, '\0');
}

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
  // 124 fixed bytes plus the two 8-byte arrays.
  EXPECT_EQ(nbt.size(), 140u);
  EXPECT_EQ(nbt, nbt_2x2x2(std::string(8, '\1')));
  EXPECT_EQ(nbt.substr(0, 12), std::string("\12\0\11Schematic", 12));
  EXPECT_EQ(nbt.substr(nbt.size() - 6), std::string("\12\0\0\0\0\0", 6));
  // Nothing but the output is left in the directory.
  int entries = 0;
  // A count of 1 shows that every temporary file was removed.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
  EXPECT_EQ(entries, 1);
}

TEST(SchematicFormat, BlockIds) {
  struct Case {
    bool from_value;
    uint8_t block_id;
    std::string blocks;
  };
  // Values 5 and 2 show the difference between the cases. With block_id_from_value each byte is
  // copied and block_id is ignored; otherwise every nonzero voxel becomes block_id and 0 stays 0.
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
  // With the default settings an all-zero grid gives all-zero blocks.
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
  // 124 fixed bytes plus Blocks and Data of n = 31200 bytes each.
  ASSERT_EQ(nbt.size(), size_t(124 + 2 * n));
  // Width, Length and Height take the grid's width, height and depth, 26, 40 and 30, as big-endian
  // shorts.
  EXPECT_EQ(nbt.substr(12, 10), std::string("\2\0\5Width\0\x1a", 10));
  EXPECT_EQ(nbt.substr(22, 11), std::string("\2\0\6Length\0\x28", 11));
  EXPECT_EQ(nbt.substr(33, 11), std::string("\2\0\6Height\0\x1e", 11));
  // The Blocks length 31200 as a big-endian int; the voxel bytes follow unchanged from offset 76.
  EXPECT_EQ(nbt.substr(72, 4), std::string("\0\0\x79\xe0", 4));
  EXPECT_EQ(nbt.substr(76, n), grid_bytes(grid));
}

TEST(SchematicFormat, RefusesExtentsBeyondTheShortFields) {
  Voxels grid;
  // 32768 is one past the largest signed 16-bit value. The writer refuses before writing any
  // bytes, while 32767 succeeds.
  fill_grid(grid, 32768, 1, 1);
  FormatRun run = write_grid(grid, FILE_TYPE_SCHEMATIC, &VoxelFile::write_schematic);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.console,
            "VoxelFile::write_schematic\n"
            "  width 32768, height 1, depth 1\n"
            "  error: a schematic holds extents up to 32767\n");
  EXPECT_EQ(run.bytes, "");
  fill_grid(grid, 32767, 1, 1);
  EXPECT_EQ(write_grid(grid, FILE_TYPE_SCHEMATIC, &VoxelFile::write_schematic).result, 1);
}

TEST(SchematicFormat, NeverWritesThroughAFileOrLinkOfTheUser) {
  TempDir dir;
  ChangeDir here(dir.path());
  write_file("victim", "precious");
  // A symlink named temp.sch points at a file of the user's. The write must go elsewhere and leave
  // both the link and the file as they were.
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
  // The write fails with the compression message, creates no output, and leaves all 100 existing
  // files as they were.
  EXPECT_EQ(console.substr(console.rfind("  writing")),
            "  writing 8 voxels\ngzip compression failed\n");
  EXPECT_FALSE(std::filesystem::exists("thinned.schematic"));
  for (int k = 0; k < 100; k++) EXPECT_EQ(read_file(prefix + std::to_string(k) + ".tmp"), "mine");
}

TEST(SchematicFormat, FailedNbtWriteIsReported) {
  Voxels grid;
  fill_grid(grid, 2, 2, 2);
  VoxelFile file(&grid, "full");
  // Set by hand instead of through open_for_writing, so the stream points at /dev/full, where
  // every write fails for lack of space; the error message names this filespec.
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
