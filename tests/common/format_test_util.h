#ifndef KESTRUM_TESTS_FORMAT_TEST_UTIL_H
#define KESTRUM_TESTS_FORMAT_TEST_UTIL_H

// The helpers of the format tests: writing a grid to a file and reading one
// back, and the expected bytes of the formats built independently of the
// writers. Header only: every test suite compiles tests/common, and the
// support suite does not link the voxel library.

#include <zlib.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "VoxelFile.h"
#include "Voxels.h"
#include "test_util.h"

// What one reader or writer call did: its result, its console text and the
// bytes of the file it wrote (empty for a read).
struct FormatRun {
  int result = -1;
  std::string console;
  std::string bytes;
};
using FileRun = FormatRun;

// Writes grid through the dispatch as "thinned" of the given type in dir; the
// console holds the open and the write.
inline FormatRun write_grid(Voxels& grid, int type, const TempDir& dir) {
  ChangeDir in_dir(dir.path());
  VoxelFile file(&grid, "thinned");
  FormatRun run;
  run.console = capture_stdout([&] {
    file.open_for_writing(type);
    run.result = file.write_file();
  });
  run.bytes = read_file(file.filespec);
  return run;
}

// Writes grid with writer as file type `type` to out.<keyword> in a fresh
// directory; setup may change the VoxelFile first. The console holds the
// writer's lines only.
inline FormatRun write_grid(Voxels& grid, int type, int (VoxelFile::*writer)(),
                            const std::function<void(VoxelFile&)>& setup = {}) {
  TempDir dir;
  ChangeDir here(dir.path());
  FormatRun run;
  VoxelFile file(&grid, "out");
  capture_stdout([&] { file.open_for_writing(type); });
  if (setup) setup(file);
  run.console = capture_stdout([&] { run.result = (file.*writer)(); });
  run.bytes = read_file(file.filespec);
  return run;
}

// Writes bytes as dir/<base>.<keyword of type> and reads it into grid through
// the dispatch, or through reader when one is given.
inline FormatRun read_named(Voxels& grid, int type, const std::string& bytes, const TempDir& dir,
                            const std::string& base, int with_types,
                            int (VoxelFile::*reader)() = nullptr, bool* stream_left = nullptr) {
  ChangeDir in_dir(dir.path());
  const std::string& keyword = VoxelFile::file_type_names[type];
  write_file(base + "." + keyword, bytes);
  VoxelFile file(&grid, base);
  file.with_types = with_types;
  FormatRun run;
  run.console = capture_stdout([&] {
    file.open_for_reading(type);
    run.result = reader ? (file.*reader)() : file.read_file(base, keyword);
  });
  if (stream_left) *stream_left = file.input_stream != nullptr;
  return run;
}

// Reads bytes from dir/model.<keyword>; the console holds the open and the read.
inline FormatRun read_grid(Voxels& grid, int type, const std::string& bytes, const TempDir& dir,
                           int with_types = 1, int (VoxelFile::*reader)() = nullptr,
                           bool* stream_left = nullptr) {
  return read_named(grid, type, bytes, dir, "model", with_types, reader, stream_left);
}

// Reads bytes as in.<keyword> from a fresh directory, without type values.
inline FormatRun read_grid(Voxels& grid, int type, const std::string& bytes) {
  TempDir dir;
  return read_named(grid, type, bytes, dir, "in", 0);
}

// Reads dir/input as the driver does, through the reader of its extension,
// or directly with read_voxel for a name ending in ".vox", which no extension
// reaches; run.bytes stays empty.
inline FormatRun read_as_driver(const std::filesystem::path& dir, const std::string& input,
                                int with_types = 0) {
  ChangeDir in(dir);
  std::string extension = input.substr(input.rfind('.') + 1);
  Voxels grid;
  VoxelFile file(&grid, input.substr(0, input.rfind('.')));
  file.with_types = with_types;
  FormatRun run;
  run.console = capture_stdout([&] {
    if (extension == "vox") {
      file.open_for_reading(FILE_TYPE_VOX);
      run.result = file.input_stream ? file.read_voxel() : 0;
    } else {
      file.open_for_reading(VoxelFile::get_file_type(extension));
      run.result = file.read_filespec(input);
    }
  });
  return run;
}

// Writes grid as the given type into a stream on /dev/full, where every
// write fails once the data reaches the device.
inline FormatRun write_to_full_device(Voxels& grid, int type) {
  VoxelFile file(&grid, "full");
  file.file_type = type;
  file.filespec = "/dev/full";
  file.output_stream = OutputFile::create("/dev/full", false);
  FormatRun run;
  run.console = capture_stdout([&] { run.result = file.write_file(); });
  return run;
}

// Writes grid through the dispatch as "thinned" in dir while files may grow
// to limit bytes only; run.bytes is empty, as the file may not be kept.
inline FormatRun write_with_size_limit(Voxels& grid, int type, const TempDir& dir, long limit) {
  ChangeDir in_dir(dir.path());
  VoxelFile file(&grid, "thinned");
  FormatRun run;
  capture_stdout([&] { file.open_for_writing(type); });
  FileSizeLimit guard(limit);
  run.console = capture_stdout([&] { run.result = file.write_file(); });
  return run;
}

inline std::string bytes_of(const unsigned char* data, int64_t n) {
  return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
}

