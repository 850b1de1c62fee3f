/*
 * Tests how VoxelRef objects register in the shared list VoxelRef::refs, cache a grid's extents
 * and are told of changes by the grid's notify_refs. Probe appends its name and cached width to a
 * shared log on each update, which shows which references are told and in what order. listed picks
 * the given references out of refs in list order. The static_asserts keep the grid, its references
 * and the filter from being copied.
 */
#include "VoxelRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "PalagyiFilter.h"
#include "VoxelFile.h"
#include "VoxelFilter.h"
#include "Voxels.h"
#include "test_util.h"

namespace {

// Records every update in one log shared by all of them.
struct Probe : VoxelRef {
  std::string name;
  std::vector<std::string>* log;
  Probe(Voxels* g, std::string name, std::vector<std::string>* log)
      : VoxelRef(g), name(std::move(name)), log(log) {}
  void update() override { log->push_back(name + " " + std::to_string(width)); }
};

// Positions of the given references in VoxelRef::refs, in list order.
std::vector<VoxelRef*> listed(std::initializer_list<VoxelRef*> wanted) {
  std::vector<VoxelRef*> found;
  for (VoxelRef* r : VoxelRef::refs) {
    if (std::find(wanted.begin(), wanted.end(), r) != wanted.end()) found.push_back(r);
  }
  return found;
}

}  // namespace

static_assert(!std::is_copy_constructible_v<VoxelRef> && !std::is_copy_assignable_v<VoxelRef>);
static_assert(!std::is_copy_constructible_v<Voxels> && !std::is_copy_assignable_v<Voxels>);
static_assert(!std::is_copy_constructible_v<VoxelFile> && !std::is_copy_assignable_v<VoxelFile>);
static_assert(!std::is_copy_constructible_v<PalagyiFilter>);

TEST(VoxelRef, ListKeepsConstructionOrder) {
  Voxels g;
  // Destroyed through their own type, as everywhere in the system.
  std::optional<VoxelRef> ra, rb, rc;
  VoxelRef* a = &ra.emplace(&g);
  VoxelRef* b = &rb.emplace(&g);
  VoxelRef* c = &rc.emplace(&g);
  EXPECT_EQ(listed({a, b, c}), (std::vector<VoxelRef*>{a, b, c}));
  size_t before = VoxelRef::refs.size();
  // Destroying b removes just its own entry, and a and c keep their order.
  rb.reset();
  EXPECT_EQ(VoxelRef::refs.size(), before - 1);
  EXPECT_EQ(listed({a, b, c}), (std::vector<VoxelRef*>{a, c}));
}

TEST(VoxelRef, CachedSizesFollowNotification) {
  Voxels g;
  VoxelRef r(&g);
  EXPECT_EQ(r.voxels, &g);
  // A reference on an empty grid caches zero extents and no change.
  EXPECT_EQ(r.width + r.height + r.depth + r.slice_size + r.nr_voxels, 0);
  EXPECT_EQ(r.dims_changed, 0);
  capture_stdout([&] { g.init(4, 5, 6, 0); });
  EXPECT_EQ(r.width, 4);
  EXPECT_EQ(r.height, 5);
  EXPECT_EQ(r.depth, 6);
  // slice_size is width times height, 4 × 5 = 20, and nr_voxels is 20 times the depth of 6, giving
  // 120.
  EXPECT_EQ(r.slice_size, 20);
  EXPECT_EQ(r.nr_voxels, 120);
  // The previous extents stay 0 and dims_changed stays 1 until the next notify_refs copies the
  // current extents over.
  EXPECT_EQ(r.prev_width + r.prev_height + r.prev_depth, 0);
  EXPECT_EQ(r.dims_changed, 1);
  g.notify_refs();
  EXPECT_EQ(r.width, 4);
  EXPECT_EQ(r.prev_width, 4);
  EXPECT_EQ(r.dims_changed, 0);
  EXPECT_EQ(g.notify_flag, 0);
  VoxelRef sized(&g);
  // A reference made on a grid that already has a size starts with its extents counted as changed
  // from 0.
  EXPECT_EQ(sized.dims_changed, 1);
}

TEST(VoxelRef, OnlyReferencesOfTheChangedGridAreTold) {
  std::vector<std::string> log;
  Voxels g1, g2;
  Probe a(&g1, "a", &log), b(&g2, "b", &log), c(&g1, "c", &log);
  capture_stdout([&] { g1.init(3, 1, 1, 0); });
  // init on g1 updates only a and c, in construction order, and b keeps a width of 0.
  EXPECT_EQ(log, (std::vector<std::string>{"a 3", "c 3"}));
  EXPECT_EQ(b.width, 0);
  capture_stdout([&] { g1.add_border(false); });
  // add_border grows the width from 3 to 5.
  EXPECT_EQ(log, (std::vector<std::string>{"a 3", "c 3", "a 5", "c 5"}));
}

TEST(VoxelRef, ReferenceCreatedDuringAWalkIsNotToldInIt) {
  std::vector<std::string> log;
  Voxels g;
  struct Spawner : Probe {
    // A std::list keeps each spawned Probe at a fixed address while more are added.
    std::list<Probe> spawned;
    using Probe::Probe;
    void update() override {
      Probe::update();
      spawned.emplace_back(voxels, "new", log);
    }
  } s(&g, "s", &log);
  g.notify_refs();
  ASSERT_EQ(s.spawned.size(), 1u);
  // The reference made during the first walk is not updated in that walk. It is updated only in
  // the next walk, after s.
  EXPECT_EQ(log, (std::vector<std::string>{"s 0"}));
  g.notify_refs();
  EXPECT_EQ(log, (std::vector<std::string>{"s 0", "s 0", "new 0"}));
}

TEST(VoxelRef, DestructorOfAnUnlistedReferenceReports) {
  Voxels g;
  std::optional<VoxelFile> held;
  VoxelFile* file = &held.emplace(&g, "x");
  auto at = std::find(VoxelRef::refs.begin(), VoxelRef::refs.end(), file);
  ASSERT_NE(at, VoxelRef::refs.end());
  VoxelRef::refs.erase(at);
  std::vector<VoxelRef*> before = VoxelRef::refs;
  std::string out = capture_stdout([&] { held.reset(); });
  // The message names VoxelRef even though the object is a VoxelFile, and refs is left as it was.
  EXPECT_EQ(out, "VoxelRef destructor error for VoxelRef, not found in refs list\n");
  EXPECT_EQ(VoxelRef::refs, before);
}

TEST(VoxelRef, ClassNames) {
  Voxels g;
  VoxelRef r(&g);
  VoxelFilter f(&g);
  VoxelFile file(&g, "x");
  PalagyiFilter p(&g);
  EXPECT_EQ(r.class_name(), "VoxelRef");
  // VoxelFilter reports the name VoxelRef, while PalagyiFilter's own name comes through a VoxelRef
  // reference, so the call is resolved at run time.
  EXPECT_EQ(f.class_name(), "VoxelRef");
  EXPECT_EQ(file.class_name(), "VoxelFile");
  VoxelRef& as_ref = p;
  EXPECT_EQ(as_ref.class_name(), "PalagyiFilter");
  EXPECT_EQ(capture_stdout([&] { f.apply(); }), "VoxelFilter::apply\n");
}
