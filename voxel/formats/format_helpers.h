#ifndef KESTRUM_VOXEL_FORMATS_FORMAT_HELPERS_H
#define KESTRUM_VOXEL_FORMATS_FORMAT_HELPERS_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

class VoxelFile;

// The one-byte-per-voxel data of the HIPS, mira and raw formats.
enum class SetByte {
  ANY_SET_IS_255,  // 0xFF for every non-zero voxel (HIPS)
  NEGATED          // 256 - byte: 0 stays 0, 1 becomes 255 (mira, raw)
};

// Writes src[0 .. n-1] converted as asked, in a few large writes.
void write_voxel_bytes(std::ostream& out, const unsigned char* src, int64_t n, SetByte mode);

// Header words of the mosset, vt and #voxel formats are at most this long,
// so that a file without white space (a binary file under a model's name)
// is refused before its first word can fill the memory.
constexpr size_t MAX_HEADER_WORD = 1 << 20;

// A word from a file as a message quotes it: whole when it is at most 80
// characters long, else its first 80 characters followed by "...".
std::string quote_word(const std::string& word);

// Reads the next whitespace-delimited word into word, at most
// MAX_HEADER_WORD bytes of it. A longer word prints "  error: header word
// [word] is longer than 1048576 bytes", puts the stream into its failure
// state and gives false; otherwise true, also when the stream held no word.
bool read_header_word(std::istream& in, std::string& word);

// Reads the first word of the input and returns 1 when it is magic; otherwise
// prints "Error: first line reads [word] instead of [magic]", releases the
// input stream and returns 0.
int read_magic_word(VoxelFile& file, const std::string& magic);

#endif
