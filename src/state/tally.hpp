// Counts the program tells on the console at a normal end.
#pragma once

#include <vector>

namespace zav {

// Record of the counts the console end line tells, and of the structures
// read.
struct Tally {
  int warnings = 0;                 // notes on the model found (given or, under --quiet, not shown)
  std::vector<double> frequencies;  // the distinct frequencies solved in the structure last solved (MHz)
  int frequencies_before = 0;       // the count of those solved in the structures before it
  int frequencies_of = 0;           // the structure whose frequencies `frequencies` holds
  int structures = 0;               // geometry sections read: the number of the structure in use (1 the first)
  int sweeps = 0;                   // frequency sweeps begun (ExecutionRecord::sweep of the last)
};

// The number of the geometry section whose cards are being read: one more
// than the sections finished.
inline int sectionBeingRead(const Tally& r) { return r.structures + 1; }

// Counts a frequency as solved in the structure being run (r.structures):
// a frequency solved again in a later structure counts again.
void noteFrequency(Tally& r, double mhz);

// The frequencies solved, each structure's counted apart.
inline int frequencyCount(const Tally& r) { return r.frequencies_before + static_cast<int>(r.frequencies.size()); }

}  // namespace zav
