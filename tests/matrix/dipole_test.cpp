// Fill, excitation and solution together on the textbook antenna: a
// centre-fed half-wave dipole of radius 0.001 wavelength. Its input
// impedance is known to be near 85 + j45 ohms (King's and Hallen's results
// for this thickness: resistance 80 to 95, reactance 35 to 55); a sign or
// scale fault in the fill or the source field lands far outside.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "kernels/basis.hpp"
#include "matrix/excitation.hpp"
#include "matrix/fill.hpp"
#include "solve/lu.hpp"
#include "solve/symmetric.hpp"
#include "state/numbers.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

cx dipoleImpedance(int nseg, int kind) {
  auto st = testing::newState();
  const double half = 0.25, a = 0.001;
  for (int i = 0; i < nseg; ++i) {
    const double z1 = -half + 2.0 * half * i / nseg, z2 = -half + 2.0 * half * (i + 1) / nseg;
    testing::addSegment(*st, 0.0, 0.0, z1, 0.0, 0.0, z2, a);
    if (i > 0) testing::join(*st, i, i + 1);
  }
  const int n = nseg, feed = kind == 0 ? (nseg + 1) / 2 : nseg / 2 + 1;
  st->matpar.matcase = 1;
  st->matpar.nblocks = 1;
  st->matpar.colsblk = st->matpar.colslast = n;
  std::vector<cx> cm(static_cast<std::size_t>(n) * n);
  cmset(*st, n, cm.data(), 1e6, 0);
  std::vector<int> ip(static_cast<std::size_t>(n));
  factr(*st, n, cm.data(), ip.data(), n);
  Vsorc& vs = st->vsorc;
  if (kind == 0) {
    vs.naf = 1, vs.afseg[1] = feed, vs.afvolt[1] = cx(1.0, 0.0);
  } else {
    vs.ncsd = 1, vs.csdseg[1] = feed, vs.csdvolt[1] = cx(1.0, 0.0);
  }
  auto& e = st->crnt.cvec;
  etmns(*st, 0, 0, 0, 0, 0, 0, kind, e);
  solve(*st, n, cm.data(), ip.data(), e.data() + 1, n);
  cabc(*st, std::span<cx>(e));
  // Current at the feed: the centre current for the applied field; for the
  // slope source the current at end 1 of the feed segment, where its
  // voltage acts.
  if (kind == 0) return 1.0 / (e[static_cast<std::size_t>(feed)] * st->data.wavlen);
  const double s = -0.5 * st->data.seglen[feed], k = 6.283185308;
  const Crnt& c = st->crnt;
  const cx cur = cx(c.ca_re[feed], c.ca_im[feed]) + cx(c.cb_re[feed], c.cb_im[feed]) * std::sin(k * s) +
                 cx(c.cc_re[feed], c.cc_im[feed]) * std::cos(k * s);
  return 1.0 / (cur * st->data.wavlen);
}

TEST(Dipole, HalfWaveInputImpedanceIsTheKnownValue) {
  for (int n : {11, 21}) {
    const cx z = dipoleImpedance(n, 0);
    EXPECT_GT(z.real(), 80.0) << n << " " << z;
    EXPECT_LT(z.real(), 95.0) << n << " " << z;
    EXPECT_GT(z.imag(), 35.0) << n << " " << z;
    EXPECT_LT(z.imag(), 55.0) << n << " " << z;
  }
}

// The slope-discontinuity source at the centre junction (end 1 of the feed
// segment, an even number of segments): its gap model is cruder, so only a
// wider band is asserted; a source current that qdsrc and cabc disagree on
// scales the impedance by their ratio.
TEST(Dipole, SlopeSourceGivesAComparableImpedance) {
  for (int n : {10, 20}) {
    const cx z = dipoleImpedance(n, 5);
    EXPECT_GT(z.real(), 70.0) << n << " " << z;
    EXPECT_LT(z.real(), 110.0) << n << " " << z;
    EXPECT_GT(z.imag(), 30.0) << n << " " << z;
    EXPECT_LT(z.imag(), 65.0) << n << " " << z;
  }
}

