#include "ground/grid.hpp"

#include <algorithm>
#include <cmath>

#include "ground/sommerfeld.hpp"
#include "state/numbers.hpp"

namespace zav {

namespace {

constexpr double kK0 = 6.2831854820251465;            // 2 pi (single)
constexpr double kK0sq2 = 1558.5456300259602;         // k0^4
constexpr double kK0sq3 = 61528.91866200737;          // k0^6
constexpr double kTableFactor = 4.771470069885254;    // 4.77147 (single)
constexpr double kCl2Factor = 188.3699951171875;      // 188.37 (single)
constexpr double kMinCoord = 1.0000000116860974e-07;  // 1e-7 (single)
constexpr double kRhoFloor = 9.99999993922529e-09;    // 1e-8 (single)

// The near table: the largest step of its radial variable s = ln(1 + R / a)
// (the cubics in s then follow the integrals to about 5e-4 of the R = 0
// values), the fewest intervals, and the smallest radius evaluated (below
// about 3e-5 wavelength the integrals stop converging over a metal-like
// ground).
constexpr double kNearStep = 0.2;
constexpr int kNearMinIntervals = 6;
constexpr double kNearFirstRadius = 1.0e-4;

}  // namespace

void evlcomConstants(Evlcom& ev, cx eps) {
  ev.k0 = kK0;
  ev.k0sq = ev.k0 * ev.k0;
  ev.kgsq = cx(ev.k0sq * eps.real(), -(ev.k0sq * eps.imag()));
  ev.kg = std::sqrt(ev.kgsq);
  ev.kgre = ev.kg.real();
  ev.kgmag100 = 100.0 * std::abs(ev.kg);
  ev.kgmagsq100 = 100.0 * std::norm(ev.kg);
  ev.kratio = ev.k0sq / (ev.kgsq + ev.k0sq);
  ev.cdiff1 = (ev.kgsq - ev.k0sq) * 0.5;
  ev.cdiff2 = (ev.kgsq * ev.kgsq - kK0sq2) * 0.125;
  ev.cdiff3 = (ev.kgsq * ev.kgsq * ev.kgsq - kK0sq3) * 0.0625;
}

namespace {

// The four fields of the Sommerfeld integrals at distance r and elevation th
// from the image, times -j 4.77147 R exp(j k0 R): a table entry.
void tableValue(Sommerfeld& sm, Diagnostics& notes, double r, double th, cx f[4]) {
  Evlcom& ev = sm.evlcom;
  ev.evrho = r * std::cos(th);
  ev.evz = r * std::sin(th);
  if (ev.evrho < kMinCoord) ev.evrho = kRhoFloor;
  if (ev.evz < kMinCoord) ev.evz = 0.0;
  evlua(sm, notes, f[0], f[1], f[2], f[3]);
  const double rk = r * ev.k0;
  const double sn = std::sin(rk);
  const double cs = std::cos(rk);
  const double n = kTableFactor * r;
  const cx fac = cx(n * sn, -n * cs) / (cs * cs + sn * sn);
  for (int c = 0; c < 4; ++c) f[c] = fac * f[c];
}

// Grid k (1..3) from radial index ir0.
void fillGrid(Sommerfeld& sm, Ggrid& gg, Diagnostics& notes, int k, double r, int ir0) {
  const int nr = gg.gr_nr[k - 1];
  const int nth = gg.gr_nth[k - 1];
  const double dr = gg.gr_dr[k - 1];
  const double dth = gg.gr_dth[k - 1];
  for (int ir = ir0; ir <= nr; ++ir) {
    r = r + dr;
    double th = gg.gr_th0[k - 1] - dth;
    for (int ith = 1; ith <= nth; ++ith) {
      th = th + dth;
      cx f[4];
      tableValue(sm, notes, r, th, f);
      for (int c = 1; c <= 4; ++c) gg.at(k, ir, ith, c) = f[c - 1];
    }
  }
}

}  // namespace

bool needsNearGrid(cx eps) {
  const double layer = 1.0 / (kK0 * std::sqrt(std::abs(eps)));
  return layer < kNearLayer;
}

double nearGridReach(const Ggrid& gg) {
  double r = gg.gr_r0[0];
  for (int i = 0; i < 3; ++i) r = r + gg.gr_dr[0];
  return r;
}

void kgridNear(Sommerfeld& sm, const Ggrid& gg, NearGrid& ng, Diagnostics& notes) {
  evlcomConstants(sm.evlcom, gg.gridepsc);
  const double rend = nearGridReach(gg);
  ng.layer = 1.0 / std::abs(sm.evlcom.kg);
  ng.a = std::max(ng.layer, kNearFirstRadius / std::expm1(kNearStep));
  const double smax = std::log1p(rend / ng.a);
  // At most 25 intervals for the grids' reach of 0.06 (a is at least
  // 4.5e-4); the bound keeps the table within its capacity whatever reach.
  const int n = std::clamp(static_cast<int>(std::ceil(smax / kNearStep)), kNearMinIntervals, NearGrid::kMaxRadial - 1);
  ng.nr = n + 1;
  ng.ds = smax / n;
  ng.rend = rend;
  ng.epsc = gg.gridepsc;
  const double dth = gg.gr_dth[0];
  double th = gg.gr_th0[0] - dth;
  for (int ith = 1; ith <= NearGrid::kAngles; ++ith) {
    th = th + dth;
    // The quasi-static limit at R = 0, grid 1's values at rend, the
    // integrals between, each times 1 + R / layer.
    for (int c = 1; c <= 4; ++c) {
      ng.at(1, ith, c) = gg.at(1, 1, ith, c);
      ng.at(ng.nr, ith, c) = gg.at(1, 4, ith, c) * (1.0 + rend / ng.layer);
    }
    for (int ir = 2; ir < ng.nr; ++ir) {
      const double r = ng.a * std::expm1((ir - 1) * ng.ds);
      cx f[4];
      tableValue(sm, notes, r, th, f);
      for (int c = 1; c <= 4; ++c) ng.at(ir, ith, c) = f[c - 1] * (1.0 + r / ng.layer);
    }
  }
}

cx kgridEpsilon(double fmhz, double epr, double sig) {
  if (sig < 0.0) return {epr, sig};
  return {epr, -kCondFactor * (kCvel / fmhz) * sig};
}

void kgrid(Sommerfeld& sm, Ggrid& gg, Diagnostics& notes, double fmhz, double epr, double sig) {
  const cx eps = kgridEpsilon(fmhz, epr, sig);
  gg.gridepsc = eps;
  evlcomConstants(sm.evlcom, eps);

  // Grid 1 from its second radial point (R = 0 follows), grids 2 and 3 from
  // their first.
  fillGrid(sm, gg, notes, 1, gg.gr_r0[0], 2);
  fillGrid(sm, gg, notes, 2, gg.gr_r0[1] - gg.gr_dr[1], 1);
  fillGrid(sm, gg, notes, 3, gg.gr_r0[2] - gg.gr_dr[2], 1);

  // R = 0 column of grid 1: the quasi-static limits, with the angular step
  // last loaded (grid 3's 10 degrees, the same as grid 1's).
  const cx cl2 = cx(0.0, -kCl2Factor) * (eps - 1.0) / (eps + 1.0);
  const cx cl1 = cl2 / (eps + 1.0);
  const cx ezv = eps * cl1;
  const double dth = gg.gr_dth[2];
  const int nth = gg.gr_nth[0];
  double th = -dth;
  for (int i = 1; i <= nth; ++i) {
    th = th + dth;
    cx erv, erh, eph;
    if (i == nth) {  // straight above the image
      erv = 0.0;
      erh = cl2 - 0.5 * cl1;
      eph = 0.5 * cl1 - cl2;
    } else {
      const double c = std::cos(th);
      double f = (1.0 - std::sin(th)) / c;
      erv = f * ezv;
      f = f / c;
      erh = (f - 1.0) * cl1 + cl2;
      eph = f * cl1 - cl2;
    }
    gg.at(1, 1, i, 1) = erv;
    gg.at(1, 1, i, 2) = ezv;
    gg.at(1, 1, i, 3) = erh;
    gg.at(1, 1, i, 4) = eph;
  }
}

}  // namespace zav
