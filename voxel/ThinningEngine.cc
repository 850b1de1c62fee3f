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

constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t ONES = 0x0101010101010101ull;

// 0x80 in every byte of x that is exactly 0, nothing elsewhere.
inline uint64_t zero_bytes(uint64_t x) { return ~(((x & LOW7) + LOW7) | x | LOW7); }

inline uint64_t load8(const unsigned char* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

inline uint32_t load4(const unsigned char* p) {
  uint32_t x;
  std::memcpy(&x, p, 4);
  return x;
}

// Sets the n bytes from p on to 0xFF, n at least 2, with overlapping stores
// where n is small (runs are short, mostly).
inline void fill_ones(unsigned char* p, int n) {
  const uint64_t all = ~uint64_t(0);
  if (n <= 4) {
    std::memcpy(p, &all, 2);
    std::memcpy(p + n - 2, &all, 2);
  } else if (n <= 8) {
    std::memcpy(p, &all, 4);
    std::memcpy(p + n - 4, &all, 4);
  } else if (n <= 16) {
    std::memcpy(p, &all, 8);
    std::memcpy(p + n - 8, &all, 8);
  } else {
    std::memset(p, 0xFF, size_t(n));
  }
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

ThinningEngine::ThinningEngine(Voxels& grid) : grid_(grid) {
  v_ = grid.voxels.get();
  nr_ = grid.nr_voxels;
  width_ = grid.width;
  slice_ = grid.slice_size;
  const int w = width_, s = slice_;
  const int faces[6] = {-s, s, -w, w, -1, 1};
  std::memcpy(face_offsets_, faces, sizeof faces);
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
  // Whole chunks, so that the last one is read like the others.
  chunks_ = (std::max<size_t>(size_t(nr_), 1) + CHUNK - 1) / CHUNK;
  // One more word, for the chunks of a block that run past the last one.
  words_ = (chunks_ + 63) / 64 + 1;
  narrow_ = 2 * int64_t(w) + 3 + CHUNK <= 64 * CHUNK;
  pending_.reset(static_cast<unsigned char*>(std::calloc(chunks_ * CHUNK, 1)));
  listed_.reset(static_cast<uint64_t*>(std::calloc(words_, sizeof(uint64_t))));
  if (!pending_ || !listed_) {
    pending_.reset();
    return;
  }
  // Where every byte is 0 or 1, a row of the block is read with one load.
  binary_ = std::all_of(v_, v_ + nr_, [](unsigned char b) { return b <= 1; });
  add_candidates(0xFF);
}

ThinningEngine::~ThinningEngine() = default;

void ThinningEngine::add_candidate(int index, unsigned char bits) {
  pending_[index] |= bits;
  list_chunk(index);
}

// Every voxel holding 1 with an empty face neighbour, or on the outermost
// layer, where the cells outside count as empty, gets bits.
void ThinningEngine::add_candidates(unsigned char bits) {
  const int w = width_, s = slice_;
  const int depth = grid_.depth, height = grid_.height;
  auto outer = [&](int i) {
    if (v_[i] != 1) return;
    outer_ = true;
    add_candidate(i, bits);
  };
  for (int x = 0; x < depth; x++) {
    for (int z = 0; z < height; z++) {
      int row = x * s + z * w;
      if (x == 0 || x == depth - 1 || z == 0 || z == height - 1 || w < 3) {
        for (int y = 0; y < w; y++) outer(row + y);
        continue;
      }
      outer(row);
      scan_interior_row(row, bits);
      outer(row + w - 1);
    }
  }
}

// The voxels y = 1 .. width - 2 of an interior row that hold 1 and have an
// empty face neighbour, eight at a time.
void ThinningEngine::scan_interior_row(int row, unsigned char bits) {
  const unsigned char* c = v_ + row;
  const unsigned char* xm = c - slice_;
  const unsigned char* xp = c + slice_;
  const unsigned char* zm = c - width_;
  const unsigned char* zp = c + width_;
  const int last = width_ - 2;
  int y = 1;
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
        add_candidate(row + y + (std::countr_zero(hit) >> 3), bits);
        hit &= hit - 1;
      }
    }
  }
  for (; y <= last; y++) {
    int i = row + y;
    if (v_[i] != 1) continue;
    for (int o : face_offsets_) {
      if (v_[i + o] == 0) {
        add_candidate(i, bits);
        break;
      }
    }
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
    // A bit never used yet is still set on every candidate.
    s = nr_known_++;
  } else {
    s = next_replaced_;
    next_replaced_ = (next_replaced_ + 1) % SETS;
    add_candidates(static_cast<unsigned char>(1u << s));
  }
  known_[s].templates.assign(templates.templates.begin(), templates.templates.begin() + n);
  known_[s].rules = std::move(rules);
  return s;
}

