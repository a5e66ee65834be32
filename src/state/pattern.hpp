// Working storage of the radiation pattern.
#pragma once

#include <limits>

#include "state/arrays.hpp"

namespace zav {

inline constexpr int kMaxGains = 120000;  // gains kept for the normalized gain table
// Placeholder of a direction the pattern skipped; no gain in dB can take it.
inline constexpr double kGainSkipped = -std::numeric_limits<double>::infinity();

// Record `patstore`: the gains of one pattern kept for its normalized table,
// one per grid direction in the order of the grid loop (theta fastest).
struct Patstore {
  // Gain (dB) of direction k, or kGainSkipped for a direction the pattern
  // did not compute (below the horizon over ground).
  Arr1<double, kMaxGains> gains;
};

}  // namespace zav
