#include "ThinningEngine.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Templates.h"
#include "Voxels.h"
#include "plain_scan.h"

namespace {

constexpr uint32_t ALL_CELLS = ThinningRules::ALL_CELLS;
constexpr uint32_t CENTRE = uint32_t(1) << 13;
// The face cells 4 (z-1), 10 (x-1), 12 (y-1), 14 (y+1), 16 (x+1), 22 (z+1).
constexpr int FACES[6] = {4, 10, 12, 14, 16, 22};
constexpr uint32_t FACE_CELLS =
    (1u << 4) | (1u << 10) | (1u << 12) | (1u << 14) | (1u << 16) | (1u << 22);

// Three voxel bytes that are 0 or 1, at bits 0, 8 and 16, as three adjacent
// bits: the multiplier drops copies of b0, b1, b2 at bits 14, 15, 16 and its
// other copies land on bits that do not overlap them, so nothing carries.
inline uint32_t row_bits(uint32_t bytes) { return ((bytes * 0x4081u) >> 14) & 7u; }

inline uint32_t load4(const unsigned char* p) {
  uint32_t x;
  std::memcpy(&x, p, 4);
  return x;
}

// The masks of the cells holding exactly 1 and exactly 0, byte by byte.
inline void cell_masks(const unsigned char* nb, uint32_t& ones, uint32_t& zeros) {
  ones = zeros = 0;
  for (int k = 0; k < 27; k++) {
    ones |= uint32_t(nb[k] == 1) << k;
    zeros |= uint32_t(nb[k] == 0) << k;
  }
}

// The cell masks of the block whose nine rows of three start at centre +
// row_starts[r], read a row at a time.
inline void row_masks(const unsigned char* centre, const int* row_starts, uint32_t& ones,
                      uint32_t& zeros) {
  uint32_t other = 0;
  ones = 0;
  for (int r = 0; r < 9; r++) {
    // Four bytes from column 0: the fourth lies beyond the block and is dropped.
    uint32_t bytes = load4(centre + row_starts[r]);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap32(bytes);
    bytes &= 0xFFFFFFu;
    other |= bytes;
    ones |= row_bits(bytes) << (3 * r);
  }
  if (other & 0xFEFEFEu) {
    // A byte other than 0 and 1 fits neither a white nor a black cell.
    unsigned char nb[27];
    for (int r = 0; r < 9; r++) std::memcpy(nb + 3 * r, centre + row_starts[r], 3);
    cell_masks(nb, ones, zeros);
    return;
  }
  zeros = ~ones & ALL_CELLS;
}

// Bit k: byte k of the n from p on holds 1. small: they all hold 0 or 1.
inline uint64_t ones_of(const unsigned char* p, int n, bool& small) {
  uint64_t word = 0;
#if defined(__SSE2__)
  if (n == 64) {
    const __m128i one = _mm_set1_epi8(1);
    for (int q = 0; q < 4; q++) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q));
      word |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, one)))) << (16 * q);
      small = small && _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(x, one), one)) == 0xFFFF;
    }
    return word;
  }
#endif
  for (int k = 0; k < n; k++) {
    word |= uint64_t(p[k] == 1) << k;
    small = small && p[k] <= 1;
  }
  return word;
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
        case CELL_WHITE:
          white |= bit;
          break;
        case CELL_BLACK:
          black |= bit;
          break;
        case CELL_DONT_CARE:
          break;
        case CELL_AT_LEAST_ONE:
          group |= bit;
          break;
        default:
          regular = false;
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
  if (regular && n > 0) {
    always_white_ = always_black_ = ALL_CELLS & ~CENTRE;
    for (int t = 0; t < n; t++) {
      always_white_ &= white_[t];
      always_black_ &= black_[t];
    }
  }
  // Per layer of nine cells and per value of its cells: the templates whose
  // black and white cells of that layer agree, and those whose group (or,
  // without one, whose black centre) holds a 1 there. A template fits when
  // all three layers agree and one of them holds a 1 of its group.
  for (int layer = 0; layer < 3 && regular; layer++) {
    for (uint32_t key = 0; key < 512; key++) {
      uint32_t agree = 0, hit = 0;
      for (int t = 0; t < n; t++) {
        uint32_t black = (black_[t] >> (9 * layer)) & 511;
        uint32_t white = (white_[t] >> (9 * layer)) & 511;
        uint32_t group = (group_[t] >> (9 * layer)) & 511;
        if ((key & black) == black && !(key & white)) agree |= uint32_t(1) << t;
        if (key & group) hit |= uint32_t(1) << t;
      }
      lanes_[layer][key] = {agree, hit};
    }
  }
}

