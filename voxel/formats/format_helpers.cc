#include "format_helpers.h"

#include <iostream>

#include "VoxelFile.h"

void write_voxel_bytes(std::ostream& out, const unsigned char* src, int64_t n, SetByte mode) {
  char chunk[1 << 16];
  for (int64_t done = 0; done < n;) {
    int64_t size = n - done < int64_t(sizeof chunk) ? n - done : int64_t(sizeof chunk);
    const unsigned char* from = src + done;
    if (mode == SetByte::ANY_SET_IS_255) {
      for (int64_t i = 0; i < size; i++) chunk[i] = static_cast<char>(from[i] ? 0xFF : 0);
    } else {
      for (int64_t i = 0; i < size; i++) chunk[i] = static_cast<char>(-from[i]);
    }
    out.write(chunk, size);
    done += size;
  }
}

int read_magic_word(VoxelFile& file, const std::string& magic) {
  std::string word;
  *file.input_stream >> word;
  if (word == magic) return 1;
  std::cout << "Error: first line reads [" << word << "] instead of [" << magic << "]" << std::endl;
  file.input_stream.reset();
  return 0;
}