namespace {

// The masks of the 64 voxels from v on that hold 1 and whose bytes at p hold
// one of bits (the result) or any bit (left). The bits of the other voxels
// do not count: a voxel that does not hold 1 fits no template.
inline uint64_t due_ones(const unsigned char* p, const unsigned char* v, unsigned char bits,
                         uint64_t& left) {
  uint64_t due = 0, any = 0;
#if defined(__SSE2__)
  const __m128i one = _mm_set1_epi8(1);
  const __m128i b = _mm_set1_epi8(static_cast<char>(bits));
  const __m128i zero = _mm_setzero_si128();
  for (int q = 0; q < 4; q++) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q));
    const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 16 * q));
    const uint32_t ones = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(held, one)));
    const uint32_t none = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, b), zero)));
    const uint32_t empty = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, zero)));
    due |= uint64_t(ones & ~none & 0xFFFFu) << (16 * q);
    any |= uint64_t(ones & ~empty & 0xFFFFu) << (16 * q);
  }
#else
  for (int k = 0; k < 64; k++) {
    due |= uint64_t(v[k] == 1 && (p[k] & bits)) << k;
    any |= uint64_t(v[k] == 1 && p[k]) << k;
  }
#endif
  left = any;
  return due;
}

}  // namespace

void ThinningEngine::subiterate(const Templates& templates, std::vector<int>& deleted) {
  const size_t first = deleted.size();
  int s = known_set(templates);
  if (s < 0) {
    palagyi_plain_scan(grid_, templates, deleted);
    // These may be voxels anywhere, listed or not.
    clear(deleted, first, deleted.size(), true);
    return;
  }
  const ThinningRules& rules = *known_[s].rules;
  const unsigned char bit = static_cast<unsigned char>(1u << s);
  // Locals, which the stores into the byte arrays cannot alias.
  unsigned char* pending = pending_.get();
  int row_starts[9];
  std::memcpy(row_starts, row_starts_, sizeof row_starts);
  const unsigned char* v = v_;
  const int64_t nr = nr_;
  // Chunks up to this one hold no voxel whose block crosses the array's ends.
  const int64_t last_fast = outer_ || !binary_ ? -1 : (int64_t(last_unchecked_) + 1) / CHUNK - 1;
  // A voxel is cleared as soon as every voxel of its block has been decided,
  // while the voxels around it are still in the cache.
  const int64_t reach = int64_t(slice_) + width_ + 1;
  size_t cleared = first;
  for (size_t w = 0; w < words_; w++) {
    uint64_t chunks = listed_[w];
    while (chunks) {
      const int64_t chunk = int64_t(64 * w) + std::countr_zero(chunks);
      const int64_t base = chunk * CHUNK;
      chunks &= chunks - 1;
      if (cleared < deleted.size() && deleted[cleared] + reach < base) {
        size_t done = cleared;
        while (done < deleted.size() && deleted[done] + reach < base) done++;
        clear(deleted, cleared, done, outer_);
        cleared = done;
      }
      unsigned char* p = pending + base;
      // A chunk without a voxel left with a bit has nothing to test.
      uint64_t left_bits, due;
      if (base + CHUNK <= nr) {
        due = due_ones(p, v + base, bit, left_bits);
      } else {
        unsigned char tail[CHUNK] = {};
        std::memcpy(tail, v + base, size_t(nr - base));
        due = due_ones(p, tail, bit, left_bits);
      }
      // Room for every voxel of the chunk, so that the fast loop appends
      // without a test.
      int out[CHUNK];
      int n = 0;
      if (chunk <= last_fast) {
        for (; due; due &= due - 1) {
          const int k = std::countr_zero(due);
          const int i = static_cast<int>(base + k);
          uint32_t ones = 0;
          for (int r = 0; r < 9; r++) ones |= row_bits(load4(v + i + row_starts[r])) << (3 * r);
          const uint32_t fit = rules.fits_ones(ones) ? 1 : 0;
          // Without an empty face neighbour no template of any set fits.
          const uint32_t face = (~ones & FACE_CELLS) ? 1 : 0;
          out[n] = i;
          n += fit;
          const unsigned char keep = static_cast<unsigned char>(0u - (face & (fit ^ 1)));
          const unsigned char left = p[k] & static_cast<unsigned char>(~bit) & keep;
          p[k] = left;
          left_bits &= ~(uint64_t(left == 0) << k);
        }
      } else {
        for (; due; due &= due - 1) {
          const int k = std::countr_zero(due);
          const int i = static_cast<int>(base + k);
          int verdict = decide_slowly(rules, i);
          if (verdict > 0) out[n++] = i;
          const unsigned char left = verdict != 0 ? 0 : p[k] & static_cast<unsigned char>(~bit);
          p[k] = left;
          left_bits &= ~(uint64_t(left == 0) << k);
        }
      }
      for (int k = 0; k < n; k++) deleted.push_back(out[k]);
      if (!left_bits) listed_[w] &= ~(uint64_t(1) << (chunk % 64));
    }
  }
  clear(deleted, cleared, deleted.size(), outer_);
}

