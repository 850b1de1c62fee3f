// Hostile and broken input files, each read through the library and through
// the program: the expected message, the reader's result and the exit status.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "VoxelFile.h"
#include "Voxels.h"
#include "file_state.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

// The kinds of directory entry SetUp puts at the input name: a file holding the case's bytes, a
// directory, an unreadable file, a link to nothing, two links to each other, a named pipe, and a
// link to /dev/zero.
enum class Entry { FILE, DIRECTORY, NO_PERMISSION, DANGLING_LINK, LINK_LOOP, FIFO, ENDLESS };

// One case, used by both ReaderGivesMessageAndResult and ProgramGivesMessageAndStatus on the same
// entry.
struct HostileCase {
  const char* name;
  const char* input;  // the file name given to the reader and the program
  std::string bytes;
  // Compared with whole lines of the output, not searched for as a substring.
  std::string line;  // a whole line the read prints
  int result;        // of the reader, through the library
  // Cases with -1 are skipped by the program test and read through read_voxel in the library test.
  int status;        // of the program; -1: no extension reaches this reader
  Entry entry = Entry::FILE;
};

// gtest uses this to name a case when it prints a failing parameter.
std::ostream& operator<<(std::ostream& os, const HostileCase& c) { return os << c.name; }

// The tail of every grid-limit message; 2147483647 is the largest int.
const std::string too_many = " voxels exceeds the limit of 2147483647 voxels";

// The header stops after "data\n"; cases append run bytes with with(). dims are given in the order
// d h w.
std::string mosset(const std::string& dims) {
  return "#mosset 1\ndim " + dims + "\ntranslate 0 0 0\nscale 1\ndata\n";
}
std::string vt(const std::string& d, const std::string& h, const std::string& w) {
  return "#vt\n" + d + "\n" + h + "\n" + w + "\n";
}
// The extents go comma-separated inside brackets, as in "2,2,2".
std::string voxel(const std::string& dims) {
  return "#voxel\nbbox [0,1][0,1][0,1]\ndim [" + dims + "]\ntype solid\n";
}

// With big set the high byte goes first: 0x0102 puts 1 at at and 2 at at + 1, and the other order
// without it. The string must already reach at + 1, since operator[] does not grow it.
void put16(std::string& s, size_t at, unsigned v, bool big) {
  s[at + (big ? 0 : 1)] = static_cast<char>(v >> 8);
  s[at + (big ? 1 : 0)] = static_cast<char>(v & 0xFF);
}
// Low byte first: 304 becomes the bytes 0x30, 0x01, 0, 0.
void put_little32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) s[at + i] = static_cast<char>(v >> (8 * i));
}
// A mira header of the given extents, header size and data offset, without
// the axis arrays.
std::string mira_header(unsigned d, unsigned w, unsigned h, uint32_t header_size, uint32_t offset) {
  std::string s(256, '\0');
  s.replace(0, 6, "VOXEL\x1a");
  // The extents go in the order d, w, h. With header size 256 and offset 304, mira_data_ends fills
  // the 48 bytes between with zeros before its data.
  put16(s, 8, d, true);
  put16(s, 10, w, true);
  put16(s, 12, h, true);
  put_little32(s, 16, header_size);
  put_little32(s, 20, offset);
  return s;
}

// The version line, a title, the data format, the dataset line, and then the given keywords and
// values. The format defaults to ASCII, and vtk_binary passes BINARY.
std::string vtk(const std::string& keywords, const std::string& values,
                const std::string& format = "ASCII") {
  return "# vtk DataFile Version 3.0\nhostile title\n" + format + "\nDATASET STRUCTURED_POINTS\n" +
         keywords + values;
}
// 2 x 2 x 2 points declared as POINT_DATA 8, without a LOOKUP_TABLE line; cases add that line when
// they need it.
const std::string vtk_keywords =
    "DIMENSIONS 2 2 2\nORIGIN 0 0 0\nSPACING 1 1 1\nPOINT_DATA 8\n"
    "SCALARS voxel_data unsigned_char\n";
