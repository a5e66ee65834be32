// ffld: the far field of the solved structure in one direction, in free space
// or over ground; fflds: the part radiated by the surface patches.
//
// A segment of length L (wavelengths) with current A + B sin ks + C cos ks
// about its centre, seen from the unit direction r with s = r . d (d its
// direction), radiates the moment
//   m = d(s) A + el (f + e) C - j el (f - e) B,   el = pi L,
//   d(s) = 2 sin(s el) / s,  e = sinc(el (1 - s)),  f = sinc(el (1 + s)),
// with the phase exp(j 2 pi r . centre). The field times distance is
// -j (eta / 4 pi) times the part of sum m d transverse to r.
#include "results/far_field.hpp"

#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "ground/ground.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

constexpr double kEtaOver4Pi = 29.97922085;      // eta / (4 pi): segment field factor
constexpr double kHalfEta = 188.36500549316406;  // half of 376.73 (single): patch field factor

// sin x / x, with its series near 0.
double sinc(double x) {
  if (std::abs(x) < 1.0e-7) return 1.0 - x * x / 6.0;
  return std::sin(x) / x;
}

// Radiated moment of segment i in the direction (rx, ry, rz), with its phase
// 2 pi r . centre plus the extra phase darg (radians).
cx segmentTerm(const State& st, int i, double rx, double ry, double rz, double darg) {
  const Data& d = st.data;
  const Crnt& c = st.crnt;
  const double dx = d.dirx[i], dy = d.diry[i], dz = st.angl.dirz[i];
  const double s = rx * dx + ry * dy + rz * dz;
  const double el = kPi * d.seglen[i];
  const double sel = s * el;
  const double dd = std::abs(s) < 1.0e-7 ? (2.0 - sel * sel / 3.0) * el : 2.0 * std::sin(sel) / s;
  const double e = sinc(el * (1.0 - s));
  const double f = sinc(el * (1.0 + s));
  const cx a(c.ca_re[i], c.ca_im[i]);
  const cx b(c.cb_re[i], c.cb_im[i]);
  const cx cc(c.cc_re[i], c.cc_im[i]);
  const cx m = dd * a + el * (f + e) * cc - cx(0.0, el * (f - e)) * b;
  const double arg = kTwoPi * (rx * d.posx[i] + ry * d.posy[i] + rz * d.posz[i]) + darg;
  return m * cx(std::cos(arg), std::sin(arg));
}

// Reflection coefficients of a ground of normalised surface impedance z
// (1 / sqrt(eps)) for a ray at cos(theta) = cth, sin(theta) = sth: vertical
// (rrv) and horizontal (rrh) polarization.
void fresnel(cx z, double cth, double sth, cx& rrv, cx& rrh) {
  const cx root = std::sqrt(1.0 - z * z * sth * sth);
  rrv = -(cth - z * root) / (cth + z * root);
  rrh = (z * cth - root) / (z * cth + root);
}

}  // namespace

void fflds(const State& st, double rox, double roy, double roz, std::span<const cx> scur, cx& ex, cx& ey, cx& ez) {
  const Data& d = st.data;
  if (scur.size() < static_cast<std::size_t>(3) * static_cast<std::size_t>(d.npat)) {
    throw std::logic_error("fflds: fewer patch currents than patches");
  }
  ex = cx(0.0, 0.0);
  ey = cx(0.0, 0.0);
  ez = cx(0.0, 0.0);
  for (int p = 1; p <= d.npat; ++p) {
    const int s = d.patchSlot(p);
    const double arg = kTwoPi * (rox * d.posx[s] + roy * d.posy[s] + roz * d.posz[s]);
    const cx a = d.patarea(s) * cx(std::cos(arg), std::sin(arg));
    const std::size_t k = static_cast<std::size_t>(3 * p - 3);
    ex += a * scur[k];
    ey += a * scur[k + 1];
    ez += a * scur[k + 2];
  }
  const cx rdot = rox * ex + roy * ey + roz * ez;
  const cx jc(0.0, kHalfEta);
  ex = jc * (rdot * rox - ex);
  ey = jc * (rdot * roy - ey);
  ez = jc * (rdot * roz - ez);
}

