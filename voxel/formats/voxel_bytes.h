#ifndef KESTRUM_VOXEL_FORMATS_VOXEL_BYTES_H
#define KESTRUM_VOXEL_FORMATS_VOXEL_BYTES_H

#include <cstdint>
#include <ostream>

// The one-byte-per-voxel data of the HIPS, mira and raw formats.
enum class SetByte {
  ANY_SET_IS_255,  // 0xFF for every non-zero voxel (HIPS)
  NEGATED          // 256 - byte: 0 stays 0, 1 becomes 255 (mira, raw)
};

// Writes src[0 .. n-1] converted as asked, in a few large writes.
void write_voxel_bytes(std::ostream& out, const unsigned char* src, int64_t n, SetByte mode);

#endif
