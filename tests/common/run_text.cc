/*
 * Builds the expected progress text of a thinning run: one carriage-return line per direction,
 * then a closing total.
 */
#include "run_text.h"

std::string thinning_run_text(const std::vector<std::vector<int>>& steps) {
  std::string s = "PalagyiFilter::apply\n";
  long total = 0;
  for (size_t step = 0; step < steps.size(); step++) {
    for (int j = 0; j < 8; j++) {
      s += "\rStep " + std::to_string(step) + ", direction " + std::to_string(j) + ", deleted " +
           std::to_string(steps[step][j]) + " voxels        ";
    }
    // The counts run within a step, so the eighth is that step's total.
    total += steps[step][7];
  }
  return s + "\rDeleted a total of " + std::to_string(total) + " voxels in " +
         std::to_string(steps.size()) + " steps\n";
}
