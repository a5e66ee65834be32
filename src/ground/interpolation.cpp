#include "ground/interpolation.hpp"

#include <cmath>

#include "ground/ground_wave.hpp"
#include "ground/romberg.hpp"
#include "listing/stop.hpp"
#include "state/diagnostics.hpp"
#include "state/ground_parameters.hpp"
#include "state/numbers.hpp"

namespace zav {

namespace {

constexpr double kLumpFactor = 4.7713398933410645;  // 4.77134 (single): eta / (8 pi^2)
constexpr int kMaxRom2Steps = 65536;
// Ratio of the distance from the image source axis to the same distance
// counted to the observation wire's surface above which the correction is
// used unblended (0.95 as a single-precision number).
constexpr double kAxisBlendLimit = 0.949999988079071;
// The floor factor of the integration along a segment that reaches the near
// table (kSommerfeldDminFactor elsewhere).
constexpr double kNearDminFactor = 1.0e-4;

// Index of x in a grid of first point x0 and step dx, from 1, truncated;
// bounded so that a point far outside every grid (or not a number) still
// gives an index: the sub-block is then the last one whatever the index.
int gridIndex(double x, double x0, double dx) {
  double q = (x - x0) / dx;
  if (!(q < 1.0e6)) q = 1.0e6;
  if (!(q > -1.0e6)) q = -1.0e6;
  return static_cast<int>(q) + 1;
}

// Anchor of the 4-point sub-block of index i among n points, and its edge
// marker: sub-blocks are 3 points wide, the last one pulled back so that
// four points exist.
void anchor(int i, int n, int& is, int& ieg) {
  const int im = i - 1;
  is = 3 * (im >= 0 ? im / 3 : -((-im + 2) / 3)) + 2;
  if (is < 2) is = 2;
  ieg = -10000;
  if (is > n - 2) {
    is = n - 2;
    ieg = ((n - 1) / 3) * 3 + 1;
  }
}

// The table of a point: the near table (0) below its last radius when it is
// built, else grid 1, 2 or 3.
int gridOf(const Ggrid& gg, const NearGrid& ng, double x, double y) {
  if (ng.nr > 0 && x < ng.rend) return 0;
  if (x > gg.gr_r0[1]) return y > gg.gr_th0[2] ? 3 : 2;
  return 1;
}

// A table as the interpolation walks it: its values (radial index fastest),
// the first point and step of its radial variable and of its angle, its
// point counts, and the dielectric constant it was built for.
struct TableView {
  const cx* tab;
  double x0, dx, y0, dy;
  int nr, nth;
  cx epsc;
};

TableView viewOf(const Ggrid& gg, const NearGrid& ng, int g) {
  if (g == 0) return {ng.tab.data(), 0.0, ng.ds, gg.gr_th0[0], gg.gr_dth[0], ng.nr, NearGrid::kAngles, ng.epsc};
  const int k = g - 1;
  return {gg.table(g), gg.gr_r0[k], gg.gr_dr[k], gg.gr_th0[k], gg.gr_dth[k], gg.gr_nr[k], gg.gr_nth[k], gg.gridepsc};
}

}  // namespace

void intrp(const Ggrid& gg, const NearGrid& ng, IntrpCache& ca, double x, double y, cx f[4]) {
  // The grid is chosen first and the cache reused only for that grid and
  // those tables: a point on the shared edge of two grids (R = 0.2, or
  // theta = 20 deg beyond it) gets the same value whatever was interpolated
  // before it, so that the matrix does not depend on how the fill is shared
  // out among threads; and coefficients of an earlier ground are never
  // reused after the tables are rebuilt.
  const int g = gridOf(gg, ng, x, y);
  const TableView tv = viewOf(gg, ng, g);
  // The near table's radial variable is s = ln(1 + R / a), and it holds the
  // values times 1 + R / layer; the grids' variable is R.
  const double r = x;
  if (g == 0) x = std::log1p(x / ng.a);
  bool reuse = g == ca.g && ca.epsc == tv.epsc && x >= ca.xs && y >= ca.ys;
  int ix = 0, iy = 0;
  if (reuse) {
    ix = gridIndex(x, ca.xs, ca.dx);
    iy = gridIndex(y, ca.ys, ca.dy);
    reuse = ix >= ca.ixeg && iy >= ca.iyeg && std::abs(ix - ca.ixs) < 2 && std::abs(iy - ca.iys) < 2;
  }
  if (!reuse) {
    ca.g = g;
    ca.dx = tv.dx;
    ca.dy = tv.dy;
    ca.xs = tv.x0;
    ca.ys = tv.y0;
    ca.nxm2 = tv.nr - 2;
    ca.nym2 = tv.nth - 2;
    ca.nxms = ((tv.nr - 1) / 3) * 3 + 1;
    ca.nyms = ((tv.nth - 1) / 3) * 3 + 1;
    ca.nd = tv.nr;
    ca.ndp = tv.nr * tv.nth;
    ix = gridIndex(x, ca.xs, ca.dx);
    iy = gridIndex(y, ca.ys, ca.dy);
    anchor(ix, ca.nd, ca.ixs, ca.ixeg);
    anchor(iy, ca.ndp / ca.nd, ca.iys, ca.iyeg);
    // Cubic coefficients in u of the four angle rows around the anchor,
    // through the radial points ixs - 1 .. ixs + 2 (at u = -1, 0, 1, 2).
    const cx* tab = tv.tab;
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 4; ++i) {
        const int row = (ca.iys - 2 + i) * ca.nd + k * ca.ndp;  // angle index iys - 1 + i, from 0
        const cx p1 = tab[row + ca.ixs - 2];
        const cx p2 = tab[row + ca.ixs - 1];
        const cx p3 = tab[row + ca.ixs];
        const cx p4 = tab[row + ca.ixs + 1];
        ca.a[k][i] = (p4 - p1 + 3.0 * (p2 - p3)) * kSixth;
        ca.b[k][i] = (p1 - 2.0 * p2 + p3) * 0.5;
        ca.c[k][i] = p3 - (2.0 * p1 + 3.0 * p2 + p4) * kSixth;
        ca.d[k][i] = p2;
      }
    }
    ca.xz = (ca.ixs - 1) * ca.dx + ca.xs;
    ca.yz = (ca.iys - 1) * ca.dy + ca.ys;
    ca.epsc = tv.epsc;
  }
  const double u = (x - ca.xz) / ca.dx;
  const double v = (y - ca.yz) / ca.dy;
  for (int k = 0; k < 4; ++k) {
    cx q[4];
    for (int i = 0; i < 4; ++i) q[i] = ((ca.a[k][i] * u + ca.b[k][i]) * u + ca.c[k][i]) * u + ca.d[k][i];
    const cx p1 = q[3] - q[0] + 3.0 * (q[1] - q[2]);
    const cx p2 = 3.0 * (q[0] - 2.0 * q[1] + q[2]);
    const cx p3 = 6.0 * q[2] - 2.0 * q[0] - 3.0 * q[1] - q[3];
    f[k] = q[1] + ((p1 * v + p2) * v + p3) * (v * kSixth);
  }
  if (g == 0) {
    const double wt = 1.0 + r / ng.layer;
    for (int k = 0; k < 4; ++k) f[k] = f[k] / wt;
  }
}

