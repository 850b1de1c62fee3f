/*
 * Manages the two growable index lists of a front and drives distance computations over them.
 * Subclasses supply find_boundary, which seeds the current list, and step_boundary, which fills
 * the next list from it. swap_boundaries then makes the next list current, and compute_dt repeats
 * steps until one returns 0. run_bf_dt instead builds a layer of empty voxels around the boundary
 * and fills the VoxelDT with squared Euclidean distances to that layer, either by a separable
 * transform or by a search over the whole layer.
 */
#include "VoxelBoundary.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <new>
#include <vector>

#include "VoxelDT.h"
#include "Voxels.h"
#include "WallTimer.h"

VoxelBoundary::VoxelBoundary(Voxels* voxels, VoxelDT* voxel_dt)
    : VoxelDataStructure(voxels), voxel_dt(voxel_dt) {
  init();
}

VoxelBoundary::~VoxelBoundary() = default;

void VoxelBoundary::init() {
  // The lists grow as they fill: a front may hold a voxel once per lowering,
  // and the grid may grow after the boundary was built.
  for (int k = 0; k < 2; k++) {
    boundary_voxels[k].reset();
    room[k] = 0;
    nr_boundary_voxels[k] = 0;
  }
  current_boundary = 0;
  if (voxel_dt) {
    // The weights come from the VoxelDT's own metric when there is one, else from a default
    // ChamferMetric owned here, so metric is set on both paths.
    metric = &voxel_dt->metric;
  } else {
    own_metric = std::make_unique<ChamferMetric>();
    metric = own_metric.get();
  }
}

void VoxelBoundary::append(int list, int index) {
  int n = nr_boundary_voxels[list];
  // A full list grows to twice its room, at least 1024 entries: the first append allocates 1024,
  // and the 1025th moves the list to 2048.
  if (n == room[list]) {
    int64_t grown = std::max<int64_t>(1024, int64_t(room[list]) * 2);
    // Room is capped at MAX_NR_VOXELS. A list already holding that many gets no allocation, and
    // the process then exits with the message below, as it does when the allocation fails.
    if (grown > MAX_NR_VOXELS) grown = MAX_NR_VOXELS;
    std::unique_ptr<int[]> larger(n < MAX_NR_VOXELS ? new (std::nothrow) int[grown] : nullptr);
    if (!larger) {
      std::cout << "  Error: could not allocate memory for " << grown / 1000000
                << " million boundary voxels" << std::endl;
      std::exit(1);
    }
    // Only the n filled entries are copied; assigning the new array releases the old one.
    std::copy_n(boundary_voxels[list].get(), n, larger.get());
    boundary_voxels[list] = std::move(larger);
    room[list] = int(grown);
  }
  boundary_voxels[list][n] = index;
  nr_boundary_voxels[list] = n + 1;
}

void VoxelBoundary::clear() {
  current_boundary = 0;
  // Clearing keeps the allocated arrays and their room; only the counts drop to 0.
  nr_boundary_voxels[0] = nr_boundary_voxels[1] = 0;
}

void VoxelBoundary::swap_boundaries() {
  // The list just read is emptied before the switch, so after the next swap it starts empty and is
  // ready to be filled as the next front.
  nr_boundary_voxels[current_boundary] = 0;
  current_boundary = 1 - current_boundary;
}

void VoxelBoundary::find_boundary(int seed) {
  std::cout << "VoxelBoundary::find_boundary(" << seed << ")" << std::endl;
  std::cout << "  not supposed to get called directly" << std::endl;
}

int VoxelBoundary::step_boundary(int /*type*/, int /*end_voxel*/) {
  std::cout << "VoxelBoundary::step_boundary()" << std::endl;
  std::cout << "  not supposed to get called directly" << std::endl;
  // Returning 0 ends the step loops of compute_dt at once.
  return 0;
}

bool VoxelBoundary::has_dt() const {
  if (voxel_dt) return true;
  std::cout << "  error: no distance transform" << std::endl;
  return false;
}

bool VoxelBoundary::has_types() const {
  if (voxels->has_types()) return true;
  std::cout << "  error: no type values" << std::endl;
  return false;
}

