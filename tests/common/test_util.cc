/*
 * Gives the tests controlled surroundings: std::cout captured into a string, temporary and current
 * directories that last as long as their objects, a lowered file-size limit, whole-file reads and
 * writes, and a shell run of the kestrum binary. Each scoped class saves what it changes in its
 * constructor and puts it back in its destructor.
 */
#include "test_util.h"

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

std::string capture_stdout(const std::function<void()>& f) {
  std::ostringstream captured;
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  f();
  std::cout.rdbuf(saved);
  return captured.str();
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place; on failure path_ stays empty.
  char* made = mkdtemp(pattern.data());
  path_ = made ? std::filesystem::path(made) : std::filesystem::path();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failures there instead of throwing from a destructor.
  std::filesystem::remove_all(path_, ec);
}

ChangeDir::ChangeDir(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ChangeDir::~ChangeDir() { std::filesystem::current_path(saved_); }

FileSizeLimit::FileSizeLimit(long limit) {
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
  // process.
  saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit current;
  getrlimit(RLIMIT_FSIZE, &current);
  saved_limit_ = current.rlim_cur;
  // Only the soft limit changes; the hard limit stays as it was.
  current.rlim_cur = static_cast<rlim_t>(limit);
  setrlimit(RLIMIT_FSIZE, &current);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit current;
  getrlimit(RLIMIT_FSIZE, &current);
  current.rlim_cur = static_cast<rlim_t>(saved_limit_);
  setrlimit(RLIMIT_FSIZE, &current);
  std::signal(SIGXFSZ, saved_handler_);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

RunResult run_kestrum(const std::filesystem::path& dir, const std::string& args,
                      const std::string& prefix) {
  // A copy of the suite run elsewhere (as another user, say) names its binary.
  const char* binary = getenv("KESTRUM_BINARY");
  std::string command = "cd '" + dir.string() + "' && " + prefix + " '" +
                        (binary ? binary : KESTRUM_BINARY) + "' " + args + " 2>&1";
  RunResult result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  // A shell killed by a signal gives status -1, as a failed popen does.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