void ffld(const State& st, double thet, double phi, cx& eth, cx& eph) {
  const Data& d = st.data;
  const Ground ground = groundOf(st);
  const Gnd& g = ground.parameters();
  const double sth = std::sin(thet), cth = std::cos(thet);
  const double sph = std::sin(phi), cph = std::cos(phi);
  const double rox = sth * cph, roy = sth * sph, roz = cth;
  const double thx = cth * cph, thy = cth * sph, thz = -sth;
  const double phx = -sph, phy = cph;

  // Direct field of the segments.
  cx cix(0.0, 0.0), ciy(0.0, 0.0), ciz(0.0, 0.0);
  for (int i = 1; i <= d.nseg; ++i) {
    const cx t = segmentTerm(st, i, rox, roy, roz, 0.0);
    cix += t * d.dirx[i];
    ciy += t * d.diry[i];
    ciz += t * st.angl.dirz[i];
  }

  cx rrv(-1.0, 0.0), rrh(-1.0, 0.0);  // perfect ground
  if (ground.present()) {
    if (!ground.perfect()) fresnel(g.zsurf, roz, sth, rrv, rrh);
    cx csx(0.0, 0.0), csy(0.0, 0.0), csz(0.0, 0.0);  // reflected field
    if (g.farmode >= 2 && g.farmode <= 6) {
      // Each image term takes the coefficients of the point where the
      // segment's ray meets the ground.
      const double tthet = std::tan(thet);
      const cx rrv1 = rrv, rrh1 = rrh;
      cx rrv2(0.0, 0.0), rrh2(0.0, 0.0);
      double darg = 0.0;
      if (g.mode() != FarFieldMode::radial_screen) {
        fresnel(g.zsurf2, roz, sth, rrv2, rrh2);
        darg = -kFourPi * g.cliffh * roz;
      }
      for (int i = 1; i <= d.nseg; ++i) {
        const double xr = d.posx[i] + d.posz[i] * tthet * cph;
        const double yr = d.posy[i] + d.posz[i] * tthet * sph;
        const double rho = std::sqrt(xr * xr + yr * yr);
        cx rv = rrv1, rh = rrh1;
        double phase = 0.0;
        bool cliffTest = false;
        double dist = 0.0;
        if (g.mode() == FarFieldMode::linear_cliff) {
          dist = xr;
          cliffTest = true;
        } else if (g.mode() == FarFieldMode::circular_cliff) {
          dist = rho;
          cliffTest = true;
        } else if (rho <= g.scrlen) {
          // Inside the radial-wire screen: its impedance in parallel with
          // the ground's.
          const double rhop = rho + g.scrrn;
          const cx zs = g.scrfac * rhop * std::log(rhop / g.scrrn);
          const cx ze = zs * g.zsurf / (kEta0 * g.zsurf + zs);
          fresnel(ze, roz, sth, rv, rh);
        } else if (g.mode() == FarFieldMode::screen_linear_cliff) {
          dist = xr;
          cliffTest = true;
        } else if (g.mode() == FarFieldMode::screen_circular_cliff) {
          dist = rho;
          cliffTest = true;
        }
        if (cliffTest && dist >= g.cliffd) {
          rv = rrv2;
          rh = rrh2;
          phase = darg;
        }
        const cx t = segmentTerm(st, i, rox, roy, -roz, phase);
        const cx tx = t * d.dirx[i], ty = t * d.diry[i];
        const cx pdot = phx * tx + phy * ty;
        const cx u = rv * t;
        csx += u * d.dirx[i] + (rh - rv) * pdot * phx;
        csy += u * d.diry[i] + (rh - rv) * pdot * phy;
        csz -= u * st.angl.dirz[i];
      }
    } else {
      cx cx2(0.0, 0.0), cy2(0.0, 0.0), cz2(0.0, 0.0);  // image sums
      for (int i = 1; i <= d.nseg; ++i) {
        const cx t = segmentTerm(st, i, rox, roy, -roz, 0.0);
        cx2 += t * d.dirx[i];
        cy2 += t * d.diry[i];
        cz2 += t * st.angl.dirz[i];
      }
      const cx pdot = phx * cx2 + phy * cy2;
      csx = rrv * cx2 + (rrh - rrv) * phx * pdot;
      csy = rrv * cy2 + (rrh - rrv) * phy * pdot;
      csz = -rrv * cz2;
    }
    cix += csx;
    ciy += csy;
    ciz += csz;
  }

  const cx jc(0.0, -kEtaOver4Pi);
  if (d.npat == 0) {
    eth = jc * (thx * cix + thy * ciy + thz * ciz);
    eph = jc * (phx * cix + phy * ciy);
    return;
  }

  // With patches: their direct and image fields, then the segments'.
  const std::span<const cx> scur(st.crnt.cvec.data() + d.nseg + 1, static_cast<std::size_t>(3 * d.npat));
  cx ex, ey, ez;
  fflds(st, rox, roy, roz, scur, ex, ey, ez);
  if (ground.present()) {
    cx exi, eyi, ezi;
    fflds(st, rox, roy, -roz, scur, exi, eyi, ezi);
    if (ground.perfect()) {
      exi = -exi;
      eyi = -eyi;
      ezi = -ezi;
    } else {
      const cx pdot = phx * exi + phy * eyi;
      exi = rrv * exi + (rrh - rrv) * pdot * phx;
      eyi = rrv * eyi + (rrh - rrv) * pdot * phy;
      ezi = rrv * ezi;
    }
    ex = ex + exi;
    ey = ey + eyi;
    ez = ez - ezi;
  }
  ex += jc * cix;
  ey += jc * ciy;
  ez += jc * ciz;
  eth = thx * ex + thy * ey + thz * ez;
  eph = phx * ex + phy * ey;
}

}  // namespace zav
