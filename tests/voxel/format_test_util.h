#ifndef KESTRUM_TESTS_VOXEL_FORMAT_TEST_UTIL_H
#define KESTRUM_TESTS_VOXEL_FORMAT_TEST_UTIL_H

#include <string>
#include <vector>

#include "OutputFile.h"
#include "VoxelFile.h"
#include "Voxels.h"
#include "test_util.h"

// What a writer or reader returned, printed and (for a writer) left behind.
struct FileRun {
  int result = -1;
  std::string console;
  std::string bytes;
};

// Writes grid through the dispatch as "thinned" of the given type in dir.
inline FileRun write_grid(Voxels& grid, int type, const TempDir& dir) {
  ChangeDir in_dir(dir.path());
  VoxelFile file(&grid, "thinned");
  FileRun run;
  run.console = capture_stdout([&] {
    file.open_for_writing(type);
    run.result = file.write_file();
  });
  run.bytes = read_file(file.filespec);
  return run;
}

// Writes bytes as dir/model.<keyword of type> and reads it into grid through
// the dispatch, or through reader when one is given.
inline FileRun read_grid(Voxels& grid, int type, const std::string& bytes, const TempDir& dir,
                         int with_types = 1, int (VoxelFile::*reader)() = nullptr,
                         bool* stream_left = nullptr) {
  ChangeDir in_dir(dir.path());
  write_file("model." + VoxelFile::file_type_names[type], bytes);
  VoxelFile file(&grid, "model");
  file.with_types = with_types;
  FileRun run;
  run.console = capture_stdout([&] {
    file.open_for_reading(type);
    run.result =
        reader ? (file.*reader)() : file.read_file("model", VoxelFile::file_type_names[type]);
  });
  if (stream_left) *stream_left = file.input_stream != nullptr;
  return run;
}

// Writes grid as the given type into a stream on /dev/full, where every
// write fails once the data reaches the device.
inline FileRun write_to_full_device(Voxels& grid, int type) {
  VoxelFile file(&grid, "full");
  file.file_type = type;
  file.filespec = "/dev/full";
  file.output_stream = OutputFile::create("/dev/full", false);
  FileRun run;
  run.console = capture_stdout([&] { run.result = file.write_file(); });
  return run;
}

inline std::string bytes_of(const unsigned char* data, int n) {
  return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
}

inline std::string bytes_of(const std::vector<int>& values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Console lines of Voxels::init.
inline std::string init_lines(int w, int h, int d, int with_types) {
  return "Voxels::init(" + std::to_string(w) + ", " + std::to_string(h) + ", " + std::to_string(d) +
         ", " + std::to_string(with_types) + ")\n  Voxels::clear\n";
}

#endif
