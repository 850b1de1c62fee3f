// Block schematic: an NBT structure, written uncompressed and then gzipped
// into its place.
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "VoxelFile.h"
#include "Voxels.h"

namespace {

enum {
  TAG_END = 0,
  TAG_SHORT = 2,
  TAG_BYTE_ARRAY = 7,
  TAG_STRING = 8,
  TAG_LIST = 9,
  TAG_COMPOUND = 10
};

constexpr int MAX_EXTENT = 32767;
constexpr int CHUNK = 16384;

// A temporary file beside the output, created exclusively so that no existing
// file or planted link is ever written through.
std::unique_ptr<OutputFile> create_temporary(const std::string& filespec, std::string* name) {
  for (int attempt = 0; attempt < 100; attempt++) {
    *name = filespec + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    int error = 0;
    std::unique_ptr<OutputFile> file = OutputFile::create(*name, true, &error);
    if (file || error != EEXIST) return file;
  }
  return nullptr;
}

// Gzips source into target the way zlib's gzip file functions would write it
// (default level, no name, no time). Prints the reason and returns 0 on failure.
int gzip_file(std::istream& source, std::ostream& target) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    std::cout << "gzip compression failed" << std::endl;
    return 0;
  }
  char in_buffer[CHUNK];
  unsigned char out_buffer[CHUNK];
  int result = 1;
  for (int flush = Z_NO_FLUSH; flush != Z_FINISH && result;) {
    source.read(in_buffer, CHUNK);
    if (source.bad() || (source.fail() && !source.eof())) {
      std::cout << "could not read from uncompressed schematic file" << std::endl;
      result = 0;
      break;
    }
    flush = source.eof() ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = reinterpret_cast<Bytef*>(in_buffer);
    z.avail_in = static_cast<uInt>(source.gcount());
    do {
      z.next_out = out_buffer;
      z.avail_out = CHUNK;
      int status = deflate(&z, flush);
      target.write(reinterpret_cast<const char*>(out_buffer), CHUNK - z.avail_out);
      if (status == Z_STREAM_ERROR || !target) {
        std::cout << "gzip compression failed" << std::endl;
        result = 0;
        break;
      }
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return result;
}

}  // namespace

void VoxelFile::write_short(int value) {
  output_stream->put(static_cast<char>((value >> 8) & 0xFF));
  output_stream->put(static_cast<char>(value & 0xFF));
}

void VoxelFile::write_int(int value) {
  unsigned v = static_cast<unsigned>(value);
  for (int shift = 24; shift >= 0; shift -= 8) output_stream->put(static_cast<char>(v >> shift));
}

void VoxelFile::write_string(const char* text) {
  int length = static_cast<int>(std::strlen(text));
  write_short(length);
  output_stream->write(text, length);
}

int VoxelFile::write_schematic() {
  std::cout << "VoxelFile::write_schematic" << std::endl;
  int w, h, d;
  voxels->get_dimensions(&w, &h, &d);
  std::cout << "  width " << w << ", height " << h << ", depth " << d << std::endl;
  // The extents are 16-bit signed fields; a larger one would be stored cut
  // and the file would not describe its own block array.
  if (w > MAX_EXTENT || h > MAX_EXTENT || d > MAX_EXTENT) {
    std::cout << "  error: a schematic holds extents up to " << MAX_EXTENT << std::endl;
    return discard_output();
  }
  std::ostream& out = *output_stream;
  auto named_tag = [&](int type, const char* name) {
    out.put(static_cast<char>(type));
    write_string(name);
  };
  named_tag(TAG_COMPOUND, "Schematic");
  named_tag(TAG_SHORT, "Width");
  write_short(w);
  named_tag(TAG_SHORT, "Length");
  write_short(h);
  named_tag(TAG_SHORT, "Height");
  write_short(d);
  named_tag(TAG_STRING, "Materials");
  write_string("Alpha");

  int n = voxels->nr_voxels;
  named_tag(TAG_BYTE_ARRAY, "Blocks");
  write_int(n);
  std::cout << "  writing " << n << " voxels" << std::endl;
  unsigned char map[256];
  map[0] = 0;
  for (int v = 1; v < 256; v++)
    map[v] = block_id_from_value ? static_cast<unsigned char>(v) : block_id;
  char chunk[CHUNK];
  const unsigned char* src = voxels->voxels.get();
  for (int i = 0; i < n; i += CHUNK) {
    int count = n - i < CHUNK ? n - i : CHUNK;
    for (int k = 0; k < count; k++) chunk[k] = static_cast<char>(map[src[i + k]]);
    out.write(chunk, count);
  }
  named_tag(TAG_BYTE_ARRAY, "Data");
  write_int(n);
  std::memset(chunk, 0, sizeof chunk);
  for (int i = 0; i < n; i += CHUNK) out.write(chunk, n - i < CHUNK ? n - i : CHUNK);
  named_tag(TAG_LIST, "Entities");
  out.put(static_cast<char>(TAG_COMPOUND));
  write_int(0);
  named_tag(TAG_LIST, "TileEntities");
  out.put(static_cast<char>(TAG_COMPOUND));
  write_int(0);
  out.put(static_cast<char>(TAG_END));
  if (!finish_output()) return 0;

  // The compressed file is built beside the output and moved over it in one
  // rename; on any failure neither it nor the uncompressed NBT stays, so no
  // file under the output name looks like a result.
  std::string temporary;
  std::unique_ptr<OutputFile> compressed = create_temporary(filespec, &temporary);
  if (!compressed) {
    std::cout << "gzip compression failed" << std::endl;
    return discard_output();
  }
  std::ifstream uncompressed(filespec, std::ios::in | std::ios::binary);
  int result = 0;
  if (!uncompressed.is_open()) {
    std::cout << "could not open uncompressed schematic file" << std::endl;
  } else if (gzip_file(uncompressed, *compressed)) {
    compressed->close();
    if (compressed->fail()) {
      std::cout << "could not close compressed file" << std::endl;
    } else if (std::rename(temporary.c_str(), filespec.c_str()) != 0) {
      std::cout << "could not rename [" << temporary << "] to [" << filespec << "]" << std::endl;
    } else {
      result = 1;
    }
  }
  uncompressed.close();
  if (result) return 1;
  compressed->discard();
  return discard_output();
}
