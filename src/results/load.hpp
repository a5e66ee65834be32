// Structure loading: the LD cards become an impedance per unit length on
// every loaded segment, listed in the load table.
#pragma once

#include <string_view>

#include "state/arrays.hpp"
#include "state/loads.hpp"

namespace zav {
struct State;

// Sets seg_load_z of segments isegnew..nseg from the stored LD cards
// 1..load_count (type, tag, first and last position, the three reals), lists
// one table line per card and copies the loads of the first symmetric cell
// to the others. Stops the run on a type above 5 (or below 0), an absolute
// range reaching into the NGF segments, and a card that loads no segment.
void load(State& st, const Arr1<int, kMaxLoads>& ldtyp, const Arr1<int, kMaxLoads>& ldtag,
          const Arr1<int, kMaxLoads>& ldtagf, const Arr1<int, kMaxLoads>& ldtagt, const Arr1<double, kMaxLoads>& zlr,
          const Arr1<double, kMaxLoads>& zli, const Arr1<double, kMaxLoads>& zlc);

// Writes one line of the load table: the location (tag, first, last; tag 0
// with first = last = 0 is "ALL"), resistance r (ohms), inductance l
// (henrys), capacitance c (farads), impedance zr + j zi (ohms), conductivity
// sig (S/m) and the type text. Values of magnitude 1e-30 or less are left blank.
void prnt(State& st, int itag, int first, int last, double r, double l, double c, double zr, double zi, double sig,
          std::string_view text);

}  // namespace zav