std::string vtk_dims(const std::string& dims) {
  // Used only by cases that expect refusal at DIMENSIONS, so the two values never have to fill a
  // grid.
  return vtk("DIMENSIONS " + dims + "\nLOOKUP_TABLE default\n", "0 128\n");
}

std::string nrrd(const std::string& fields) {
  // The given fields sit between dimension and encoding, and the empty line ends the header.
  return "NRRD0004\ntype: uchar\ndimension: 3\n" + fields + "encoding: raw\n\n";
}

std::string crlf(std::string s) {
  std::string out;
  for (char c : s) {
    // A carriage return is put before every line feed: "a\nb\n" becomes "a\r\nb\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Reproducible random bytes whose first line is the eight-byte word
// random_word(), so that the readers' messages can name it.
std::string random_bytes() {
  // The fixed seed gives the same 600 bytes on every run, so the expected messages do not change.
  std::mt19937 generator(20261215);
  std::string s(600, '\0');
  for (char& c : s) c = static_cast<char>(generator());
  for (int i = 0; i < 8; i++) {
    // Whitespace and NUL among the first eight bytes become 'x' and byte 8 becomes a newline, so
    // the first word is exactly those eight bytes.
    if (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '\0') s[i] = 'x';
  }
  s[8] = '\n';
  return s;
}
// Builds all 600 bytes again; the generator is seeded the same way, so the word matches the case's
// bytes.
std::string random_word() { return random_bytes().substr(0, 8); }

std::string with(std::string s, const std::string& tail) { return s + tail; }

// Header words up to 1 MiB are read; a message quotes the first 80 bytes.
const size_t max_word = 1 << 20;
std::string word_of(size_t n, char c = 'w') { return std::string(n, c); }
// Up to 80 bytes are shown as they are; beyond that the first 80 are followed by "...", so
// shown(81) is 80 'w' and "...".
std::string shown(size_t n, char c = 'w') {
  return n <= 80 ? word_of(n, c) : word_of(80, c) + "...";
}
// 1048576 is 1 << 20, the same as max_word.
const std::string too_long = "] is longer than 1048576 bytes";

// Grouped by reader. result 1 means the library read succeeded, and status 0 means the program
// went on to write thinned.mosset. Data that ends early after a good header is still read:
// mosset_data_ends, one run of four in a grid of eight, gets result 1. A run whose count passes
// the end of the grid is refused after Voxels::init. Lengths 80 and 81 lie on either side of the
// quoting limit, and max_word and max_word + 1 on either side of the word limit.
const HostileCase cases[] = {
    // mosset
    {"mosset_empty", "input.mosset", "", "Error: first line reads [] instead of [#mosset]", 0, 1},
    {"mosset_wrong_magic", "input.mosset", vt("2", "2", "2"),
     "Error: first line reads [#vt] instead of [#mosset]", 0, 1},
    {"mosset_huge", "input.mosset", mosset("2000 2000 2000"),
     "  error: grid of 2000 x 2000 x 2000" + too_many, 0, 1},
    {"mosset_beyond_int", "input.mosset", mosset("3000000000 1 1"), "  error reading header", 0, 1},
    {"mosset_negative", "input.mosset", mosset("-2 3 4"),
     "  error: negative dimension (d x h x w: -2 x 3 x 4)", 0, 1},
    {"mosset_overflowing", "input.mosset", mosset("1 65536 65536"),
     "  error: grid of 1 x 65536 x 65536" + too_many, 0, 1},
    // No voxels, but a slice beyond the int fields of the grid.
    {"mosset_zero_extent_huge_slice", "input.mosset", mosset("0 65536 65536"),
     "  error: grid of 0 x 65536 x 65536" + too_many, 0, 1},
    {"mosset_header_ends", "input.mosset", "#mosset 1\ndim 2 2", "  error reading header", 0, 1},
    {"mosset_no_data_line", "input.mosset", "#mosset 1\ndim 2 2 2\nscale 1\n",
     "  error reading header", 0, 1},
    {"mosset_data_ends", "input.mosset", with(mosset("2 2 2"), "\x01\x04"), "  read 4 voxels", 1,
     0},
    {"mosset_run_past_end", "input.mosset", with(mosset("2 2 2"), "\x01\x09"),
     "Voxels::init(2, 2, 2, 0)", 0, 1},
    // The carriage return is the byte dropped after "data"; the line feed is
    // taken as the first value byte.
    {"mosset_crlf", "input.mosset", with(crlf(mosset("2 2 2")), "\x01\x08"), "  read 1 voxels", 1,
     0},
    {"mosset_random", "input.mosset", random_bytes(),
     "Error: first line reads [" + random_word() + "] instead of [#mosset]", 0, 1},
    {"mosset_magic_of_80", "input.mosset", word_of(80) + "\n",
     "Error: first line reads [" + shown(80) + "] instead of [#mosset]", 0, 1},
    {"mosset_magic_of_81", "input.mosset", word_of(81) + " 1\n",
     "Error: first line reads [" + shown(81) + "] instead of [#mosset]", 0, 1},
    {"mosset_without_blanks", "input.mosset", word_of(3 * max_word),
     "Error: first line reads [" + shown(3 * max_word) + "] instead of [#mosset]", 0, 1},
    {"mosset_keyword_of_1_mib", "input.mosset",
     "#mosset 1\n" + word_of(max_word, 'k') + " x\n" + mosset("2 2 2").substr(10) + "\x01\x08",
     "  unrecognized keyword [" + shown(max_word, 'k') + "], skipping", 1, 0},
    {"mosset_keyword_beyond_1_mib", "input.mosset",
     "#mosset 1\n" + word_of(max_word + 1, 'k') + "\n" + mosset("2 2 2").substr(10),
     "  error: header word [" + shown(max_word + 1, 'k') + too_long, 0, 1},

    // vt
    {"vt_empty", "input.vt", "", "Error: first line reads [] instead of [#vt]", 0, 1},
    {"vt_wrong_magic", "input.vt", mosset("2 2 2"),
     "Error: first line reads [#mosset] instead of [#vt]", 0, 1},
    {"vt_huge", "input.vt", vt("2000", "2000", "2000"),
     "  error: grid of 2000 x 2000 x 2000" + too_many, 0, 1},
    {"vt_beyond_int", "input.vt", vt("3000000000", "1", "1"),
     "  error: grid of 3000000000 x 1 x 1" + too_many, 0, 1},
    {"vt_negative", "input.vt", vt("-1", "2", "2"),
     "  error: negative dimension (d x h x w: -1 x 2 x 2)", 0, 1},
    {"vt_overflowing", "input.vt", vt("65536", "65536", "1"),
     "  error: grid of 65536 x 65536 x 1" + too_many, 0, 1},
    {"vt_header_ends", "input.vt", "#vt\n2\n2", "  error reading header", 0, 1},
    {"vt_data_ends", "input.vt", with(vt("2", "2", "2"), std::string("\0\x04", 2)),
     "  read 4 voxels, 0 types", 1, 0},
    {"vt_run_past_end", "input.vt", with(vt("2", "2", "2"), std::string("\0\x09", 2)),
     "Voxels::init(2, 2, 2, 0)", 0, 1},
    {"vt_type_run_past_end", "input.vt", with(vt("2", "2", "2"), std::string("\0\x08\x04\x09", 4)),
     "Voxels::init(2, 2, 2, 0)", 0, 1},
    // As in mosset, the line feed of the last header line is taken as a value
    // byte and every later pair is shifted by one byte.
    {"vt_crlf", "input.vt", with(crlf(vt("2", "2", "2")), std::string("\0\x08\x04\x08", 4)),
     "  read 0 voxels, 0 types", 1, 0},
    {"vt_random", "input.vt", random_bytes(),
     "Error: first line reads [" + random_word() + "] instead of [#vt]", 0, 1},
    {"vt_magic_of_81", "input.vt", word_of(81) + "\n2\n2\n2\n",
     "Error: first line reads [" + shown(81) + "] instead of [#vt]", 0, 1},
    {"vt_without_blanks", "input.vt", word_of(3 * max_word),
     "Error: first line reads [" + shown(3 * max_word) + "] instead of [#vt]", 0, 1},

    // #voxel, read directly (no extension reaches it)
    {"voxel_empty", "input.vox", "", "Error: first line reads [] instead of [#voxel]", 0, -1},
    {"voxel_huge", "input.vox", voxel("2000,2000,2000"),
     "  error: grid of 2000 x 2000 x 2000" + too_many, 0, -1},
    {"voxel_negative", "input.vox", voxel("2,-3,2"),
     "  error: negative dimension (d x h x w: 2 x -3 x 2)", 0, -1},
    {"voxel_overflowing", "input.vox", voxel("65536,1,65536"),
     "  error: grid of 65536 x 1 x 65536" + too_many, 0, -1},
    {"voxel_header_ends", "input.vox", "#voxel\nbbox [0,1][0,1]", "  error reading header", 0, -1},
    {"voxel_data_ends", "input.vox", with(voxel("2,2,2"), std::string("\0\x04", 2)),
     "  read 4 voxels", 1, -1},
    {"voxel_run_past_end", "input.vox", with(voxel("2,2,2"), "\x01\x09"),
     "Voxels::init(2, 2, 2, 0)", 0, -1},

    {"voxel_random", "input.vox", random_bytes(),
     "Error: first line reads [" + random_word() + "] instead of [#voxel]", 0, -1},
    {"voxel_magic_of_81", "input.vox", word_of(81),
     "Error: first line reads [" + shown(81) + "] instead of [#voxel]", 0, -1},
    {"voxel_type_word_of_1_mib", "input.vox",
     "#voxel\nbbox [0,1][0,1][0,1]\ndim [2,2,2]\ntype " + word_of(max_word, 't') + "\n\x01\x08",
     "  read 0 voxels", 1, -1},
    {"voxel_type_word_beyond_1_mib", "input.vox",
     "#voxel\nbbox [0,1][0,1][0,1]\ndim [2,2,2]\ntype " + word_of(max_word + 1, 't') + "\n",
     "  error: header word [" + shown(max_word + 1, 't') + too_long, 0, -1},

    // mira; its extents are unsigned 16-bit fields and cannot be negative
    {"mira_empty", "input.mira", "", "  error: the file ends inside its 256-byte header", 0, 1},
    {"mira_shorter_than_header", "input.mira", mira_header(2, 2, 2, 256, 304).substr(0, 100),
     "  error: the file ends inside its 256-byte header", 0, 1},
    {"mira_wrong_magic", "input.mira", "VOXEM" + mira_header(2, 2, 2, 256, 304).substr(5),
     "  error: expected VOXEL at the start of the file", 0, 1},
    {"mira_offset_below_header", "input.mira", mira_header(2, 2, 2, 256, 100) + std::string(56, 1),
     "  error: data offset 100 lies before the end of the 256-byte header", 0, 1},
    {"mira_huge_overflowing", "input.mira", mira_header(65535, 65535, 65535, 256, 256),
     "  error: grid of 65535 x 65535 x 65535" + too_many, 0, 1},
    {"mira_data_ends", "input.mira",
     mira_header(2, 2, 2, 256, 304) + std::string(48, 0) + "\xff\xff\xff", "  read 3 voxels", 1, 0},
    {"mira_random", "input.mira", random_bytes(),
     "  error: expected VOXEL at the start of the file", 0, 1},

    // VTK
    {"vtk_empty", "input.vtk", "", "Error: no [vtk] version line in [input.vtk]", 0, 1},
    {"vtk_header_ends", "input.vtk", "# vtk DataFile Version 3.0\nhostile title\n",
     "Error: [input.vtk] ends before its data format line", 0, 1},
    {"vtk_binary", "input.vtk", vtk(vtk_keywords + "LOOKUP_TABLE default\n", "", "BINARY"),
     "Error: only support for VTK ASCII for now", 0, 1},
    {"vtk_without_dimensions", "input.vtk", vtk("SPACING 1 1 1\nLOOKUP_TABLE default\n", "0 1 1\n"),
     "  done, read 0 voxels", 1, 0},
    {"vtk_without_lookup_table", "input.vtk", vtk(vtk_keywords, "0 1 1 0\n"),
     "Error: [input.vtk] ends before [LOOKUP_TABLE]", 0, 1},
    {"vtk_huge", "input.vtk", vtk_dims("2000 2000 2000"),
     "  error: grid of 2000 x 2000 x 2000" + too_many, 0, 1},
    {"vtk_negative", "input.vtk", vtk_dims("-1 2 2"),
     "  error: negative dimension (d x h x w: -1 x 2 x 2)", 0, 1},
    {"vtk_overflowing", "input.vtk", vtk_dims("65536 65536 1"),
     "  error: grid of 65536 x 1 x 65536" + too_many, 0, 1},
    {"vtk_dimensions_unreadable", "input.vtk", vtk_dims("two 2 2"),
     "Error: DIMENSIONS in [input.vtk] does not hold three integers", 0, 1},
    {"vtk_data_ends", "input.vtk", vtk(vtk_keywords + "LOOKUP_TABLE default\n", "128 0 128\n"),
     "  done, read 3 voxels", 1, 0},
    {"vtk_crlf", "input.vtk",
     crlf(vtk(vtk_keywords + "LOOKUP_TABLE default\n", "0 1 0 1 1 0 1 0\n")),
     "  done, read 8 voxels", 1, 0},
    {"vtk_random", "input.vtk", random_bytes(), "Error: no [vtk] version line in [input.vtk]", 0,
     1},

    // NRRD
    {"nrrd_empty", "input.nrrd", "", "Error: first line reads [] instead of 'NRRD000<n>'", 0, 1},
    {"nrrd_wrong_magic", "input.nrrd", "NRRX0004\nsizes: 2 2 2\n\n",
     "Error: first line reads [NRRX0004] instead of 'NRRD000<n>'", 0, 1},
    {"nrrd_unequal_sizes", "input.nrrd", nrrd("sizes: 64 64 32\n"),
     "Error: only support for voxel models with width = height = depth", 0, 1},
    {"nrrd_huge_sizes", "input.nrrd", nrrd("sizes: 2000 2000 2000\n"),
     "  error: grid of 2000 x 2000 x 2000" + too_many, 0, 1},
    {"nrrd_overflowing_sizes", "input.nrrd", nrrd("sizes: 2048 2048 2048\n"),
     "  error: grid of 2048 x 2048 x 2048" + too_many, 0, 1},
    {"nrrd_negative_sizes", "input.nrrd", nrrd("sizes: -2 -2 -2\n"),
     "  error: negative dimension (d x h x w: -2 x -2 x -2)", 0, 1},
    {"nrrd_missing_sizes", "input.nrrd", nrrd(""), "Error: no sizes in the header of [input]", 0,
     1},
    {"nrrd_sizes_unreadable", "input.nrrd", nrrd("sizes: a b c\n"),
     "Error: cannot read three sizes from [a b c]", 0, 1},
    {"nrrd_dimension_unreadable", "input.nrrd", "NRRD0004\ndimension: three\n\n",
     "Error: no support for dimension [three], only for dimension = 3", 0, 1},
    {"nrrd_type_without_word", "input.nrrd", "NRRD0004\ntype:\n\n",
     "Error: no support for type [], only for type = uchar", 0, 1},
    {"nrrd_header_to_end_of_file", "input.nrrd", "NRRD0004\ntype: uchar\nsizes: 2 2 2\n",
     "Error reading [input]", 0, 1},
    {"nrrd_data_ends", "input.nrrd", nrrd("sizes: 2 2 2\n") + "\x01\x01\x01",
     "Error reading [input]", 0, 1},
    // The line that holds only a carriage return does not end the header,
    // which then runs into the data and up to the end of the file.
    {"nrrd_crlf", "input.nrrd", crlf(nrrd("sizes: 2 2 2\n")) + std::string(8, 1),
     "Error reading [input]", 0, 1},
    {"nrrd_first_line_of_81", "input.nrrd", word_of(81) + "\nsizes: 2 2 2\n\n",
     "Error: first line reads [" + shown(81) + "] instead of 'NRRD000<n>'", 0, 1},
    {"nrrd_random", "input.nrrd", random_bytes(),
     "Error: first line reads [" + random_word() + "] instead of 'NRRD000<n>'", 0, 1},

    // Inputs that cannot be read at all
    {"directory", "input.mosset", "", "Error opening [input.mosset]", 0, 1, Entry::DIRECTORY},
    {"no_permission", "input.mosset", mosset("2 2 2"), "Error opening [input.mosset]", 0, 1,
     Entry::NO_PERMISSION},
    {"dangling_link", "input.mosset", "", "Error opening [input.mosset]", 0, 1,
     Entry::DANGLING_LINK},
    {"link_loop", "input.vt", "", "Error opening [input.vt]", 0, 1, Entry::LINK_LOOP},
    // Neither may hang the program: a FIFO blocks its open, a device never ends.
    {"fifo", "input.mosset", "", "Error opening [input.mosset]", 0, 1, Entry::FIFO},
    {"endless_device", "input.vtk", "", "Error opening [input.vtk]", 0, 1, Entry::ENDLESS},
};

// Each test builds its entry in SetUp and takes a snapshot of the directory. Both tests then
// compare the directory with that snapshot, so neither the reader nor the program may change the
// input or leave files behind.
class HostileInput : public testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    const HostileCase& c = GetParam();
    // Each test has its own TempDir, so the entries of different cases never meet.
    fs::path path = dir.path() / c.input;
    switch (c.entry) {
      case Entry::FILE:
        write_file(path.string(), c.bytes);
        break;
      case Entry::DIRECTORY:
        fs::create_directory(path);
        break;
      case Entry::NO_PERMISSION:
        if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root from reading";
        write_file(path.string(), c.bytes);
        // With no permission bits the open fails for any user but root, which is why root skipped
        // above.
        fs::permissions(path, fs::perms::none);
        break;
      case Entry::DANGLING_LINK:
        // The relative target does not exist inside the temporary directory, so the link is
        // dangling.
        fs::create_symlink("missing/model.mosset", path);
        break;
      case Entry::LINK_LOOP:
        fs::create_symlink("loop.vt", path);
        // The input links to loop.vt and loop.vt links back to the input, so resolving either
        // never reaches a file and the open fails.
        fs::create_symlink(c.input, dir.path() / "loop.vt");
        break;
      case Entry::FIFO:
        // A named pipe with no writer; opening it for reading could block, and the case requires
        // the reader not to hang.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
      case Entry::ENDLESS:
        // /dev/zero yields zero bytes without end.
        fs::create_symlink("/dev/zero", path);
        break;
    }
    // The snapshot is taken after the entry is made, so the entry itself is part of what must stay
    // unchanged.
    before = directory_state(dir.path());
  }

  // The read as the driver does it (without type values), or read_voxel
  // called directly for "#voxel".
  int read_through_library(std::string* output) {
    const HostileCase& c = GetParam();
    // The reader is given the bare file name, so the working directory is moved into the temporary
    // directory for the read.
    ChangeDir in(dir.path());
    std::string name = c.input;
    // VoxelFile takes the name without its extension: "input.mosset" gives "input".
    std::string base = name.substr(0, name.rfind('.'));
    Voxels grid;
    VoxelFile file(&grid, base);
    file.with_types = 0;
    int result = -1;
    *output = capture_stdout([&] {
      if (c.status == -1) {
        file.open_for_reading(FILE_TYPE_VOX);
        // If the open left no stream, the case counts as a failed read with result 0 and
        // read_voxel is not called.
        result = file.input_stream ? file.read_voxel() : 0;
      } else {
        // The file type comes from the text after the last '.', "mosset" for "input.mosset", as
        // the program would choose it.
        file.open_for_reading(VoxelFile::get_file_type(name.substr(name.rfind('.') + 1)));
        result = file.read_filespec(name);
      }
    });
    return result;
  }

  // Made with the fixture, so it exists before SetUp runs.
  TempDir dir;
  // Entries by name as directory_state recorded them after SetUp.
  std::map<std::string, EntryState> before;
};

