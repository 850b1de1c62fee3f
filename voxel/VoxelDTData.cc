/*
 * Allocates a grid's distance values as one array of slice_size values per x slice, under a table
 * of nr_slices slice pointers, and frees them slice by slice. Any extent outside the data model or
 * any failed allocation ends the process through DT_CHECK.
 */
#include "VoxelDTData.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "Voxels.h"

// Always on, unlike assert, which a release build removes: without its values
// no distance transform can go on.
#define DT_CHECK(condition)                                                              \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "Assertion failed: %s, file voxel/VoxelDTData.cc, line %d\n", \
                   #condition, __LINE__);                                                \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

VoxelDTData::VoxelDTData(int nr_slices, int height, int width) : nr_slices(nr_slices) {
  // Multiplied in 64 bits so the product is checked before it is narrowed to int; for example
  // 70000 x 70000 gives 4.9e9, which is refused rather than wrapped.
  int64_t size = int64_t(height) * width;
  DT_CHECK(nr_slices >= 0 && height >= 0 && width >= 0 && size <= MAX_NR_VOXELS);
  slice_size = static_cast<int>(size);
  // The table and each slice get at least one element, so a zero extent still yields a real
  // allocation for DT_CHECK to test.
  dt.reset(new (std::nothrow) std::unique_ptr<uint16_t[]>[nr_slices > 0 ? nr_slices : 1]);
  DT_CHECK(dt);
  for (int i = 0; i < nr_slices; i++) {
    dt[i].reset(new (std::nothrow) uint16_t[slice_size > 0 ? slice_size : 1]);
    DT_CHECK(dt[i]);
  }
}

VoxelDTData::~VoxelDTData() {
  for (int i = 0; i < nr_slices; i++) dt[i].reset();
  dt.reset();
}
