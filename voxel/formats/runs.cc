// Run-length voxel data shared by the mosset, vt and #voxel formats.
#include <iostream>

#include "VoxelFile.h"

int VoxelFile::read_runs(unsigned char* dest, int n, RunStore store, int count_value,
                         int64_t* count) {
  std::istream& in = *input_stream;
  // Bytes come straight from the stream buffer: the next section of a file
  // (the vt type runs) starts right behind the last pair taken here.
  std::streambuf* buf = in.rdbuf();
  using traits = std::streambuf::traits_type;
  int index = 0;
  while (index < n && in.good()) {
    int value = buf->sbumpc();
    int length = traits::eq_int_type(value, traits::eof()) ? value : buf->sbumpc();
    if (traits::eq_int_type(length, traits::eof())) {
      in.setstate(std::ios::eofbit | std::ios::failbit);
      break;
    }
    if (length > n - index) return 0;
    unsigned char v = static_cast<unsigned char>(value);
    // A discarded section has no array behind dest.
    unsigned char* run = store == RUNS_DISCARD ? nullptr : dest + index;
    switch (store) {
      case RUNS_PLAIN:
        std::fill(run, run + length, v);
        break;
      case RUNS_INVERTED:
        std::fill(run, run + length, static_cast<unsigned char>(1 - v));
        break;
      case RUNS_TYPES:
        for (int i = 0; i < length; i++) run[i] = static_cast<unsigned char>((run[i] & 0x80) + v);
        break;
      case RUNS_DISCARD:
        break;
    }
    if (count_value < 0 ? v != 0 : v == count_value) *count += length;
    index += length;
  }
  return 1;
}

int64_t VoxelFile::write_runs(const unsigned char* src, int n, unsigned char mask, bool invert,
                              int64_t* set_count) {
  std::ostream& out = *output_stream;
  char pairs[4096];
  int used = 0;
  int64_t bytes = 0;
  int index = 0;
  while (index < n) {
    unsigned char v = src ? src[index] & mask : 0;
    int c = 1;
    if (src) {
      while (index + c < n && c < 255 && (src[index + c] & mask) == v) c++;
    } else {
      c = n - index < 255 ? n - index : 255;
    }
    pairs[used++] = static_cast<char>(invert ? 1 - v : v);
    pairs[used++] = static_cast<char>(c);
    if (used == sizeof pairs) {
      out.write(pairs, used);
      used = 0;
    }
    if (set_count && v != 0) *set_count += c;
    bytes += 2;
    index += c;
  }
  out.write(pairs, used);
  return bytes;
}
