/*
 * Evaluates the field at one point by one of two routes. The short route rescales the far field;
 * the other reduces each segment to a direct and an image moment, passes both to gwave, sums the
 * results in Cartesian components and resolves the sum into spherical ones at the end.
 */
#include "results/ground_field.hpp"

#include <cmath>

#include "ground/ground_wave.hpp"
#include "results/far_field.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// 1/(2 pi): the segment moment a A - j b B + c C of the three current terms
// is 2 pi times the integral of the current.
constexpr double kInvTwoPi = 0.15915494307111402;

}  // namespace

void gfld(const State& st, double rho, double phi, double z, cx& eth, cx& epi, cx& erd, cx ux, int ksymp) {
  // Both routes divide by r, so rho and z must not both be zero.
  const double r = std::sqrt(rho * rho + z * z);

  // Space wave only: the far field in the direction of the point.
  if (ksymp == 1 || ux.real() * ux.real() + ux.imag() * ux.imag() > 0.25 || r > 1.0e5) {
    double thet;
    // Points at or below the surface take the horizon direction, which also keeps z = 0 out of the
    // division.
    if (z < 1.0e-20) {
      thet = kHalfPi;
    } else {
      thet = std::atan(rho / z);
    }
    ffld(st, thet, phi, eth, epi);
    // ffld gives the field times distance, so the spreading 1/r and the phase of the path from the
    // origin are put back here.
    const cx fac = std::exp(cx(0.0, -kTwoPi * r)) / r;
    eth = eth * fac;
    epi = epi * fac;
    erd = 0.0;
    return;
  }

  Gwav gw = st.gwav;
  gw.gw_u = ux;
  gw.gw_u2 = ux * ux;
  const double px = -std::sin(phi);
  const double py = std::cos(phi);
  const double rx = rho * std::cos(phi);
  const double ry = rho * std::sin(phi);
  cx fx = 0.0;
  cx fy = 0.0;
  cx fz = 0.0;

  const Data& data = st.data;
  const Crnt& crnt = st.crnt;
  for (int i = 1; i <= data.nseg; ++i) {
    const double dx = data.dirx[i];
    const double dy = data.diry[i];
    const double dz = st.angl.dirz[i];
    const double x = data.posx[i];
    const double y = data.posy[i];
    const double h = data.posz[i];

    // Horizontal unit vector from the segment centre towards the point.
    const double hx = rx - x;
    const double hy = ry - y;
    const double rhoi = std::sqrt(hx * hx + hy * hy);
    double ex = 1.0;
    double ey = 0.0;
    // Right above or below the segment centre the radial direction is undefined, and the x axis
    // stands in for it.
    if (rhoi >= 1.0e-6) {
      ex = hx / rhoi;
      ey = hy / rhoi;
    }

    // Horizontal length of the segment direction, and the cosine and sine
    // of its azimuth seen from the radial direction.
    double ca = 1.0 - dz * dz;
    double cph;
    double sph;
    if (ca < 1.0e-6) {
      cph = ex;
      sph = ey;
    } else {
      ca = std::sqrt(ca);
      cph = (ex * dx + ey * dy) / ca;
      sph = (ey * dx - ex * dy) / ca;
    }

    const double el = kPi * data.seglen[i];
    const cx ca_i(crnt.ca_re[i], crnt.ca_im[i]);
    const cx cb_i(crnt.cb_re[i], crnt.cb_im[i]);
    const cx cc_i(crnt.cc_re[i], crnt.cc_im[i]);

    // Direct path (f = +1), then the image path (f = -1).
    for (int pass = 1; pass <= 2; ++pass) {
      const double f = pass == 1 ? 1.0 : -1.0;
      // The image lies at height -h: with z = 0.3 and h = 0.1 the height difference is 0.2 on the
      // direct path and 0.4 on the image path.
      const double dzf = z - h * f;
      const double d = std::sqrt(hx * hx + hy * hy + dzf * dzf);
      const double nx = hx / d;
      const double ny = hy / d;
      const double nz = dzf / d;
      // This is the negative of the cosine between ray and segment, with the vertical part of the
      // direction reversed for the image. The sign decides which of top and bot belongs to which
      // end, and so the sign of b.
      const double omega = -(nx * dx + ny * dy + nz * dz * f);
      const double sl = omega * el;
      const double top = el + sl;
      const double bot = el - sl;
      double a;
      // The series replaces 0/0 at broadside. For a length of 0.1, a is then 0.628, which
      // kInvTwoPi turns back into 0.1, the length itself.
      if (std::fabs(omega) < 1.0e-7) {
        a = (2.0 - sl * sl * kThird) * el;
      } else {
        a = 2.0 * std::sin(sl) / omega;
      }
      double too;
      if (std::fabs(top) < 1.0e-7) {
        too = 1.0 - top * top * 0.16666666666666666;
      } else {
        too = std::sin(top) / top;
      }
      double boo;
      if (std::fabs(bot) < 1.0e-7) {
        boo = 1.0 - bot * bot * 0.16666666666666666;
      } else {
        boo = std::sin(bot) / bot;
      }
      const double b = el * (boo - too);
      const double c = el * (boo + too);
      // Only the phase of the centre relative to the origin goes in here; the common factor for r
      // is applied once, after the loop.
      const double g = kTwoPi * (x * nx + y * ny + h * nz * f);
      const cx v = (a * ca_i - cx(0.0, b) * cb_i + c * cc_i) * cx(std::cos(g), std::sin(g)) * kInvTwoPi;
      // gwave needs both passes stored, so it is called only after this inner loop.
      if (pass == 1) {
        gw.gw_x1 = v;
        gw.gw_r1 = d;
        gw.gw_zd = dzf;
      } else {
        gw.gw_x2 = v;
        gw.gw_r2 = d;
        gw.gw_zi = dzf;
      }
    }

    cx erv, ezv, erh, ezh, eph;
    gwave(gw, erv, ezv, erh, ezh, eph);
    // The vertical share dz weights the erv and ezv results, and the horizontal share ca weights
    // the others, split by azimuth into cph and sph.
    const cx er = erh * cph * ca + erv * dz;
    const cx ep = eph * ca * sph;
    const cx ez = ezh * ca * cph + ezv * dz;
    // Each segment sees the point at its own azimuth, so its radial and azimuthal parts are turned
    // to x and y before they can be added.
    fx = fx + (ex * er - ey * ep);
    fy = fy + (ey * er + ex * ep);
    fz = fz + ez;
  }

  const cx ph = std::exp(cx(0.0, -kTwoPi * r));
  fx = fx * ph;
  fy = fy * ph;
  fz = fz * ph;

  // py and -px are the cosine and sine of phi, so the bracket is the horizontal field along the
  // direction from the origin to the point.
  eth = (z / r) * (py * fx - px * fy) - (rho / r) * fz;
  epi = px * fx + py * fy;
  erd = (rx / r) * fx + (ry / r) * fy + (z / r) * fz;
}

}  // namespace zav
