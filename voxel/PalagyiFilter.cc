#include "PalagyiFilter.h"

#include <iostream>
#include <memory>

#include "ThinningEngine.h"
#include "Voxels.h"

const int direction_order[8] = {2, 5, 3, 4, 1, 6, 0, 7};

bool PalagyiFilter::use_plain_scan = false;

namespace {

// Shared by every filter; its storage is kept from one subiteration to the next.
std::vector<int> deletion_list;

bool fits_any(const Templates& templates, const unsigned char* nb) {
  for (int t = 0; t < templates.nr_templates; t++) {
    if (templates.templates[t].match(nb)) return true;
  }
  return false;
}

}  // namespace

void gather_checked(const Voxels& g, int x, int z, int y, unsigned char* nb) {
  for (int a = 0; a < 3; a++) {
    for (int b = 0; b < 3; b++) {
      for (int c = 0; c < 3; c++) {
        int nz = z + a - 1, nx = x + b - 1, ny = y + c - 1;
        bool inside = nx >= 0 && nx < g.depth && nz >= 0 && nz < g.height && ny >= 0 &&
                      ny < g.width;
        nb[9 * a + 3 * b + c] = inside ? g.voxels[g.get_index(nx, ny, nz)] : 0;
      }
    }
  }
}

void palagyi_plain_scan(const Voxels& g, const Templates& templates, std::vector<int>& deleted) {
  const unsigned char* v = g.voxels.get();
  const int* offsets = g.nb27_offsets;
  unsigned char nb[27];
  for (int x = 0; x < g.depth; x++) {
    for (int z = 0; z < g.height; z++) {
      bool edge_row = x == 0 || x == g.depth - 1 || z == 0 || z == g.height - 1;
      int row = x * g.slice_size + z * g.width;
      for (int y = 0; y < g.width; y++) {
        int i = row + y;
        if (v[i] == 0) continue;
        if (edge_row || y == 0 || y == g.width - 1) {
          gather_checked(g, x, z, y, nb);
        } else {
          for (int k = 0; k < 27; k++) nb[k] = v[i + offsets[k]];
        }
        if (fits_any(templates, nb)) deleted.push_back(i);
      }
    }
  }
}

PalagyiFilter::PalagyiFilter(Voxels* voxels) : VoxelFilter(voxels) {
  set_index = 0;
  for (int k = 0; k < 8; k++) templates[k].set_direction(k);
}

PalagyiFilter::~PalagyiFilter() = default;

int PalagyiFilter::apply_direction(int position) {
  const Templates& t = templates[direction_order[position]];
  deletion_list.clear();
  // Outside a run the candidates are gathered for this subiteration alone.
  std::unique_ptr<ThinningEngine> once;
  ThinningEngine* engine = engine_;
  if (!engine && !use_plain_scan) {
    once = std::make_unique<ThinningEngine>(*voxels);
    engine = once.get();
  }
  if (engine) {
    engine->scan(t, deletion_list);
  } else {
    palagyi_plain_scan(*voxels, t, deletion_list);
  }
  for (int i : deletion_list) voxels->voxels[i] = 0;
  if (engine) engine->refresh(deletion_list);
  int n = static_cast<int>(deletion_list.size());
  deletion_list.clear();
  return n;
}

void PalagyiFilter::apply() {
  std::cout << "PalagyiFilter::apply" << std::endl;
  set_index = 0;
  std::unique_ptr<ThinningEngine> engine;
  if (!use_plain_scan) engine = std::make_unique<ThinningEngine>(*voxels);
  engine_ = engine.get();
  int step = 0;
  int64_t deleted_total = 0;
  int64_t deleted_in_step;
  do {
    deleted_in_step = 0;
    for (int j = 0; j < 8; j++) {
      int n = apply_direction(set_index);
      set_index = (set_index + 1) % 8;
      deleted_in_step += n;
      deleted_total += n;
      std::cout << "\rStep " << step << ", direction " << j << ", deleted " << deleted_in_step
                << " voxels        " << std::flush;
    }
    step++;
  } while (deleted_in_step != 0);
  engine_ = nullptr;
  engine_bytes_ = engine ? engine->peak_bytes() : 0;
  engine.reset();
  std::cout << "\rDeleted a total of " << deleted_total << " voxels in " << step << " steps"
            << std::endl;
  voxels->set_types(4);
}

void PalagyiFilter::apply_once() {
  std::cout << "PalagyiFilter::apply_once, set_index: " << set_index << std::endl;
  apply_direction(set_index);
  set_index = (set_index + 1) % 8;
}
