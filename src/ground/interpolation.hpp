// The Sommerfeld ground correction of the field of a wire segment.
//
// The correction (exact half-space field minus the field of the quasi-static
// image already added by efld) is interpolated in the tables of kgrid
// (intrp), taken for each point t of the source segment (sflds) and
// integrated along the segment (rom2). For a segment about a wavelength or
// more from the observation point, sflds instead gives the whole segment at
// once from the ground-wave formulas (gwave) with the quasi-static image
// field taken back out.
//
// Lengths in wavelengths, k = 2 pi. The source segment is w.dataj, the
// observation point and source orientation w.incom (set by
// sommerfeldCorrection); the interpolation cache is w.intrp, one per thread.
#pragma once

#include <array>
#include <complex>

#include "state/sommerfeld_records.hpp"
#include "state/workspace.hpp"

namespace zav {

struct Gnd;
struct Gwav;
class Diagnostics;

// Sommerfeld ground correction: squared distance beyond which the segment
// is lumped at its centre (0.95 as a single-precision number), and the
// factor of the free-space field magnitude that sets the accuracy floor of
// the integration along the segment (0.01 likewise).
inline constexpr double kSommerfeldLumpR2 = 0.949999988079071;
inline constexpr double kSommerfeldDminFactor = 0.009999999776482582;

using FieldVec9 = std::array<std::complex<double>, 10>;  // entries 1..9: x y z of the constant, sine, cosine terms

// Bicubic interpolation of the four table components at distance x = R and
// elevation y = theta (radians) into f[0..3] (ERV, EZV, ERH, EPH): in the
// near table ng when it is built (ng.nr > 0) and R < ng.rend, else in the
// grids of gg.
void intrp(const Ggrid& gg, const NearGrid& ng, IntrpCache& ca, double x, double y, std::complex<double> f[4]);

// Correction field at the incom point of the source current at axial
// position t (gndeval 1), or of the whole segment lumped (gndeval 2; gwav
// gives the ground's surface impedance gw_u, gw_u2), into e.
void sflds(const Gnd& gnd, const Ggrid& gg, const NearGrid& ng, const Gwav& gwav, KernelWork& w, double t,
           FieldVec9& e);

// sum = integral of sflds over t from a to b; dmin is the floor of the
// relative error test on the constant-term field; a step that cannot be
// refined further is noted (Rom2StepLimitNote). b < a is noted
// (Rom2ReversedNote) and stops the run.
void rom2(const Gnd& gnd, const Ggrid& gg, const NearGrid& ng, const Gwav& gwav, KernelWork& w, Diagnostics& diag,
          double a, double b, FieldVec9& sum, double dmin);

// Adds to w.dataj.fa, fb, fc the Sommerfeld correction of the source segment
// at (xi, yi, zi), ai the observation radius: sets w.incom (the point moved
// to the observation wire's surface on the side facing the image), lumps
// the segment beyond a squared distance of 0.95 from the image centre and
// otherwise integrates along it, blending towards the source axis inside the
// wire.
void sommerfeldCorrection(const Gnd& gnd, const Ggrid& gg, const NearGrid& ng, const Gwav& gwav, KernelWork& w,
                          Diagnostics& diag, double xi, double yi, double zi, double ai);

}  // namespace zav
