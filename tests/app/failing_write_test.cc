// Every output type written by the program into a directory whose files
// cannot grow past 64 KiB: the first buffer reaches the file, a later write
// fails, and the run says so, removes what it wrote and ends with status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VoxelFile.h"
#include "file_state.h"
#include "format_test_util.h"
#include "test_util.h"

namespace {

// 64 x 64 x 64 voxels with a set voxel wherever x, y and z are all even: no
// two touch, so thinning keeps every one, and every output of it, the run
// lengths of mosset and vt included, is larger than 64 KiB.
std::string isolated_voxels() {
  const int n = 64;
  std::string bytes(n * n * n, '\0');
  for (int x = 0; x < n; x += 2)
    for (int z = 0; z < n; z += 2)
      for (int y = 0; y < n; y += 2) bytes[(x * n + z) * n + y] = 1;
  return mosset_header("64 64 64") + plain_runs(bytes);
}

class FailingWrite : public testing::TestWithParam<std::string> {};

TEST_P(FailingWrite, ReportsTheErrorAndEndsWithStatusOne) {
  const std::string& keyword = GetParam();
  TempDir dir;
  write_file(dir.file("model.mosset"), isolated_voxels());
  auto before = directory_state(dir.path());
  RunResult run;
  {
    FileSizeLimit limit(65536);
    run = run_kestrum(dir.path(), "-t " + keyword + " model.mosset");
  }
  EXPECT_EQ(run.status, 1) << run.output;
  std::vector<std::string> lines = text_lines(run.output);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Error writing [thinned." + keyword + "]"),
            lines.end())
      << run.output;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "done");
  // The broken output is removed with its temporary files; nothing else changes.
  EXPECT_EQ(directory_state(dir.path()), before);
}

std::vector<std::string> written_keywords() {
  std::vector<std::string> keywords;
  for (const std::string& k : VoxelFile::file_type_names) {
    if (k != "vox") keywords.push_back(k);
  }
  return keywords;
}

INSTANTIATE_TEST_SUITE_P(EveryOutputType, FailingWrite, testing::ValuesIn(written_keywords()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
