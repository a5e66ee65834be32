// Interpolation tables of the Sommerfeld ground correction.
//
// kgrid evaluates the four correction fields of the Sommerfeld integrals
// (evlua) on the three fixed grids of record ggrid in the (R, theta) plane
// and stores them times -j 4.77147 R exp(j k0 R), which removes the fast
// radial phase and the 1/R fall of the fields so that bicubic interpolation
// (intrp) is accurate between the nodes. The R = 0 column of grid 1 comes
// from the closed forms of the quasi-static limit.
#pragma once

#include <complex>

#include "state/sommerfeld_records.hpp"

namespace zav {

class Diagnostics;

// Builds the tables for the ground of relative dielectric constant epr and
// conductivity sig (S/m) at fmhz MHz; sig < 0 gives the imaginary part of
// the dielectric constant directly (Im eps = sig). Sets sm.evlcom and
// gg.gridepsc. Non-convergence of the integrals leaves notes in `notes`.
void kgrid(Sommerfeld& sm, Ggrid& gg, Diagnostics& notes, double fmhz, double epr, double sig);

// Over a ground whose correction falls from its R = 0 limit within a
// distance 1/|kg| (|kg| = 2 pi sqrt|eps|) shorter than this, grid 1's
// cubics through R = 0, 0.02, 0.04 and 0.06 wavelength are far off between
// those points (by the R = 0 value itself over sea water or a metal), and
// the near table takes grid 1's place there. Over the grounds above it
// (average soil at HF, drier ground) grid 1's error there moves the
// impedance of a wire at 0.001 wavelength by less than 0.5 %, and their
// tables stay as they are.
inline constexpr double kNearLayer = 0.03;
bool needsNearGrid(std::complex<double> eps);

// The reach of the near table: grid 1's fourth radial point (0.06
// wavelength), accumulated as kgrid accumulates it. A source point and an
// observation point at heights h1, h2 are at least h1 + h2 from each other's
// image, so no evaluation reaches the near table when every wire keeps
// above this height.
double nearGridReach(const Ggrid& gg);

// Builds the near table of the tables gg (built by kgrid, or read from an
// NGF file) for their dielectric constant gg.gridepsc: the R = 0 column and
// the last column (R = 0.06) are grid 1's, the points between evaluated by
// evlua (sets sm.evlcom; non-convergence leaves notes in `notes`).
void kgridNear(Sommerfeld& sm, const Ggrid& gg, NearGrid& ng, Diagnostics& notes);

// The integrand constants of record evlcom for the ground eps.
void evlcomConstants(Evlcom& ev, std::complex<double> eps);

// The complex dielectric constant kgrid builds the tables for.
std::complex<double> kgridEpsilon(double fmhz, double epr, double sig);

}  // namespace zav