// The expected line is printed whole, and a failed read prints no success
// line after it.
void expect_line(const std::string& output, const HostileCase& c) {
  std::vector<std::string> lines = text_lines(output);
  auto at = std::find(lines.begin(), lines.end(), c.line);
  // ASSERT_NE returns only from this helper; the calling test goes on to its own checks.
  ASSERT_NE(at, lines.end()) << "missing line [" << c.line << "] in:\n" << output;
  if (c.result == 0) {
    for (auto later = at + 1; later != lines.end(); ++later) {
      // rfind(prefix, 0) == 0 tests whether a line starts with the prefix, so no line after the
      // message may report a successful read.
      EXPECT_NE(later->rfind("  read ", 0), 0u) << output;
      EXPECT_NE(later->rfind("  done, read ", 0), 0u) << output;
    }
  }
}

TEST_P(HostileInput, ReaderGivesMessageAndResult) {
  const HostileCase& c = GetParam();
  std::string output;
  EXPECT_EQ(read_through_library(&output), c.result) << output;
  expect_line(output, c);
  // The library read must leave the directory exactly as SetUp made it.
  EXPECT_EQ(directory_state(dir.path()), before);
}

TEST_P(HostileInput, ProgramGivesMessageAndStatus) {
  const HostileCase& c = GetParam();
  if (c.status == -1) GTEST_SKIP() << "no file type reaches this reader from the command line";
  RunResult run = run_kestrum(dir.path(), c.input);
  EXPECT_EQ(run.status, c.status) << run.output;
  expect_line(run.output, c);

  // The input is left as it was; a refused input leaves no output behind.
  std::map<std::string, EntryState> after = directory_state(dir.path());
  // On success the run must end with "done" and add thinned.mosset. That entry is removed from the
  // map, so the comparison below covers everything else.
  if (c.status == 0) {
    EXPECT_TRUE(run.output.ends_with("\ndone\n")) << run.output;
    ASSERT_EQ(after.count("thinned.mosset"), 1u) << run.output;
    after.erase("thinned.mosset");
  } else {
    // A refusal ends the output with an empty line after the error line.
    EXPECT_TRUE(run.output.ends_with("\n\n")) << run.output;
  }
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileInput, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                           // gtest requires test names made of letters, digits and underscores,
                           // unique within the suite, so the case names must follow that.
                           return std::string(info.param.name);
                         });

