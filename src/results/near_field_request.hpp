// Near-field requests (NE, NH cards): the field on a grid of points.
#pragma once

#include <complex>

namespace zav {

struct State;

// Lists the electric (fpat.nf_magnetic 0) or magnetic (1) field of the
// solved structure on the grid of the stored request: rectangular x, y, z
// in metres (fpat.nf_mode 0) or spherical radius (metres), phi and theta
// (degrees) (any other nf_mode). Third coordinate outermost, first
// innermost; each runs from its first value in nf_n* steps of nf_d*. One
// heading, then one line per point with the point in metres and the
// magnitude and phase of each Cartesian component; with plot_kind 2 a plot
// record follows each line.
void nfpat(State& st);

}  // namespace zav
