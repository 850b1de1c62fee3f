// One reader target; the build names the file type it reads
// (KESTRUM_FUZZ_TYPE, -1 for "#voxel", whose reader is called directly).
#include "VoxelFile.h"
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  read_input(data, size, KESTRUM_FUZZ_TYPE);
  return 0;
}
