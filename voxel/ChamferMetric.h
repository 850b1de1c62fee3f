#ifndef KESTRUM_VOXEL_CHAMFERMETRIC_H
#define KESTRUM_VOXEL_CHAMFERMETRIC_H

// The integer weights of one step from a voxel to each of its 26 neighbours.
// The table points at the weight fields of this object, so a weight changed
// later changes every cell of its kind; for the same reason it is never copied.
class ChamferMetric {
 public:
  int face_weight;
  int edge_weight;
  int corner_weight;
  // One entry per cell 9*a + 3*b + c of the 3x3x3 block.
  const int* weights[27];
  int zero_weight = 0;

  ChamferMetric();
  ChamferMetric(int face_weight, int edge_weight, int corner_weight);
  ~ChamferMetric();
  ChamferMetric(const ChamferMetric&) = delete;
  ChamferMetric& operator=(const ChamferMetric&) = delete;

  void set(int face_weight, int edge_weight, int corner_weight);
  void init_table();
  int get_weight(int cell) const { return *weights[cell]; }
};

#endif
