// The program as it is, but with the plain scan in every subiteration: the
// reference of the whole-process benchmarks.
#include "PalagyiFilter.h"
#include "driver.h"

int main(int argc, char** argv) {
  PalagyiFilter::use_plain_scan = true;
  return kestrum_main(argc, argv);
}
