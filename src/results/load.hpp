// Structure loading: the LD cards become an impedance per unit length on
// every loaded segment, listed in the load table.
#pragma once

#include "state/arrays.hpp"
#include "state/loads.hpp"
#include "state/results.hpp"

namespace zav {
struct State;

// Sets seg_load_z of segments isegnew..nseg from the stored LD cards
// 1..load_count (type, tag, first and last position, the three reals), adds
// one row per card to the loading record r and copies the loads of the
// first symmetric cell to the others. Stops the run (after handing r, as far
// as it got, to the reports) on a type above 5 (or below 0), an absolute
// range reaching into the NGF segments, a load of no finite impedance and a
// card that loads no segment.
void load(State& st, LoadingRecord& r, const Arr1<int, kMaxLoads>& ldtyp, const Arr1<int, kMaxLoads>& ldtag,
          const Arr1<int, kMaxLoads>& ldtagf, const Arr1<int, kMaxLoads>& ldtagt, const Arr1<double, kMaxLoads>& zlr,
          const Arr1<double, kMaxLoads>& zli, const Arr1<double, kMaxLoads>& zlc);

}  // namespace zav
