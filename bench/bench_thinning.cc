// The thinning alone, on a bordered grid in memory: PalagyiFilter::apply with
// the engine and with the plain scan of every subiteration.
#include <cstring>
#include <string>

#include "PalagyiFilter.h"
#include "Voxels.h"
#include "bench_util.h"

namespace {

void thin(benchmark::State& state, BenchShape shape, bool plain) {
  ShapeModel model = make_shape(shape.shape, shape.size);
  std::unique_ptr<Voxels> grid = grid_of(model, true);
  int n = grid->nr_voxels;
  std::unique_ptr<unsigned char[]> pristine(new unsigned char[n]);
  std::memcpy(pristine.get(), grid->voxels.get(), n);
  int64_t before = model.set_count(), after = 0;
  int64_t peak = 0;
  size_t engine_bytes = 0;
  PalagyiFilter::use_plain_scan = plain;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(grid->voxels.get(), pristine.get(), n);
    reset_peak_rss();
    state.ResumeTiming();
    quietly([&] {
      PalagyiFilter filter(grid.get());
      filter.apply();
      engine_bytes = filter.engine_bytes();
    });
    state.PauseTiming();
    peak = std::max(peak, peak_rss());
    after = std::count_if(grid->voxels.get(), grid->voxels.get() + n,
                          [](unsigned char b) { return b != 0; });
    state.ResumeTiming();
  }
  PalagyiFilter::use_plain_scan = false;
  using benchmark::Counter;
  state.counters["voxels"] = Counter(double(n), Counter::kIsIterationInvariantRate);
  state.counters["per_deleted"] =
      Counter(double(before - after), Counter::kIsIterationInvariantRate | Counter::kInvert);
  state.counters["deleted"] = double(before - after);
  state.counters["peak_MB"] = double(peak) / 1e6;
  // What the candidate lists add to the grid's byte per voxel.
  state.counters["engine_B_per_voxel"] = double(engine_bytes) / n;
}

}  // namespace

int main(int argc, char** argv) {
  // The plain scan of the 513 ball takes minutes: only with --slow.
  bool slow = take_flag(&argc, argv, "--slow");
  for (const BenchShape& shape : bench_shapes) {
    benchmark::RegisterBenchmark(("Engine/" + shape.name()).c_str(), thin, shape, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    if (shape.size >= 513 && shape.shape == "ball" && !slow) continue;
    benchmark::RegisterBenchmark(("Plain/" + shape.name()).c_str(), thin, shape, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  return run_benchmarks(argc, argv);
}
