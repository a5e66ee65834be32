// Counts the program tells on the console at a normal end.
#pragma once

#include <vector>

namespace zav {

// Record of the counts the console end line tells, and of the structures
// read.
struct Tally {
  int warnings = 0;                 // segmentation warnings found (given or, under --quiet, not shown)
  std::vector<double> frequencies;  // the distinct frequencies solved (MHz), in the order first solved
  int structures = 0;               // geometry sections read: the number of the structure in use (1 the first)
  int sweeps = 0;                   // frequency sweeps begun (ExecutionRecord::sweep of the last)
};

// The number of the geometry section whose cards are being read: one more
// than the sections finished.
inline int sectionBeingRead(const Tally& r) { return r.structures + 1; }

// Counts a frequency as solved.
void noteFrequency(Tally& r, double mhz);

}  // namespace zav
