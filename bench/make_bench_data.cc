// Writes the benchmark models as mosset files: kestrum_bench_data DIR [NAME...]
// with names such as ball_257 (every benchmark model when none is given).
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench_util.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cout << "usage: kestrum_bench_data DIR [SHAPE_SIZE...]" << std::endl;
    return 1;
  }
  std::vector<BenchShape> wanted;
  for (int i = 2; i < argc; i++) {
    std::string name = argv[i];
    size_t cut = name.rfind('_');
    if (cut == std::string::npos) {
      std::cout << "not a model name: " << name << std::endl;
      return 1;
    }
    wanted.push_back({name.substr(0, cut), std::stoi(name.substr(cut + 1))});
  }
  if (wanted.empty()) wanted.assign(std::begin(bench_shapes), std::end(bench_shapes));
  for (const BenchShape& shape : wanted) {
    std::string path = write_bench_model(argv[1], shape);
    if (path.empty()) {
      std::cout << "could not write " << shape.name() << std::endl;
      return 1;
    }
    std::cout << path << std::endl;
  }
  return 0;
}
