/*
 * Supplies the two integrands and binds each to integrateAdaptive; gf and gh read their
 * observation point and squared radial distance from the work area, so those must be set before
 * integration starts.
 */
#include "kernels/integration.hpp"

#include <cmath>

#include "kernels/kernel_constants.hpp"

namespace zav {

void gf(const Tmi& tmi, double zk, double& co, double& si) {
  const double zdk = zk - tmi.tzobs;
  const double rk = std::sqrt(zdk * zdk + tmi.trho2);
  si = std::sin(rk) / rk;
  if (tmi.tfull != 0) {
    co = std::cos(rk) / rk;
    return;
  }
  // Near zero, cos R - 1 cancels to few digits, so the series -R/2 + R^3/24 - R^5/720 replaces it;
  // R = 0.1 gives about -0.04996.
  if (rk < kGfSeriesLimit) {
    const double rks = rk * rk;
    co = rk * (rks * (0.0416666667 - rks * 0.00138888889) - 0.5);
    return;
  }
  co = (std::cos(rk) - 1.0) / rk;
}

void gh(const Tmh& tmh, double zk, double& hr, double& hi) {
  const double zdk = zk - tmh.hzobs;
  const double rs = zdk * zdk + tmh.hrho2;
  const double r = std::sqrt(rs);
  const double rr = rs * r;
  const double sr = std::sin(r);
  const double cr = std::cos(r);
  hr = sr / rs + cr / rr;
  hi = cr / rs - sr / rr;
}

void intx(KernelWork& w, Diagnostics& diag, double el1, double el2, double b, int ij, double& sgr, double& sgi) {
  const Tmi& tmi = w.tmi;
  auto integrand = [&tmi](double zk, double& re, double& im) { gf(tmi, zk, re, im); };
  // At the source centre the integrand is symmetric about the observation
  // point: integrate one half and double it, adding back the removed 1/R.
  const double upper = ij == 0 ? 0.0 : el2;
  integrateAdaptive(integrand, diag, el1, upper, sgr, sgi);
  if (ij != 0) return;
  const double s = 0.0 - el1;
  // Adds asinh(s / b), the integral of 1/R over the half, so tmi.tfull must be 0 and b positive; s
  // = 3, b = 4 adds ln 2.
  sgr = 2.0 * (sgr + std::log((std::sqrt(s * s + b * b) + s) / b));
  sgi = 2.0 * sgi;
}

void hfk(KernelWork& w, Diagnostics& diag, double el1, double el2, double rhk, double zpkx, double& sgr, double& sgi) {
  // Overwrites the shared tmh before gh reads it through the lambda.
  w.tmh.hzobs = zpkx;
  w.tmh.hrho2 = rhk * rhk;
  const Tmh& tmh = w.tmh;
  auto integrand = [&tmh](double zk, double& re, double& im) { gh(tmh, zk, re, im); };
  integrateAdaptive(integrand, diag, el1, el2, sgr, sgi);
  sgr = 0.5 * rhk * sgr;
  sgi = 0.5 * rhk * sgi;
}

}  // namespace zav
