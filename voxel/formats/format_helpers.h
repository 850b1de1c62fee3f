#ifndef KESTRUM_VOXEL_FORMATS_FORMAT_HELPERS_H
#define KESTRUM_VOXEL_FORMATS_FORMAT_HELPERS_H

#include <cstdint>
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

// Reads the first word of the input and returns 1 when it is magic; otherwise
// prints "Error: first line reads [word] instead of [magic]", releases the
// input stream and returns 0.
int read_magic_word(VoxelFile& file, const std::string& magic);

#endif
