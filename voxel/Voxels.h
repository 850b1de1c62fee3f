#ifndef KESTRUM_VOXEL_VOXELS_H
#define KESTRUM_VOXEL_VOXELS_H

#include <cstdint>
#include <memory>

#include "Vector.h"

// Type values kept per voxel in Voxels::types (low seven bits; bit 7 is a mark).
enum {
  TYPE_EMPTY = 0,
  TYPE_SET = 1,
  TYPE_END_POINT = 2,
  TYPE_JUNCTION = 3,
  TYPE_OTHER = 4,
  TYPE_OUTSIDE = 9,
  TYPE_SIMPLE = 10,
  TYPE_ANY = 127
};

// The largest grid of the data model: nr_voxels is a 32-bit signed int.
constexpr int64_t MAX_NR_VOXELS = 2147483647;

// Whether extents fit the int fields of the data model: none negative, and
// the slice (width * height) as well as the whole grid within MAX_NR_VOXELS,
// also when another extent is 0.
bool fits_data_model(int64_t width, int64_t height, int64_t depth);

using ByteArray = std::unique_ptr<unsigned char[]>;

// The voxel model in memory: one byte per voxel in a flat array, index
// x * slice_size + z * width + y, so y varies fastest, then z, then x.
class Voxels {
 public:
  int notify_flag = 0;
  int width = 0;   // along y
  int height = 0;  // along z
  int depth = 0;   // along x
  int slice_size = 0;
  int nr_voxels = 0;
  int bbox_min[3] = {0, 0, 0};
  int bbox_max[3] = {0, 0, 0};
  int bbox_size[3] = {0, 0, 0};
  Vector translate{0, 0, 0};
  // A model read without a scale fills the unit cube at its translation.
  double scale = 1.0;
  ByteArray types;
  ByteArray voxels;
  ByteArray voxels_copy;
  ByteArray types_copy;
  int nb26_offsets[26] = {};
  int nb27_offsets[27] = {};
  int ring_offsets[3][8] = {};

  Voxels();
  Voxels(int width, int height, int depth, int with_types);
  ~Voxels();
  Voxels(const Voxels&) = delete;
  Voxels& operator=(const Voxels&) = delete;

  void init(int width, int height, int depth, int with_types);
  void clear(int value = 0);
  void add_border(bool remove);
  void notify_refs();
  void get_dimensions(int* width, int* height, int* depth) const;
  void set_types(int value = 1);

  int get_index(int x, int y, int z) const { return x * slice_size + z * width + y; }
  // Coordinates on this grid's own extents: coords = {x, y, z}.
  void index_to_coords(int index, int* coords) const;

  void get_neighbourhood(int index, unsigned char* values) const;
  void get_face_neighbours(int index, unsigned char* values) const;
  void get_edge_neighbours(int index, unsigned char* values) const;
  void get_corner_neighbours(int index, unsigned char* values) const;
  // The same values, but a neighbour outside the grid counts as empty. Only a
  // voxel on the outermost layer pays for the coordinate test; elsewhere the
  // offset tables give the values directly.
  bool on_outer_layer(int index) const;
  void get_neighbourhood_in_grid(int index, unsigned char* values) const;
  void get_face_neighbours_in_grid(int index, unsigned char* values) const;
  static int has_zero(const unsigned char* values, int n);
  static int are_adjacent(int cell1, int cell2);

  void init_neighbour_offsets();
  void init_nb26_offsets();
  void init_nb27_offsets();
  void init_ring_offsets();

  // Allocates n bytes, or returns null; n must be at least 0.
  static ByteArray allocate(int64_t n);

 private:
  void get_nb26_range(int index, int first, int count, unsigned char* values) const;
};

// The most recently constructed grid; the free coordinate functions use its extents.
extern Voxels* current_grid;

void index_to_coords(int index, int* coords);
int squared_distance(int index_a, int index_b);
Vector index_to_vector(int index);

#endif
