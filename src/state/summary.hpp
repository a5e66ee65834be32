// The input-impedance summary over a frequency sweep: one row per frequency
// number, filled while the sweep runs and listed after its last frequency.
// (The receiving-pattern store of the plane-wave loop, rcvmag and isave,
// is part of the solution-sequence record.)
#pragma once

#include "state/arrays.hpp"

namespace zav {

inline constexpr int kMaxSummaryRows = 50;  // frequencies kept for the summary

// Record of the impedance summary. Row mhz = 1..50 holds the input impedance
// (zinput of netcx) of the last solution at frequency number mhz; rows of
// frequency numbers above 50 are not stored.
struct Summary {
  Arr1<double, kMaxSummaryRows> zsum_re;   // resistance, ohms
  Arr1<double, kMaxSummaryRows> zsum_im;   // reactance, ohms
  Arr1<double, kMaxSummaryRows> zsum_mag;  // magnitude, ohms
  Arr1<double, kMaxSummaryRows> zsum_ph;   // phase, degrees
};

}  // namespace zav
