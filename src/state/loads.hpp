// Loads: the stored LD cards and the load impedance of every segment.
#pragma once

#include <complex>

#include "state/arrays.hpp"
#include "state/structure.hpp"

namespace zav {

inline constexpr int kMaxLoads = 3000;  // LD cards per set

// Record `zload` with the LD cards of the current set.
struct Zload {
  // Load impedance per unit length (ohms per wavelength) of each segment.
  Arr1<std::complex<double>, kMaxSlots> seg_load_z;
  int load_count = 0;  // LD cards stored in the current set
  int ngf_loaded = 0;  // 1 when the NGF file brought loads
  // The stored LD cards, 1..load_count: type, tag, first and last position,
  // and the three reals of the card.
  Arr1<int, kMaxLoads> ldtyp, ldtag, ldtagf, ldtagt;
  Arr1<double, kMaxLoads> zlr, zli, zlc;
};

}  // namespace zav
