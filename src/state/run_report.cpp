/*
 * Collects solved frequencies for the console report, skipping repeats.
 */
#include "state/run_report.hpp"

#include <algorithm>

namespace zav {

void noteFrequency(RunReport& r, double mhz) {
  // Equality is exact, so values differing only by rounding count separately.
  if (std::find(r.frequencies.begin(), r.frequencies.end(), mhz) == r.frequencies.end()) r.frequencies.push_back(mhz);
}

}  // namespace zav
