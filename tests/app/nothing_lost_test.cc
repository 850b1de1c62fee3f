// No run touches a file it did not create: earlier outputs, a user's
// temp.sch, a dangling link and an unreadable file under the names the
// output search passes over all stay as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "VoxelFile.h"
#include "file_state.h"
#include "format_test_util.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

const std::string cube = mosset_header("3 3 3") + "\x01\x1b";

class NothingLost : public testing::TestWithParam<std::string> {};

TEST_P(NothingLost, RunWritesUnderAFreeNameAndChangesNothingElse) {
  const std::string& keyword = GetParam();
  TempDir dir;
  write_file(dir.file("model.mosset"), cube);
  write_file(dir.file("temp.sch"), "a user's own temp.sch");
  for (const std::string& k : VoxelFile::file_type_names) {
    write_file(dir.file("thinned." + k), "an earlier " + k + " output");
    // Written through, the link would create its target.
    fs::create_symlink("link-target." + k, dir.path() / ("thinned_1." + k));
    write_file(dir.file("thinned_2." + k), "unreadable " + k);
    fs::permissions(dir.path() / ("thinned_2." + k), fs::perms::none);
  }
  auto before = directory_state(dir.path());

  RunResult run = run_kestrum(dir.path(), "-t " + keyword + " model.mosset");

  std::string out = "thinned_3." + keyword;
  // "vox" names a type without a writer: its file is created and stays empty.
  bool writable = keyword != "vox";
  EXPECT_EQ(run.status, writable ? 0 : 1) << run.output;
  for (const char* taken : {"thinned.", "thinned_1.", "thinned_2."}) {
    EXPECT_NE(run.output.find(std::string("  [") + taken + keyword + "] already exists\n"), std::string::npos)
        << run.output;
  }
  EXPECT_NE(run.output.find("\nVoxelFile::write_file(" + out + ")\n"), std::string::npos)
      << run.output;

  auto after = directory_state(dir.path());
  ASSERT_EQ(after.count(out), 1u) << run.output;
  EXPECT_EQ(after[out].type, S_IFREG);
  EXPECT_EQ(after[out].content.empty(), !writable);
  after.erase(out);
  EXPECT_EQ(after, before) << run.output;
}

INSTANTIATE_TEST_SUITE_P(EveryKeyword, NothingLost, testing::ValuesIn(VoxelFile::file_type_names),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

void expect_creation_failure(const fs::path& dir, const std::string& input) {
  RunResult run = run_kestrum(dir, input);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(run.output.ends_with(
      "\nError creating [thinned.mosset]\nVoxelFile::write_file(thinned.mosset)\ndone\n"))
      << run.output;
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "thinned.mosset")));
}

// /proc takes no new files, not even from root.
TEST(OutputDirectory, ThatTakesNoFilesEndsTheRunWithStatusOne) {
  if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc on this system";
  TempDir models;
  write_file(models.file("model.mosset"), cube);
  expect_creation_failure("/proc", models.file("model.mosset"));
}

TEST(OutputDirectory, WithoutWritePermissionEndsTheRunWithStatusOne) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root from writing";
  TempDir dir;
  write_file(dir.file("model.mosset"), cube);
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  expect_creation_failure(dir.path(), "model.mosset");
  fs::permissions(dir.path(), fs::perms::owner_all);
}

}  // namespace
