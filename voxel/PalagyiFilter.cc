#include "PalagyiFilter.h"

#include <iostream>
#include <memory>
#include <vector>

#include "ThinningEngine.h"
#include "Voxels.h"
#include "plain_scan.h"

const int direction_order[8] = {2, 5, 3, 4, 1, 6, 0, 7};

bool PalagyiFilter::use_plain_scan = false;

namespace {

// Shared by every filter; its storage is kept from one subiteration to the next.
std::vector<int> deletion_list;

}  // namespace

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
    if (once->ready()) engine = once.get();
  }
  if (engine) {
    engine->subiterate(t, deletion_list);
  } else {
    palagyi_plain_scan(*voxels, t, deletion_list);
    for (int i : deletion_list) voxels->voxels[i] = 0;
  }
  int n = static_cast<int>(deletion_list.size());
  deletion_list.clear();
  return n;
}

void PalagyiFilter::apply() {
  std::cout << "PalagyiFilter::apply" << std::endl;
  set_index = 0;
  std::unique_ptr<ThinningEngine> engine;
  // Nothing reads the grid before the run is over.
  if (!use_plain_scan) engine = std::make_unique<ThinningEngine>(*voxels, true);
  // Without the memory for its bits the engine gives way to the plain scan.
  if (engine && !engine->ready()) engine.reset();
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
  engine_bytes_ = engine ? engine->memory_bytes() : 0;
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
