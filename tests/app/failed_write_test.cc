// A writer that refuses the grid or whose write fails removes the output file
// it created, after its error line: no thinned.* file looks like a result,
// and the run ends with status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_state.h"
#include "test_util.h"

namespace {

std::string mosset(const std::string& dims, const std::string& runs = "") {
  return "#mosset 1\ndim " + dims + "\ntranslate 0 0 0\nscale 1\ndata\n" + runs;
}

// A solid cube: every writer has set voxels to write.
const std::string cube = mosset("3 3 3", "\x01\x1b");
// Writes fail from the first byte on; the signal would end the process.
const std::string no_room = "trap '' XFSZ; ulimit -f 0;";

struct Case {
  const char* keyword;
  std::string model;
  std::string error;  // the writer's last line, before "done"
  std::string prefix = "";
};

void expect_no_output_left(const Case& c) {
  SCOPED_TRACE(std::string(c.keyword) + ": " + c.error);
  TempDir dir;
  write_file(dir.file("model.mosset"), c.model);
  auto before = directory_state(dir.path());
  RunResult run =
      run_kestrum(dir.path(), std::string("-t ") + c.keyword + " model.mosset", c.prefix);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(run.output.ends_with("\n" + c.error + "\ndone\n")) << run.output;
  EXPECT_EQ(directory_state(dir.path()), before) << run.output;
}

TEST(FailedWrite, RefusedGridLeavesNoFile) {
  const Case cases[] = {
      {"mira", mosset("1 1 65536"),
       "  error: mira extents are limited to 65535 (d x h x w: 1 x 1 x 65536)"},
      {"schematic", mosset("32768 1 1"), "  error: a schematic holds extents up to 32767"},
      {"nrrd", mosset("0 2 2"),
       "  error: an NRRD file cannot hold an extent of 0 (d x h x w: 0 x 2 x 2)"},
  };
  for (const Case& c : cases) expect_no_output_left(c);
}

TEST(FailedWrite, FailingStreamLeavesNoFile) {
  for (const char* keyword :
       {"mosset", "vt", "hips", "mira", "raw", "vtk", "schematic", "msh", "nrrd"}) {
    expect_no_output_left(
        {keyword, cube, std::string("Error writing [thinned.") + keyword + "]", no_room});
  }
}

// The mesh's lattice of corner points (four bytes for each of 601 cubed)
// does not fit beside the 600 cubed grid in the address space left.
TEST(FailedWrite, MeshLatticeThatCannotBeAllocatedLeavesNoFile) {
  if (under_asan) GTEST_SKIP() << "the address sanitizer cannot start under ulimit -v";
  expect_no_output_left({"msh", mosset("600 600 600"),
                         "  error: could not allocate a mesh lattice of 217081801 corner points",
                         "ulimit -v 800000;"});
}

}  // namespace
