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

  // Working values of `load`: the impedance per unit length being added,
  // ichk = 1 once the current card has loaded a segment, iwarn = 1 once some
  // segment has been loaded twice, the card number istep, jump = its type + 1,
  // and the segment range l1..l2 walked for it.
  std::complex<double> zt;
  int ichk = 0, iwarn = 0, istep = 0, jump = 0, l1 = 0, l2 = 0;
};

}  // namespace zav
