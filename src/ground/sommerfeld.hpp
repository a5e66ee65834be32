// Sommerfeld integrals of a current element over a lossy half-space.
//
// Over a ground of complex dielectric constant eps, the field of a current
// element differs from the field of its quasi-static image by a correction
// that is a set of Sommerfeld integrals over the radial wavenumber lambda:
// integrands of the form f(lambda) J0(lambda rho) exp(-gamma2 z) lambda, with
// gamma1 = sqrt(lambda^2 - kg^2), gamma2 = sqrt(lambda^2 - k0^2). evlua
// evaluates them for one point (rho = evrho, z = evz: source height plus
// observer height) and returns, for a unit vertical element, the radial and
// vertical field (erv, ezv), and for a unit horizontal element the radial and
// azimuthal field (erh, eph).
//
// For z >= 2 rho the integral runs along the real axis with the Bessel form
// 2 J0; otherwise J0 is split into Hankel functions and the contour is
// deformed into the lower half plane around the branch points k0 and kg, the
// tails to infinity summed with the Shanks transformation (gshank).
// Lengths in wavelengths, k0 = 2 pi. Non-convergence leaves a note (listed
// on the console) and is counted in Sommerfeld::reports; the evaluation
// goes on.
#pragma once

#include <array>
#include <complex>

#include "state/sommerfeld_records.hpp"

namespace zav {

class Diagnostics;

using SommVec = std::array<std::complex<double>, kSommerfeldIntegrands + 1>;  // entries 1..6

// The four results at (sm.evlcom.evrho, sm.evlcom.evz); sets usehankel.
void evlua(Sommerfeld& sm, Diagnostics& notes, std::complex<double>& erv, std::complex<double>& ezv,
           std::complex<double>& erh, std::complex<double>& eph);

// lambda(t) on the current contour piece and its derivative d lambda / dt.
void lambda(const Cntour& cn, double t, std::complex<double>& lam, std::complex<double>& dlam);

// Adaptive Romberg integration of the n = 6 integrands over t in 0..1 of the
// current contour piece, nx initial steps; result in sum.
void rom1(Sommerfeld& sm, Diagnostics& notes, int n, SommVec& sum, int nx);

// Integral from start towards infinity in steps dela, the partial sums
// accelerated by the Shanks transformation, seed added; with ibk != 0 the
// step changes to delb at the break point bk. Result in sum.
void gshank(Sommerfeld& sm, Diagnostics& notes, std::complex<double> start, std::complex<double> dela, SommVec& sum,
            int n, const SommVec& seed, int ibk, std::complex<double> bk, std::complex<double> delb);

// The six integrands at lambda(t), times d lambda / dt.
void saoa(Sommerfeld& sm, Diagnostics& notes, double t, SommVec& ans);

// J0(z) and its derivative for complex z.
void bessel(const SeriesTerms& terms, std::complex<double> z, std::complex<double>& j0, std::complex<double>& j0p);
// H0(1)(z) = J0(z) + j Y0(z) and its derivative; z = 0 leaves its note and
// stops the run.
void hankel(const SeriesTerms& terms, Diagnostics& notes, std::complex<double> z, std::complex<double>& h0,
            std::complex<double>& h0p);

}  // namespace zav
