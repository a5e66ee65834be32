// Near-field requests (NE, NH cards): the field on a grid of points.
#pragma once

#include <complex>

namespace zav {

struct State;

// The electric (fpat.nf_magnetic 0) or magnetic (1) field of the solved
// structure on the grid of the stored request, handed to the reports as a
// NearFieldRecord: rectangular x, y, z
// in metres (fpat.nf_mode 0) or spherical radius (metres), phi and theta
// (degrees) (any other nf_mode). Third coordinate outermost, first
// innermost; each runs from its first value in nf_n* steps of nf_d*. Each
// point in metres with its Cartesian components. The points go to the
// reports a block at a time as they are evaluated. A stop at a point (of the
// kernels, or a field that is not finite) hands the points before it over
// first.
void nfpat(State& st);

}  // namespace zav
