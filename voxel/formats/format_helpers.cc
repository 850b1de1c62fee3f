/*
 * Writes voxel bytes in chunks through a fixed 64 KiB stack buffer, and reads whitespace-separated
 * header words capped just past MAX_HEADER_WORD so that an overlong word can be caught. quote_word
 * shortens any word longer than 80 characters when it is shown in a message.
 */
#include "format_helpers.h"

#include <iomanip>
#include <iostream>

#include "VoxelFile.h"

void write_voxel_bytes(std::ostream& out, const unsigned char* src, int64_t n, SetByte mode) {
  char chunk[1 << 16];
  for (int64_t done = 0; done < n;) {
    int64_t size = n - done < int64_t(sizeof chunk) ? n - done : int64_t(sizeof chunk);
    const unsigned char* from = src + done;
    // Any nonzero byte becomes 0xFF; the other mode negates each byte, so 1 becomes 0xFF and 0
    // stays 0.
    if (mode == SetByte::ANY_SET_IS_255) {
      for (int64_t i = 0; i < size; i++) chunk[i] = static_cast<char>(from[i] ? 0xFF : 0);
    } else {
      for (int64_t i = 0; i < size; i++) chunk[i] = static_cast<char>(-from[i]);
    }
    out.write(chunk, size);
    done += size;
  }
}

std::string quote_word(const std::string& word) {
  constexpr size_t shown = 80;
  return word.size() <= shown ? word : word.substr(0, shown) + "...";
}

namespace {

// The word, bounded one byte beyond the limit so that a longer one shows.
void read_bounded_word(std::istream& in, std::string& word) {
  in >> std::setw(MAX_HEADER_WORD + 1) >> word;
}

}  // namespace

bool read_header_word(std::istream& in, std::string& word) {
  read_bounded_word(in, word);
  if (word.size() <= MAX_HEADER_WORD) return true;
  std::cout << "  error: header word [" << quote_word(word) << "] is longer than "
            << MAX_HEADER_WORD << " bytes" << std::endl;
  // The failbit makes later extraction from in fail as well.
  in.setstate(std::ios::failbit);
  return false;
}

int read_magic_word(VoxelFile& file, const std::string& magic) {
  std::string word;
  read_bounded_word(*file.input_stream, word);
  if (word == magic) return 1;
  std::cout << "Error: first line reads [" << quote_word(word) << "] instead of [" << magic << "]"
            << std::endl;
  // On a mismatch the file's input stream is dropped.
  file.input_stream.reset();
  return 0;
}