void VoxelBoundary::compute_dt(int seed, int end_voxel) {
  if (!has_dt()) return;
  find_boundary(seed);
  // This first step is passed -1 and so never meets the end voxel; only later steps can stop on
  // it.
  int r = step_boundary(TYPE_ANY, -1);
  // No grid index equals -1, so without an end voxel the steps go on until one lowers nothing.
  if (end_voxel == -1) {
    while (r != 0) r = step_boundary(TYPE_ANY, -1);
    return;
  }
  // A step returns 0 when it met the end voxel or lowered nothing.
  while (r != 0) r = step_boundary(TYPE_ANY, end_voxel);
  std::cout << "end_voxel = " << end_voxel << std::endl;
  // An end voxel outside the grid is never met, so the steps above run until nothing is lowered
  // before this error is printed.
  if (end_voxel < 0 || end_voxel >= nr_voxels) {
    std::cout << "  error: end voxel outside the grid" << std::endl;
    return;
  }
  std::cout << "dt of end_voxel = " << voxel_dt->get(end_voxel) << ", done" << std::endl;
}

void VoxelBoundary::compute_bf_dt() { run_bf_dt(false); }

void VoxelBoundary::compute_bf_dt_brute_force() { run_bf_dt(true); }

void VoxelBoundary::run_bf_dt(bool brute_force) {
  std::cout << "VoxelBoundary::compute_bf_dt" << std::endl;
  if (!has_dt() || !has_types()) return;
  WallTimer timer("compute bf dt", 1);
  timer.start();
  voxels->set_types(1);
  // find_boundary writes the face weight into the boundary voxels; the values set below replace
  // it.
  find_boundary(-1);

  const unsigned char* vox = voxels->voxels.get();
  unsigned char* types = voxels->types.get();
  const int n = nr_boundary_voxels[current_boundary];
  for (int k = 0; k < n; k++) {
    int v = boundary_voxels[current_boundary][k];
    // The first six offsets serve as face neighbours here. An empty voxel next to two boundary
    // voxels enters the layer twice.
    for (int f = 0; f < 6; f++) {
      int64_t p = int64_t(v) + voxels->nb26_offsets[f];
      if (p >= 0 && p < nr_voxels && !vox[p]) add_next_boundary_voxel(int(p));
    }
  }
  swap_boundaries();
  const int* layer = boundary_voxels[current_boundary].get();
  const int layer_size = nr_boundary_voxels[current_boundary];
  for (int k = 0; k < layer_size; k++) {
    // Layer voxels keep bit 7 of their type and take TYPE_OUTSIDE in the low seven bits, with
    // distance 0. Both branches below rely on this mark to tell layer voxels apart.
    types[layer[k]] = static_cast<unsigned char>((types[layer[k]] & 128) + TYPE_OUTSIDE);
    *voxel_dt->at(layer[k]) = 0;
  }

  int64_t treated = 0;
  auto progress = [&treated] {
    // Prints the running count after every 1000 set voxels that receive a distance.
    if (++treated % 1000 == 0) std::cout << treated << std::endl;
  };
  if (brute_force) {
    // Three coordinates are stored per layer voxel once, so each set voxel only compares stored
    // triples. The cost is the number of set voxels times the layer size.
    std::vector<int> coords(3 * size_t(layer_size));
    for (int k = 0; k < layer_size; k++) voxels->index_to_coords(layer[k], &coords[3 * size_t(k)]);
    for (int i = 0; i < nr_voxels; i++) {
      if (!vox[i] || (types[i] & 127) == TYPE_OUTSIDE) continue;
      int c[3];
      voxels->index_to_coords(i, c);
      int64_t best = INT64_MAX;
      for (int k = 0; k < layer_size; k++) {
        int64_t dx = c[0] - coords[3 * k], dy = c[1] - coords[3 * k + 1],
                dz = c[2] - coords[3 * k + 2];
        best = std::min(best, dx * dx + dy * dy + dz * dz);
      }
      *voxel_dt->at(i) = best == INT64_MAX ? DT_UNSET : best < DT_MAX ? uint16_t(best) : DT_MAX;
      progress();
    }
  } else {
    // The nearest layer voxel of a set voxel is its nearest empty voxel in
    // the grid: one face step from that empty voxel towards it lands on a set
    // voxel with an empty face neighbour, so the empty voxel is in the layer.
    // A transform with the empty voxels as zeros gives every distance.
    if (layer_size > 0) voxel_dt->squared_transform(false, false);
    for (int i = 0; i < nr_voxels; i++) {
      uint16_t* value = voxel_dt->at(i);
      // Empty voxels outside the layer go back to unset, and layer voxels hold 0.
      if (!vox[i]) {
        *value = (types[i] & 127) == TYPE_OUTSIDE ? 0 : DT_UNSET;
      } else if ((types[i] & 127) != TYPE_OUTSIDE) {
        // With no layer the transform was skipped, so set voxels are marked unset here instead.
        if (layer_size == 0) *value = DT_UNSET;
        progress();
      }
    }
  }
  timer.stop();
  std::cout << "VoxelBoundary::compute_bf_dt took " << timer.elapsed << " seconds" << std::endl;
}
