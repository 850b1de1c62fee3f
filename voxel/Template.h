#ifndef KESTRUM_VOXEL_TEMPLATE_H
#define KESTRUM_VOXEL_TEMPLATE_H

#include <iosfwd>

enum { CELL_WHITE = 0, CELL_BLACK = 1, CELL_DONT_CARE = 2, CELL_AT_LEAST_ONE = 3 };

// A 3x3x3 mask. Cell 9 * layer + 3 * row + column, with layer stepping z, row
// stepping x and column stepping y, as in Voxels::nb27_offsets.
class Template {
 public:
  unsigned char cells[27];

  void clear();
  int match(const unsigned char* neighbourhood) const;
  int equals(const Template& other) const;
  void swap(int i, int j);

  // The reflections that generate a direction's set.
  void flip_row_column();
  void swap_layer_row();
  void flip_layer_column();

  // The axis mirrors that turn the base set into another direction's.
  void mirror_layers();
  void mirror_rows();
  void mirror_columns();

 private:
  void swap_pairs(const int (*pairs)[2], int n);
};

std::ostream& operator<<(std::ostream& out, const Template& t);

#endif
