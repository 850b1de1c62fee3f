// The program under valgrind's memcheck: the objects it keeps until the
// process ends stay reachable, so no run loses memory, whatever the
// optimiser made of the driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_util.h"

namespace {

// memcheck's own exit status when it found an error or lost memory.
constexpr int memcheck_error = 99;

bool have_valgrind() { return std::system("valgrind --version >/dev/null 2>&1") == 0; }

TEST(Memcheck, NoRunLosesMemory) {
  if (under_asan) GTEST_SKIP() << "valgrind cannot run a binary built with AddressSanitizer";
  if (!have_valgrind()) {
    if (std::getenv("KESTRUM_REQUIRE_VALGRIND")) FAIL() << "valgrind is not installed";
    GTEST_SKIP() << "valgrind is not installed (.ci/install-valgrind installs it)";
  }
  const std::string cube =
      "#mosset 1\ndim 3 3 3\ntranslate 0 0 0\nscale 1\ndata\n" + std::string("\x01\x1b", 2);
  const struct {
    const char* name;
    std::string model;
    std::string prefix;  // before valgrind
    int status;
  } cases[] = {
      {"a normal run", cube, "", 0},
      {"a refused input", "#vt\n3\n3\n3\n", "", 1},
      {"a failed write", cube, "trap '' XFSZ; ulimit -f 0;", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("model.mosset"), c.model);
    RunResult run = run_kestrum(dir.path(), "model.mosset",
                                c.prefix +
                                    " valgrind -q --vgdb=no --leak-check=full "
                                    "--errors-for-leak-kinds=definite,indirect --error-exitcode=" +
                                    std::to_string(memcheck_error));
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(run.output.find("=="), std::string::npos) << run.output;
  }
}

}  // namespace
