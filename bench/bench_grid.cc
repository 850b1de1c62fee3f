// The grid operations outside the thinning run, each a pass over the whole
// grid, in voxels per second (mark_all_simple: set voxels per second).
#include <cstring>
#include <string>

#include "Voxels.h"
#include "bench_util.h"

namespace {

const BenchShape grid_shapes[] = {{"ball", 257}, {"blobs", 257}};

void rate(benchmark::State& state, const char* name, int64_t n) {
  state.counters[name] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}

// The model's bytes, times value, back into a grid of its extents.
void restore(Voxels& grid, const ShapeModel& model, int with_types, unsigned char value = 1) {
  quietly([&] { grid.init(model.width, model.height, model.depth, with_types); });
  for (size_t i = 0; i < model.bytes.size(); i++) grid.voxels[i] = model.bytes[i] * value;
}

// The first half of the model's x slices: a grid that expand has to grow.
ShapeModel half_model(const ShapeModel& model) {
  ShapeModel half = model;
  half.depth = (model.depth + 1) / 2;
  half.bytes.resize(size_t(half.depth) * half.width * half.height);
  return half;
}

// A pass that changes the grid: the grid is laid anew, untimed, before each run.
template <class Pass>
void changing_pass(benchmark::State& state, BenchShape shape, Pass pass, unsigned char value,
                   bool half) {
  ShapeModel model = make_shape(shape.shape, shape.size);
  if (half) model = half_model(model);
  Voxels grid;
  for (auto _ : state) {
    state.PauseTiming();
    restore(grid, model, 0, value);
    state.ResumeTiming();
    quietly([&] { pass(grid); });
  }
  rate(state, "voxels", int64_t(model.bytes.size()));
}

// A pass that leaves the grid fit for the next run.
template <class Pass>
void repeated_pass(benchmark::State& state, BenchShape shape, Pass pass) {
  ShapeModel model = make_shape(shape.shape, shape.size);
  Voxels grid;
  restore(grid, model, 0);
  grid.make_copy();
  for (auto _ : state) quietly([&] { pass(grid); });
  rate(state, "voxels", int64_t(model.bytes.size()));
}

void find_seed(benchmark::State& state, BenchShape shape) {
  ShapeModel model = make_shape(shape.shape, shape.size);
  Voxels grid;
  restore(grid, model, 0);
  int seed = 0;
  for (auto _ : state) quietly([&] { seed = grid.find_seed(); });
  // The scan stops at the seed.
  rate(state, "voxels", int64_t(seed) + 1);
}

void mark_all_simple(benchmark::State& state, BenchShape shape) {
  ShapeModel model = make_shape(shape.shape, shape.size);
  Voxels grid;
  restore(grid, model, 1);
  for (auto _ : state) quietly([&] { grid.mark_all_simple(); });
  rate(state, "set_voxels", model.set_count());
  rate(state, "voxels", int64_t(model.bytes.size()));
}

void add(const std::string& name, const BenchShape& shape,
         void (*f)(benchmark::State&, BenchShape)) {
  benchmark::RegisterBenchmark((name + "/" + shape.name()).c_str(), f, shape)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

template <class Pass>
void add_changing(const std::string& name, const BenchShape& shape, Pass pass,
                  unsigned char value = 1, bool half = false) {
  benchmark::RegisterBenchmark(
      (name + "/" + shape.name()).c_str(),
      [=](benchmark::State& state) { changing_pass(state, shape, pass, value, half); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

template <class Pass>
void add_repeated(const std::string& name, const BenchShape& shape, Pass pass) {
  benchmark::RegisterBenchmark((name + "/" + shape.name()).c_str(),
                               [=](benchmark::State& state) { repeated_pass(state, shape, pass); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  for (const BenchShape& shape : grid_shapes) {
    add_repeated("PrintCount", shape, [](Voxels& g) { g.print_count(); });
    add("FindSeed", shape, find_seed);
    add_repeated("BoundingBox", shape, [](Voxels& g) { g.compute_bounding_box(); });
    add_changing("Crop", shape, [](Voxels& g) { g.crop(); });
    // From half the slices to the whole cube: rated by the voxels read.
    add_changing(
        "Expand", shape, [](Voxels& g) { g.expand(); }, 1, true);
    add_changing("Downsample", shape, [](Voxels& g) { g.downsample(4); });
    add_repeated("SwapYZ", shape, [](Voxels& g) { g.swap_yz(); });
    add_repeated("SwapXY", shape, [](Voxels& g) { g.swap_xy(); });
    add_repeated("Invert", shape, [](Voxels& g) { g.invert(); });
    add_repeated("AndWithCopy", shape, [](Voxels& g) { g.and_with_copy(); });
    // Three votes on every voxel of the model.
    add_changing(
        "ProcessVotes", shape, [](Voxels& g) { g.process_votes(); }, 3);
    add_changing("Dilate", shape, [](Voxels& g) { g.dilate(); });
    add("MarkAllSimple", shape, mark_all_simple);
    add_changing("RemoveInternalVoxels", shape, [](Voxels& g) { g.remove_internal_voxels(); });
  }
  return run_benchmarks(argc, argv);
}