bool ThinningRules::fits_other(uint32_t ones, uint32_t zeros) const {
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
  uint32_t ones, zeros;
  cell_masks(nb, ones, zeros);
  return fits(ones, zeros);
}

bool ThinningRules::fits_at(const unsigned char* centre, const int* row_starts) const {
  uint32_t ones, zeros;
  row_masks(centre, row_starts, ones, zeros);
  return fits(ones, zeros);
}

ThinningEngine::ThinningEngine(Voxels& grid, bool deferred) : grid_(grid) {
  v_ = grid.voxels.get();
  nr_ = grid.nr_voxels;
  width_ = grid.width;
  const int w = width_, s = grid.slice_size;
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
  // Aligned rows at most double the bits.
  aligned_ = w >= 32 && w < (1 << 20) && nr_ > 0;
  pitch_ = aligned_ ? (int64_t(w) + CHUNK - 1) / CHUNK * CHUNK : w;
  if (aligned_) {
    const uint64_t row_words = uint64_t(pitch_ / CHUNK);
    row_shift_ = 28 + std::bit_width(row_words - 1);
    row_magic_ = (uint64_t(1) << row_shift_) / row_words + 1;
  }
  slice_bits_ = int64_t(grid.height) * pitch_;
  nr_bits_ = aligned_ ? int64_t(grid.depth) * slice_bits_ : nr_;
  for (int r = 0; r < 9; r++) {
    row_positions_[r] = (r / 3 - 1) * pitch_ + (r % 3 - 1) * slice_bits_ - 1;
  }
  last_inside_ = nr_bits_ - slice_bits_ - pitch_ - 3;
  chunks_ = (std::max<size_t>(size_t(nr_bits_), 1) + CHUNK - 1) / CHUNK;
  // One more word, for a span that runs past the last chunk.
  words_ = (chunks_ + 63) / 64 + 1;
  narrow_ = 2 * pitch_ + 3 + CHUNK <= 63 * CHUNK;
  // The farthest cell of a block lies a slice, a row and one voxel away; the
  // reads take the word after it as well.
  pad_ = (slice_bits_ + pitch_ + 2) / 64 + 4;
  bits_.reset(static_cast<uint64_t*>(std::calloc(chunks_ + 2 * size_t(pad_), sizeof(uint64_t))));
  due_.reset(static_cast<unsigned char*>(std::calloc(chunks_, 1)));
  listed_.reset(static_cast<uint64_t*>(std::calloc(words_, sizeof(uint64_t))));
  if (!bits_ || !due_ || !listed_) {
    bits_.reset();
    return;
  }
  binary_ = true;
  for (size_t c = 0; c < chunks_; c++) {
    bool small = true;
    const int64_t at = int64_t(c) * CHUNK;
    const uint64_t word = ones_of(v_ + index_of(at), chunk_length(int64_t(c)), small);
    // The allocator's zeros stay untouched far from the model.
    if (word) bits_[pad_ + c] = word;
    binary_ = binary_ && small;
  }
  // Whether a voxel holding 1 lies on a side of the grid.
  const int depth = grid.depth, height = grid.height;
  auto held = [&](int i) { outer_ = outer_ || v_[i] == 1; };
  for (int x = 0; x < depth && !outer_; x++) {
    for (int z = 0; z < height; z++) {
      const int row = x * s + z * w;
      if (x == 0 || x == depth - 1 || z == 0 || z == height - 1 || w < 3) {
        for (int y = 0; y < w; y++) held(row + y);
      } else {
        held(row);
        held(row + w - 1);
      }
    }
  }
  // Where a voxel is decided from the bytes they must be current.
  deferred_ = deferred && binary_ && !outer_;
  if (deferred_) {
    stale_.reset(static_cast<uint64_t*>(std::calloc(words_, sizeof(uint64_t))));
    deferred_ = stale_ != nullptr;
  }
  mark_all(0xFF);
}

ThinningEngine::~ThinningEngine() { write_back(); }