// A header within the data model whose grid does not fit the address space:
// Voxels::init reports it in whole millions and ends the process with 1.
TEST(AllocationFailure, ProgramEndsWithMessageAndStatusOne) {
  if (under_asan) GTEST_SKIP() << "the address sanitizer cannot start under ulimit -v";
  TempDir dir;
  // 1290 cubed is 2146689000 voxels, below 2147483647, so the header passes the limit check; the
  // message reports the count in whole millions, 2146.
  write_file(dir.file("big.mosset"), mosset("1290 1290 1290") + "\x01\x01");
  // ulimit -v takes KiB, so the address space is capped at 1000000 KiB. && runs the program only
  // if the limit was set.
  RunResult run = run_kestrum(dir.path(), "big.mosset", "ulimit -v 1000000 &&");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(
      run.output.ends_with("Voxels::init(1290, 1290, 1290, 0)\n"
                           "  Error: could not allocate memory for 2146 million voxels\n"))
      << run.output;
  // Only big.mosset may remain.
  EXPECT_EQ(directory_state(dir.path()).size(), 1u);
}

// Grids of no voxels at the limit of an extent: read, but their border layer
// would leave the data model. The message counts the whole bordered grid,
// also where its slice alone is past the limit.
TEST(AllocationFailure, BorderBeyondDataModelEndsWithMessageAndStatusOne) {
  // The border adds 2 to each extent, so 2147483647 becomes 2147483649, past int. The millions are
  // the bordered product: 2 x 2 x 2147483649 = 8589934596 gives 8589, and 2 x 3 x 2147483649 =
  // 12884901894 gives 12884.
  const struct {
    const char* dims;  // as in the header: d h w
    const char* old_dims;
    const char* new_dims;
    const char* millions;
  } cases[] = {
      {"0 0 2147483647", "0 x 0 x 2147483647", "2 x 2 x 2147483649", "8589"},
      {"0 1 2147483647", "0 x 1 x 2147483647", "2 x 3 x 2147483649", "12884"},
      {"0 2147483647 1", "0 x 2147483647 x 1", "2 x 2147483649 x 3", "12884"},
      {"2147483647 0 0", "2147483647 x 0 x 0", "2147483649 x 2 x 2", "8589"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dims);
    TempDir dir;
    // No run bytes follow "data", so zero voxels are read before the border is tried.
    write_file(dir.file("thin.mosset"), mosset(c.dims));
    RunResult run = run_kestrum(dir.path(), "thin.mosset");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(run.output.ends_with(std::string("  read 0 voxels\n"
                                                 "Voxels::add_border(0)\n"
                                                 "  old dimensions (d x h x w): ") +
                                     c.old_dims + "\n  new dimensions (d x h x w): " + c.new_dims +
                                     "\n  Error: could not allocate memory for " + c.millions +
                                     " million voxels\n"))
        << run.output;
    EXPECT_EQ(directory_state(dir.path()).size(), 1u);
  }
}

