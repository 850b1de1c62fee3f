#ifndef KESTRUM_VOXEL_THINNINGENGINE_H
#define KESTRUM_VOXEL_THINNINGENGINE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Template.h"

class Templates;
class Voxels;

// One direction's templates as bit masks over the 27 cells (bit k = cell k):
// a neighbourhood fits template t when every black cell holds 1, every white
// cell holds 0 and, where t has an at-least-one group, one of its cells holds 1.
class ThinningRules {
 public:
  static constexpr int MAX_TEMPLATES = 24;
  static constexpr uint32_t ALL_CELLS = (uint32_t(1) << 27) - 1;

  explicit ThinningRules(const Templates& templates);

  // False when a template has a cell value outside 0..3, a centre that is not
  // black, no white face cell, or there are too many templates: then only the
  // plain scan decides exactly.
  bool regular = true;
  const Templates* templates;

  // The decision from the masks of the cells that hold exactly 1 and exactly 0.
  bool fits(uint32_t ones, uint32_t zeros) const {
    return (ones | zeros) == ALL_CELLS ? fits_ones(ones) : fits_other(ones, zeros);
  }
  // The same where every cell holds 0 or 1, ones the cells that hold 1.
  bool fits_ones(uint32_t ones) const {
    const Lanes& a = lanes_[0][ones & 511];
    const Lanes& b = lanes_[1][(ones >> 9) & 511];
    const Lanes& c = lanes_[2][ones >> 18];
    return (a.agree & b.agree & c.agree & (a.hit | b.hit | c.hit)) != 0;
  }
  // The face cells of which every template needs one white.
  uint32_t faces() const { return faces_; }
  // The cells other than the centre that are white, or black, in every template.
  uint32_t always_white() const { return always_white_; }
  uint32_t always_black() const { return always_black_; }
  // The decision on 27 voxel bytes in cell order.
  bool fits_bytes(const unsigned char* neighbourhood) const;
  // The decision on the voxel at centre, whose nine rows of three cells start
  // at centre + row_starts[r] (r = 3 * layer + row).
  bool fits_at(const unsigned char* centre, const int* row_starts) const;

 private:
  alignas(32) uint32_t black_[MAX_TEMPLATES];
  alignas(32) uint32_t white_[MAX_TEMPLATES];
  alignas(32) uint32_t group_[MAX_TEMPLATES];
  // Where a cell holds neither 0 nor 1.
  bool fits_other(uint32_t ones, uint32_t zeros) const;
  // Every template needs one of these face cells white.
  uint32_t faces_ = 0;
  uint32_t always_white_ = 0, always_black_ = 0;
  // Bit t of each: template t, for the nine cells of one layer.
  struct Lanes {
    uint32_t agree = 0;
    uint32_t hit = 0;
  };
  Lanes lanes_[3][512];
};

// The state of a thinning run on one grid. A voxel's decision for a set of
// templates can only change when a voxel of its 3x3x3 block is deleted. The
// engine keeps the grid's voxels that hold 1 as bits, 64 voxels of a row to
// a word (a chunk), and per chunk a bit per template set, "to be tested":
// cleared when the chunk has been decided for the set, set again, for every
// set, when a voxel of the block of one of its voxels goes. A subiteration
// visits, in index order, the chunks due for the set. A voxel can only fit
// where one of the face cells of which every template of the set needs one
// is empty, and the cells that every template needs white or black agree:
// a few word operations find those voxels of a chunk, and only they are
// tested. The bits of the rows around a chunk stay in the cache where the
// bytes would not.
class ThinningEngine {
 public:
  // The number of template sets whose decisions are remembered at once.
  static constexpr int SETS = 8;

  // With deferred set, a caller that reads the grid only once the run is over
  // lets the engine clear the bytes of the deleted voxels when it is
  // destroyed instead of in every subiteration, where they are out of the
  // cache.
  explicit ThinningEngine(Voxels& grid, bool deferred = false);
  ~ThinningEngine();
  ThinningEngine(const ThinningEngine&) = delete;
  ThinningEngine& operator=(const ThinningEngine&) = delete;

  // False when the engine could not allocate its bits: then it must not be used.
  bool ready() const { return bits_ != nullptr; }

  // One subiteration: appends to deleted, in increasing order, every voxel of
  // the grid whose neighbourhood fits one of the templates (the plain scan's
  // list) and clears them in the grid.
  void subiterate(const Templates& templates, std::vector<int>& deleted);

