#include "ThinningEngine.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "PalagyiFilter.h"
#include "Templates.h"
#include "Voxels.h"

namespace {

constexpr uint32_t ALL_CELLS = (uint32_t(1) << 27) - 1;
constexpr uint32_t CENTRE = uint32_t(1) << 13;
// The face cells 4 (z-1), 10 (x-1), 12 (y-1), 14 (y+1), 16 (x+1), 22 (z+1).
constexpr int FACES[6] = {4, 10, 12, 14, 16, 22};
constexpr uint32_t FACE_CELLS = (1u << 4) | (1u << 10) | (1u << 12) | (1u << 14) | (1u << 16) |
                                (1u << 22);
constexpr uint32_t CHECKED = uint32_t(1) << 31;
constexpr uint32_t INDEX = CHECKED - 1;

// Three voxel bytes that are 0 or 1, at bits 0, 8 and 16, as three adjacent
// bits: the multiplier drops copies of b0, b1, b2 at bits 14, 15, 16 and its
// other copies land on bits that do not overlap them, so nothing carries.
inline uint32_t row_bits(uint32_t bytes) { return ((bytes * 0x4081u) >> 14) & 7u; }

constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t ONES = 0x0101010101010101ull;

// 0x80 in every byte of x that is exactly 0, nothing elsewhere.
inline uint64_t zero_bytes(uint64_t x) { return ~(((x & LOW7) + LOW7) | x | LOW7); }

inline uint64_t load8(const unsigned char* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

}  // namespace

ThinningRules::ThinningRules(const Templates& set) : templates(&set) {
  int n = set.nr_templates;
  if (n > MAX_TEMPLATES) regular = false;
  for (int t = 0; t < MAX_TEMPLATES; t++) {
    // A lane without a template can never fit: no neighbourhood has bit 31.
    black_[t] = ~uint32_t(0);
    white_[t] = 0;
    group_[t] = 0;
  }
  for (int t = 0; t < n && regular; t++) {
    const unsigned char* cells = set.templates[t].cells;
    uint32_t black = 0, white = 0, group = 0;
    for (int k = 0; k < 27; k++) {
      uint32_t bit = uint32_t(1) << k;
      switch (cells[k]) {
        case CELL_WHITE: white |= bit; break;
        case CELL_BLACK: black |= bit; break;
        case CELL_DONT_CARE: break;
        case CELL_AT_LEAST_ONE: group |= bit; break;
        default: regular = false;
      }
    }
    if (!(black & CENTRE) || !(white & FACE_CELLS)) regular = false;
    // Without a group the black centre stands in for it.
    black_[t] = black;
    white_[t] = white;
    group_[t] = group ? group : CENTRE;
  }
  // The fewest face cells of which every template needs one white: a voxel
  // with none of them empty fits no template.
  int n_used = std::min(n, MAX_TEMPLATES);
  int best = 7;
  for (uint32_t subset = 0; subset < 64; subset++) {
    uint32_t cells = 0;
    for (int f = 0; f < 6; f++) {
      if (subset >> f & 1) cells |= uint32_t(1) << FACES[f];
    }
    bool hits_all = true;
    for (int t = 0; t < n_used; t++) hits_all = hits_all && (white_[t] & cells);
    int size = std::popcount(subset);
    if (hits_all && size < best) {
      best = size;
      faces_ = cells;
    }
  }
}

bool ThinningRules::fits(uint32_t ones, uint32_t zeros) const {
  if (!(zeros & faces_)) return false;
  // No early exit, so that the lanes run side by side.
  uint32_t hit = 0;
  for (int t = 0; t < MAX_TEMPLATES; t++) {
    hit |= uint32_t((ones & black_[t]) == black_[t]) & uint32_t((zeros & white_[t]) == white_[t]) &
           uint32_t((ones & group_[t]) != 0);
  }
  return hit != 0;
}

bool ThinningRules::fits_bytes(const unsigned char* nb) const {
  uint32_t ones = 0, zeros = 0;
  for (int k = 0; k < 27; k++) {
    ones |= uint32_t(nb[k] == 1) << k;
    zeros |= uint32_t(nb[k] == 0) << k;
  }
  return fits(ones, zeros);
}

bool ThinningRules::fits_at(const unsigned char* centre, const int* row_starts) const {
  uint32_t ones = 0, other = 0;
  for (int r = 0; r < 9; r++) {
    // Four bytes from column 0: the fourth lies beyond the block and is dropped.
    uint32_t bytes;
    std::memcpy(&bytes, centre + row_starts[r], 4);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap32(bytes);
    bytes &= 0xFFFFFFu;
    other |= bytes;
    ones |= row_bits(bytes) << (3 * r);
  }
  if (other & 0xFEFEFEu) {
    // A byte other than 0 and 1 fits neither a white nor a black cell.
    unsigned char nb[27];
    for (int r = 0; r < 9; r++) std::memcpy(nb + 3 * r, centre + row_starts[r], 3);
    return fits_bytes(nb);
  }
  return fits(ones, ~ones & ALL_CELLS);
}

ThinningEngine::ThinningEngine(Voxels& grid) : grid_(grid) {
  v_ = grid.voxels.get();
  nr_ = grid.nr_voxels;
  width_ = grid.width;
  height_ = grid.height;
  depth_ = grid.depth;
  slice_ = grid.slice_size;
  const int w = width_, s = slice_;
  const int faces[6] = {-s, s, -w, w, -1, 1};
  std::memcpy(face_offsets_, faces, sizeof faces);
  const int sorted[6] = {-s, -w, -1, 1, w, s};
  std::memcpy(sorted_offsets_, sorted, sizeof sorted);
  // The block as nine rows of three voxels along y, r = 3 * layer + row,
  // each cell numbered 9 * layer + 3 * row + column:
  //
  //            layer 0 (z-1)    layer 1 (z)      layer 2 (z+1)
  //   x-1      r0:  0  1  2     r3:  9 10 11     r6: 18 19 20
  //   x        r1:  3  4  5     r4: 12 13 14     r7: 21 22 23
  //   x+1      r2:  6  7  8     r5: 15 16 17     r8: 24 25 26
  //
  // A row starts at its cell for y-1, so one load reads it whole.
  for (int r = 0; r < 9; r++) row_starts_[r] = (r / 3 - 1) * w + (r % 3 - 1) * s - 1;
  // Beyond this voxel the four-byte row loads would read past the array.
  last_unchecked_ = nr_ - s - w - 3;

  listed_words_ = (static_cast<size_t>(nr_) + 63) / 64;
  listed_.reset(new uint64_t[listed_words_ ? listed_words_ : 1]());

  // Rows in index order, so that the candidates come out sorted.
  for (int x = 0; x < depth_; x++) {
    for (int z = 0; z < height_; z++) {
      int row = x * s + z * w;
      bool edge_row = x == 0 || x == depth_ - 1 || z == 0 || z == height_ - 1;
      if (edge_row || w < 3) {
        for (int y = 0; y < w; y++) {
          if (v_[row + y] == 1) add_setup_candidate(row + y, true);
        }
        continue;
      }
      if (v_[row] == 1) add_setup_candidate(row, true);
      scan_interior_row(row, 1, w - 2);
      if (v_[row + w - 1] == 1) add_setup_candidate(row + w - 1, true);
    }
  }
  note_memory();
}

ThinningEngine::~ThinningEngine() = default;

void ThinningEngine::add_setup_candidate(int index, bool checked) {
  mark(index);
  checked = checked || index > last_unchecked_;
  candidates_.push_back(static_cast<uint32_t>(index) | (checked ? CHECKED : 0));
}

// The interior voxels y = first .. last of an interior row that hold 1 and
// have an empty face neighbour, eight at a time.
void ThinningEngine::scan_interior_row(int row, int first, int last) {
  const unsigned char* c = v_ + row;
  const unsigned char* xm = c - slice_;
  const unsigned char* xp = c + slice_;
  const unsigned char* zm = c - width_;
  const unsigned char* zp = c + width_;
  int y = first;
  if constexpr (std::endian::native == std::endian::little) {
    // The word at y + 1 ends at y + 8, which stays inside the row.
    for (; y + 7 < last; y += 8) {
      uint64_t centre = load8(c + y);
      if (centre == 0) continue;
      uint64_t ones = zero_bytes(centre ^ ONES);
      if (!ones) continue;
      uint64_t l = load8(c + y - 1), r = load8(c + y + 1);
      uint64_t a = load8(xm + y), b = load8(xp + y), e = load8(zm + y), f = load8(zp + y);
      // Every byte with bit 0 set: no neighbour is empty.
      if ((l & r & a & b & e & f & ONES) == ONES) continue;
      uint64_t hit = ones & (zero_bytes(l) | zero_bytes(r) | zero_bytes(a) | zero_bytes(b) |
                             zero_bytes(e) | zero_bytes(f));
      while (hit) {
        add_setup_candidate(row + y + (std::countr_zero(hit) >> 3), false);
        hit &= hit - 1;
      }
    }
  }
  for (; y <= last; y++) {
    int i = row + y;
    if (v_[i] != 1) continue;
    for (int o : face_offsets_) {
      if (v_[i + o] == 0) {
        add_setup_candidate(i, false);
        break;
      }
    }
  }
}

bool ThinningEngine::fits_checked(const ThinningRules& rules, int index) const {
  int x = index / slice_;
  int z = (index % slice_) / width_;
  unsigned char nb[27];
  gather_checked(grid_, x, z, index % width_, nb);
  return rules.fits_bytes(nb);
}

void ThinningEngine::scan(const Templates& templates, std::vector<int>& deleted) {
  ThinningRules rules(templates);
  last_scan_plain_ = !rules.regular;
  if (!rules.regular) {
    palagyi_plain_scan(grid_, templates, deleted);
    return;
  }
  for (uint32_t slot : candidates_) {
    int i = static_cast<int>(slot & INDEX);
    bool fit = (slot & CHECKED) ? fits_checked(rules, i) : rules.fits_at(v_ + i, row_starts_);
    if (fit) deleted.push_back(i);
  }
}

void ThinningEngine::refresh(const std::vector<int>& deleted) {
  if (deleted.empty()) return;
  // The face neighbours that have just lost a set neighbour, kept apart by
  // offset: each part then comes out sorted, as the deleted voxels are. A
  // neighbour index across the edge of a row or slice lands on the outermost
  // layer, whose voxels holding 1 were all listed at the start, so only the
  // ends of the array need a test.
  for (std::vector<uint32_t>& part : parts_) part.clear();
  for (int i : deleted) {
    for (int k = 0; k < 6; k++) {
      // In 64 bits: beyond the last slice of the largest grid an int overflows.
      int64_t at = int64_t(i) + sorted_offsets_[k];
      if (at < 0 || at >= nr_) continue;
      int n = static_cast<int>(at);
      if (!listed(n) && v_[n] == 1) {
        mark(n);
        parts_[k].push_back(static_cast<uint32_t>(n) | (n > last_unchecked_ ? CHECKED : 0));
      }
    }
  }
  auto by_index = [](uint32_t a, uint32_t b) { return (a & INDEX) < (b & INDEX); };
  auto merge = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                   std::vector<uint32_t>& out) {
    out.resize(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), out.begin(), by_index);
  };
  merge(parts_[0], parts_[1], fresh_);
  merge(parts_[2], parts_[3], scratch_);
  merge(fresh_, scratch_, parts_[0]);
  merge(parts_[4], parts_[5], scratch_);
  merge(parts_[0], scratch_, fresh_);
  // The survivors and the new candidates, in index order; the deleted voxels
  // are a sorted part of the list, so they are skipped by walking both.
  merged_.clear();
  merged_.reserve(candidates_.size() + fresh_.size());
  size_t f = 0, d = 0;
  for (uint32_t slot : candidates_) {
    uint32_t i = slot & INDEX;
    while (f < fresh_.size() && (fresh_[f] & INDEX) < i) merged_.push_back(fresh_[f++]);
    if (last_scan_plain_) {
      if (v_[i] == 0) continue;
    } else if (d < deleted.size() && static_cast<uint32_t>(deleted[d]) == i) {
      d++;
      continue;
    }
    merged_.push_back(slot);
  }
  while (f < fresh_.size()) merged_.push_back(fresh_[f++]);
  candidates_.swap(merged_);
  note_memory();
}

void ThinningEngine::note_memory() {
  size_t bytes = listed_words_ * sizeof(uint64_t) +
                 (candidates_.capacity() + merged_.capacity() + fresh_.capacity() +
                  scratch_.capacity()) *
                     sizeof(uint32_t);
  for (const std::vector<uint32_t>& part : parts_) bytes += part.capacity() * sizeof(uint32_t);
  peak_bytes_ = std::max(peak_bytes_, bytes);
}