// Clears the bytes of the deleted voxels whose bytes still hold 1.
void ThinningEngine::write_back() {
  if (!deferred_) return;
  for (size_t w = 0; w < words_; w++) {
    for (uint64_t chunks = stale_[w]; chunks; chunks &= chunks - 1) {
      const int64_t c = int64_t(64 * w) + std::countr_zero(chunks);
      unsigned char* p = v_ + index_of(c * CHUNK);
      bool small = true;
      for (uint64_t m = ones_of(p, chunk_length(c), small) & ~bits_[pad_ + c]; m; m &= m - 1) {
        p[std::countr_zero(m)] = 0;
      }
    }
    stale_[w] = 0;
  }
}

// Every chunk holding a voxel that holds 1 becomes due for the sets.
void ThinningEngine::mark_all(unsigned char sets) {
  for (size_t c = 0; c < chunks_; c++) {
    if (!bits_[pad_ + c]) continue;
    due_[c] |= sets;
    listed_[c / 64] |= uint64_t(1) << (c % 64);
  }
}

int ThinningEngine::known_set(const Templates& templates) {
  const int n = templates.nr_templates;
  auto same = [&](const Known& k) {
    if (int(k.templates.size()) != n) return false;
    for (int t = 0; t < n; t++) {
      if (!k.templates[t].equals(templates.templates[t])) return false;
    }
    return true;
  };
  for (int s = 0; s < nr_known_; s++) {
    if (same(known_[s])) return s;
  }
  auto rules = std::make_unique<ThinningRules>(templates);
  if (!rules->regular) return -1;
  int s;
  if (nr_known_ < SETS) {
    // A bit never used yet is still set on every chunk that may fit.
    s = nr_known_++;
  } else {
    s = next_replaced_;
    next_replaced_ = (next_replaced_ + 1) % SETS;
    mark_all(static_cast<unsigned char>(1u << s));
  }
  known_[s].templates.assign(templates.templates.begin(), templates.templates.begin() + n);
  known_[s].rules = std::move(rules);
  return s;
}

void ThinningEngine::subiterate(const Templates& templates, std::vector<int>& deleted) {
  const size_t first = deleted.size();
  int s = known_set(templates);
  if (s < 0) {
    write_back();
    palagyi_plain_scan(grid_, templates, deleted);
    clear_list(deleted, first);
    return;
  }
  if (aligned_) {
    walk<true>(*known_[s].rules, s, deleted);
  } else {
    walk<false>(*known_[s].rules, s, deleted);
  }
}

