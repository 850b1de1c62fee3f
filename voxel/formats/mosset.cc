// The mosset format: a short text header, then run-length voxel bytes.
#include <iostream>
#include <limits>

#include "VoxelFile.h"
#include "format_helpers.h"
#include "Voxels.h"

int VoxelFile::write_mosset() {
  int w, h, d;
  voxels->get_dimensions(&w, &h, &d);
  std::ostream& out = *output_stream;
  const Vector& t = voxels->translate;
  // The keyword lines end with "data"; read_mosset accepts them in any order.
  out << "#mosset 1" << std::endl;
  out << "dim " << d << " " << h << " " << w << std::endl;
  out << "translate " << t.x << " " << t.y << " " << t.z << std::endl;
  out << "scale " << voxels->scale << std::endl;
  out << "data" << std::endl;

  int n = voxels->nr_voxels;
  int64_t set_count = 0;
  // Bytes are stored unmasked and uninverted, and every non-zero voxel adds to set_count.
  int64_t bytes = write_runs(voxels->voxels.get(), n, 0xFF, false, &set_count);
  // The summary is printed only once the output has been finished successfully.
  if (!finish_output()) return 0;
  std::cout << "Wrote " << set_count << " set voxels out of " << n << ", in " << bytes
            << " bytes" << std::endl;
  return 1;
}

int VoxelFile::read_mosset() {
  if (!read_magic_word(*this, "#mosset")) return 0;
  std::istream& in = *input_stream;
  std::string word;
  // The version is only printed and never checked.
  int version = 0;
  in >> version;
  std::cout << "reading mosset version " << version << std::endl;

  // A depth of -1 marks a header that had no dim line.
  int depth = -1, height = 0, width = 0;
  Vector translate(0, 0, 0);
  double scale = 1.0;
  for (;;) {
    // This check runs before each word, so a failed number read after dim, translate or scale ends
    // the header with an error.
    if (in.fail() || in.eof()) {
      std::cout << "  error reading header" << std::endl;
      return 0;
    }
    word.clear();
    if (!read_header_word(in, word)) return 0;
    if (word == "data") break;
    if (word == "dim") {
      in >> depth >> height >> width;
    } else if (word == "translate") {
      in >> translate.x >> translate.y >> translate.z;
    } else if (word == "scale") {
      in >> scale;
    } else if (in) {
      std::cout << "  unrecognized keyword [" << quote_word(word) << "], skipping" << std::endl;
      // The rest of the line is skipped, so an unknown keyword's values are not taken for
      // keywords.
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
  }
  if (depth == -1) {
    std::cout << "  missing dimension in header" << std::endl;
    return 0;
  }
  if (!check_dimensions(width, height, depth)) return 0;
  voxels->init(width, height, depth, with_types);
  voxels->translate = translate;
  voxels->scale = scale;

  // Skipping this one byte makes the first run pair start right after the "data" line.
  in.get();  // the line feed after "data"
  int64_t set_count = 0;
  // A count value of -1 counts every non-zero byte; read_runs gives 0 when a run would pass the
  // end of the grid.
  if (!read_runs(voxels->voxels.get(), voxels->nr_voxels, RUNS_PLAIN, -1, &set_count)) return 0;
  input_stream->close();
  std::cout << "  read " << set_count << " voxels" << std::endl;
  voxels->set_types();
  voxels->notify_refs();
  return 1;
}
