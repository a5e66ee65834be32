// Interpolation tables of the Sommerfeld ground correction.
//
// kgrid evaluates the four correction fields of the Sommerfeld integrals
// (evlua) on the three fixed grids of record ggrid in the (R, theta) plane
// and stores them times -j 4.77147 R exp(j k0 R), which removes the fast
// radial phase and the 1/R fall of the fields so that bicubic interpolation
// (intrp) is accurate between the nodes. The R = 0 column of grid 1 comes
// from the closed forms of the quasi-static limit.
#pragma once

#include "state/sommerfeld_records.hpp"

namespace zav {

class Diagnostics;

// Builds the tables for the ground of relative dielectric constant epr and
// conductivity sig (S/m) at fmhz MHz; sig < 0 gives the imaginary part of
// the dielectric constant directly (Im eps = sig). Sets sm.evlcom and
// gg.gridepsc. Non-convergence of the integrals leaves notes in `notes`.
void kgrid(Sommerfeld& sm, Ggrid& gg, Diagnostics& notes, double fmhz, double epr, double sig);

// The integrand constants of record evlcom for the ground eps.
void evlcomConstants(Evlcom& ev, std::complex<double> eps);

// The complex dielectric constant kgrid builds the tables for.
std::complex<double> kgridEpsilon(double fmhz, double epr, double sig);

}  // namespace zav
