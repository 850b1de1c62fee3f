// HIPS image sequence: a text header, then one byte per voxel, 0 or 255.
#include <iostream>

#include "TimeStamp.h"
#include "VoxelFile.h"
#include "Voxels.h"
#include "format_helpers.h"

int VoxelFile::write_hips() {
  std::cout << "VoxelFile::write_hips" << std::endl;
  int w, h, d;
  voxels->get_dimensions(&w, &h, &d);
  std::ostream& out = *output_stream;
  out << "Name: " << filespec << std::endl;
  out << "Sequence: 0" << std::endl;
  out << d << std::endl;
  TimeStamp stamp;
  stamp.update();
  out << "Date/time: " << stamp.get_string() << std::endl;
  out << h << std::endl;
  out << w << std::endl;
  out << "8" << std::endl;
  out << "0" << std::endl;
  out << "0" << std::endl;
  out << "Sequence history: " << std::endl;
  out << "Comment: " << std::endl;
  out << "." << std::endl;
  // The grid's own count, not the cached one: a grid changed without telling
  // its references would otherwise be read past its end, and the data now
  // always matches the frames, rows and columns of the header.
  write_voxel_bytes(out, voxels->voxels.get(), voxels->nr_voxels, SetByte::ANY_SET_IS_255);
  return finish_output();
}
