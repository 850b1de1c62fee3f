#ifndef KESTRUM_TESTS_FORMAT_FILES_H
#define KESTRUM_TESTS_FORMAT_FILES_H

// Header only: every test suite compiles tests/common, and the support suite
// does not link the voxel library.

#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>

#include "VoxelFile.h"
#include "Voxels.h"
#include "test_util.h"

// What one reader or writer call did: its result, its console text and the
// bytes of the file it wrote (empty for a read).
struct FormatRun {
  int result;
  std::string console;
  std::string bytes;
};

// Writes grid with writer as file type `type` to out.<keyword> in a fresh
// directory; setup may change the VoxelFile first.
inline FormatRun write_grid(Voxels& grid, int type, int (VoxelFile::*writer)(),
                            const std::function<void(VoxelFile&)>& setup = {}) {
  TempDir dir;
  ChangeDir here(dir.path());
  FormatRun run{0, "", ""};
  VoxelFile file(&grid, "out");
  capture_stdout([&] { file.open_for_writing(type); });
  if (setup) setup(file);
  run.console = capture_stdout([&] { run.result = (file.*writer)(); });
  run.bytes = read_file(file.filespec);
  return run;
}

// Reads bytes as file type `type` into grid, from in.<keyword> in a fresh directory.
inline FormatRun read_grid(Voxels& grid, int type, const std::string& bytes) {
  TempDir dir;
  ChangeDir here(dir.path());
  write_file("in." + VoxelFile::file_type_names[type], bytes);
  FormatRun run{0, "", ""};
  VoxelFile file(&grid, "in");
  file.with_types = 0;
  file.open_for_reading(type);
  run.console =
      capture_stdout([&] { run.result = file.read_file("in", VoxelFile::file_type_names[type]); });
  return run;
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
  return std::string(reinterpret_cast<const char*>(grid.voxels.get()), grid.nr_voxels);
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
