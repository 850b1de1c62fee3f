#ifndef KESTRUM_VOXEL_THINNINGENGINE_H
#define KESTRUM_VOXEL_THINNINGENGINE_H

#include <cstdint>
#include <memory>
#include <vector>

class Templates;
class Voxels;

// One direction's templates as bit masks over the 27 cells (bit k = cell k):
// a neighbourhood fits template t when every black cell holds 1, every white
// cell holds 0 and, where t has an at-least-one group, one of its cells holds 1.
class ThinningRules {
 public:
  static constexpr int MAX_TEMPLATES = 24;

  explicit ThinningRules(const Templates& templates);

  // False when a template has a cell value outside 0..3, a centre that is not
  // black, no white face cell, or there are too many templates: then only the
  // plain scan decides exactly.
  bool regular = true;
  const Templates* templates;

  // The decision from the masks of the cells that hold exactly 1 and exactly 0.
  bool fits(uint32_t ones, uint32_t zeros) const;
  // The decision on 27 voxel bytes in cell order.
  bool fits_bytes(const unsigned char* neighbourhood) const;
  // The decision on the voxel at centre, whose nine rows of three cells start
  // at centre + row_starts[r] (r = 3 * layer + row).
  bool fits_at(const unsigned char* centre, const int* row_starts) const;

 private:
  alignas(32) uint32_t black_[MAX_TEMPLATES];
  alignas(32) uint32_t white_[MAX_TEMPLATES];
  alignas(32) uint32_t group_[MAX_TEMPLATES];
  // Every template needs one of these face cells white.
  uint32_t faces_ = 0;
};

// The state of a thinning run on one grid: the candidates of the next
// subiteration. Only a voxel holding 1 with an empty face neighbour can fit a
// template, and such a voxel stays a candidate until it is deleted, so the
// list only changes around the voxels a subiteration deleted.
class ThinningEngine {
 public:
  explicit ThinningEngine(Voxels& grid);
  ~ThinningEngine();
  ThinningEngine(const ThinningEngine&) = delete;
  ThinningEngine& operator=(const ThinningEngine&) = delete;

  // Appends to deleted, in increasing order, every voxel of the grid whose
  // neighbourhood fits one of the templates: the plain scan's list.
  void scan(const Templates& templates, std::vector<int>& deleted);
  // Takes in the voxels of the last scan once they have been cleared: the
  // list must be that of the last scan.
  void refresh(const std::vector<int>& deleted);

  size_t candidate_count() const { return candidates_.size(); }
  // The most memory the engine has held, in bytes.
  size_t peak_bytes() const { return peak_bytes_; }

 private:
  bool fits_checked(const ThinningRules& rules, int index) const;
  void add_setup_candidate(int index, bool checked);
  bool listed(int index) const { return (listed_[index >> 6] >> (index & 63)) & 1; }
  void mark(int index) { listed_[index >> 6] |= uint64_t(1) << (index & 63); }
  void scan_interior_row(int row, int first, int last);
  void note_memory();

  Voxels& grid_;
  unsigned char* v_;
  int nr_, width_, height_, depth_, slice_;
  int last_unchecked_;
  int face_offsets_[6];
  int sorted_offsets_[6];
  int row_starts_[9];
  // A bit per voxel, set for every candidate that was ever listed.
  std::unique_ptr<uint64_t[]> listed_;
  size_t listed_words_ = 0;
  // Voxel indices in increasing order; CHECKED marks one on the outermost
  // layer, whose neighbourhood is gathered with bounds tests.
  std::vector<uint32_t> candidates_;
  std::vector<uint32_t> merged_;
  std::vector<uint32_t> fresh_;
  std::vector<uint32_t> scratch_;
  std::vector<uint32_t> parts_[6];
  size_t peak_bytes_ = 0;
  // The last scan listed voxels that need not be candidates.
  bool last_scan_plain_ = false;
};

#endif
