// The step-halving Romberg scheme of the Sommerfeld ground, over vectors of
// complex integrands: rom1 integrates the six Sommerfeld integrands along a
// contour piece, rom2 the nine correction fields along a source segment.
#pragma once

#include <array>
#include <cmath>
#include <complex>

#include "state/numbers.hpp"

namespace zav {

// The rules in which rom1 and rom2 differ.
struct RombergRule {
  int nx = 1;                 // initial number of steps (the step doubles back down to it)
  int maxSteps = 65536;       // finest subdivision of the interval
  double epFactor = 0.0;      // ep = epFactor * (b - a): the smallest step that counts
  bool resetAtLimit = false;  // a step accepted at the finest subdivision also restarts the count of easy steps
};

// Integrates f(t, g) (g: entries 1..N) from a to b into sum. The interval is
// cut into ns equal steps (nx <= ns <= maxSteps). A step is accepted when
// passes(t01, t10) holds for the trapezoid and first Romberg estimates, else
// when passes(t11, t20) holds one level further; otherwise ns doubles and the
// step is redone from the same start, reusing the integrand values. At the
// finest subdivision the estimate is accepted after limit(z, dz, g1, g2, g3,
// g4, g5). After four easy steps ns halves (down to nx).
template <int N, class F, class Passes, class Limit>
void romberg(F&& f, Passes&& passes, Limit&& limit, const RombergRule& rule, double a, double b,
             std::array<std::complex<double>, N + 1>& sum) {
  using V = std::array<std::complex<double>, N + 1>;
  sum.fill({0.0, 0.0});
  const double s = b - a;
  if (!std::isfinite(s)) {  // an interval of no finite length: no finite integral, and no endless walk
    sum.fill({s - s, s - s});
    return;
  }
  const double ze = b;
  const double ep = s * rule.epFactor;
  const double zend = ze - ep;
  int ns = rule.nx;
  int nt = 0;
  double z = a;
  V g1, g2, g3, g4, g5, t01, t10, t11, t20;
  f(z, g1);
  for (;;) {
    double dz = s / ns;
    if (z + dz > ze) dz = ze - z;
    // For s > 0 only a trimmed last step can be this short; for a = b this
    // returns zero at once.
    if (dz <= ep) return;
    double dzot = dz / 2.0;
    f(z + dzot, g3);
    f(z + dz, g5);
    for (;;) {
      for (int i = 1; i <= N; ++i) {
        const std::complex<double> t00 = (g1[i] + g5[i]) * dzot;
        t01[i] = (dz * g3[i] + t00) * 0.5;
        t10[i] = (4.0 * t01[i] - t00) * kThird;
      }
      if (passes(t01, t10)) {
        for (int i = 1; i <= N; ++i) sum[i] += t10[i];
        nt += 2;
        break;
      }
      f(z + 0.25 * dz, g2);
      f(z + 0.75 * dz, g4);
      for (int i = 1; i <= N; ++i) {
        // The Richardson step (4 t02 - t01)/3 with t02 = (t01 + dzot (g2 + g4))/2.
        t11[i] = (((g2[i] + g4[i]) * dzot + t01[i]) * 2.0 - t01[i]) * kThird;
        t20[i] = (16.0 * t11[i] - t10[i]) * 0.06666666666666667;
      }
      if (!passes(t11, t20)) {
        if (ns < rule.maxSteps) {
          nt = 0;
          ns = 2 * ns;
          dz = s / ns;
          dzot = dz / 2.0;
          g5 = g3;
          g3 = g2;
          continue;
        }
        if (rule.resetAtLimit) nt = 0;
        limit(z, dz, g1, g2, g3, g4, g5);
      }
      for (int i = 1; i <= N; ++i) sum[i] += t20[i];
      nt += 1;
      break;
    }
    z = z + dz;
    if (z > zend) return;
    g1 = g5;
    if (nt >= 4 && ns > rule.nx) {
      ns = ns / 2;
      nt = 1;
    }
  }
}

}  // namespace zav
