/*
 * Finds the voxels one subiteration deletes: each set voxel's 27-neighbourhood is tested against
 * the templates and matching indices are appended. Voxels on the grid's outer layer get a
 * bounds-aware neighbourhood; interior voxels read neighbours directly through the offset table.
 */
#include "plain_scan.h"

#include "Templates.h"
#include "Voxels.h"

bool fits_any_template(const Templates& templates, const unsigned char* nb) {
  for (int t = 0; t < templates.nr_templates; t++) {
    if (templates.templates[t].match(nb)) return true;
  }
  return false;
}

void palagyi_plain_scan(const Voxels& g, const Templates& templates, std::vector<int>& deleted) {
  const unsigned char* v = g.voxels.get();
  const int* offsets = g.nb27_offsets;
  unsigned char nb[27];
  auto at_edge = [&](int i) {
    if (v[i] == 0) return;
    g.get_neighbourhood_in_grid(i, nb);
    if (fits_any_template(templates, nb)) deleted.push_back(i);
  };
  for (int x = 0; x < g.depth; x++) {
    for (int z = 0; z < g.height; z++) {
      int row = x * g.slice_size + z * g.width;
      // Outer x or z layers, and rows narrower than three voxels, have no interior stretch, so
      // every voxel takes the bounds-aware path.
      if (x == 0 || x == g.depth - 1 || z == 0 || z == g.height - 1 || g.width < 3) {
        for (int y = 0; y < g.width; y++) at_edge(row + y);
        continue;
      }
      at_edge(row);
      // Skips the row's first and last voxel, whose y neighbours lie outside the grid.
      for (int i = row + 1; i < row + g.width - 1; i++) {
        if (v[i] == 0) continue;
        for (int k = 0; k < 27; k++) nb[k] = v[i + offsets[k]];
        if (fits_any_template(templates, nb)) deleted.push_back(i);
      }
      at_edge(row + g.width - 1);
    }
  }
}
