// The right-hand side of the system for the current excitation.
#pragma once

#include <complex>
#include <vector>

namespace zav {
struct State;

// Fills e (the vector `cvec`, entries 1..nseg + 2*npat, slot 0 unused) with
// the excitation of the kind of the last excitation card:
//   kind 0, 5 (and negative): the voltage sources of `vsorc`, a1..a6 unused;
//   kind 1, 2, 3: a plane wave, linear, right- or left-hand elliptic;
//     a1 = theta, a2 = phi, a3 = gamma (polarization angle), radians;
//     a6 = axial ratio (kinds 2, 3);
//   kind 4: an elementary current source at (a1, a2, a3) in wavelengths,
//     direction elevation a4 and azimuth a5 in radians, a6 = current moment
//     divided by the square of the wavelength.
// Segment entries are minus the tangential incident electric field at the
// segment centre; patch entries the tangential incident magnetic field
// (along t2, then along t1, times the normal sign).
// Kinds above 5 are handled as voltage kinds; their cards store no sources.
void etmns(State& st, double a1, double a2, double a3, double a4, double a5, double a6, int kind,
           std::vector<std::complex<double>>& e);

// Adds a current-slope-discontinuity source of voltage v on segment is to e
// and records it in `actvolt`/`actseg` for the coefficients formed later.
void qdsrc(State& st, int is, std::complex<double> v, std::vector<std::complex<double>>& e);

}  // namespace zav