void sflds(const Gnd& gnd, const Ggrid& gg, const NearGrid& ng, const Gwav& gwav, KernelWork& w, double t,
           FieldVec9& e) {
  const Dataj& dj = w.dataj;
  const Incom& ic = w.incom;
  const double zt = t * dj.srcdz + dj.srcz;
  const double hx = ic.obsx - dj.srcx - t * dj.srcdx;
  const double hy = ic.obsy - dj.srcy - t * dj.srcdy;
  const double rhs = hx * hx + hy * hy;
  const double rho = std::sqrt(rhs);
  double rx = 1.0, ry = 0.0, px = 0.0, py = 1.0;
  if (rho > 0.0) {
    rx = hx / rho;
    ry = hy / rho;
    px = -ry;
    py = rx;
  }
  double cph = rx * ic.srchx + ry * ic.srchy;
  double sph = ry * ic.srchx - rx * ic.srchy;
  if (std::fabs(cph) < 1.0e-10) cph = 0.0;
  if (std::fabs(sph) < 1.0e-10) sph = 0.0;
  // Image path: from the image of the source point to the observation point.
  const double zp = ic.obsz + zt;
  const double r2 = rhs + zp * zp;
  const double r = std::sqrt(r2);
  const double phi = kTwoPi * r;
  const cx x2(std::cos(phi), -std::sin(phi));

  if (ic.gndeval == 1) {
    const double thet = rho < 1.0e-12 ? kHalfPi : std::atan(zp / rho);
    cx f[4];
    intrp(gg, ng, w.intrp, r, thet, f);
    const cx& erv = f[0];
    const cx& ezv = f[1];
    const cx& erh = f[2];
    const cx& eph = f[3];
    const cx wf = x2 / r;  // undoes the factor stored with the tables
    const double sfac = ic.srchor * cph;
    const cx erhx = wf * (sfac * erh + dj.srcdz * erv);
    const cx ezh = wf * (dj.srcdz * ezv - sfac * erv);
    const cx ephx = ic.srchor * sph * wf * eph;
    e[1] = rx * erhx + px * ephx;
    e[2] = ry * erhx + py * ephx;
    e[3] = ezh;
    const double a = kTwoPi * t;
    const double sa = std::sin(a);
    const double ca = std::cos(a);
    for (int i = 1; i <= 3; ++i) {
      e[i + 3] = sa * e[i];
      e[i + 6] = ca * e[i];
    }
    return;
  }

  // The whole segment at its centre: the ground wave of the image path
  // alone, less the quasi-static image field already in efld's sum.
  Gwav gw = gwav;  // the ground's u, u^2, with this segment's paths
  gw.gw_zi = zp;
  gw.gw_r2 = r;
  gw.gw_x2 = x2;
  gw.gw_zd = 1.0;
  gw.gw_r1 = 1.0;
  gw.gw_x1 = 0.0;
  cx erv, ezv, erh, ezh, eph;
  gwave(gw, erv, ezv, erh, ezh, eph);
  const cx cl = gnd.epsratio * x2 * kLumpFactor / (r2 * r);
  const cx xx1 = 2.0 * cl * cx(phi, -1.0);
  const cx xx2 = cl * cx(phi, phi * phi - 1.0);
  const double s = dj.srclen;
  const double sfac = ic.srchor * cph;
  const cx ervp = (erv - (xx1 + xx2) * rho * zp / r2) * dj.srcdz;
  const double zp2 = zp * zp;
  const cx ezvp = (ezv - (xx1 * zp2 - xx2 * rhs) / r2) * dj.srcdz;
  const cx ezhp = (ezh + (xx1 + xx2) * rho * zp / r2) * sfac;
  const cx ephp = (eph + xx2) * ic.srchor * sph;
  const cx erhp = ervp + (erh + (xx1 * rhs - xx2 * zp2) / r2) * sfac;
  e[1] = (rx * erhp + px * ephp) * s;
  e[2] = (ry * erhp + py * ephp) * s;
  e[3] = (ezvp + ezhp) * s;
  const double sps = std::sin(kPi * s);
  for (int i = 1; i <= 3; ++i) {
    e[i + 3] = 0.0;
    e[i + 6] = e[i] * sps / (kPi * s);
  }
}

