// The distance transforms, the boundary and the VRML writer on the 257 ball
// and the random blobs, the brute-force methods beside the fast ones on small
// models, and the squared transform timed beside scipy's
// distance_transform_edt on the same grid (skipped where scipy is missing).
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "VolumeBoundary.h"
#include "VoxelDT.h"
#include "VoxelFile.h"
#include "Voxels.h"
#include "bench_util.h"

namespace {

const BenchShape distance_shapes[] = {{"ball", 257}, {"blobs", 257}};

// Every grid is bordered, as the program thins it, so that the planes
// outside it along x are never nearer than its own empty layer.
std::unique_ptr<Voxels> bordered(const BenchShape& shape) {
  return grid_of(make_shape(shape.shape, shape.size), true);
}

void rate(benchmark::State& state, int64_t voxels) {
  state.counters["voxels"] =
      benchmark::Counter(double(voxels), benchmark::Counter::kIsIterationInvariantRate);
}

void squared_edt(benchmark::State& state, BenchShape shape, bool brute_force) {
  auto grid = bordered(shape);
  // Memory freed by earlier benchmarks goes back first, so that the peak
  // counts what this run takes.
  malloc_trim(0);
  reset_peak_rss();
  int64_t before = peak_rss();
  {
    VoxelDT dt(grid.get());
    for (auto _ : state) {
      quietly(
          [&] { brute_force ? dt.compute_squared_edt_brute_force() : dt.compute_squared_edt(); });
    }
  }
  state.counters["peak_B_per_voxel"] = double(peak_rss() - before) / grid->nr_voxels;
  rate(state, grid->nr_voxels);
}

void bf_dt(benchmark::State& state, BenchShape shape, bool brute_force) {
  ShapeModel model = make_shape(shape.shape, shape.size);
  std::unique_ptr<Voxels> grid;
  quietly([&] {
    grid = std::make_unique<Voxels>(model.width + 2, model.height + 2, model.depth + 2, 1);
    for (int x = 0; x < model.depth; x++) {
      for (int z = 0; z < model.height; z++) {
        for (int y = 0; y < model.width; y++) {
          grid->voxels[grid->get_index(x + 1, y + 1, z + 1)] =
              model.bytes[(size_t(x) * model.height + z) * model.width + y];
        }
      }
    }
  });
  VoxelDT dt(grid.get());
  VolumeBoundary boundary(grid.get(), &dt);
  for (auto _ : state) {
    quietly([&] { brute_force ? boundary.compute_bf_dt_brute_force() : boundary.compute_bf_dt(); });
  }
  rate(state, grid->nr_voxels);
}

void sort_boundary(benchmark::State& state, BenchShape shape, bool brute_force) {
  auto grid = bordered(shape);
  VolumeBoundary boundary(grid.get(), nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    quietly([&] { boundary.find_boundary(-1); });
    state.ResumeTiming();
    quietly([&] { brute_force ? boundary.sort_boundary_brute_force() : boundary.sort_boundary(); });
  }
  state.counters["entries"] = double(boundary.nr_boundary_voxels[boundary.current_boundary]);
}

void write_wrl(benchmark::State& state, BenchShape shape) {
  auto grid = bordered(shape);
  std::filesystem::path path = std::filesystem::temp_directory_path() / "kestrum-bench-scene.wrl";
  int64_t bytes = 0;
  for (auto _ : state) {
    std::filesystem::remove(path);
    quietly([&] {
      VoxelFile file(grid.get(), "scene");
      file.file_type = FILE_TYPE_WRL;
      file.filespec = path.string();
      file.output_stream = OutputFile::create(file.filespec, true);
      file.write_file();
    });
    bytes = int64_t(std::filesystem::file_size(path));
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  state.counters["scene_MB"] = double(bytes) / 1e6;
}

// Debian's python3-scipy goes with the system's interpreter, which a python3
// earlier on the PATH may hide; KESTRUM_PYTHON names another.
std::string python() {
  if (const char* chosen = std::getenv("KESTRUM_PYTHON")) return chosen;
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// The squared transform and scipy's, each the best of three runs on the same
// grid, and whether the values agree.
void compare_with_scipy() {
  std::cout << "\nsquared transform beside scipy.ndimage.distance_transform_edt (best of 3):\n";
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrum-bench-scipy";
  std::filesystem::create_directories(dir);
  for (const BenchShape& shape : distance_shapes) {
    auto grid = bordered(shape);
    std::filesystem::path in = dir / "grid.raw", out = dir / "squared.raw";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(grid->voxels.get()), grid->nr_voxels);
    std::ostringstream command;
    command << python() << " " << KESTRUM_BENCH_DIR << "/scipy_edt.py " << in << " " << grid->width
            << " " << grid->height << " " << grid->depth << " " << out;
    FILE* pipe = popen(command.str().c_str(), "r");
    std::string reply;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) reply += buffer;
    int status = pipe ? pclose(pipe) : -1;
    if (status != 0) {
      std::cout << "  " << shape.name() << ": skipped, "
                << (reply.empty() ? "python3 could not be run\n" : reply);
      continue;
    }
    double scipy_seconds = std::stod(reply);

    VoxelDT dt(grid.get());
    double best = 1e300;
    for (int run = 0; run < 3; run++) {
      auto start = std::chrono::steady_clock::now();
      quietly([&] { dt.compute_squared_edt(); });
      best = std::min(
          best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::vector<uint16_t> theirs(grid->nr_voxels);
    std::ifstream(out, std::ios::binary)
        .read(reinterpret_cast<char*>(theirs.data()), std::streamsize(2) * grid->nr_voxels);
    int64_t differ = 0;
    for (int i = 0; i < grid->nr_voxels; i++) differ += dt.get(i) != theirs[i];
    char line[200];
    std::snprintf(line, sizeof line,
                  "  %-10s %9d voxels: kestrum %.3f s (%.0f Mvoxels/s), scipy %.3f s, "
                  "ratio %.1f, values differing: %lld\n",
                  shape.name().c_str(), grid->nr_voxels, best, grid->nr_voxels / best / 1e6,
                  scipy_seconds, scipy_seconds / best, static_cast<long long>(differ));
    std::cout << line;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  bool no_scipy = take_flag(&argc, argv, "--no-scipy");
  for (const BenchShape& shape : distance_shapes) {
    std::string name = shape.name();
    benchmark::RegisterBenchmark(("SquaredEdt/" + name).c_str(), squared_edt, shape, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BfDt/" + name).c_str(), bf_dt, shape, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("SortBoundary/" + name).c_str(), sort_boundary, shape, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("WriteWrl/" + name).c_str(), write_wrl, shape)
        ->Unit(benchmark::kMillisecond);
  }
  // The brute force beside the fast method where it ends in seconds.
  const BenchShape small[] = {{"ball", 65}, {"blobs", 65}};
  for (const BenchShape& shape : small) {
    std::string name = shape.name();
    for (bool brute : {false, true}) {
      std::string kind = brute ? "BruteForce/" : "Fast/";
      benchmark::RegisterBenchmark((kind + "SquaredEdt/" + name).c_str(), squared_edt, shape, brute)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((kind + "BfDt/" + name).c_str(), bf_dt, shape, brute)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((kind + "SortBoundary/" + name).c_str(), sort_boundary, shape,
                                   brute)
          ->Unit(benchmark::kMillisecond);
    }
  }
  // The brute-force squared transform on the full ball: its time grows with
  // the square of the line.
  benchmark::RegisterBenchmark("BruteForce/SquaredEdt/ball_257", squared_edt,
                               BenchShape{"ball", 257}, true)
      ->Unit(benchmark::kMillisecond);
  int status = run_benchmarks(argc, argv);
  if (!no_scipy) compare_with_scipy();
  return status;
}