// Image theory: a quarter-wave monopole standing on a perfect ground carries
// the current of the upper half of its image dipole, when the dipole is fed
// by equal sources on the two centre segments (the source and its image).
TEST(Dipole, MonopoleOnPerfectGroundCarriesItsImageDipoleCurrent) {
  const int half = 5;
  auto solveCurrents = [&](bool ground) {
    auto st = testing::newState();
    const int nseg = ground ? half : 2 * half;
    const double z0 = ground ? 0.0 : -0.25;
    for (int i = 0; i < nseg; ++i) {
      testing::addSegment(*st, 0.0, 0.0, z0 + 0.05 * i, 0.0, 0.0, z0 + 0.05 * (i + 1), 0.001);
      if (i > 0) testing::join(*st, i, i + 1);
    }
    Vsorc& vs = st->vsorc;
    if (ground) {
      st->data.conn1[1] = 1;  // end 1 on the ground plane
      st->gnd.gndkind = 2;
      st->gnd.gndmethod = 1;
      vs.naf = 1, vs.afseg[1] = 1, vs.afvolt[1] = 1.0;
    } else {
      vs.naf = 2, vs.afseg[1] = half, vs.afvolt[1] = 1.0, vs.afseg[2] = half + 1, vs.afvolt[2] = 1.0;
    }
    const int n = nseg;
    st->matpar.matcase = 1;
    st->matpar.nblocks = 1;
    st->matpar.colsblk = st->matpar.colslast = n;
    std::vector<cx> cm(static_cast<std::size_t>(n) * n);
    cmset(*st, n, cm.data(), 1e6, 0);
    std::vector<int> ip(static_cast<std::size_t>(n));
    factr(*st, n, cm.data(), ip.data(), n);
    auto& e = st->crnt.cvec;
    etmns(*st, 0, 0, 0, 0, 0, 0, 0, e);
    solve(*st, n, cm.data(), ip.data(), e.data() + 1, n);
    cabc(*st, std::span<cx>(e));
    return std::vector<cx>(e.begin() + 1, e.begin() + 1 + n);
  };
  const auto mono = solveCurrents(true);
  const auto dip = solveCurrents(false);
  for (int i = 0; i < half; ++i) {
    const cx want = dip[static_cast<std::size_t>(half + i)];
    EXPECT_LT(std::abs(mono[static_cast<std::size_t>(i)] - want), 1e-7 * std::abs(dip[half]))
        << i << " " << mono[static_cast<std::size_t>(i)] << " " << want;
  }
}

// Symmetric structures solved through their first cell's equations agree
// with the plain solution of the whole structure (to the integration
// tolerance): two parallel dipoles turned into each other by a half turn
// about z, and one dipole mirrored in the xy plane (the mirror cell runs
// downwards, so the two cells meet end 1 to end 1). One source on cell 1
// excites every mode.
TEST(Dipole, SymmetricSolutionAgreesWithThePlainOne) {
  struct Case {
    const char* name;
    int symflag;
  };
  for (const Case c : {Case{"half turn", -1}, Case{"mirror", 1}}) {
    SCOPED_TRACE(c.name);
    auto st = testing::newState();
    const int cell = 5;
    for (int half = 0; half < 2; ++half) {
      for (int i = 0; i < cell; ++i) {
        if (c.symflag < 0) {
          const double x = half == 0 ? 0.3 : -0.3, y = half == 0 ? 0.1 : -0.1;
          testing::addSegment(*st, x, y, -0.25 + 0.1 * i, x, y, -0.25 + 0.1 * (i + 1), 0.001);
        } else {
          const double sg = half == 0 ? 1.0 : -1.0;
          testing::addSegment(*st, 0.0, 0.0, sg * 0.05 * i, 0.0, 0.0, sg * 0.05 * (i + 1), 0.001);
        }
        const int s = st->data.nseg;
        if (i > 0) testing::join(*st, s - 1, s);
      }
    }
    if (c.symflag > 0) {
      st->data.conn1[1] = -(cell + 1);
      st->data.conn1[cell + 1] = -1;
    }
    const int n = st->data.nseg;
    st->vsorc.naf = 1, st->vsorc.afseg[1] = 2, st->vsorc.afvolt[1] = cx(1.0, 0.0);

    // Plain.
    st->matpar.matcase = 1;
    st->matpar.nblocks = 1;
    st->matpar.colsblk = st->matpar.colslast = n;
    std::vector<cx> cm(static_cast<std::size_t>(n) * n);
    cmset(*st, n, cm.data(), 1e6, 0);
    std::vector<int> ip(static_cast<std::size_t>(n)), ix(static_cast<std::size_t>(n));
    factr(*st, n, cm.data(), ip.data(), n);
    std::vector<cx> plain = testing::rhs(*st);
    etmns(*st, 0, 0, 0, 0, 0, 0, 0, plain);
    solve(*st, n, cm.data(), ip.data(), plain.data() + 1, n);

    // Through the symmetry modes.
    st->data.nsegcell = cell;
    st->data.symflag = c.symflag;
    st->matpar.matcase = 2;
    st->matpar.colsblk = st->matpar.colslast = cell;
    buildSymtab(*st, 2, c.symflag);
    std::fill(cm.begin(), cm.end(), cx(0.0, 0.0));
    cmset(*st, n, cm.data(), 1e6, 0);
    factrs(*st, cell, n, cm.data(), ip.data(), ix.data(), 11, 12, 13, 14);
    std::vector<cx> sym = testing::rhs(*st);
    etmns(*st, 0, 0, 0, 0, 0, 0, 0, sym);
    solves(*st, cm.data(), ip.data(), sym.data() + 1, n, 1, cell, n, 0, 0, 13, 14);

    double big = 0.0;
    for (int i = 1; i <= n; ++i) big = std::max(big, std::abs(plain[static_cast<std::size_t>(i)]));
    for (int i = 1; i <= n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      EXPECT_LT(std::abs(sym[k] - plain[k]), 1e-7 * big) << i << " " << sym[k] << " " << plain[k];
    }
  }
}

}  // namespace
}  // namespace zav
