// The whole process, read, border, thin, unborder and write, as the kestrum
// binary runs it on a mosset file, against the same program with the plain
// scan and against scikit-image's skeletonize on the same grid. Each run is a
// child process, so its peak resident memory is its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_util.h"

namespace {

std::string data_dir() {
  const char* dir = std::getenv("KESTRUM_BENCH_DATA");
  return dir ? dir : (std::filesystem::temp_directory_path() / "kestrum-bench-data").string();
}

struct ChildRun {
  bool ok = false;
  double seconds = 0;
  int64_t peak_bytes = 0;
  int64_t deleted = 0;
};

// Runs binary on NAME.mosset in a fresh directory of its own.
ChildRun run_child(const char* binary, const std::string& model_path) {
  ChildRun result;
  std::filesystem::path dir = std::filesystem::path(data_dir()) / "run";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string log = (dir / "console.txt").string();
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    execl(binary, binary, model_path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peak_bytes = int64_t(usage.ru_maxrss) * 1024;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ifstream console(log);
  std::stringstream text;
  text << console.rdbuf();
  std::string s = text.str();
  size_t at = s.find("Deleted a total of ");
  if (at != std::string::npos) result.deleted = std::stoll(s.substr(at + 19));
  return result;
}

void process(benchmark::State& state, BenchShape shape, const char* binary, int runs) {
  std::string model = (std::filesystem::path(data_dir()) / (shape.name() + ".mosset")).string();
  if (!std::filesystem::exists(model) && write_bench_model(data_dir(), shape).empty()) {
    state.SkipWithError("could not write the model");
    return;
  }
  // The extents from the header's "dim" line.
  std::ifstream header(model);
  std::string word;
  int64_t d = 0, h = 0, w = 0;
  while (header >> word && word != "dim") {
  }
  header >> d >> h >> w;
  int64_t bordered = (d + 2) * (h + 2) * (w + 2);
  ChildRun last;
  int64_t peak = 0;
  for (auto _ : state) {
    // The median of the runs: one run that the shared machine slows down
    // moves it less than it moves the mean.
    std::vector<double> seconds;
    for (int run = 0; run < runs; run++) {
      last = run_child(binary, std::filesystem::absolute(model).string());
      if (!last.ok) {
        state.SkipWithError("the run failed");
        return;
      }
      seconds.push_back(last.seconds);
      peak = std::max(peak, last.peak_bytes);
    }
    std::sort(seconds.begin(), seconds.end());
    state.SetIterationTime(seconds[seconds.size() / 2]);
  }
  using benchmark::Counter;
  state.counters["voxels"] = Counter(double(bordered), Counter::kIsIterationInvariantRate);
  state.counters["per_deleted"] =
      Counter(double(last.deleted), Counter::kIsIterationInvariantRate | Counter::kInvert);
  state.counters["deleted"] = double(last.deleted);
  state.counters["peak_MB"] = double(peak) / 1e6;
  state.counters["peak_B_per_voxel"] = double(peak) / bordered;
}

std::string python() {
  if (const char* chosen = std::getenv("KESTRUM_PYTHON")) return chosen;
  // Debian's interpreter, which the python3-skimage package serves.
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// scikit-image's skeletonize on the model's grid, timed by the script around
// the call alone (so without the interpreter's start and the file's read).
void skeletonize(benchmark::State& state, BenchShape shape) {
  ShapeModel model = make_shape(shape.shape, shape.size);
  std::filesystem::path dir = std::filesystem::path(data_dir());
  std::filesystem::create_directories(dir);
  std::string raw = (dir / (shape.name() + ".bytes")).string();
  {
    std::ofstream out(raw, std::ios::binary);
    out.write(reinterpret_cast<const char*>(model.bytes.data()),
              static_cast<std::streamsize>(model.bytes.size()));
    if (!out) {
      state.SkipWithError("could not write the model");
      return;
    }
  }
  std::string log = (dir / "skeletonize.txt").string();
  std::string interpreter = python();
  const std::string args[] = {std::to_string(model.depth), std::to_string(model.height),
                              std::to_string(model.width)};
  double seconds = 0;
  int64_t left = -1;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(127);
      dup2(fd, 1);
      dup2(fd, 2);
      execlp(interpreter.c_str(), interpreter.c_str(), KESTRUM_SKELETONIZE_SCRIPT, raw.c_str(),
             args[0].c_str(), args[1].c_str(), args[2].c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
      state.SkipWithError("could not run the script");
      return;
    }
    std::ifstream text(log);
    std::string first;
    std::getline(text, first);
    std::istringstream line(first);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(line >> seconds >> left)) {
      std::string why = "scikit-image skeletonize not run (" + interpreter + "): " + first;
      state.SkipWithError(why.c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove(raw);
  state.counters["left"] = double(left);
}

}  // namespace

int main(int argc, char** argv) {
  // --slow adds the plain scan of the 513 ball (minutes) and scikit-image on
  // the models of 513 and more, --big the 1025 ball.
  bool slow = take_flag(&argc, argv, "--slow");
  bool big = take_flag(&argc, argv, "--big");
  for (const BenchShape& shape : bench_shapes) {
    benchmark::RegisterBenchmark(("Engine/" + shape.name()).c_str(), process, shape, KESTRUM_BINARY,
                                 shape.size >= 513 ? 3 : 5)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    if (shape.size < 513 || slow) {
      benchmark::RegisterBenchmark(("Skeletonize/" + shape.name()).c_str(), skeletonize, shape)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(1);
    }
    if (shape.size >= 513 && shape.shape == "ball" && !slow) continue;
    benchmark::RegisterBenchmark(("Plain/" + shape.name()).c_str(), process, shape,
                                 KESTRUM_PLAIN_BINARY, 1)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
  }
  if (big) {
    benchmark::RegisterBenchmark("Engine/ball_1025", process, BenchShape{"ball", 1025},
                                 KESTRUM_BINARY, 1)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
  }
  return run_benchmarks(argc, argv);
}