  // The memory the engine holds, in bytes: a bit per voxel (at most two where
  // rows start a word), a byte and one or two bits per chunk.
  size_t memory_bytes() const;

 private:
  static constexpr int CHUNK = 64;
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  // A template set whose decisions the bit of the same index remembers.
  struct Known {
    std::vector<Template> templates;
    std::unique_ptr<ThinningRules> rules;
  };
  // The voxels a subiteration deleted in one chunk.
  struct Gone {
    int64_t chunk;
    uint64_t voxels;
  };

  // The row of the bits of chunk c, where rows start a word: c divided by
  // the R words of a row, as a product and a shift of 28 + ceil(log2 R)
  // bits. Exact for every c below 2^27 and R up to 2^14, which the rows of
  // fewer than 2^20 voxels and the grids of fewer than 2^31 voxels keep, and
  // the product stays below 2^56.
  int64_t row_of_chunk(int64_t c) const {
    return int64_t((uint64_t(c) * row_magic_) >> row_shift_);
  }
  // The grid's index of the voxel at bit position pos, and the other way.
  int64_t index_of(int64_t pos) const {
    if (!aligned_) return pos;
    const int64_t row = row_of_chunk(pos / CHUNK);
    return row * width_ + (pos - row * pitch_);
  }
  int64_t position_of(int64_t index) const {
    return aligned_ ? index / width_ * pitch_ + index % width_ : index;
  }
  // The voxels of chunk c.
  int chunk_length(int64_t c) const {
    const int64_t left = aligned_ ? width_ - CHUNK * (c - row_of_chunk(c) * (pitch_ / CHUNK))
                                  : int64_t(nr_) - c * CHUNK;
    return static_cast<int>(std::min<int64_t>(CHUNK, left));
  }
  int known_set(const Templates& templates);
  template <bool Aligned>
  void walk(const ThinningRules& rules, int s, std::vector<int>& deleted);
  void write_back();
  void mark_all(unsigned char sets);
  bool fits_slowly(const ThinningRules& rules, int index) const;
  void clear(const Gone& gone);
  void clear_list(const std::vector<int>& deleted, size_t from);
  void mark(int64_t first, int64_t last);
  void list_chunks(uint64_t from, uint64_t chunks);
  Voxels& grid_;
  unsigned char* v_;
  int nr_, width_;
  int last_unchecked_;
  int row_starts_[9];
  // A voxel holding 1 lies on the outermost layer: its neighbourhood is then
  // gathered with bounds tests.
  bool outer_ = false;
  // Every byte of the grid is 0 or 1.
  bool binary_ = false;
  // Deleted voxels still hold 1 in the grid's bytes: only the bits decide.
  bool deferred_ = false;
  // A bit per chunk whose deleted voxels still hold 1 in the bytes.
  std::unique_ptr<uint64_t[], Free> stale_;
  // Bit p % 64 of word pad_ + p / 64: the voxel at bit position p holds 1.
  // The empty words before and after let every block be read without a
  // bounds test. Voxel (row, y), row = x * height + z, lies at position
  // row * pitch_ + y. Where rows hold 32 voxels or more, each starts a word
  // (aligned_), so that a row of a chunk's block is a whole word shifted by
  // one; else the rows follow each other bit by bit.
  std::unique_ptr<uint64_t[], Free> bits_;
  int64_t pad_ = 0;
  bool aligned_ = false;
  int64_t pitch_ = 0, slice_bits_ = 0, nr_bits_ = 0;
  uint64_t row_magic_ = 0;
  int row_shift_ = 0;
  // The positions of the cell y-1 of the nine rows of a block, from its
  // voxel, and the last position whose block lies inside the positions.
  int64_t row_positions_[9];
  int64_t last_inside_ = 0;
  // One byte per chunk, bit s: to be tested for the template set known_[s].
  std::unique_ptr<unsigned char[], Free> due_;
  // A bit per chunk that may be due for some set.
  std::unique_ptr<uint64_t[], Free> listed_;
  size_t chunks_ = 0, words_ = 0;
  // The rows of a run's blocks in one slice span fewer than 64 chunks.
  bool narrow_ = true;
  Known known_[SETS];
  int nr_known_ = 0;
  int next_replaced_ = 0;
  std::vector<Gone> gone_;
};

#endif
