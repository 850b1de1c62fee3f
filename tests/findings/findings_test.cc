// Every input under fuzz/findings/ read again as the fuzzer read it and as
// the program reads it, with the reader's whole console text, its result and
// the exit status; ctest bounds the time of each case (tests/CMakeLists.txt),
// so a fault that made a finding slow cannot come back unseen either.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "format_test_util.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

const fs::path findings = fs::path(KESTRUM_SOURCE_DIR) / "fuzz" / "findings";

struct Finding {
  const char* target;  // the fuzz target, its folder under fuzz/findings
  const char* file;
  int result;           // of the reader
  std::string console;  // of the reader, read with type values as the fuzzer reads
  int status;           // of the program; -1: no extension reaches this reader
};

std::ostream& operator<<(std::ostream& os, const Finding& f) {
  return os << f.target << "/" << f.file;
}

const Finding cases[] = {
    // A slice of two billion voxels on a grid without voxels.
    {"mosset", "zero-extent-slice-overflow", 0,
     "  filename: [input], extension: [mosset]\n"
     "reading mosset version 1\n"
     "  unrecognized keyword [e], skipping\n"
     "  error: grid of 0 x 3 x 2147483647 voxels exceeds the limit of 2147483647 voxels\n",
     1},
    // Offsets of a grid without voxels whose width is 2^31 - 1.
    {"vt", "zero-extent-offset-overflow", 1,
     "  filename: [input], extension: [vt]\n"
     "d x h x w = [2 x 0 x 2147483647]\n" +
         init_lines(2147483647, 0, 2, 1) + "  read 0 voxels, 0 types\n",
     1},
    {"voxel", "zero-extent-offset-overflow", 1,
     "bbox [-1.5,2000][0,0.25][3, 4]\n"
     "dim [0,1,2147483647]\ntype " +
         std::string("\0\0(483,1,1]\6", 12) + "\n" + init_lines(2147483647, 1, 0, 1) +
         "  read 0 voxels\n",
     -1},
    // A grid without voxels whose other extents the value loops once walked.
    {"vtk", "empty-grid-long-extent", 1,
     "  filename: [input], extension: [vtk]\n"
     "VoxelFile::read_vtk\n"
     "d x h x w = [0 x 1 x 2147483647]\n" +
         init_lines(2147483647, 1, 0) + "  done, read 0 voxels\n",
     1},
};

std::string input_name(const Finding& f) {
  return std::string("input.") + (std::string(f.target) == "voxel" ? "vox" : f.target);
}

class FuzzFinding : public testing::TestWithParam<Finding> {};

TEST_P(FuzzFinding, ReaderGivesItsMessagesAndResult) {
  const Finding& f = GetParam();
  TempDir dir;
  fs::copy_file(findings / f.target / f.file, dir.path() / input_name(f));
  FormatRun run = read_as_driver(dir.path(), input_name(f), 1);
  EXPECT_EQ(run.result, f.result);
  EXPECT_EQ(run.console, f.console);
}

TEST_P(FuzzFinding, ProgramEndsWithItsStatus) {
  const Finding& f = GetParam();
  if (f.status == -1) return;  // no extension brings the program to this reader
  TempDir dir;
  fs::copy_file(findings / f.target / f.file, dir.path() / input_name(f));
  RunResult run = run_kestrum(dir.path(), input_name(f), "ASAN_OPTIONS=detect_leaks=0");
  EXPECT_EQ(run.status, f.status) << run.output;
  // The reader's lines, without the type values the program does not ask for.
  std::string console = f.console;
  for (size_t at; (at = console.find(", 1)\n")) != std::string::npos;) console[at + 2] = '0';
  EXPECT_NE(run.output.find(console), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Committed, FuzzFinding, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Finding>& info) {
                           std::string name =
                               std::string(info.param.target) + "_" + info.param.file;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// A new finding needs its case above.
TEST(FuzzFindings, EveryCommittedInputHasItsCase) {
  std::set<std::string> committed, listed;
  for (const auto& entry : fs::recursive_directory_iterator(findings)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name[0] != '.') {
      committed.insert(entry.path().parent_path().filename().string() + "/" + name);
    }
  }
  for (const Finding& f : cases) listed.insert(std::string(f.target) + "/" + f.file);
  EXPECT_FALSE(committed.empty());
  EXPECT_EQ(committed, listed);
}

}  // namespace
