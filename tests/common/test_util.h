#ifndef KESTRUM_TESTS_TEST_UTIL_H
#define KESTRUM_TESTS_TEST_UTIL_H

#include <filesystem>
#include <functional>
#include <string>

// Runs f with std::cout captured and returns what it printed.
std::string capture_stdout(const std::function<void()>& f);

// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The current directory moved to dir for the life of the object.
class ChangeDir {
 public:
  explicit ChangeDir(const std::filesystem::path& dir);
  ~ChangeDir();

 private:
  std::filesystem::path saved_;
};

// Whether this build uses AddressSanitizer: it cannot start under ulimit -v,
// and valgrind cannot run its binaries.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool under_asan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool under_asan = true;
#else
inline constexpr bool under_asan = false;
#endif
#else
inline constexpr bool under_asan = false;
#endif

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Runs the kestrum binary with the given arguments in dir; returns the exit
// status and fills *output with what it printed.
struct RunResult {
  int status;
  std::string output;
};
RunResult run_kestrum(const std::filesystem::path& dir, const std::string& args,
                      const std::string& prefix = "");

#endif
