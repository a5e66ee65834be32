#include "kernels/patch_junction.hpp"

#include <cmath>

#include "kernels/patch_field.hpp"
#include "state/numbers.hpp"

namespace zav {

namespace {

constexpr int kCells = 10;  // cells along each side of the junction square

}  // namespace

void pcint(KernelWork& w, double xi, double yi, double zi, double cabi, double sabi, double salpi,
           std::array<cx, 10>& e) {
  Dataj& dj = w.dataj;
  const double s = dj.srclen;  // area of one sub-patch
  const double d = 0.5 * std::sqrt(s);
  const double ds = 0.4 * d;  // cell side
  const double da = ds * ds;  // cell area
  const double fcon = 1.0 / (kFourPi * d);
  const double xxj = dj.srcx, yyj = dj.srcy, zzj = dj.srcz;
  e.fill(cx(0.0, 0.0));
  dj.srclen = da;
  // Cell centres at 1.8 d, 1.4 d, ..., -1.8 d along each tangent, counted
  // from the joined patch's centre, which lies at (-d, -d) from the first
  // sub-patch's centre. Each value is formed from its index (1.8 d - i ds),
  // not by repeated subtraction.
  for (int i1 = 0; i1 < kCells; ++i1) {
    const double s1 = 1.8 * d - i1 * ds;
    for (int i2 = 0; i2 < kCells; ++i2) {
      const double s2 = 1.8 * d - i2 * ds;
      const double u1 = s1 - d, u2 = s2 - d;
      dj.srcx = xxj + u1 * dj.srcdx + u2 * dj.pt2x;
      dj.srcy = yyj + u1 * dj.srcdy + u2 * dj.pt2y;
      dj.srcz = zzj + u1 * dj.srcdz + u2 * dj.pt2z;
      unereDirect(dj, xi, yi, zi);
      const cx a1 = cabi * dj.fa[0] + sabi * dj.fa[1] + salpi * dj.fa[2];
      const cx a2 = cabi * dj.fb[0] + sabi * dj.fb[1] + salpi * dj.fb[2];
      // Bilinear weights of the four sub-patch currents, largest at
      // (d, d), (-d, d), (-d, -d) and (d, -d).
      const double gh = (d + s1) * (d + s2) / s;
      const double ge = (d + s2) * (d - s1) / s;
      const double gb = (d - s1) * (d - s2) / s;
      const double gw = (d - s2) * (d + s1) / s;
      e[1] += gh * a1;
      e[2] += ge * a1;
      e[3] += gb * a1;
      e[4] += gw * a1;
      e[5] += gh * a2;
      e[6] += ge * a2;
      e[7] += gb * a2;
      e[8] += gw * a2;
      // The current from the wire: radial 1 / (2 pi rho) less its share
      // carried by the four sub-patch currents.
      const double ra = kTwoPi * (s1 * s1 + s2 * s2);
      e[9] += a2 * (s2 / ra - (gh + ge - gb - gw) * fcon) + a1 * (s1 / ra - (gh - ge - gb + gw) * fcon);
    }
  }
  dj.srcx = xxj;
  dj.srcy = yyj;
  dj.srcz = zzj;
  dj.srclen = s;
}

}  // namespace zav