void rom2(const Gnd& gnd, const Ggrid& gg, const NearGrid& ng, const Gwav& gwav, KernelWork& w, Diagnostics& diag,
          double a, double b, FieldVec9& sum, double dmin) {
  // The error's message is a note like the others, so that a parallel fill
  // lists it in the serial order; then the run stops.
  if (b - a < 0.0) {
    diag.note(Rom2ReversedNote{});
    throw RunStop{1, {}, "ERROR - B LESS THAN A IN ROM2"};
  }
  const RombergRule rule{1, kMaxRom2Steps, 1.52587890625e-9, true};
  auto f = [&](double t, FieldVec9& g) { sflds(gnd, gg, ng, gwav, w, t, g); };
  // The error is measured on the magnitude of the constant-term field.
  auto passes = [dmin](const FieldVec9& lo, const FieldVec9& hi) {
    const double m1 = std::sqrt(std::norm(lo[1]) + std::norm(lo[2]) + std::norm(lo[3]));
    const double m2 = std::sqrt(std::norm(hi[1]) + std::norm(hi[2]) + std::norm(hi[3]));
    double tr, ti;
    test(m1, m2, tr, 0.0, 0.0, ti, dmin);
    return tr <= 1.0e-4;
  };
  auto limit = [&](double z, double, const FieldVec9&, const FieldVec9&, const FieldVec9&, const FieldVec9&,
                   const FieldVec9&) { diag.note(Rom2StepLimitNote{z}); };
  romberg<9>(f, passes, limit, rule, a, b, sum);
}

