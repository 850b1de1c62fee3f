#ifndef KESTRUM_TESTS_RUN_TEXT_H
#define KESTRUM_TESTS_RUN_TEXT_H

#include <string>
#include <vector>

// The console text of PalagyiFilter::apply for a run whose steps show these
// running counts of deleted voxels (eight per step, the last step all 0).
std::string thinning_run_text(const std::vector<std::vector<int>>& steps);

#endif
