// What the program tells on the console beyond the listing.
#pragma once

#include <vector>

namespace zav {

// Record of the run's console report.
struct RunReport {
  int warnings = 0;                 // segmentation warnings found (given or, under --quiet, not shown)
  std::vector<double> frequencies;  // the distinct frequencies solved (MHz), in the order first solved
};

// Counts a frequency as solved.
void noteFrequency(RunReport& r, double mhz);

}  // namespace zav
