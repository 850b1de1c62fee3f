// The passes over the whole grid around the thinning: the mosset writer and
// reader and Voxels::add_border, in voxels (bytes of the grid) per second.
#include <filesystem>

#include "VoxelFile.h"
#include "Voxels.h"
#include "bench_util.h"

namespace {

// The blobs model is smaller than the ball.
const BenchShape format_shapes[] = {{"ball", 513}, {"blobs", 257}};

std::filesystem::path scratch_dir() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrum-bench-formats";
  std::filesystem::create_directories(dir);
  return dir;
}

// One byte per voxel, so the byte rate equals the voxel rate.
void rate(benchmark::State& state, int64_t voxels) {
  state.counters["voxels"] =
      benchmark::Counter(double(voxels), benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * voxels);
}

// Each iteration adds and then removes the border, so every run starts unbordered. With remove
// false only the adding is timed; with remove true only the removal is timed.
void add_border(benchmark::State& state, BenchShape shape, bool remove) {
  auto grid = grid_of(make_shape(shape.shape, shape.size), false);
  for (auto _ : state) {
    if (remove) {
      state.PauseTiming();
      quietly([&] { grid->add_border(false); });
      state.ResumeTiming();
      quietly([&] { grid->add_border(true); });
    } else {
      quietly([&] { grid->add_border(false); });
      state.PauseTiming();
      quietly([&] { grid->add_border(true); });
      state.ResumeTiming();
    }
  }
  // Rated on the bordered extents: size 513 gives 515 cubed voxels.
  rate(state, int64_t(shape.size + 2) * (shape.size + 2) * (shape.size + 2));
}

void write_mosset(benchmark::State& state, BenchShape shape) {
  auto grid = grid_of(make_shape(shape.shape, shape.size), false);
  // The writer's file, deleted by its relative name before each run, lands in the scratch
  // directory; the old working directory is restored afterwards.
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(scratch_dir());
  for (auto _ : state) {
    std::filesystem::remove("written.mosset");
    quietly([&] {
      VoxelFile file(grid.get(), "written");
      file.open_for_writing(FILE_TYPE_MOSSET);
      file.write_file();
    });
  }
  std::filesystem::current_path(saved);
  rate(state, grid->nr_voxels);
}

void read_mosset(benchmark::State& state, BenchShape shape) {
  std::string path = write_bench_model(scratch_dir().string(), shape);
  // Drops the 7 characters of ".mosset" to get the base name.
  std::string base = path.substr(0, path.size() - 7);
  // The same grid is read into on every run; the rate takes its size after the last read.
  Voxels grid;
  for (auto _ : state) {
    quietly([&] {
      VoxelFile file(&grid, base);
      file.with_types = 0;
      file.open_for_reading(FILE_TYPE_MOSSET);
      file.read_filespec(path);
    });
  }
  rate(state, grid.nr_voxels);
}

}  // namespace

int main(int argc, char** argv) {
  for (const BenchShape& shape : format_shapes) {
    std::string name = shape.name();
    benchmark::RegisterBenchmark(("AddBorder/" + name).c_str(), add_border, shape, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RemoveBorder/" + name).c_str(), add_border, shape, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("WriteMosset/" + name).c_str(), write_mosset, shape)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ReadMosset/" + name).c_str(), read_mosset, shape)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
