/*
 * Keeps the tally's frequency list free of repeats by linear search.
 */
#include "state/tally.hpp"

#include <algorithm>

namespace zav {

void noteFrequency(Tally& r, double mhz) {
  // Equality is exact: values differing only by rounding count separately.
  if (std::find(r.frequencies.begin(), r.frequencies.end(), mhz) == r.frequencies.end()) r.frequencies.push_back(mhz);
}

}  // namespace zav
