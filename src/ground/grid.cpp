#include "ground/grid.hpp"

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

// Grid k (1..3) from radial index ir0, each point's four fields times
// -j 4.77147 R exp(j k0 R).
void fillGrid(Sommerfeld& sm, Ggrid& gg, Diagnostics& notes, int k, double r, int ir0) {
  Evlcom& ev = sm.evlcom;
  const int nr = gg.gr_nr[k - 1];
  const int nth = gg.gr_nth[k - 1];
  const double dr = gg.gr_dr[k - 1];
  const double dth = gg.gr_dth[k - 1];
  for (int ir = ir0; ir <= nr; ++ir) {
    r = r + dr;
    double th = gg.gr_th0[k - 1] - dth;
    for (int ith = 1; ith <= nth; ++ith) {
      th = th + dth;
      ev.evrho = r * std::cos(th);
      ev.evz = r * std::sin(th);
      if (ev.evrho < kMinCoord) ev.evrho = kRhoFloor;
      if (ev.evz < kMinCoord) ev.evz = 0.0;
      cx f[4];
      evlua(sm, notes, f[0], f[1], f[2], f[3]);
      const double rk = r * ev.k0;
      const double sn = std::sin(rk);
      const double cs = std::cos(rk);
      const double n = kTableFactor * r;
      const cx fac = cx(n * sn, -n * cs) / (cs * cs + sn * sn);
      for (int c = 1; c <= 4; ++c) gg.at(k, ir, ith, c) = fac * f[c - 1];
    }
  }
}

}  // namespace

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