template <bool Aligned>
void ThinningEngine::walk(const ThinningRules& rules, int s, std::vector<int>& deleted) {
  const unsigned char bit = static_cast<unsigned char>(1u << s);
  // Locals, which the stores into the arrays cannot alias.
  const uint64_t* bits = bits_.get();
  unsigned char* due = due_.get();
  uint64_t* listed = listed_.get();
  // The 64 bits of cell (row r, column col) of the blocks of a chunk's
  // voxels: bit k is that cell of voxel k. With aligned rows the middle
  // column is a word of its own and the others are that word shifted by
  // one; else each is read at a shift, the same for every chunk.
  struct Reader {
    int64_t word;
    int shift;
  };
  Reader readers[9][3];
  for (int r = 0; r < 9; r++) {
    for (int col = 0; col < 3; col++) {
      const int64_t at = 64 * pad_ + row_positions_[r] + col;
      readers[r][col] = {at >> 6, static_cast<int>(at & 63)};
    }
  }
  auto cell = [bits, &readers](int64_t chunk, int r, int col) -> uint64_t {
    const Reader& at = readers[r][col];
    const uint64_t* p = bits + chunk + at.word;
    if constexpr (Aligned) {
      // The word of the middle column is at the reader of column 1.
      if (col == 1) return p[0];
      if (col == 0) return (p[1] << 1) | (p[0] >> 63);
      return (p[0] >> 1) | (p[1] << 63);
    } else {
      // Shifted in two steps, so never by 64.
      return (p[0] >> at.shift) | ((p[1] << 1) << (63 - at.shift));
    }
  };
  const bool fast = binary_;
  const bool outer = outer_;
  // The cells that every template of the set needs white or black, with a
  // mask that inverts the white ones; the face cells of which every template
  // needs one white; the other face cells.
  struct Cell {
    int r, col;
  };
  Cell required[27], set_faces[6], other_faces[6];
  uint64_t required_flip[27];
  int nr_required = 0, nr_set_faces = 0, nr_other_faces = 0;
  for (int k = 0; k < 27; k++) {
    const uint32_t bit_k = uint32_t(1) << k;
    if (!((rules.always_white() | rules.always_black()) & bit_k)) continue;
    required[nr_required] = {k / 3, k % 3};
    required_flip[nr_required++] = rules.always_white() & bit_k ? ~uint64_t(0) : 0;
  }
  for (int k : FACES) {
    if (rules.faces() >> k & 1) {
      set_faces[nr_set_faces++] = {k / 3, k % 3};
    } else {
      other_faces[nr_other_faces++] = {k / 3, k % 3};
    }
  }
  // A chunk's deletions are cleared as soon as every voxel whose block holds
  // them has been decided, while the words around them are still in the cache.
  const int64_t reach = slice_bits_ + pitch_ + 1;
  gone_.clear();
  size_t cleared = 0;
  for (size_t w = 0; w < words_; w++) {
    uint64_t chunks = listed[w];
    while (chunks) {
      const int64_t chunk = int64_t(64 * w) + std::countr_zero(chunks);
      chunks &= chunks - 1;
      if (!(due[chunk] & bit)) continue;
      const uint64_t chunk_bit = uint64_t(1) << (chunk % 64);
      const int64_t base = chunk * CHUNK;
      while (cleared < gone_.size() && gone_[cleared].chunk * CHUNK + CHUNK - 1 + reach < base) {
        clear(gone_[cleared++]);
      }
      const uint64_t centre = bits[pad_ + chunk];
      // An empty chunk fits no set until it is marked again.
      if (!centre) {
        due[chunk] = 0;
        listed[w] &= ~chunk_bit;
        continue;
      }
      uint64_t candidates = centre;
      // On the sides of the grid a row's bits run on into the next row: there
      // every voxel holding 1 is tested.
      if (fast && !outer) {
        uint64_t open = 0;
        for (int f = 0; f < nr_set_faces; f++)
          open |= ~cell(chunk, set_faces[f].r, set_faces[f].col);
        candidates &= open;
        // A chunk just marked for every set that holds no voxel with an
        // empty face neighbour fits no set until a voxel near it goes.
        if (!candidates && due[chunk] == 0xFF) {
          for (int f = 0; f < nr_other_faces; f++) {
            open |= ~cell(chunk, other_faces[f].r, other_faces[f].col);
          }
          if (!(centre & open)) {
            due[chunk] = 0;
            listed[w] &= ~chunk_bit;
            continue;
          }
        }
        for (int q = 0; q < nr_required && candidates; q++) {
          candidates &= cell(chunk, required[q].r, required[q].col) ^ required_flip[q];
        }
      }
      // Row r of voxel k's block: bits k, k + 1, k + 2 of lo[r] for k up to
      // 61, of hi[r] two lower.
      uint64_t lo[9], hi[9];
      if (candidates) {
        for (int r = 0; r < 9; r++) lo[r] = cell(chunk, r, 0);
        if (candidates >> 62) {
          for (int r = 0; r < 9; r++) hi[r] = cell(chunk, r, 2);
        }
      }
      uint64_t fit = 0;
      for (uint64_t c = candidates; c; c &= c - 1) {
        const int k = std::countr_zero(c);
        if (!fast || outer) {
          const int i = static_cast<int>(index_of(base) + k);
          if (!fast || grid_.on_outer_layer(i)) {
            fit |= uint64_t(fits_slowly(rules, i)) << k;
            continue;
          }
        }
        const uint64_t* row = k < 62 ? lo : hi;
        const int at = k < 62 ? k : k - 2;
        uint32_t ones = 0;
        for (int r = 0; r < 9; r++) ones |= uint32_t((row[r] >> at) & 7) << (3 * r);
        fit |= uint64_t(rules.fits_ones(ones)) << k;
      }
      due[chunk] &= static_cast<unsigned char>(~bit);
      if (!due[chunk]) listed[w] &= ~chunk_bit;
      if (!fit) continue;
      const int64_t first = index_of(base);
      for (uint64_t f = fit; f; f &= f - 1) {
        deleted.push_back(static_cast<int>(first + std::countr_zero(f)));
      }
      gone_.push_back({chunk, fit});
    }
  }
  while (cleared < gone_.size()) clear(gone_[cleared++]);
}

