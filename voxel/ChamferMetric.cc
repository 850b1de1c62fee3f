/*
 * Sets up the three step weights, 3, 4 and 5 unless given, and fills the 27-cell table with
 * pointers to the weight of each cell's kind.
 */
#include "ChamferMetric.h"

ChamferMetric::ChamferMetric() : ChamferMetric(3, 4, 5) {}

ChamferMetric::ChamferMetric(int face, int edge, int corner)
    : face_weight(face), edge_weight(edge), corner_weight(corner) {
  init_table();
}

ChamferMetric::~ChamferMetric() = default;

// No rebuild is needed: the table points at these fields.
void ChamferMetric::set(int face, int edge, int corner) {
  face_weight = face;
  edge_weight = edge;
  corner_weight = corner;
}

void ChamferMetric::init_table() {
  zero_weight = 0;
  const int* by_kind[4] = {&zero_weight, &face_weight, &edge_weight, &corner_weight};
  for (int cell = 0; cell < 27; cell++) {
    // The kind is the number of the cell's three digits that differ from 1.
    int kind = (cell / 9 != 1) + (cell / 3 % 3 != 1) + (cell % 3 != 1);
    weights[cell] = by_kind[kind];
  }
}
