// Voltage sources.
#pragma once

#include <complex>

#include "state/arrays.hpp"

namespace zav {

inline constexpr int kMaxSources = 256;  // voltage sources of each kind

// Record `vsorc`.
struct Vsorc {
  Arr1<std::complex<double>, kMaxSources> csdvolt;  // slope-discontinuity source voltages (type 5)
  Arr1<std::complex<double>, kMaxSources> afvolt;   // applied-field source voltages (type 0)
  Arr1<std::complex<double>, kMaxSources> actvolt;  // slope-discontinuity voltages applied last
  Arr1<int, kMaxSources> csdseg;                    // segment of each slope-discontinuity source
  Arr1<int, kMaxSources> afseg;                     // segment of each applied-field source
  Arr1<int, kMaxSources> actseg;                    // segment of each actvolt entry
  int ncsd = 0;
  int naf = 0;
  int nact = 0;
};

}  // namespace zav
