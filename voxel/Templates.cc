/*
 * Builds the deletion templates of one direction. The seven base templates are parsed from letter
 * strings and then closed under the three reflections of Template. set_direction later mirrors
 * every template along axes, so construction must finish before the direction is changed.
 */
#include "Templates.h"

#include <iostream>

Templates::Templates() { init(); }

void Templates::init_usw_base_templates() {
  // w: white (empty), b: black (set), d: don't care, p: at least one is set.
  static const char* const base[7] = {
      "wpbwppwwwwppwbpwwwwwwwwwwww", "wppwpbwppwppwbpwppwwwwwwwww",
      "ppppbppppppppbppppwwwwwwwww", "dbdwwbwwddddwbdwwdwwwwwwwww",
      "ddddbdddddbddbdddddddwwwwww", "ddddbdddddbddbbddddddwwdwwd",
      "ddddbddddddbdbddddwwbwwwwww"};
  for (const char* letters : base) {
    Template t;
    t.clear();
    for (int j = 0; j < 27; j++) {
      switch (letters[j]) {
        case 'w': t.cells[j] = CELL_WHITE; break;
        case 'b': t.cells[j] = CELL_BLACK; break;
        case 'd': t.cells[j] = CELL_DONT_CARE; break;
        case 'p': t.cells[j] = CELL_AT_LEAST_ONE; break;
        // After clear, an unknown letter leaves that cell white.
        default: std::cout << "Templates::init_usw_base_templates error" << std::endl;
      }
    }
    templates.push_back(t);
    nr_templates++;
  }
}

void Templates::init() {
  init_usw_base_templates();
  // Close the set under the three reflections; the loop also visits what it
  // appends.
  for (int i = 0; i < nr_templates; i++) {
    void (Template::*reflections[3])() = {&Template::flip_row_column, &Template::swap_layer_row,
                                          &Template::flip_layer_column};
    for (auto reflect : reflections) {
      Template t = templates[i];
      (t.*reflect)();
      if (!contains(t)) add(t);
    }
  }
}

int Templates::contains(const Template& t) const {
  for (int i = 0; i < nr_templates; i++) {
    if (templates[i].equals(t)) return 1;
  }
  return 0;
}

void Templates::add(const Template& t) {
  templates.push_back(t);
  nr_templates++;
}

void Templates::set_direction(int d) {
  // Each mirror undoes itself, so only the axes whose bits differ between the current and the
  // wanted direction are mirrored. For example, going from 5 to 3 gives changed = 6, which mirrors
  // layers and rows.
  int changed = d ^ direction;
  for (Template& t : templates) {
    if (changed & 4) t.mirror_layers();
    if (changed & 2) t.mirror_rows();
    if (changed & 1) t.mirror_columns();
  }
  direction = d;
}
