// Counts the program tells on the console at a normal end.
#pragma once

#include <vector>

namespace zav {

// Record of the counts the console end line tells.
struct Tally {
  int warnings = 0;                 // segmentation warnings found (given or, under --quiet, not shown)
  std::vector<double> frequencies;  // the distinct frequencies solved (MHz), in the order first solved
};

// Counts a frequency as solved.
void noteFrequency(Tally& r, double mhz);

}  // namespace zav
