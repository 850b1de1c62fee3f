// The vt format (voxels, then 7-bit type values, both run-length encoded) and
// the #voxel format, which only has a reader.
#include <iostream>

#include "VoxelFile.h"
#include "Voxels.h"
#include "format_helpers.h"

int VoxelFile::write_vt() {
  int w, h, d;
  voxels->get_dimensions(&w, &h, &d);
  std::ostream& out = *output_stream;
  out << "#vt" << std::endl;
  out << d << std::endl;
  out << h << std::endl;
  out << w << std::endl;
  int n = voxels->nr_voxels;
  int64_t voxel_bytes = write_runs(voxels->voxels.get(), n, 0xFF, true, nullptr);
  // A grid without type values still gets its type section, as runs of 0,
  // so that every vt file is complete.
  const unsigned char* types = voxels->has_types() ? voxels->types.get() : nullptr;
  int64_t type_bytes = write_runs(types, n, 0x7F, false, nullptr);
  if (!finish_output()) return 0;
  std::cout << "  wrote " << n << " voxels, in " << voxel_bytes << " bytes, types in " << type_bytes
            << " bytes" << std::endl;
  return 1;
}

int VoxelFile::read_vt() {
  if (!read_magic_word(*this, "#vt")) return 0;
  std::istream& in = *input_stream;
  // Read wide, so that an extent beyond int gets the limit's message.
  long long d = 0, h = 0, w = 0;
  in >> d >> h >> w;
  if (in.fail()) {
    std::cout << "  error reading header" << std::endl;
    return 0;
  }
  std::cout << "d x h x w = [" << d << " x " << h << " x " << w << "]" << std::endl;
  if (!check_dimensions(w, h, d)) return 0;
  voxels->init(static_cast<int>(w), static_cast<int>(h), static_cast<int>(d), with_types);

  in.get();  // the line feed after the width
  int n = voxels->nr_voxels;
  int64_t voxel_count = 0, type_count = 0;
  if (!read_runs(voxels->voxels.get(), n, RUNS_INVERTED, 0, &voxel_count)) return 0;
  RunStore types = voxels->types ? RUNS_TYPES : RUNS_DISCARD;
  if (!read_runs(voxels->types.get(), n, types, 0, &type_count)) return 0;
  input_stream->close();
  std::cout << "  read " << voxel_count << " voxels, " << type_count << " types" << std::endl;
  voxels->notify_refs();
  return 1;
}

int VoxelFile::read_voxel() {
  if (!read_magic_word(*this, "#voxel")) return 0;
  std::istream& in = *input_stream;
  std::string word;
  // The separators of [x0,x1][y0,y1][z0,z1] and [d,h,w] are not compared.
  char c;
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
  if (!read_header_word(in, word)) return 0;
  in >> c >> x0 >> c >> x1 >> c >> c >> y0 >> c >> y1 >> c >> c >> z0 >> c >> z1 >> c;
  long long d = 0, h = 0, w = 0;
  if (!read_header_word(in, word)) return 0;
  in >> c >> d >> c >> h >> c >> w >> c;
  std::string type;
  if (!read_header_word(in, word) || !read_header_word(in, type)) return 0;
  if (in.fail()) {
    std::cout << "  error reading header" << std::endl;
    return 0;
  }
  std::cout << "bbox [" << x0 << "," << x1 << "][" << y0 << "," << y1 << "][" << z0 << ", " << z1
            << "]\n";
  std::cout << "dim [" << d << "," << h << "," << w << "]\n";
  std::cout << "type " << type << std::endl;
  if (!check_dimensions(w, h, d)) return 0;
  voxels->init(static_cast<int>(w), static_cast<int>(h), static_cast<int>(d), with_types);

  in.get();  // the line feed after the type word
  int64_t count = 0;
  if (!read_runs(voxels->voxels.get(), voxels->nr_voxels, RUNS_PLAIN, 0, &count)) return 0;
  input_stream->close();
  std::cout << "  read " << count << " voxels" << std::endl;
  voxels->set_types();
  voxels->notify_refs();
  return 1;
}
