#ifndef KESTRUM_BENCH_BENCH_UTIL_H
#define KESTRUM_BENCH_BENCH_UTIL_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "model_shapes.h"

class Voxels;

// A benchmark model: a shape at a size, as the benchmarks name it ("ball_257").
struct BenchShape {
  std::string shape;
  int size;
  std::string name() const { return shape + "_" + std::to_string(size); }
};

// The models of the benchmarks: the three balls and the other shapes at 257
// (the column 1025 long, the tube 513 long).
extern const BenchShape bench_shapes[9];

// The grid of a model, with the empty layer around it where asked, as the
// program thins it.
std::unique_ptr<Voxels> grid_of(const ShapeModel& model, bool border);

// Writes the model as DIR/NAME.mosset (replacing an older one); returns the
// path, or an empty string when it could not be written.
std::string write_bench_model(const std::string& dir, const BenchShape& shape);

// Removes every flag from the arguments; true when there was one.
bool take_flag(int* argc, char** argv, const char* flag);

// Runs f with the console output thrown away.
void quietly(const std::function<void()>& f);

// The peak resident memory of this process from now on (Linux: VmHWM after
// writing 5 to /proc/self/clear_refs), in bytes; 0 where it cannot be read.
void reset_peak_rss();
int64_t peak_rss();

// Reports like the console and, at the end, the time of every "Plain/..." and
// "Skeletonize/..." benchmark divided by that of the "Engine/..." benchmark of
// the same model.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::map<std::string, double> seconds_;
};

// Runs the registered benchmarks with the ratio report; returns main's status.
int run_benchmarks(int argc, char** argv);

#endif
