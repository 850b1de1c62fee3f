#include "harness.h"

#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>

#include "VoxelFile.h"
#include "Voxels.h"

namespace {

class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Largest single allocation since the last reset; the hook runs on every
// allocation of the process, the fuzzer's own included, so it is armed only
// around the read.
size_t largest_allocation = 0;
bool tracking = false;
// The largest grid the read asked Voxels::init for: a header may size the
// grid more than once.
int64_t largest_grid = 0;

void on_malloc(const volatile void*, size_t size) {
  if (tracking && size > largest_allocation) largest_allocation = size;
}
void on_free(const volatile void*) {}

// Held by a pointer that is never freed: the exit handler that removes the
// directory runs after the destructors of function-local statics.
const std::string& work_directory() {
  static const std::string* dir = [] {
    // Every input is written to a file and read back: on a disk each write
    // and truncation waits for the device, in memory it costs microseconds.
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::is_directory("/dev/shm", ec)
                                       ? std::filesystem::path("/dev/shm")
                                       : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "kestrum-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*dir, ec);
    });
    return new std::string(pattern);
  }();
  return *dir;
}

// A grid beyond this many voxels (16 x 8 x 8) is in the data model, but sizing
// and filling it costs the instrumented per-voxel loops more than the rest of
// the read: the fuzzer skips the rest of such an input, and the tests cover
// the larger grids. Everything a reader does before it sizes the grid is
// still run, and checked below.
constexpr int64_t max_fuzz_voxels = int64_t(1) << 10;

struct GridTooLarge {};

}  // namespace

// The link wraps every call of Voxels::init from the readers (see
// CMakeLists.txt); the exception unwinds the reader with its destructors.
extern "C" void __real__ZN6Voxels4initEiiii(Voxels* grid, int width, int height, int depth,
                                            int with_types);
extern "C" void __wrap__ZN6Voxels4initEiiii(Voxels* grid, int width, int height, int depth,
                                            int with_types) {
  if (width >= 0 && height >= 0 && depth >= 0 &&
      int64_t(width) * height * depth > max_fuzz_voxels) {
    throw GridTooLarge();
  }
  largest_grid = std::max(largest_grid, int64_t(width) * height * depth);
  __real__ZN6Voxels4initEiiii(grid, width, height, depth, with_types);
}

void silence_stdout() {
  static NullBuffer null_buffer;
  std::cout.rdbuf(&null_buffer);
}

void read_input(const uint8_t* data, size_t size, int type) {
  // "#voxel" has no keyword; its file gets the name of a keyword without a
  // reader, which the direct call does not look at.
  int open_type = type < 0 ? FILE_TYPE_VOX : type;
  // A target reads one type, so its file name is made once.
  static const std::string base = work_directory() + "/input";
  static const std::string path = base + "." + VoxelFile::file_type_names[open_type];
  // A plain write: no stream to set up for every input.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size) || ::close(fd) != 0) abort();

  Voxels grid;
  VoxelFile file(&grid, base);
  largest_allocation = 0;
  largest_grid = 0;
  tracking = true;
  try {
    if (file.open_for_reading(open_type)) {
      if (type < 0) {
        file.read_voxel();
      } else {
        file.read_filespec(path);
      }
    }
  } catch (const GridTooLarge&) {
  }
  tracking = false;

  // The grid's arrays are one byte per voxel; everything else a reader holds
  // is bounded by what it read. Small buffers of the streams and strings get
  // a fixed allowance.
  size_t allowed = std::max<size_t>(static_cast<size_t>(largest_grid), 2 * size) + (1 << 20);
  if (largest_allocation > allowed) {
    fprintf(stderr,
            "allocation of %zu bytes for grids of at most %lld voxels from %zu input bytes\n",
            largest_allocation, static_cast<long long>(largest_grid), size);
    abort();
  }
}
