#ifndef KESTRUM_VOXEL_TEMPLATES_H
#define KESTRUM_VOXEL_TEMPLATES_H

#include <vector>

#include "Template.h"

// The 22 deletion templates of one direction. direction names the axes along
// which the base ("usw") set is mirrored: 4 layers, 2 rows, 1 columns.
class Templates {
 public:
  int direction = 0;
  std::vector<Template> templates;
  int nr_templates = 0;

  Templates();

  void init();
  void init_usw_base_templates();
  int contains(const Template& t) const;
  void add(const Template& t);
  void set_direction(int d);
};

#endif
