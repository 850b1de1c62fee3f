// NRRD volumes of raw unsigned bytes.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "VoxelFile.h"
#include "Voxels.h"
#include "format_helpers.h"

int VoxelFile::write_nrrd() {
  std::cout << "VoxelFile::write_nrrd" << std::endl;
  int w, h, d;
  voxels->get_dimensions(&w, &h, &d);
  // NRRD readers refuse an axis of size 0, and the step below would divide by
  // it: such a grid is not written at all.
  if (w == 0 || h == 0 || d == 0) {
    std::cout << "  error: an NRRD file cannot hold an extent of 0 (d x h x w: " << d << " x " << h
              << " x " << w << ")" << std::endl;
    return discard_output();
  }
  int m = std::max(w, std::max(h, d));
  double step = voxels->scale / m;
  const Vector& t = voxels->translate;
  std::ostream& out = *output_stream;
  out << "NRRD0004" << std::endl;
  out << "# " << comment << std::endl;
  out << "type: uchar" << std::endl;
  out << "dimension: 3" << std::endl;
  out << "space: right-anterior-superior" << std::endl;
  out << "sizes: " << d << " " << w << " " << h << std::endl;
  out << "kinds: space space space" << std::endl;
  out << "space directions: (" << -step << ",0,0) (0," << -step << ",0) (0,0," << step << ")"
      << std::endl;
  out << "encoding: raw" << std::endl;
  out << "space origin: (" << -t.x << "," << -t.y << "," << t.z << ")" << std::endl;
  out << "space units: \"mm\" \"mm\" \"mm\"" << std::endl;
  out << std::endl;

  unsigned char identity[256];
  for (int v = 0; v < 256; v++) identity[v] = static_cast<unsigned char>(v);
  if (!write_x_fastest(identity)) return 0;
  return finish_output();
}

namespace {

// A header line is never longer than this; a file that holds a longer one
// (a binary file, a device) is refused before it can fill the memory.
constexpr size_t MAX_HEADER_LINE = 1 << 20;

// Reads up to the next line feed (not kept). False when the stream holds no
// further line or the line is too long.
bool read_header_line(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  using traits = std::streambuf::traits_type;
  for (;;) {
    int c = buf->sbumpc();
    if (traits::eq_int_type(c, traits::eof())) {
      in.setstate(std::ios::eofbit);
      return !line.empty();
    }
    if (c == '\n') return true;
    if (line.size() == MAX_HEADER_LINE) {
      in.setstate(std::ios::failbit);
      return false;
    }
    line += static_cast<char>(c);
  }
}

// The integers of a field value, as many as it begins with (at most count);
// values beyond 64 bits are clamped so that the range check refuses them.
int read_integers(const std::string& value, int64_t* numbers, int count) {
  const char* p = value.c_str();
  int n = 0;
  while (n < count) {
    char* end;
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    if (end == p) break;
    numbers[n++] = v;
    p = end;
  }
  return n;
}

const char* const blanks = " \t\r\n\v\f";

// The first word of a field value, or empty.
std::string first_word(const std::string& value) {
  size_t start = value.find_first_not_of(blanks);
  if (start == std::string::npos) return "";
  size_t end = value.find_first_of(blanks, start);
  return value.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A field value without its surrounding blanks, for messages.
std::string trimmed(const std::string& value) {
  size_t start = value.find_first_not_of(blanks);
  if (start == std::string::npos) return "";
  return value.substr(start, value.find_last_not_of(blanks) - start + 1);
}

}  // namespace

int VoxelFile::read_nrrd() {
  std::istream& in = *input_stream;
  std::string line;
  read_header_line(in, line);
  if (line.compare(0, 7, "NRRD000") != 0) {
    std::cout << "Error: first line reads [" << quote_word(line) << "] instead of 'NRRD000<n>'"
              << std::endl;
    input_stream->close();
    input_stream.reset();
    return 0;
  }

  int64_t sizes[3];
  bool have_sizes = false;
  for (;;) {
    if (!read_header_line(in, line)) {
      std::cout << "Error reading [" << base_name << "]" << std::endl;
      return 0;
    }
    if (line.empty()) break;
    if (line[0] == '#') continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    if (name == "dimension") {
      int64_t dimension;
      bool number = read_integers(value, &dimension, 1) == 1;
      if (!number || dimension != 3) {
        std::cout << "Error: no support for dimension ["
                  << (number ? std::to_string(dimension) : quote_word(trimmed(value)))
                  << "], only for dimension = 3" << std::endl;
        return 0;
      }
      std::cout << "  dimension: " << dimension << std::endl;
    } else if (name == "type" || name == "encoding") {
      const char* wanted = name == "type" ? "uchar" : "raw";
      std::string word = first_word(value);
      if (word != wanted) {
        std::cout << "Error: no support for " << name << " [" << quote_word(word) << "], only for "
                  << name << " = " << wanted << std::endl;
        return 0;
      }
      std::cout << "  " << name << ": " << word << std::endl;
    } else if (name == "sizes") {
      if (read_integers(value, sizes, 3) != 3) {
        std::cout << "Error: cannot read three sizes from [" << quote_word(trimmed(value)) << "]"
                  << std::endl;
        return 0;
      }
      std::cout << "  sizes: " << sizes[0] << " " << sizes[1] << " " << sizes[2] << std::endl;
      if (sizes[0] != sizes[1] || sizes[0] != sizes[2]) {
        std::cout << "Error: only support for voxel models with width = height = depth"
                  << std::endl;
        return 0;
      }
      if (!check_dimensions(sizes[0], sizes[1], sizes[2])) return 0;
      have_sizes = true;
    } else {
      std::cout << "- ignoring parameter [" << quote_word(name) << "]" << std::endl;
    }
  }
  if (!have_sizes) {
    std::cout << "Error: no sizes in the header of [" << base_name << "]" << std::endl;
    return 0;
  }

  // The file's first axis is y (width), the second z (height), the third x
  // (depth): the bytes go straight into the grid in its own index order.
  voxels->init(int(sizes[0]), int(sizes[1]), int(sizes[2]), 0);
  int n = voxels->nr_voxels;
  std::cout << "  about to read " << n << " bytes" << std::endl;
  in.read(reinterpret_cast<char*>(voxels->voxels.get()), n);
  if (in.fail() || in.eof()) {
    std::cout << "Error reading [" << base_name << "]" << std::endl;
    return 0;
  }
  input_stream->close();
  return 1;
}
