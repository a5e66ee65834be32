// Adaptive line integration of the wire and patch kernels.
//
// One step-doubling Romberg scheme (integrateAdaptive) over a straight
// interval, with two named entry points: intx integrates the free-space
// Green's function gf along a wire source, hfk the gradient term gh of the
// patch kernel. Positions are axial distances multiplied by k = 2 pi, so the
// integrands are functions of a dimensionless distance.
#pragma once

#include <cmath>

#include "state/diagnostics.hpp"
#include "state/numbers.hpp"
#include "state/workspace.hpp"

namespace zav {

// Wire-kernel integrand at k-scaled axial position zk: with
// R = sqrt((zk - tzobs)^2 + trho2), co - j si = e^(-jR) / R; when
// tfull = 0 the singular 1/R is removed from co: co = (cos R - 1) / R.
void gf(const Tmi& tmi, double zk, double& co, double& si);

// Patch-kernel integrand: hr + j hi = (1 + jR) e^(-jR) / R^3 with
// R^2 = (zk - hzobs)^2 + hrho2.
void gh(const Tmh& tmh, double zk, double& hr, double& hi);

// The step-doubling scheme: integrates f(z, re, im) from start to end and
// returns the real and imaginary sums. The interval is cut into ns equal
// steps (ns from 1 to 65536); a step is accepted when two Romberg levels
// agree to 1e-4, refined by halving otherwise, and the step doubles again
// after four easy steps. Integrand values are reused on halving. A step that
// fails even at 65536 subdivisions is taken as it is, and noted (StepLimitNote).
template <class F>
void integrateAdaptive(F&& f, Diagnostics& diag, double start, double end, double& sumr, double& sumi) {
  constexpr int kMaxSteps = 65536;
  constexpr double kTol = 1.0e-4;
  sumr = 0.0;
  sumi = 0.0;
  const double s = end - start;
  // A reversed or degenerate interval: the scheme is written for s > 0.
  // s = 0 gives zero; a non-finite interval gives a non-finite sum instead of
  // an endless walk.
  if (!std::isfinite(s)) {
    sumr = sumi = s - s;
    return;
  }
  const bool forward = s >= 0.0;
  const double ep = s * 1.52587890625e-6;
  const double zend = end - ep;
  int ns = 1;
  int nt = 0;
  double z = start;
  double g1r, g1i, g2r, g2i, g3r, g3i, g4r, g4i, g5r, g5i;
  f(z, g1r, g1i);
  for (;;) {
    double dz = s / ns;
    if (forward ? z + dz > end : z + dz < end) {
      dz = end - z;
      if (std::fabs(dz) <= std::fabs(ep)) return;
    }
    double dzot = dz * 0.5;
    f(z + dzot, g3r, g3i);
    f(z + dz, g5r, g5i);
    for (;;) {
      const double t00r = (g1r + g5r) * dzot;
      const double t00i = (g1i + g5i) * dzot;
      const double t01r = (t00r + dz * g3r) * 0.5;
      const double t01i = (t00i + dz * g3i) * 0.5;
      const double t10r = (4.0 * t01r - t00r) / 3.0;
      const double t10i = (4.0 * t01i - t00i) / 3.0;
      double tr, ti;
      test(t01r, t10r, tr, t01i, t10i, ti, 0.0);
      if (tr <= kTol && ti <= kTol) {
        sumr = sumr + t10r;
        sumi = sumi + t10i;
        nt += 2;
        break;
      }
      f(z + dz * 0.25, g2r, g2i);
      f(z + dz * 0.75, g4r, g4i);
      const double t02r = (t01r + dzot * (g2r + g4r)) * 0.5;
      const double t02i = (t01i + dzot * (g2i + g4i)) * 0.5;
      const double t11r = (4.0 * t02r - t01r) / 3.0;
      const double t11i = (4.0 * t02i - t01i) / 3.0;
      const double t20r = (16.0 * t11r - t10r) / 15.0;
      const double t20i = (16.0 * t11i - t10i) / 15.0;
      test(t11r, t20r, tr, t11i, t20i, ti, 0.0);
      if (tr <= kTol && ti <= kTol) {
        sumr = sumr + t20r;
        sumi = sumi + t20i;
        nt += 1;
        break;
      }
      nt = 0;
      if (ns < kMaxSteps) {
        ns = 2 * ns;
        dz = s / ns;
        dzot = dz * 0.5;
        g5r = g3r;
        g5i = g3i;
        g3r = g2r;
        g3i = g2i;
        continue;
      }
      diag.note(StepLimitNote{z});
      sumr = sumr + t20r;
      sumi = sumi + t20i;
      nt += 1;
      break;
    }
    z = z + dz;
    if (forward ? z >= zend : z <= zend) return;
    g1r = g5r;
    g1i = g5i;
    if (nt >= 4 && ns >= 2) {
      ns = ns / 2;
      nt = 1;
    }
  }
}

// Integral of gf from el1 to el2 (tmi set by the caller): sgr = int co,
// sgi = int si. With ij = 0 (observation at the source centre, b = k times
// the radius) only el1..0 is integrated and doubled, with the analytic
// integral of the removed 1/R added.
void intx(KernelWork& w, Diagnostics& diag, double el1, double el2, double b, int ij, double& sgr, double& sgi);

// Sets tmh (hzobs = zpkx, hrho2 = rhk^2), integrates gh from el1 to el2 and
// returns 0.5 rhk times the two sums.
void hfk(KernelWork& w, Diagnostics& diag, double el1, double el2, double rhk, double zpkx, double& sgr, double& sgi);

}  // namespace zav