// The decision from the grid's bytes, for a grid with bytes other than 0
// and 1 or a voxel on the outermost layer.
bool ThinningEngine::fits_slowly(const ThinningRules& rules, int index) const {
  uint32_t ones, zeros;
  if (outer_ || index > last_unchecked_) {
    unsigned char nb[27];
    grid_.get_neighbourhood_in_grid(index, nb);
    cell_masks(nb, ones, zeros);
  } else {
    row_masks(v_ + index, row_starts_, ones, zeros);
  }
  return rules.fits(ones, zeros);
}

// Clears the voxels of a chunk and makes the chunks around them due for
// every set.
void ThinningEngine::clear(const Gone& gone) {
  bits_[pad_ + gone.chunk] &= ~gone.voxels;
  const int64_t base = gone.chunk * CHUNK;
  if (deferred_) {
    stale_[uint64_t(gone.chunk) / 64] |= uint64_t(1) << (gone.chunk % 64);
  } else {
    unsigned char* p = v_ + index_of(base);
    for (uint64_t m = gone.voxels; m; m &= m - 1) p[std::countr_zero(m)] = 0;
  }
  const int64_t first = base + std::countr_zero(gone.voxels);
  const int64_t last = base + 63 - std::countl_zero(gone.voxels);
  if (narrow_ && last <= last_inside_ && first + row_positions_[0] >= 0) {
    // A row's cells span at most three chunks, marked whether or not they
    // differ. The rows r, r + 3 and r + 6 of one slice lie within 64 chunks,
    // whose bits are gathered in a register and listed together.
    unsigned char* due = due_.get();
    for (int r = 0; r < 3; r++) {
      const uint64_t from = uint64_t(first + row_positions_[r]) / CHUNK;
      uint64_t chunks = 0;
      for (int z = r; z < 9; z += 3) {
        const uint64_t c0 = uint64_t(first + row_positions_[z]) / CHUNK;
        const uint64_t c2 = uint64_t(last + row_positions_[z] + 2) / CHUNK;
        const uint64_t c1 = std::min(c0 + 1, c2);
        due[c0] = due[c1] = due[c2] = 0xFF;
        chunks |= (uint64_t(1) << (c0 - from)) | (uint64_t(1) << (c1 - from)) |
                  (uint64_t(1) << (c2 - from));
      }
      list_chunks(from, chunks);
    }
    return;
  }
  for (int r = 0; r < 9; r++) mark(first + row_positions_[r], last + row_positions_[r] + 2);
}

// The same for the voxels deleted[from ..], in increasing order.
void ThinningEngine::clear_list(const std::vector<int>& deleted, size_t from) {
  for (size_t k = from; k < deleted.size();) {
    Gone gone{position_of(deleted[k]) / CHUNK, 0};
    for (; k < deleted.size() && position_of(deleted[k]) / CHUNK == gone.chunk; k++) {
      gone.voxels |= uint64_t(1) << (position_of(deleted[k]) % CHUNK);
    }
    clear(gone);
  }
}

// The chunks of the positions first .. last (where they lie in the grid) become
// due for every set. A voxel across the edge of a row or slice is not a
// neighbour; testing it again is only work.
void ThinningEngine::mark(int64_t first, int64_t last) {
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, nr_bits_ - 1);
  for (int64_t c = first / CHUNK; first <= last && c <= last / CHUNK; c++) {
    due_[c] = 0xFF;
    listed_[c / 64] |= uint64_t(1) << (c % 64);
  }
}

// Lists the chunks from + k for every bit k of chunks.
void ThinningEngine::list_chunks(uint64_t from, uint64_t chunks) {
  listed_[from / 64] |= chunks << (from % 64);
  // The chunks past the end of the first word; shifted in two steps, so
  // never by 64.
  listed_[from / 64 + 1] |= (chunks >> 1) >> (63 - from % 64);
}

size_t ThinningEngine::memory_bytes() const {
  if (!bits_) return 0;
  return (chunks_ + 2 * size_t(pad_)) * sizeof(uint64_t) + chunks_ +
         (deferred_ ? 2 : 1) * words_ * sizeof(uint64_t);
}
