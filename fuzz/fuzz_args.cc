// The command line: the input is split at NUL bytes into the arguments
// after argv[0].
#include <string>
#include <vector>

#include "driver.h"
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"kestrum"};
  if (size > 0) args.emplace_back();
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  reset_options();
  if (parse_args(static_cast<int>(args.size()), argv.data())) split_filespec();
  reset_options();
  return 0;
}
