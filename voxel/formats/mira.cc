// The mira format: a 256-byte header, three big-endian axis arrays, then one
// byte per voxel, 0 or 255.
#include <algorithm>
#include <bit>
#include <cstring>
#include <iostream>
#include <vector>

#include "VoxelFile.h"
#include "Voxels.h"
#include "format_helpers.h"
#include "numeric.h"

// swap_bytes turns host order into the file's big-endian fields only here.
static_assert(std::endian::native == std::endian::little);

namespace {

// Both header-size fields use this size, and read_mira always reads exactly this many bytes before
// parsing.
constexpr int MIRA_HEADER_SIZE = 256;
// The largest value a 16-bit extent field can hold.
constexpr int MIRA_MAX_EXTENT = 65535;
// Spacing of the axis values: entry k of every axis is k * 0.01, so entry 3 is 0.03.
constexpr double MIRA_AXIS_STEP = 0.01;

// Only the low 16 bits of value are stored; write_mira has already refused extents above 65535.
void put_big16(unsigned char* p, int value) {
  uint16_t v = swap_bytes(static_cast<uint16_t>(value));
  std::memcpy(p, &v, sizeof v);
}

uint16_t get_big16(const unsigned char* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return swap_bytes(v);
}

// The host is little-endian (see the static_assert), so a plain copy already gives the file's
// little-endian order.
void put_little32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

uint32_t get_little32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

int VoxelFile::write_mira() {
  int w, h, d;
  voxels->get_dimensions(&w, &h, &d);
  // The extents are 16-bit fields: a larger grid would come back as a
  // different model.
  if (w > MIRA_MAX_EXTENT || h > MIRA_MAX_EXTENT || d > MIRA_MAX_EXTENT) {
    std::cout << "  error: mira extents are limited to " << MIRA_MAX_EXTENT << " (d x h x w: " << d
              << " x " << h << " x " << w << ")" << std::endl;
    return discard_output();
  }
  unsigned char header[MIRA_HEADER_SIZE] = {};
  std::memcpy(header, "VOXEL", 5);
  header[5] = 0x1A;
  // Field order is d, w, h at offsets 8, 10 and 12, which read_mira reads back in the same order.
  put_big16(header + 8, d);
  put_big16(header + 10, w);
  put_big16(header + 12, h);
  put_little32(header + 16, MIRA_HEADER_SIZE);
  // Data starts after 8 bytes per axis entry: with d = w = h = 10 this is 256 + 8 * 30 = 496.
  put_little32(header + 20, static_cast<uint32_t>(MIRA_HEADER_SIZE + 8 * (d + w + h)));
  std::ostream& out = *output_stream;
  out.write(reinterpret_cast<const char*>(header), sizeof header);

  // The three axes hold the same values, so one array serves each.
  std::vector<double> axis(std::max({d, w, h}));
  // The array has the length of the longest extent; each axis writes only its own first extent
  // entries.
  for (size_t k = 0; k < axis.size(); k++)
    axis[k] = swap_bytes(static_cast<double>(k) * MIRA_AXIS_STEP);
  for (int extent : {d, w, h}) {
    out.write(reinterpret_cast<const char*>(axis.data()), std::streamsize(extent) * 8);
  }
  // NEGATED turns each stored 1 into 255, which read_mira turns back into 1.
  write_voxel_bytes(out, voxels->voxels.get(), voxels->nr_voxels, SetByte::NEGATED);
  return finish_output();
}

int VoxelFile::read_mira() {
  std::cout << "VoxelFile::read_mira" << std::endl;
  std::istream& in = *input_stream;
  unsigned char header[MIRA_HEADER_SIZE];
  in.read(reinterpret_cast<char*>(header), sizeof header);
  // Closes and releases the input stream and gives 0, so no failed read leaves the stream open.
  auto refuse = [this] {
    input_stream->close();
    input_stream.reset();
    return 0;
  };
  if (in.gcount() != MIRA_HEADER_SIZE) {
    std::cout << "  error: the file ends inside its " << MIRA_HEADER_SIZE << "-byte header"
              << std::endl;
    return refuse();
  }
  if (std::memcmp(header, "VOXEL", 5) != 0) {
    std::cout << "  error: expected VOXEL at the start of the file" << std::endl;
    return refuse();
  }
  // Bytes 6 and 7 hold a little-endian version that is printed and never checked.
  std::cout << "  version: " << (header[6] | header[7] << 8) << std::endl;
  int d = get_big16(header + 8);
  int w = get_big16(header + 10);
  int h = get_big16(header + 12);
  std::cout << "  dimensions (d x h x w): " << d << " x " << h << " x " << w << std::endl;
  uint32_t header_size = get_little32(header + 16);
  uint32_t data_offset = get_little32(header + 20);
  // Guards the unsigned subtraction below, which would otherwise wrap to a huge skip.
  if (data_offset < header_size) {
    std::cout << "  error: data offset " << data_offset << " lies before the end of the "
              << header_size << "-byte header" << std::endl;
    return refuse();
  }
  if (!check_dimensions(w, h, d)) return refuse();

  voxels->init(w, h, d, with_types);
  // The axis arrays are not kept.
  in.ignore(std::streamsize(data_offset - header_size));
  int n = voxels->nr_voxels;
  unsigned char* v = voxels->voxels.get();
  in.read(reinterpret_cast<char*>(v), n);
  int64_t count = 0;
  // Only 255 becomes 1, and every non-zero byte is counted: the bytes 0, 255, 7 become 0, 1, 7
  // with a count of 2.
  for (int i = 0; i < n; i++) {
    if (v[i] == 0) continue;
    count++;
    if (v[i] == 255) v[i] = 1;
  }
  std::cout << "  read " << count << " voxels" << std::endl;
  // The types are derived from the loaded bytes before the references are told that the grid
  // changed.
  voxels->set_types();
  voxels->notify_refs();
  input_stream->close();
  input_stream.reset();
  return 1;
}