// 1 when the voxel fits, 0 when it does not, -1 when it has no empty face
// neighbour and so fits no template set.
int ThinningEngine::decide_slowly(const ThinningRules& rules, int index) const {
  uint32_t ones, zeros;
  if (outer_ || index > last_unchecked_) {
    unsigned char nb[27];
    grid_.get_neighbourhood_in_grid(index, nb);
    cell_masks(nb, ones, zeros);
  } else {
    row_masks(v_ + index, row_starts_, ones, zeros);
  }
  if (!(zeros & FACE_CELLS)) return -1;
  return rules.fits(ones, zeros) ? 1 : 0;
}

// Clears the voxels deleted[from .. to) and lists the voxels around them for
// every template set.
void ThinningEngine::clear(const std::vector<int>& deleted, size_t from, size_t to, bool anywhere) {
  for (size_t k = from; k < to; k++) {
    const int i = deleted[k];
    v_[i] = 0;
    pending_[i] = 0;
  }
  for (size_t k = from; k < to;) {
    const int i = deleted[k];
    if (anywhere || i > last_unchecked_) {
      touch_block_in_grid(i);
      k++;
      continue;
    }
    // A run of voxels deleted side by side along y marks its blocks together.
    size_t end = k + 1;
    while (end < to && deleted[end] == deleted[end - 1] + 1 && deleted[end] <= last_unchecked_) {
      end++;
    }
    if (end - k == 1) {
      touch_block(i);
    } else {
      touch_run(i, static_cast<int>(end - k));
    }
    k = end;
  }
}

// The blocks of the voxels from index on, length of them along y.
void ThinningEngine::touch_run(int index, int length) {
  unsigned char* pending = pending_.get();
  for (int dx = -1; dx <= 1; dx++) {
    for (int dz = -1; dz <= 1; dz++) {
      const int at = index + dx * slice_ + dz * width_ - 1;
      fill_ones(pending + at, length + 2);
      for (size_t c = size_t(at) / CHUNK; c <= size_t(at + length + 1) / CHUNK; c++) {
        listed_[c / 64] |= uint64_t(1) << (c % 64);
      }
    }
  }
}

// The voxels of the block around a deleted voxel are to be tested again for
// every set, a row of three at a time.
void ThinningEngine::touch_block(int index) {
  // Locals, which the stores into the byte arrays cannot alias.
  unsigned char* pending = pending_.get();
  uint64_t* listed = listed_.get();
  const int w = width_;
  for (int dx = -1; dx <= 1; dx++) {
    // The rows z - 1, z and z + 1 of one slice, which lie in a few chunks.
    // Stores only: the next visit leaves out the voxels that do not hold 1.
    const int first = index + dx * slice_ - w - 1;
    const size_t chunk = size_t(first) / CHUNK;
    uint64_t chunks = 0;
    for (int dz = 0; dz < 3; dz++) {
      const int at = first + dz * w;
      std::memset(pending + at, 0xFF, 3);
      if (narrow_) {
        chunks |= (uint64_t(1) << (size_t(at) / CHUNK - chunk)) |
                  (uint64_t(1) << (size_t(at + 2) / CHUNK - chunk));
      } else {
        list_chunk(at);
        list_chunk(at + 2);
      }
    }
    // The chunks past the end of the first word; shifted in two steps, so
    // never by 64.
    listed[chunk / 64] |= chunks << (chunk % 64);
    listed[chunk / 64 + 1] |= (chunks >> 1) >> (63 - chunk % 64);
  }
}

// The same for a voxel on or next to the ends of the array. A neighbour index
// across the edge of a row or slice is not a neighbour; testing it again is
// only work.
void ThinningEngine::touch_block_in_grid(int index) {
  for (int k = 0; k < 27; k++) {
    int64_t at = int64_t(index) + grid_.nb27_offsets[k];
    if (at < 0 || at >= nr_ || v_[at] != 1) continue;
    pending_[at] = 0xFF;
    list_chunk(static_cast<int>(at));
  }
}

size_t ThinningEngine::memory_bytes() const {
  if (!pending_) return 0;
  return chunks_ * CHUNK + words_ * sizeof(uint64_t);
}
