/*
 * Small numeric helpers that return fixed values where a logarithm or quotient would break down.
 */
#include "state/numbers.hpp"

#include <cmath>
#include <ctime>

namespace zav {

double atgn2(double y, double x) {
  // Without this, std::atan2(0.0, -0.0) would give pi.
  if (x == 0.0 && y == 0.0) return 0.0;
  return std::atan2(y, x);
}

double cang(std::complex<double> z) { return atgn2(z.imag(), z.real()) * kRadToDeg; }

double db10(double x) {
  if (x < 1.0e-20) return kDbFloor;
  return 10.0 * std::log10(x);
}

double db20(double x) {
  // Negative x lands here too; just above the cutoff the result is about -400, so the floor is a
  // jump.
  if (x < 1.0e-20) return kDbFloor;
  return 20.0 * std::log10(x);
}

void test(double f1r, double f2r, double& tr, double f1i, double f2i, double& ti, double dmin) {
  double den = std::fabs(f2r);
  const double tmp = std::fabs(f2i);
  // Sharing the larger part keeps a tiny one from dominating: f2 = 100 + 0.001i, f1i = 0.002 gives
  // ti = 1e-5, not 1.
  if (den < tmp) den = tmp;
  if (den < dmin) den = dmin;
  if (den < 1.0e-37) {
    tr = 0.0;
    ti = 0.0;
    return;
  }
  tr = std::fabs((f1r - f2r) / den);
  ti = std::fabs((f1i - f2i) / den);
}

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace zav
