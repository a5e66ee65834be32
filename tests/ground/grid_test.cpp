// The interpolation tables and their interpolation: the constants kgrid
// prepares, the quasi-static limit that the R = 0 column holds, and intrp at
// and between the nodes against evlua evaluated directly.
#include "ground/grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "ground/interpolation.hpp"
#include "ground/sommerfeld.hpp"
#include "listing/sink.hpp"
#include "state/diagnostics.hpp"
#include "state/numbers.hpp"

namespace zav {
namespace {

// The four table components at (R, theta) straight from evlua, times the
// factor -j 4.77147 R exp(j k0 R) the tables carry.
std::array<cx, 4> tableValue(Sommerfeld& sm, Diagnostics& console, double r, double th) {
  sm.evlcom.evrho = std::max(r * std::cos(th), 1e-8 * r);
  sm.evlcom.evz = r * std::sin(th);
  std::array<cx, 4> f;
  evlua(sm, console, f[0], f[1], f[2], f[3]);
  const cx fac = cx(0.0, -4.771470069885254 * r) * std::exp(cx(0.0, r * sm.evlcom.k0));
  for (cx& v : f) v *= fac;
  return f;
}

double largest(const std::array<cx, 4>& e) {
  double m = 0.0;
  for (const cx& v : e) m = std::max(m, std::abs(v));
  return m;
}

TEST(Kgrid, DielectricConstantAndIntegrandConstants) {
  // sig < 0 is the imaginary part itself, at any frequency.
  EXPECT_EQ(kgridEpsilon(10.0, 4.0, -2.5), cx(4.0, -2.5));
  EXPECT_EQ(kgridEpsilon(30.0, 4.0, -2.5), cx(4.0, -2.5));
  // Otherwise Im eps = -59.96 (299.8 / f) sig.
  EXPECT_EQ(kgridEpsilon(29.98, 13.0, 0.005), cx(13.0, -59.959999084472656 * (299.79998779296875 / 29.98) * 0.005));

  // eps = 1: kg = k0, so the expansion constants of kg^4 - k0^4 and
  // kg^6 - k0^6 vanish (the two constants are k0^4 and k0^6), and the
  // R = 0 column is zero.
  Sommerfeld sm;
  Ggrid gg;
  DiagnosticList console;
  kgrid(sm, gg, console, 299.8, 1.0, 0.0);
  EXPECT_EQ(sm.evlcom.k0, 6.2831854820251465);
  EXPECT_EQ(sm.evlcom.k0sq, 39.47841980153157);
  EXPECT_EQ(sm.evlcom.kg, cx(sm.evlcom.k0, 0.0));
  EXPECT_EQ(sm.evlcom.kratio, cx(0.5, 0.0));
  EXPECT_EQ(sm.evlcom.cdiff1, cx(0.0, 0.0));
  EXPECT_EQ(sm.evlcom.cdiff2, cx(0.0, 0.0));
  EXPECT_LT(std::abs(sm.evlcom.cdiff3), 1e-11);
  EXPECT_EQ(gg.gridepsc, cx(1.0, 0.0));
  for (int i = 1; i <= 10; ++i) {
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(gg.at(1, 1, i, c), cx(0.0, 0.0)) << i << " " << c;
  }
  // No ground contrast, no correction anywhere.
  for (int g = 1; g <= 3; ++g) {
    for (int k = 0; k < gg.gr_nr[g - 1] * gg.gr_nth[g - 1] * 4; ++k) EXPECT_LT(std::abs(gg.table(g)[k]), 1e-9);
  }
  EXPECT_TRUE(console.entries.empty());
}

// The R = 0 column holds the quasi-static limit of the scaled fields:
// evlua times the table factor tends to it linearly in R once R is well
// inside 1/|kg|, for an average ground and for a very good conductor
// (|kg| R = 0.63 at R = 1e-4 for eps = 80 - 1e4 j).
TEST(Kgrid, ZeroRadiusColumnIsTheQuasiStaticLimit) {
  for (const cx eps : {cx(13.0, -3.0), cx(80.0, -1e4)}) {
    Sommerfeld sm;
    Ggrid gg;
    DiagnosticList console;
    kgrid(sm, gg, console, 299.8, eps.real(), eps.imag());
    for (const int i : {1, 5, 10}) {
      const double th = (i - 1) * gg.gr_dth[0];
      auto relErr = [&](double r) {
        const auto f = tableValue(sm, console, r, th);
        double e = 0.0, m = 0.0;
        for (int c = 1; c <= 4; ++c) {
          m = std::max(m, std::abs(gg.at(1, 1, i, c)));
          e = std::max(e, std::abs(gg.at(1, 1, i, c) - f[c - 1]));
        }
        return e / m;
      };
      const double at4 = relErr(1e-4), at5 = relErr(1e-5);
      SCOPED_TRACE(::testing::Message() << "eps " << eps << " theta index " << i);
      EXPECT_LT(at5, 5e-3);
      if (at4 > 1e-2) {
        EXPECT_LT(at5, 0.15 * at4);  // falls with R
      }
    }
  }
}

class Interpolation : public ::testing::Test {
 protected:
  void SetUp() override { kgrid(sm, gg, console, 299.8, 13.0, -3.0); }
  Sommerfeld sm;
  Ggrid gg;
  NearGrid ng;  // not built: grid 1 serves every distance
  DiagnosticList console;
};

// At each node the interpolation returns the table value, to 1e-9: the
// cubics carry the ten-digit 0.1666666667 for 1/6, so they pass through the
// nodes other than their anchor only to about 1e-10 of the values.
TEST_F(Interpolation, ReproducesTheTableAtTheNodes) {
  IntrpCache ca;
  for (int g = 1; g <= 3; ++g) {
    const int k = g - 1;
    for (int ir = g == 1 ? 2 : 1; ir <= gg.gr_nr[k]; ++ir) {
      for (int ith = 1; ith <= gg.gr_nth[k]; ++ith) {
        const double r = gg.gr_r0[k] + (ir - 1) * gg.gr_dr[k];
        const double th = gg.gr_th0[k] + (ith - 1) * gg.gr_dth[k];
        // Points on a shared edge belong to one grid: R = 0.2 to grid 1,
        // theta = 20 deg beyond it to grid 2.
        if (g > 1 && ir == 1) continue;
        if (g == 3 && ith == 1) continue;
        cx f[4];
        intrp(gg, ng, ca, r, th, f);
        double scale = 0.0;
        for (int c = 1; c <= 4; ++c) scale = std::max(scale, std::abs(gg.at(g, ir, ith, c)));
        for (int c = 1; c <= 4; ++c) {
          EXPECT_LT(std::abs(f[c - 1] - gg.at(g, ir, ith, c)), 1e-9 * scale)
              << g << " " << ir << " " << ith << " " << c;
        }
      }
    }
  }
}

// Between the nodes the interpolated values stay within the interpolation
// error of the directly evaluated ones: 1 % of the largest component (seen:
// up to 0.7 %).
TEST_F(Interpolation, FollowsEvluaBetweenTheNodes) {
  IntrpCache ca;
  double worst = 0.0;
  for (const double r : {0.01, 0.05, 0.13, 0.19, 0.23, 0.41, 0.67, 0.93}) {
    for (const double deg : {2.5, 7.0, 17.5, 33.0, 55.0, 85.0}) {
      const double th = deg * 0.017453292519943295;
      cx f[4];
      intrp(gg, ng, ca, r, th, f);
      const auto want = tableValue(sm, console, r, th);
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(f[c] - want[c]) / largest(want));
    }
  }
  EXPECT_LT(worst, 1e-2);
  EXPECT_GT(worst, 0.0);
}

// The grid of a point: R = 0.2 is still grid 1 (R > 0.2 is grid 2), and
// theta = 20 deg beyond it still grid 2. A point's value does not depend on
// what was interpolated before it, nor on the tables the cache was filled
// from: after a rebuild for another ground the cache is not reused.
TEST_F(Interpolation, GridEdgesAndCacheIndependence) {
  const double edgeR = gg.gr_r0[1];
  const double edgeTh = gg.gr_th0[2];
  struct Case {
    double r, th;
    int grid;
  };
  for (const Case c : {Case{edgeR, 0.3, 1}, Case{std::nextafter(edgeR, 1.0), 0.3, 2}, Case{0.5, edgeTh, 2},
                       Case{0.5, std::nextafter(edgeTh, 1.0), 3}}) {
    IntrpCache fresh;
    cx want[4];
    intrp(gg, ng, fresh, c.r, c.th, want);
    EXPECT_EQ(fresh.g, c.grid) << c.r << " " << c.th;
    for (const auto& [pr, pth] :
         {std::pair{0.19, 0.3}, std::pair{0.21, 0.3}, std::pair{0.5, 0.33}, std::pair{0.5, 0.36}}) {
      IntrpCache ca;
      cx f[4];
      intrp(gg, ng, ca, pr, pth, f);
      intrp(gg, ng, ca, c.r, c.th, f);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(f[k], want[k]) << "after " << pr << " " << pth;
    }
  }
  IntrpCache ca;
  cx f[4], g[4];
  intrp(gg, ng, ca, 0.1, 0.5, f);
  kgrid(sm, gg, console, 299.8, 4.0, -1.0);
  IntrpCache fresh;
  intrp(gg, ng, ca, 0.1, 0.5, f);
  intrp(gg, ng, fresh, 0.1, 0.5, g);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(f[k], g[k]);
}

// Over sea water and over a metal the correction falls from its R = 0
// value to a thousandth of it within a few 1/|kg| (1.4e-3 and 3e-7
// wavelength at 7.1 MHz), far inside grid 1's first radial step: grid 1's
// cubics through its R = 0 column are wrong by orders of magnitude up to
// R = 0.06 (seen: 7e3 times the value over the metal, 1.2 times over sea
// water), while the near table follows evlua within 2e-3 of the largest
// component (seen: 8e-4 over sea water, 5e-5 over the metal). At its last
// radius it meets grid 1.
TEST(NearGrid, FollowsTheIntegralsWhereGrid1MissesThem) {
  for (const double sig : {5.0, 1e8}) {
    SCOPED_TRACE(::testing::Message() << sig << " S/m");
    Sommerfeld sm;
    Ggrid gg;
    NearGrid ng;
    DiagnosticList console;
    kgrid(sm, gg, console, 7.1, sig == 5.0 ? 80.0 : 13.0, sig);
    ASSERT_TRUE(needsNearGrid(gg.gridepsc));
    kgridNear(sm, gg, ng, console);
    EXPECT_GT(ng.nr, 7);
    EXPECT_LE(ng.nr, NearGrid::kMaxRadial);
    EXPECT_EQ(ng.rend, nearGridReach(gg));
    const NearGrid none;
    IntrpCache ca, cb;
    double nearWorst = 0.0, gridWorst = 0.0;
    for (const double r : {0.002, 0.005, 0.013, 0.03, 0.05}) {
      for (const double deg : {3.0, 45.0, 85.0}) {
        const double th = deg * 0.017453292519943295;
        const auto want = tableValue(sm, console, r, th);
        cx f[4], g[4];
        intrp(gg, ng, ca, r, th, f);
        intrp(gg, none, cb, r, th, g);
        for (int c = 0; c < 4; ++c) {
          nearWorst = std::max(nearWorst, std::abs(f[c] - want[c]) / largest(want));
          gridWorst = std::max(gridWorst, std::abs(g[c] - want[c]) / largest(want));
        }
      }
    }
    EXPECT_LT(nearWorst, 2e-3);
    EXPECT_GT(gridWorst, 1.0);
    // Just inside the reach the near table gives grid 1's value at it.
    for (const double deg : {0.0, 35.0, 90.0}) {
      const double th = deg * 0.017453292519943295;
      cx f[4], g[4];
      intrp(gg, ng, ca, std::nextafter(ng.rend, 0.0), th, f);
      intrp(gg, ng, cb, ng.rend, th, g);
      for (int c = 0; c < 4; ++c) EXPECT_LT(std::abs(f[c] - g[c]), 1e-6 * std::abs(g[c]) + 1e-12) << deg << " " << c;
    }
    EXPECT_TRUE(console.entries.empty());
  }
}

// The near table is for grounds whose 1/|kg| is below 0.03 wavelength
// (|eps| above 28.1); the grounds of ordinary soil keep grid 1 throughout:
// average ground at 7.1 and 30 MHz, and the ground of the sweep deck.
TEST(NearGrid, OnlyForHighlyConductingGrounds) {
  struct Case {
    double fmhz, epr, sig;
    bool near;
  };
  for (const Case c : {Case{7.1, 13.0, 0.005, false}, Case{29.98, 13.0, 0.005, false}, Case{28.0, 10.0, 0.01, false},
                       Case{7.1, 4.0, 0.001, false}, Case{7.1, 13.0, 0.05, true}, Case{7.1, 80.0, 5.0, true},
                       Case{29.98, 1.0, 1e8, true}, Case{299.8, 28.0, 0.0, false}, Case{299.8, 28.2, 0.0, true}}) {
    EXPECT_EQ(needsNearGrid(kgridEpsilon(c.fmhz, c.epr, c.sig)), c.near) << c.fmhz << " " << c.epr << " " << c.sig;
  }
}

}  // namespace
}  // namespace zav
