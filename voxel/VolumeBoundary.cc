/*
 * Builds and advances a distance front over the set voxels of a grid. find_boundary empties both
 * lists and resets the VoxelDT, then seeds the current list in one of two ways: with every set
 * voxel that has an empty face neighbour, at the face weight, or with one seed voxel at 0. Each
 * step_boundary lowers the set 26-neighbours of the front and collects the lowered voxels as the
 * next front. run_sort reorders the current list so that 26-connected entries follow one another
 * in a depth-first walk.
 */
#include "VolumeBoundary.h"

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

#include "VoxelDT.h"
#include "Voxels.h"

VolumeBoundary::VolumeBoundary(Voxels* voxels, VoxelDT* voxel_dt)
    : VoxelBoundary(voxels, voxel_dt) {}

VolumeBoundary::~VolumeBoundary() = default;

void VolumeBoundary::find_boundary(int seed) {
  std::cout << "VolumeBoundary::find_boundary(" << seed << ")" << std::endl;
  clear();
  if (voxel_dt) voxel_dt->reset();
  const unsigned char* vox = voxels->voxels.get();
  // -1 asks for the whole surface of the volume; any other value is taken as the index of a single
  // seed voxel.
  if (seed == -1) {
    // A face neighbour outside the grid is empty: by index arithmetic it
    // would wrap onto the far end of another row or slice.
    unsigned char faces[6];
    for (int i = 0; i < nr_voxels; i++) {
      if (!vox[i]) continue;
      voxels->get_face_neighbours_in_grid(i, faces);
      if (!Voxels::has_zero(faces, 6)) continue;
      if (voxel_dt) *voxel_dt->at(i) = static_cast<uint16_t>(metric->face_weight);
      add_boundary_voxel(i);
    }
    std::cout << "  found " << nr_boundary_voxels[current_boundary] << " boundary voxels"
              << std::endl;
    return;
  }
  std::cout << "  single_seed_voxel = " << seed << std::endl;
  // A seed outside the grid leaves both lists empty after the VoxelDT was already reset, so a
  // following step finds nothing to lower.
  if (seed < 0 || seed >= nr_voxels) {
    std::cout << "  error: seed outside the grid" << std::endl;
    return;
  }
  if (voxel_dt) *voxel_dt->at(seed) = 0;
  add_boundary_voxel(seed);
}

int VolumeBoundary::step_boundary(int type, int end_voxel) {
  if (!has_dt()) return 0;
  if (type != TYPE_ANY && !has_types()) return 0;
  const unsigned char* vox = voxels->voxels.get();
  const unsigned char* types = voxels->types.get();
  const int* front = boundary_voxels[current_boundary].get();
  const int n = nr_boundary_voxels[current_boundary];
  bool reached = false;
  for (int k = 0; k < n; k++) {
    int d = front[k];
    int value = voxel_dt->get(d);
    // Cell 13 is the centre of the 3x3x3 block, so the loop visits its 26 neighbours; only the
    // flat index is kept inside the grid.
    for (int c = 0; c < 27; c++) {
      if (c == 13) continue;
      int64_t p = int64_t(d) + voxels->nb27_offsets[c];
      if (p < 0 || p >= nr_voxels) continue;
      // The end voxel counts as met as soon as it lies next to a front voxel, before its own value
      // is lowered and even when it is empty.
      if (p == end_voxel) reached = true;
      if (!vox[p]) continue;
      // A voxel of another type is passed at no cost and takes the front voxel's value unchanged.
      // With a front value of 10, a set voxel of the asked type at cell c is offered 10 plus the
      // weight of c and keeps it only if that is below what it holds.
      bool weighted = type == TYPE_ANY || (types[p] & 127) == type;
      int candidate = value + (weighted ? metric->get_weight(c) : 0);
      uint16_t* target = voxel_dt->at(int(p));
      if (candidate < int(*target)) {
        *target = static_cast<uint16_t>(candidate);
        // A voxel lowered by several front voxels is appended once per lowering, so the next front
        // may repeat indices.
        add_next_boundary_voxel(int(p));
      }
    }
  }
  // The swap drops the front just read and makes the lowered voxels current. The return is 0 when
  // the end voxel was met, else the new front's size, which is 0 once nothing was lowered.
  swap_boundaries();
  return reached ? 0 : nr_boundary_voxels[current_boundary];
}

void VolumeBoundary::sort_boundary() { run_sort(false); }

void VolumeBoundary::sort_boundary_brute_force() { run_sort(true); }

void VolumeBoundary::run_sort(bool brute_force) {
  std::cout << "VolumeBoundary::sort_boundary" << std::endl;
  int* list = boundary_voxels[current_boundary].get();
  const int n = nr_boundary_voxels[current_boundary];
  std::vector<int> order;
  order.reserve(n);
  std::vector<char> visited(n, 0);
  std::vector<int> stack;
  // Every (voxel index, position) of the list, in that order: the positions
  // of one voxel index are a run, in increasing position order.
  std::vector<std::pair<int, int>> by_index;
  if (!brute_force) {
    by_index.reserve(n);
    for (int k = 0; k < n; k++) by_index.emplace_back(list[k], k);
    // Sorting the pairs orders them by index, then by position, so lower_bound with position 0
    // finds the first position of an index. For the list 5, 9, 5 the pairs are (5,0), (5,2),
    // (9,1).
    std::sort(by_index.begin(), by_index.end());
  }
  auto push_unvisited = [&](int64_t target) {
    if (brute_force) {
      for (int k2 = 0; k2 < n; k2++) {
        if (!visited[k2] && list[k2] == target) stack.push_back(k2);
      }
      return;
    }
    // An index plus an offset can leave the int range, and such a target cannot be in the list.
    if (target < INT32_MIN || target > INT32_MAX) return;
    auto it = std::lower_bound(by_index.begin(), by_index.end(), std::make_pair(int(target), 0));
    for (; it != by_index.end() && it->first == target; ++it) {
      if (!visited[it->second]) stack.push_back(it->second);
    }
  };
  int first = 0;
  while (true) {
    while (first < n && visited[first]) first++;
    if (first == n) break;
    stack.push_back(first);
    while (!stack.empty()) {
      int t = stack.back();
      stack.pop_back();
      // A position can be pushed from several neighbours before it is popped; only its first pop
      // places it in the order.
      if (visited[t]) continue;
      visited[t] = 1;
      order.push_back(t);
      for (int c = 0; c < 27; c++) {
        if (c != 13) push_unvisited(int64_t(list[t]) + voxels->nb27_offsets[c]);
      }
    }
  }
  // Each position is visited exactly once, so the rewritten list holds the same entries,
  // duplicates included, only reordered.
  std::vector<int> sorted(n);
  for (int i = 0; i < n; i++) sorted[i] = list[order[i]];
  std::copy(sorted.begin(), sorted.end(), list);
}