// A renamed binary file has no blank for its first word to end at: the
// refusal costs little memory, however long the file.
TEST(HeaderWord, LongFileWithoutBlanksIsRefusedInBoundedMemory) {
  if (under_asan) GTEST_SKIP() << "the address sanitizer cannot start under ulimit -v";
  // 40 << 20 is 41943040 bytes of 'x' with no blank.
  const std::string forty_mib = word_of(40 << 20, 'x');
  const struct {
    const char* input;
    std::string bytes;
    std::string line;
  } cases[] = {
      {"input.mosset", forty_mib,
       "Error: first line reads [" + shown(81, 'x') + "] instead of [#mosset]"},
      {"input.vt", forty_mib, "Error: first line reads [" + shown(81, 'x') + "] instead of [#vt]"},
      {"input.mosset", "#mosset 1\n" + forty_mib,
       "  error: header word [" + shown(81, 'x') + too_long},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    write_file(dir.file(c.input), c.bytes);
    // 30000 KiB is less than the 40 MiB file, so the refusal must come without reading the whole
    // file into memory.
    RunResult run = run_kestrum(dir.path(), c.input, "ulimit -v 30000;");
    EXPECT_EQ(run.status, 1);
    // Only the first 1000 bytes are printed on failure, since the output may quote a long word.
    EXPECT_TRUE(run.output.ends_with("\n" + c.line + "\n\n")) << run.output.substr(0, 1000);
  }
}

