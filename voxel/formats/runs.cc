// Run-length voxel data shared by the mosset, vt and #voxel formats.
#include <bit>
#include <cstring>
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

namespace {

// The length of the run of value v (bytes compared under mask) that starts at
// src[0], at most limit long, eight bytes at a time where it is long.
int run_length(const unsigned char* src, int limit, unsigned char mask, unsigned char v) {
  int c = 1;
  const uint64_t masks = 0x0101010101010101ull * mask, values = 0x0101010101010101ull * v;
  while (c + 8 <= limit) {
    uint64_t word;
    std::memcpy(&word, src + c, 8);
    uint64_t differ = (word & masks) ^ values;
    if (differ) {
      if constexpr (std::endian::native == std::endian::little) {
        return c + (std::countr_zero(differ) >> 3);
      }
      break;
    }
    c += 8;
  }
  while (c < limit && (src[c] & mask) == v) c++;
  return c;
}

}  // namespace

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
      c = run_length(src + index, n - index < 255 ? n - index : 255, mask, v);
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
