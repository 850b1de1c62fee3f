#ifndef KESTRUM_VOXEL_VOXELS_H
#define KESTRUM_VOXEL_VOXELS_H

#include <cstdint>
#include <iosfwd>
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
  // The element count of each array above, exchanged with its pointer. An
  // array shorter than nr_voxels (a type array or copy left from other
  // extents) counts as absent.
  int voxels_length = 0;
  int types_length = 0;
  int voxels_copy_length = 0;
  int types_copy_length = 0;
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
  bool has_types() const { return types && types_length >= nr_voxels; }
  bool has_copy() const { return voxels_copy && voxels_copy_length >= nr_voxels; }
  bool has_types_copy() const { return types_copy && types_copy_length >= nr_voxels; }

  int get_index(int x, int y, int z) const { return x * slice_size + z * width + y; }
  // Coordinates on this grid's own extents: coords = {x, y, z}.
  void index_to_coords(int index, int* coords) const;

  void get_neighbourhood(int index, unsigned char* values) const;
  void get_face_neighbours(int index, unsigned char* values) const;
  void get_edge_neighbours(int index, unsigned char* values) const;
  void get_corner_neighbours(int index, unsigned char* values) const;
  // The same values, but a neighbour outside the grid counts as empty, by the
  // voxel's coordinates: only a voxel on the outermost layer has such
  // neighbours, and the block of any other comes straight from the offsets.
  bool on_outer_layer(int index) const;
  void get_neighbourhood_in_grid(int index, unsigned char* values) const;
  void get_face_neighbours_in_grid(int index, unsigned char* values) const;
  static int has_zero(const unsigned char* values, int n);
  static int are_adjacent(int cell1, int cell2);

  void init_neighbour_offsets();
  void init_nb26_offsets();
  void init_nb27_offsets();
  void init_ring_offsets();

  // Inspection; the neighbour tests count a neighbour outside the grid as empty.
  int count_neighbours(int index) const;
  int is_end_point(int index) const;
  int is_isolated(int index) const;
  int count_ring(int plane, int index) const;
  int find_seed() const;
  void print_count() const;
  void find_feature_points();
  void clear_mark_bits();

  // The copy buffer, votes and morphology.
  void make_copy();
  void swap_copy();
  void and_with_copy();
  void vote(const unsigned char* image, int axis, int direction, int slice);
  void process_votes();
  void dilate();
  void invert();
  void add_noise(double amount);
  int sum_rect_z(int z, int x_end, int x_start, int y_start, int y_end) const;
  int sum_rect_y(int y, int z_end, int z_start, int x_end, int x_start) const;
  int sum_rect_x(int x, int z_end, int z_start, int y_start, int y_end) const;

  // Resampling and reshaping. crop, expand and downsample change the extents
  // and the voxel array only: offset tables, references and types are the
  // caller's to rebuild.
  int compute_bounding_box();
  void get_bounding_box(int* min, int* max) const;
  void print_filled_area();
  void crop();
  void expand();
  void downsample(int threshold);
  void swap_yz();
  void swap_xy();
  void sample_sphere(int radius, unsigned char* image) const;

  // Simple points and internal voxels; the tests count a neighbour outside
  // the grid as empty.
  int is_simple(int index) const;
  int is_removable(int index) const;
  int count_background_components(int index) const;
  int count_octant_faces(int octant, int index) const;
  void mark_all_simple();
  void remove_internal_voxels();
  // Simplicity of a 3x3x3 block in cell order: the flood fills over the
  // adjacency lists, and the same test on bit masks that the grid uses.
  static int is_simple_by_walk(const unsigned char* cells);
  static int is_simple_by_mask(const unsigned char* cells);

  // Allocates n bytes, or returns null; n must be at least 0.
  static ByteArray allocate(int64_t n);
  // Allocates n bytes, or reports the failure as init does and ends the process.
  static ByteArray allocate_or_exit(int64_t n, const char* what);

  // Byte scans for the whole-grid passes: the number of non-zero bytes, and
  // the position of the first and of the last one (-1 when there is none).
  static int64_t count_set_bytes(const unsigned char* bytes, int64_t n);
  static int64_t first_set_byte(const unsigned char* bytes, int64_t n);
  static int64_t last_set_byte(const unsigned char* bytes, int64_t n);

 private:
  void get_nb26_range(int index, int first, int count, unsigned char* values) const;
  // Fills c with {x, y, z} and says whether the voxel lies on the outermost layer.
  bool outer_coords(int index, int* c) const;
  int count_set_neighbours(int index, bool outer) const;
  int is_simple_at(int index, bool outer) const;
  // Calls f(index, outer) for every set voxel in index order, where outer
  // says whether it lies on the outermost layer; no division per voxel.
  template <class F>
  void for_each_set_voxel(F f) const {
    for (int x = 0; x < depth; x++) {
      for (int z = 0; z < height; z++) {
        bool outer_row = x == 0 || x == depth - 1 || z == 0 || z == height - 1;
        int row = x * slice_size + z * width;
        const unsigned char* line = voxels.get() + row;
        for (int y = 0; y < width; y++) {
          if (!line[y]) {
            int64_t next = first_set_byte(line + y, width - y);
            if (next < 0) break;
            y += static_cast<int>(next);
          }
          f(row + y, outer_row || y == 0 || y == width - 1);
        }
      }
    }
  }
};

// Prints the voxel values, then (where there is a type array) the type values,
// as rows of one z line each.
std::ostream& operator<<(std::ostream& out, const Voxels& grid);

// The most recently constructed grid; the free coordinate functions use its extents.
extern Voxels* current_grid;

void index_to_coords(int index, int* coords);
int squared_distance(int index_a, int index_b);
Vector index_to_vector(int index);

#endif