void sommerfeldCorrection(const Gnd& gnd, const Ggrid& gg, const NearGrid& ng, const Gwav& gwav, KernelWork& w,
                          Diagnostics& diag, double xi, double yi, double zi, double ai) {
  Dataj& dj = w.dataj;
  Incom& ic = w.incom;
  ic.srchor = std::sqrt(dj.srcdx * dj.srcdx + dj.srcdy * dj.srcdy);
  if (ic.srchor < 1.0e-5) {
    ic.srchor = 0.0;
    ic.srchx = 1.0;
    ic.srchy = 0.0;
  } else {
    ic.srchx = dj.srcdx / ic.srchor;
    ic.srchy = dj.srcdy / ic.srchor;
  }
  // The evaluation point: on the observation wire's surface, across the
  // plane of the image source and the point, on the upper side.
  const double xij = xi - dj.srcx;
  const double yij = yi - dj.srcy;
  const double zij = zi + dj.srcz;
  const double ux = dj.srcdx, uy = dj.srcdy, uz = -dj.srcdz;  // image direction
  double wx = uy * zij - uz * yij;
  double wy = uz * xij - ux * zij;
  double wz = ux * yij - uy * xij;
  const double wm2 = wx * wx + wy * wy + wz * wz;
  if (wm2 > 1.0e-10) {
    if (wz < 0.0) {
      wx = -wx;
      wy = -wy;
      wz = -wz;
    }
    const double wm = std::sqrt(wm2);
    ic.obsx = xi + ai * wx / wm;
    ic.obsy = yi + ai * wy / wm;
    ic.obsz = zi + ai * wz / wm;
  } else {
    ic.obsx = xi - ai * ic.srchy;
    ic.obsy = yi + ai * ic.srchx;
    ic.obsz = zi;
  }

  FieldVec9 e{};
  const double r2 = xij * xij + yij * yij + zij * zij;
  if (r2 > kSommerfeldLumpR2) {
    ic.gndeval = 2;
    sflds(gnd, gg, ng, gwav, w, 0.0, e);
  } else {
    ic.gndeval = 1;
    double fm = 0.0;
    for (int c = 0; c < 3; ++c) {
      fm = fm + dj.fa[c].real() * dj.fa[c].real();
      fm = fm + dj.fa[c].imag() * dj.fa[c].imag();
    }
    // A segment whose image comes within the near table's reach of the point
    // is integrated against a floor 100 times lower: over a highly
    // conducting ground its correction there (the ground's surface loss) is
    // about 1e-5 of the field, and the usual floor would leave it at the
    // integration's noise.
    const bool near = ng.nr > 0 && std::sqrt(r2) - 0.5 * dj.srclen - ai < ng.rend;
    const double dmin = (near ? kNearDminFactor : kSommerfeldDminFactor) * std::sqrt(fm);
    rom2(gnd, gg, ng, gwav, w, diag, -dj.srclen / 2.0, dj.srclen / 2.0, e, dmin);
    // Inside the observation wire the correction is blended towards its
    // component along the image source axis.
    const double sill = dj.srcdx * xij + dj.srcdy * yij - dj.srcdz * zij;
    const double rhs = r2 - sill * sill;
    const double a = rhs > 1.0e-10 ? std::sqrt(rhs / (ai * ai + rhs)) : 0.0;
    if (!(a > kAxisBlendLimit)) {
      for (int t = 0; t < 9; t += 3) {
        const cx el = (ux * e[t + 1] + uy * e[t + 2] + uz * e[t + 3]) * (1.0 - a);
        e[t + 1] = a * e[t + 1] + el * ux;
        e[t + 2] = a * e[t + 2] + el * uy;
        e[t + 3] = a * e[t + 3] + el * uz;
      }
    }
  }
  for (int c = 0; c < 3; ++c) {
    dj.fa[c] += e[1 + c];
    dj.fb[c] += e[4 + c];
    dj.fc[c] += e[7 + c];
  }
}

}  // namespace zav
