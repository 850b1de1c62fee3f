#ifndef KESTRUM_FUZZ_HARNESS_H
#define KESTRUM_FUZZ_HARNESS_H

#include <cstddef>
#include <cstdint>

// Sends std::cout to a buffer that drops everything, so that the fuzzer's own
// output stays readable and printing costs little.
void silence_stdout();

// Writes the input to a file of the given type (a type number, or -1 for
// "#voxel", which has none), opens it as the driver does and reads it
// through the dispatch, or through read_voxel for "#voxel". Aborts when the
// read allocated more at once than the grid it sized and the input itself
// can explain.
void read_input(const uint8_t* data, size_t size, int type);

#endif