inline std::string bytes_of(const std::vector<int>& values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Sizes grid without a word and gives its voxels the bytes of values in index
// order (voxels past the end of values stay 0).
inline void fill_grid(Voxels& grid, int width, int height, int depth,
                      const std::string& values = "") {
  capture_stdout([&] { grid.init(width, height, depth, 0); });
  for (size_t i = 0; i < values.size() && i < size_t(grid.nr_voxels); i++) {
    grid.voxels[i] = static_cast<unsigned char>(values[i]);
  }
}

// The grid's voxel bytes in index order.
inline std::string grid_bytes(const Voxels& grid) {
  if (grid.nr_voxels == 0) return "";
  return bytes_of(grid.voxels.get(), grid.nr_voxels);
}

// The header of a mosset file as the writer writes it for an unplaced grid
// (translate 0 0 0, scale 1); dims is the text of the dim line, "d h w".
inline std::string mosset_header(const std::string& dims) {
  return "#mosset 1\ndim " + dims + "\ntranslate 0 0 0\nscale 1\ndata\n";
}

// The header of a vt file: its magic line and the depth, height and width lines.
inline std::string vt_header(const std::string& d, const std::string& h, const std::string& w) {
  return "#vt\n" + d + "\n" + h + "\n" + w + "\n";
}
inline std::string vt_header(int d, int h, int w) {
  return vt_header(std::to_string(d), std::to_string(h), std::to_string(w));
}

// Where two large byte strings part, for a failure message that a full dump
// would bury: empty when they are equal.
inline std::string first_difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  return "first difference at byte " + std::to_string(i) + " (sizes " + std::to_string(a.size()) +
         " and " + std::to_string(b.size()) + ")";
}

// Console lines of Voxels::init.
inline std::string init_lines(int w, int h, int d, int with_types = 0) {
  return "Voxels::init(" + std::to_string(w) + ", " + std::to_string(h) + ", " + std::to_string(d) +
         ", " + std::to_string(with_types) + ")\n  Voxels::clear\n";
}

// Run-length pairs (value, count) as the mosset, vt and #voxel formats define
// them, one byte at a time: a run ends where the value changes or at 255.
inline std::string plain_runs(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    size_t c = 1;
    while (i + c < bytes.size() && c < 255 && bytes[i + c] == bytes[i]) c++;
    out += bytes[i];
    out += static_cast<char>(c);
    i += c;
  }
  return out;
}

// A mira header of the given extents, header size and data offset.
inline std::string mira_header(int d, int w, int h, uint32_t header_size, uint32_t data_offset,
                               int version = 0, char terminator = 0x1A) {
  std::string header(256, '\0');
  header.replace(0, 5, "VOXEL");
  header[5] = terminator;
  header[6] = static_cast<char>(version & 0xFF);
  header[7] = static_cast<char>(version >> 8);
  int extents[3] = {d, w, h};
  for (int i = 0; i < 3; i++) {
    header[8 + 2 * i] = static_cast<char>(extents[i] >> 8);
    header[9 + 2 * i] = static_cast<char>(extents[i] & 0xFF);
  }
  for (int i = 0; i < 4; i++) {
    header[16 + i] = static_cast<char>(header_size >> (8 * i));
    header[20 + i] = static_cast<char>(data_offset >> (8 * i));
  }
  return header;
}

// A mira axis array of n entries k * 0.01, big-endian.
inline std::string mira_axis(int n) {
  std::string axis;
  for (int k = 0; k < n; k++) {
    uint64_t bits = std::bit_cast<uint64_t>(k * 0.01);
    for (int b = 7; b >= 0; b--) axis += static_cast<char>(bits >> (8 * b));
  }
  return axis;
}

// A named NBT tag: its type byte and its name as a string.
inline std::string nbt_tag(char type, const std::string& name) {
  return std::string(1, type) + static_cast<char>(name.size() >> 8) +
         static_cast<char>(name.size() & 0xFF) + name;
}

// The uncompressed NBT of a schematic of width w, height h and depth d whose
// block array is blocks.
inline std::string schematic_nbt(int w, int h, int d, const std::string& blocks) {
  auto big = [](uint32_t v, int bytes) {
    std::string s;
    for (int b = bytes - 1; b >= 0; b--) s += static_cast<char>(v >> (8 * b));
    return s;
  };
  uint32_t n = static_cast<uint32_t>(blocks.size());
  return nbt_tag(10, "Schematic") + nbt_tag(2, "Width") + big(w, 2) + nbt_tag(2, "Length") +
         big(h, 2) + nbt_tag(2, "Height") + big(d, 2) + nbt_tag(8, "Materials") + big(5, 2) +
         "Alpha" + nbt_tag(7, "Blocks") + big(n, 4) + blocks + nbt_tag(7, "Data") + big(n, 4) +
         std::string(n, '\0') + nbt_tag(9, "Entities") + std::string("\12\0\0\0\0", 5) +
         nbt_tag(9, "TileEntities") + std::string("\12\0\0\0\0", 5) + std::string(1, '\0');
}

// The contents of a gzip stream, or "<not gzip>" when it is none or broken.
inline std::string gunzip(const std::string& data) {
  if (data.size() < 2 || data[0] != '\x1f' || data[1] != '\x8b') return "<not gzip>";
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (inflateInit2(&z, MAX_WBITS + 16) != Z_OK) return "<not gzip>";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char buffer[16384];
  int status;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  } while (status == Z_OK);
  inflateEnd(&z);
  return status == Z_STREAM_END && z.avail_in == 0 ? out : "<not gzip>";
}

#endif
