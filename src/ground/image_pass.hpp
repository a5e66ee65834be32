// The image pass of the kernels: pass 1 the source itself, pass 2 over
// ground its image mirrored in z = 0 (Ground::passes). Here the sign of a
// pass, the point's place relative to the (image) source axis, and for a
// finite ground the surface-impedance ratio at the specular point and the
// plane-wave reflection quantities; each kernel then combines the
// reflection coefficients in its own form.
#pragma once

#include <cmath>
#include <complex>

#include "ground/ground.hpp"
#include "state/numbers.hpp"
#include "state/workspace.hpp"

namespace zav {

// The sign of the source's z in pass ip: +1 the source, -1 its image.
inline double imageSign(int ip) { return ip == 1 ? 1.0 : -1.0; }

// Point (xi, yi, zi) against the source in dj in pass ip (sign sig = +1,
// image -1), with xij = xi - srcx, yij = yi - srcy: zij = zi - sig srcz,
// salpr = sig srcdz (the axial direction's z), zp the axial coordinate along
// (srcdx, srcdy, salpr), rho = (rhox, rhoy, rhoz) the radial vector (not
// normalised) and rh = sqrt(|rho|^2 + ai^2), ai the observation radius.
struct PassGeometry {
  double zij, salpr, zp, rhox, rhoy, rhoz, rh;
};

inline PassGeometry passGeometry(const Dataj &dj, int ip, double xij, double yij, double zi, double ai) {
  PassGeometry g;
  const double sig = imageSign(ip);
  g.zij = zi - sig * dj.srcz;
  g.salpr = sig * dj.srcdz;
  g.zp = xij * dj.srcdx + yij * dj.srcdy + g.zij * g.salpr;
  g.rhox = xij - dj.srcdx * g.zp;
  g.rhoy = yij - dj.srcdy * g.zp;
  g.rhoz = g.zij - g.salpr * g.zp;
  g.rh = std::sqrt(g.rhox * g.rhox + g.rhoy * g.rhoy + g.rhoz * g.rhoz + ai * ai);
  return g;
}

// zratx: zsurf of the ground, or, with a radial screen (nradial != 0) and the specular
// point of the source in dj seen from (xi, yi, zi) within the screen
// (rhospc <= scrlen), the screen impedance zscrn = scrfac rhospc
// ln(rhospc / scrrn) in parallel with the ground: zscrn zsurf / (eta zsurf +
// zscrn).
inline std::complex<double> groundImpedanceRatio(const Ground &ground, const Dataj &dj, double xi, double yi,
                                                 double zi) {
  const Gnd &gnd = ground.parameters();
  std::complex<double> zratx = gnd.zsurf;
  if (gnd.nradial != 0) {
    const double xspec = (xi * dj.srcz + zi * dj.srcx) / (zi + dj.srcz);
    const double yspec = (yi * dj.srcz + zi * dj.srcy) / (zi + dj.srcz);
    const double rhospc = std::sqrt(xspec * xspec + yspec * yspec + gnd.scrrn * gnd.scrrn);
    if (rhospc <= gnd.scrlen) {
      const std::complex<double> zscrn = gnd.scrfac * rhospc * std::log(rhospc / gnd.scrrn);
      zratx = zscrn * gnd.zsurf / (kEta0 * gnd.zsurf + zscrn);
    }
  }
  return zratx;
}

// Reflection at the ground for the offset (xij, yij, zij) from the image
// source to the point, r its length: p = (px, py, 0) the unit horizontal
// normal to the plane of incidence, cth the cosine of the angle from the
// vertical, zrsin = sqrt(1 - zratx^2 (1 - cth^2)) (principal root) and refs
// = (cth - zratx zrsin) / (cth + zratx zrsin), refv = (cth zratx - zrsin) /
// (cth zratx + zrsin). Straight above the source (horizontal distance <=
// 1e-6) p = 0, cth = 1 and zrsin = 1.
struct GroundReflection {
  double px, py, cth;
  std::complex<double> zrsin, refs, refv;
};

inline GroundReflection groundReflection(std::complex<double> zratx, double xij, double yij, double zij, double r) {
  GroundReflection g;
  const double rrh = std::sqrt(xij * xij + yij * yij);
  if (rrh > 1.0e-6) {
    g.px = -yij / rrh;
    g.py = xij / rrh;
    g.cth = zij / r;
    g.zrsin = std::sqrt(1.0 - zratx * zratx * (1.0 - g.cth * g.cth));
  } else {
    g.px = 0.0;
    g.py = 0.0;
    g.cth = 1.0;
    g.zrsin = 1.0;
  }
  g.refs = (g.cth - zratx * g.zrsin) / (g.cth + zratx * g.zrsin);
  g.refv = (g.cth * zratx - g.zrsin) / (g.cth * zratx + g.zrsin);
  return g;
}

}  // namespace zav
