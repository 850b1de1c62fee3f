/*
 * Helpers shared by the benchmark programs: the table of models, argument and console handling,
 * building a Voxels grid from a generated model, writing a model to a mosset file, and Linux
 * peak-memory readings. RatioReporter gathers each iteration run's wall time in ReportRuns, and
 * once every benchmark has reported, Finalize prints each reference time over the matching Engine
 * time.
 */
#include "bench_util.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "VoxelFile.h"
#include "Voxels.h"

const BenchShape bench_shapes[9] = {{"ball", 129},        {"ball", 257},    {"ball", 513},
                                    {"torus", 257},       {"tube", 513},    {"blobs", 257},
                                    {"hollow_ball", 257}, {"column", 1025}, {"tangle", 257}};

bool take_flag(int* argc, char** argv, const char* flag) {
  bool found = false;
  int kept = 1;
  // Compacts argv in place from index 1, so argv[0] stays and every copy of the flag goes: {prog,
  // --x, a, --x} becomes {prog, a} with argc 2.
  for (int i = 1; i < *argc; i++) {
    if (std::strcmp(argv[i], flag) == 0) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return found;
}

void quietly(const std::function<void()>& f) {
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  f();
  std::cout.rdbuf(saved);
}

std::unique_ptr<Voxels> grid_of(const ShapeModel& model, bool border) {
  std::unique_ptr<Voxels> grid;
  quietly([&] {
    grid = std::make_unique<Voxels>(model.width, model.height, model.depth, 0);
    // Precondition: model.bytes must be no longer than the grid's voxel array.
    std::memcpy(grid->voxels.get(), model.bytes.data(), model.bytes.size());
    if (border) grid->add_border(false);
  });
  return grid;
}

void reset_peak_rss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5" << std::flush;
}

int64_t peak_rss() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // A line such as "VmHWM:   1234 kB" gives stoll("   1234 kB") = 1234, which stops at the unit;
    // times 1024 that is 1263616 bytes.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Aggregates such as means are skipped, and a later run of the same name overwrites the
    // earlier time. Dividing by the unit multiplier turns 2500 ms into 2.5 s.
    if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
    seconds_[run.run_name.function_name] =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
}

void RatioReporter::Finalize() {
  std::ostream& out = GetOutputStream();
  // The references, each over the engine on the same model.
  const std::pair<const char*, const char*> references[] = {
      {"Plain/", "plain scan / engine"}, {"Skeletonize/", "scikit-image skeletonize / engine"}};
  for (const auto& [prefix, title] : references) {
    bool header = false;
    const std::string start = prefix;
    // seconds_ is ordered by name, so each table comes out sorted. A reference with no Engine
    // benchmark of the same rest, or with an Engine time of 0, is left out. Plain/ball_257 at 12 s
    // over Engine/ball_257 at 0.5 s prints 24.0.
    for (const auto& [name, reference] : seconds_) {
      if (name.rfind(start, 0) != 0) continue;
      std::string rest = name.substr(start.size());
      auto engine = seconds_.find("Engine/" + rest);
      if (engine == seconds_.end() || engine->second <= 0) continue;
      if (!header) out << "\n" << title << ", by wall time:\n";
      header = true;
      char line[160];
      std::snprintf(line, sizeof line, "  %-40s %10.3f s / %8.4f s = %7.1f\n", rest.c_str(),
                    reference, engine->second, reference / engine->second);
      out << line;
    }
  }
  ConsoleReporter::Finalize();
}

std::string write_bench_model(const std::string& dir, const BenchShape& shape) {
  ShapeModel model = make_shape(shape.shape, shape.size);
  if (model.bytes.empty()) return "";
  std::filesystem::path path = std::filesystem::path(dir) / (shape.name() + ".mosset");
  std::filesystem::create_directories(dir);
  std::filesystem::remove(path);
  std::filesystem::path saved = std::filesystem::current_path();
  // The file is given only the shape name, so the write happens inside dir. path was built before
  // the change, so it still holds once the old directory is restored.
  std::filesystem::current_path(dir);
  int written = 0;
  std::unique_ptr<Voxels> grid = grid_of(model, false);
  quietly([&] {
    VoxelFile file(grid.get(), shape.name());
    if (file.open_for_writing(FILE_TYPE_MOSSET)) written = file.write_file();
  });
  std::filesystem::current_path(saved);
  return written ? path.string() : "";
}

int run_benchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
