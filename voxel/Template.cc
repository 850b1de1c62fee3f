/*
 * Matches a 3x3x3 template against a 27-byte neighbourhood, compares templates, and rearranges
 * their cells by swaps for the reflections and axis mirrors that Templates uses to build each
 * direction's set. Every rearrangement swaps disjoint pairs, so applying it twice restores the
 * template.
 */
#include "Template.h"

#include <cstring>
#include <iostream>

void Template::clear() { std::memset(cells, 0, sizeof cells); }

// Exact cells must equal the byte. All at-least-one cells form one group, and at least one of them
// must hold exactly 1. A template with no group fits on its exact cells alone, so match returns 1
// when every exact cell agrees.
int Template::match(const unsigned char* nb) const {
  bool has_group = false;
  bool hit = false;
  for (int i = 0; i < 27; i++) {
    unsigned char v = cells[i];
    if (v == CELL_DONT_CARE) continue;
    if (v == CELL_AT_LEAST_ONE) {
      has_group = true;
      if (nb[i] == 1) hit = true;
      continue;
    }
    if (nb[i] != v) return 0;
  }
  return (!has_group || hit) ? 1 : 0;
}

int Template::equals(const Template& other) const {
  return std::memcmp(cells, other.cells, sizeof cells) == 0 ? 1 : 0;
}

void Template::swap(int i, int j) {
  unsigned char t = cells[i];
  cells[i] = cells[j];
  cells[j] = t;
}

void Template::swap_pairs(const int (*pairs)[2], int n) {
  for (int k = 0; k < n; k++) swap(pairs[k][0], pairs[k][1]);
}

// Each layer's cell (row r, column c) goes to (2 - c, 2 - r), which mirrors the layer across its
// anti-diagonal.
void Template::flip_row_column() {
  static const int pairs[9][2] = {{0, 8},   {1, 5},   {3, 7},   {9, 17},  {10, 14},
                                  {12, 16}, {18, 26}, {19, 23}, {21, 25}};
  swap_pairs(pairs, 9);
}

// Exchanges layer and row with the column kept, so cell (0, 2, 0), which is 6, goes to (2, 0, 0),
// which is 18.
void Template::swap_layer_row() {
  static const int pairs[9][2] = {{6, 18}, {3, 9},   {15, 21}, {7, 19}, {4, 10},
                                  {16, 22}, {8, 20}, {5, 11},  {17, 23}};
  swap_pairs(pairs, 9);
}

void Template::flip_layer_column() {
  static const int pairs[9][2] = {{6, 26}, {7, 17},  {15, 25}, {3, 23}, {4, 14},
                                  {12, 22}, {0, 20}, {1, 11},  {9, 19}};
  swap_pairs(pairs, 9);
}

void Template::mirror_layers() {
  for (int k = 0; k < 9; k++) swap(k, k + 18);
}

// Adding 6 moves row 0 to row 2 within each layer.
void Template::mirror_rows() {
  for (int p : {0, 1, 2, 9, 10, 11, 18, 19, 20}) swap(p, p + 6);
}

void Template::mirror_columns() {
  for (int p : {0, 3, 6, 9, 12, 15, 18, 21, 24}) swap(p, p + 2);
}

std::ostream& operator<<(std::ostream& out, const Template& t) {
  // The marks are indexed by cell value: white, black, don't care and at least one.
  static const char* const marks[4] = {"o ", "* ", ". ", "x "};
  for (int layer = 0; layer < 3; layer++) {
    out << "layer " << layer << ":" << std::endl;
    // The printed layers run from the top (cells 18 to 26) down.
    int first = 9 * (2 - layer);
    for (int row = 0; row < 3; row++) {
      for (int column = 0; column < 3; column++) {
        unsigned char v = t.cells[first + 3 * row + column];
        if (v < 4) {
          out << marks[v];
        } else {
          out << "operator<< for Template error: unknown value " << static_cast<char>(v)
              << std::endl;
        }
      }
      out << std::endl;
    }
  }
  return out;
}
