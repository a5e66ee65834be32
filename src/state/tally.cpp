/*
 * Counts distinct solved frequencies, structure by structure.
 */
#include "state/tally.hpp"

#include <algorithm>

namespace zav {

void noteFrequency(Tally& r, double mhz) {
  if (r.frequencies_of != r.structures) {
    // Added before clear() loses the size.
    r.frequencies_before += static_cast<int>(r.frequencies.size());
    r.frequencies.clear();
    r.frequencies_of = r.structures;
  }
  // Exact comparison: nearly equal values count separately.
  if (std::find(r.frequencies.begin(), r.frequencies.end(), mhz) == r.frequencies.end()) r.frequencies.push_back(mhz);
}

}  // namespace zav
