// The ground correction of a segment: the lumped evaluation for distant
// segments against the Sommerfeld integrals it approximates, the symmetry of
// the point straight above a source, and the interval checks of rom2.
#include "ground/interpolation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <variant>

#include "ground/grid.hpp"
#include "ground/sommerfeld.hpp"
#include "listing/stop.hpp"
#include "state/diagnostics.hpp"
#include "state/ground_parameters.hpp"
#include "state/numbers.hpp"

namespace zav {
namespace {

class GroundCorrection : public ::testing::Test {
 protected:
  void SetUp() override {
    const cx eps(13.0, -3.0);
    kgrid(sm, gg, console, 299.8, eps.real(), eps.imag());
    gnd.gndkind = 2;
    gnd.gndmethod = 2;
    gnd.zsurf = 1.0 / std::sqrt(eps);
    gnd.epsratio = (eps - 1.0) / (eps + 1.0);
    gwav.gw_u = gnd.zsurf;
    gwav.gw_u2 = gnd.zsurf * gnd.zsurf;
  }
  // A source segment of length len at (0, 0, h) along (dx, 0, dz), its
  // observation point at (x, 0, z).
  void source(double len, double h, double dx, double dz, double x, double z) {
    Dataj& dj = w.dataj;
    dj.srclen = len;
    dj.srcx = dj.srcy = 0.0;
    dj.srcz = h;
    dj.srcdx = dx;
    dj.srcdy = 0.0;
    dj.srcdz = dz;
    Incom& ic = w.incom;
    ic.obsx = x;
    ic.obsy = 0.0;
    ic.obsz = z;
    ic.srchor = std::fabs(dx) < 1e-5 ? 0.0 : std::fabs(dx);
    ic.srchx = dx < 0.0 ? -1.0 : 1.0;
    ic.srchy = 0.0;
  }
  FieldVec9 integrated() {
    w.incom.gndeval = 1;
    FieldVec9 e{};
    rom2(gnd, gg, ng, gwav, w, notes, -w.dataj.srclen / 2.0, w.dataj.srclen / 2.0, e, 0.0);
    return e;
  }
  FieldVec9 lumped() {
    w.incom.gndeval = 2;
    FieldVec9 e{};
    sflds(gnd, gg, ng, gwav, w, 0.0, e);
    return e;
  }
  Sommerfeld sm;
  Ggrid gg;
  NearGrid ng;  // not built: grid 1 serves every distance
  Gnd gnd;
  Gwav gwav;
  KernelWork w;
  DiagnosticList console;
  DiagnosticList notes;
};

// The lumped evaluation (ground wave of the image path less the
// quasi-static image) is an asymptotic form of the Sommerfeld correction:
// against evlua itself (times -j 4.77147 s, the field of a short segment of
// length s; for a horizontal source along the radial direction ERH radial
// and -ERV vertical, for a vertical one ERV and EZV) the difference falls
// with distance: below 10 % of the field at R = 2.5, 3 % at R = 8 (seen:
// 7 % and 2 %; at R = 1, where efld switches, up to 40 % in a small
// component).
TEST_F(GroundCorrection, LumpedFormTendsToTheSommerfeldIntegrals) {
  const double len = 1e-3, h = 0.05, th = 0.3;
  for (const bool horizontal : {true, false}) {
    auto relDiff = [&](double r) {
      const double rho = r * std::cos(th), zp = r * std::sin(th);
      source(len, h, horizontal ? 1.0 : 0.0, horizontal ? 0.0 : 1.0, rho, zp - h);
      const FieldVec9 e = lumped();
      sm.evlcom.evrho = rho;
      sm.evlcom.evz = zp;
      cx erv, ezv, erh, eph;
      evlua(sm, console, erv, ezv, erh, eph);
      const cx k(0.0, -4.771470069885254 * len);
      const cx er = horizontal ? k * erh : k * erv;
      const cx ez = horizontal ? -k * erv : k * ezv;
      const double d = std::sqrt(std::norm(e[1] - er) + std::norm(e[2]) + std::norm(e[3] - ez));
      return d / std::sqrt(std::norm(er) + std::norm(ez));
    };
    const double near = relDiff(2.5), far = relDiff(8.0);
    EXPECT_LT(near, 0.1) << horizontal;
    EXPECT_LT(far, 0.03) << horizontal;
    EXPECT_LT(far, near) << horizontal;
  }
  EXPECT_EQ(sm.reports, 0);
}

// Straight above the centre of a horizontal source (rho = 0: theta = 90 deg
// and the unit vectors (1, 0), (0, 1)) the correction lies along the
// source: nothing across it, almost nothing vertical.
TEST_F(GroundCorrection, StraightAboveAHorizontalSource) {
  source(0.05, 0.1, 1.0, 0.0, 0.0, 0.15);
  const FieldVec9 e = integrated();
  EXPECT_GT(std::abs(e[1]), 0.0);
  EXPECT_EQ(e[2], cx(0.0, 0.0));
  EXPECT_LT(std::abs(e[3]), 1e-6 * std::abs(e[1]));
}

// rom2 over an empty interval returns zero at once; a reversed one stops.
TEST_F(GroundCorrection, Rom2Intervals) {
  source(0.05, 0.1, 1.0, 0.0, 0.3, 0.1);
  w.incom.gndeval = 1;
  FieldVec9 e;
  e.fill(cx(7.0, 7.0));
  rom2(gnd, gg, ng, gwav, w, notes, 0.01, 0.01, e, 0.0);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(e[i], cx(0.0, 0.0));
  try {
    rom2(gnd, gg, ng, gwav, w, notes, 0.01, -0.01, e, 0.0);
    FAIL() << "a reversed interval must stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.message, "ERROR - B LESS THAN A IN ROM2");
  }
  ASSERT_EQ(notes.entries.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Rom2ReversedNote>(notes.entries[0]));
}

}  // namespace
}  // namespace zav