// VmSize in /proc/self/status is given in kB and is converted to bytes; -1 when the line is not
// there.
long address_space_in_use() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmSize:") {
      long kb;
      status >> kb;
      return kb * 1024;
    }
  }
  return -1;
}

// Sizes a grid whose voxels fit in the address space left to the process
// and whose type values do not; its message goes to standard error, where
// the death test looks.
void init_beyond_address_space() {
  // Standard output is given standard error's buffer, so Voxels::init's message reaches the stream
  // the death test matches.
  std::cout.rdbuf(std::cerr.rdbuf());
  // The limit is the current size plus 900 MiB, the same for soft and hard, so the process cannot
  // raise it again.
  rlim_t limit = static_cast<rlim_t>(address_space_in_use() + (900L << 20));
  rlimit as{limit, limit};
  setrlimit(RLIMIT_AS, &as);
  Voxels grid;
  // 1000 x 1000 x 600 is the 600 million of the expected message. The last argument is 1, where
  // every load in these tests logs 0.
  grid.init(1000, 1000, 600, 1);
}

TEST(AllocationFailureDeathTest, TypeValuesThatDoNotFit) {
  if (under_asan) GTEST_SKIP() << "the address sanitizer reserves more than the limit allows";
  // The threadsafe style runs the statement in a newly started child, so the lowered limit and the
  // redirected output stay out of the test process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child must exit with code 1, and its standard error must hold the message.
  EXPECT_EXIT(init_beyond_address_space(), testing::ExitedWithCode(1),
              "  Error: could not allocate memory for 600 million voxel type values");
}

}  // namespace
