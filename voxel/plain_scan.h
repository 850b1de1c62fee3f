#ifndef KESTRUM_VOXEL_PLAIN_SCAN_H
#define KESTRUM_VOXEL_PLAIN_SCAN_H

#include <vector>

class Templates;
class Voxels;

// Whether the 27 voxel bytes in cell order fit one of the templates, tried in
// their order with Template::match.
bool fits_any_template(const Templates& templates, const unsigned char* neighbourhood);

// The plain scan of one subiteration: appends to deleted, in increasing
// order, every set voxel of the grid whose neighbourhood fits one of the
// templates. Voxels outside the grid count as empty; only the voxels on the
// outermost layer pay for that test.
void palagyi_plain_scan(const Voxels& grid, const Templates& templates, std::vector<int>& deleted);

#endif
