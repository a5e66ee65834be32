// couple: the recording rules of the series of runs, the isolation table
// against hand-computed two-port values, and two half-wave dipoles far apart
// solved for real, whose maximum coupling must be the Friis transmission of
// two dipoles and whose listed load and input impedances must realise it.
#include "results/coupling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/datagn.hpp"
#include "kernels/basis.hpp"
#include "listing/stop.hpp"
#include "matrix/excitation.hpp"
#include "matrix/fill.hpp"
#include "results/load.hpp"
#include "solve/lu.hpp"
#include "state/numbers.hpp"
#include "support/state_fixture.hpp"

namespace zav {
namespace {

using testing::MemoryRun;

const std::vector<std::string> kHeading = {
    "",
    "",
    "",
    "                                    - - - ISOLATION DATA - - -",
    "",
    "      - - COUPLING BETWEEN - -        MAXIMUM               - - - FOR MAXIMUM COUPLING - - -",
    "            SEG.              SEG.   COUPLING    LOAD IMPEDANCE (2ND SEG.)       INPUT IMPEDANCE",
    "  TAG/SEG.   NO.    TAG/SEG.   NO.      (DB)        REAL         IMAG.         REAL         IMAG.",
};

// A CP set of segments 1..count by number (tag 0) on a structure of nseg
// unconnected segments, with cur holding the currents a run is made to give.
struct Series {
  MemoryRun run;
  std::vector<cx> cur = std::vector<cx>(64);
  explicit Series(int count, int nseg = 5) {
    State& st = *run.st;
    st.data.nseg = nseg;
    st.yparm.cp_count = count;
    for (int k = 1; k <= count; ++k) st.yparm.cp_tag[k] = 0, st.yparm.cp_seg[k] = k;
  }
  // One run exciting segment seg with voltage v, the currents (scaled by
  // the wavelength wlam) chosen so that the admittances are y[1..].
  void excite(int seg, cx v, const std::vector<cx>& y, double wlam = 2.0) {
    State& st = *run.st;
    st.vsorc.naf = 1;
    st.vsorc.ncsd = 0;
    st.vsorc.afseg[1] = seg;
    st.vsorc.afvolt[1] = v;
    for (std::size_t i = 1; i < y.size(); ++i) cur[i] = y[i] * v / wlam;
    couple(st, std::span<const cx>(cur), wlam);
  }
};

// Expected isolation lines computed outside the program from the two-port
// theory: with K = (2 g11 g22 - Re y12^2) / |y12^2| the maximum available
// gain is 1 / (K + sqrt(K^2 - 1)), reached with the source admittance
// conj(Yin) and the load admittance conj(Yout), Yout = y22 - y12^2 /
// (y11 + conj(Yin)), the two matches found by iterating to a fixed point
// (and the transducer gain at that point checked equal to the gain).
// Self admittances 0.01, 0.02 - 0.005j, 0.004 + 0.003j, 0.03 + 0.01j;
// mutual 1-2 the mean of 0.0011 + 0.002j and 0.0009 + 0.002j (c = 0.0124),
// 1-3 0.008 (c = 4), 1-4 0.03 (c = -3), 2-3 1e-4 j (c = 6.2e-5, the
// small-coupling branch), 2-4 0.002 - 0.001j (c = 0.0042, the same branch),
// 3-4 0.002 + 0.001j (c = 0.0211).
TEST(Couple, IsolationTableAgainstTwoPortTheory) {
  Series s(4);
  const cx y12(0.0011, 0.002), y21(0.0009, 0.002), y13(0.008, 0.0), y14(0.03, 0.0);
  const cx y23(0.0, 1e-4), y24(0.002, -0.001), y34(0.002, 0.001);
  s.excite(1, cx(2.0, 1.0), {0, cx(0.01, 0.0), y12, y13, y14});
  s.excite(2, cx(1.0, 0.0), {0, y21, cx(0.02, -0.005), y23, y24});
  s.excite(3, cx(0.5, -0.5), {0, y13, y23, cx(0.004, 0.003), y34});
  EXPECT_EQ(s.run.lines().size(), 0u) << "no table before the last chosen segment";
  s.excite(4, cx(-3.0, 0.0), {0, y14, y24, y34, cx(0.03, 0.01)});
  std::vector<std::string> want = kHeading;
  for (const char* l : {
           "    0    1     1      0    2     2    -22.073     4.65322E+01 -1.20092E+01   9.92534E+01  9.85222E-01",
           "    0    1     1      0    3     3  **ERROR** COUPLING IS NOT BETWEEN 0 AND 1. (= 4.00000E+00)",
           "    0    1     1      0    4     4  **ERROR** COUPLING IS NOT BETWEEN 0 AND 1. (=-3.00000E+00)",
           "    0    2     2      0    3     3    -45.052     1.59997E+02  1.19990E+02   4.70562E+01  1.17633E+01",
           "    0    2     2      0    4     4    -26.802     2.99997E+01  1.01253E+01   4.72372E+01  1.16811E+01",
           "    0    3     3      0    4     4    -19.768     3.06133E+01  9.81912E+00   1.63187E+02 -1.21212E+02",
       }) {
    want.push_back(l);
  }
  EXPECT_EQ(s.run.lines(), want);
}

// Only a run with exactly one applied-field source on the next chosen
// segment is recorded; anything else leaves the series where it was.
TEST(Couple, RecordsOnlyTheNextChosenSegmentUnderASingleSource) {
  Series s(2);
  State& st = *s.run.st;
  const std::vector<cx> y = {0, cx(0.01, 0.001), cx(0.002, 0.003)};
  s.excite(2, 1.0, y);  // segment 2 before segment 1: out of CP order
  EXPECT_EQ(st.yparm.cp_index, 0);
  st.vsorc.naf = 2;  // two applied-field sources at once
  couple(st, std::span<const cx>(s.cur), 2.0);
  EXPECT_EQ(st.yparm.cp_index, 0);
  st.vsorc.naf = 1;
  st.vsorc.ncsd = 1;  // a slope-discontinuity source beside it
  couple(st, std::span<const cx>(s.cur), 2.0);
  EXPECT_EQ(st.yparm.cp_index, 0);

  s.excite(1, cx(0.0, 2.0), y);
  EXPECT_EQ(st.yparm.cp_index, 1);
  // wlam * cur / V gives back the admittances the currents were made from.
  EXPECT_NEAR(std::abs(st.yparm.cp_y11[1] - y[1]), 0.0, 1e-18);
  EXPECT_NEAR(std::abs(st.yparm.cp_y12[1] - y[2]), 0.0, 1e-18);
  s.excite(1, 1.0, y);  // the same segment again: no longer the next one
  EXPECT_EQ(st.yparm.cp_index, 1);
  EXPECT_TRUE(s.run.lines().empty());

  s.excite(2, 1.0, {0, cx(0.002, 0.003), cx(0.02, 0.0)});
  EXPECT_EQ(st.yparm.cp_index, 2);
  EXPECT_EQ(s.run.lines().size(), kHeading.size() + 1);
  // The set is complete: later runs add nothing until a CP card restarts it.
  s.run.listing->clear();
  s.excite(1, 1.0, y);
  EXPECT_EQ(st.yparm.cp_index, 2);
  EXPECT_TRUE(s.run.lines().empty());
}

TEST(Couple, OneSegmentGivesTheHeadingAlone) {
  Series s(1);
  s.excite(1, 1.0, {0, cx(0.01, 0.0)});
  EXPECT_EQ(s.run.lines(), kHeading);
}

// Segments named by tag and position: the table shows both and the
// segment number.
TEST(Couple, TagAndPositionNameTheSegments) {
  Series s(2, 6);
  State& st = *s.run.st;
  for (int i = 1; i <= 6; ++i) st.data.itag[i] = i <= 3 ? 7 : 9;
  st.yparm.cp_tag[1] = 9, st.yparm.cp_seg[1] = 2;  // segment 5
  st.yparm.cp_tag[2] = 7, st.yparm.cp_seg[2] = 3;  // segment 3
  std::vector<cx> y(7);
  y[5] = 0.01, y[3] = cx(0.001, 0.002);
  s.excite(5, 1.0, y);
  y[3] = cx(0.02, -0.005), y[5] = cx(0.001, 0.002);
  s.excite(3, 1.0, y);
  const auto lines = s.run.lines();
  ASSERT_EQ(lines.size(), kHeading.size() + 1);
  EXPECT_EQ(lines.back().substr(0, 36), "    9    2     5      7    3     3  ");
}

// A chosen segment named by number beyond the structure stops the run at
// the first run that looks it up.
TEST(Couple, SegmentBeyondTheStructureStops) {
  Series s(2, 3);
  s.run.st->yparm.cp_seg[2] = 40;
  bool stopped = false;
  try {
    s.excite(1, 1.0, {0, 0.01, 0.001, 0.0});
  } catch (const RunStop&) {
    stopped = true;
  }
  EXPECT_TRUE(stopped);
  const auto lines = s.run.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "          ERROR - COUPLING SEGMENT    40 OUTSIDE THE STRUCTURE");
}

// Two identical parallel half-wave dipoles (radius 0.001 wavelength, 11
// segments, centre fed), side by side at a distance d in wavelengths, solved
// at a wavelength of 1 m.
struct TwoDipoles {
  MemoryRun run;
  int n = 0;
  std::vector<cx> cm;
  std::vector<int> ip;

  explicit TwoDipoles(double d) {
    std::ostringstream deck;
    deck << "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 11 " << d << " 0 -0.25 " << d << " 0 0.25 0.001\nGE 0\n";
    run.setDeck(deck.str());
    State& st = *run.st;
    datagn(st);
    st.data.wavlen = 1.0;
    n = st.data.nseg;
    factor();
    run.listing->clear();
  }
  // Fill and factor (again after loads change).
  void factor() {
    State& st = *run.st;
    st.matpar.matcase = 1;
    st.matpar.nblocks = 1;
    st.matpar.colsblk = st.matpar.colslast = n;
    cm.assign(static_cast<std::size_t>(n) * n, cx(0.0, 0.0));
    ip.assign(static_cast<std::size_t>(n), 0);
    cmset(st, n, cm.data(), 1e6, 0);
    factr(st, n, cm.data(), ip.data(), n);
  }
  // One run driving segment seg with 1 V; returns the current vector.
  std::vector<cx>& drive(int seg) {
    State& st = *run.st;
    st.vsorc.naf = 1;
    st.vsorc.ncsd = 0;
    st.vsorc.afseg[1] = seg;
    st.vsorc.afvolt[1] = 1.0;
    auto& e = st.crnt.cvec;
    etmns(st, 0, 0, 0, 0, 0, 0, 0, e);
    solve(st, n, cm.data(), ip.data(), e.data() + 1, n);
    cabc(st, std::span<cx>(e));
    return e;
  }
};

struct TableLine {
  int tag1 = 0, pos1 = 0, seg1 = 0, tag2 = 0, pos2 = 0, seg2 = 0;
  double db = 0.0;
  cx zl, zin;
};

TableLine readTableLine(const std::string& l) {
  std::istringstream in(l);
  TableLine t;
  double a = 0, b = 0, c = 0, e = 0;
  in >> t.tag1 >> t.pos1 >> t.seg1 >> t.tag2 >> t.pos2 >> t.seg2 >> t.db >> a >> b >> c >> e;
  EXPECT_FALSE(in.fail()) << l;
  t.zl = cx(a, b);
  t.zin = cx(c, e);
  return t;
}

// The CP series on the centre segments (6 of tag 1 and 6 of tag 2).
TableLine coupleCentres(TwoDipoles& t) {
  State& st = *t.run.st;
  st.yparm.cp_count = 2;
  st.yparm.cp_index = 0;
  st.yparm.cp_tag[1] = 1, st.yparm.cp_seg[1] = 6;
  st.yparm.cp_tag[2] = 2, st.yparm.cp_seg[2] = 6;
  couple(st, std::span<const cx>(t.drive(6)), st.data.wavlen);
  couple(st, std::span<const cx>(t.drive(17)), st.data.wavlen);
  const auto lines = t.run.lines();
  EXPECT_EQ(lines.size(), kHeading.size() + 1);
  return readTableLine(lines.back());
}

// Cin(x), the integral of (1 - cos t) / t from 0 to x, by Simpson's rule.
double cin(double x) {
  const int m = 2000;
  const double h = x / m;
  auto f = [](double t) { return t == 0.0 ? 0.0 : (1.0 - std::cos(t)) / t; };
  double s = f(0.0) + f(x);
  for (int i = 1; i < m; ++i) s += f(i * h) * (i % 2 == 1 ? 4.0 : 2.0);
  return s * h / 3.0;
}

// Far apart, the maximum coupling of two matched lossless antennas is the
// Friis transmission G1 G2 (lambda / (4 pi d))^2; broadside, a half-wave
// dipole's gain is 4 / Cin(2 pi) = 1.641 for the sinusoidal current. The
// solved dipoles' currents are close to sinusoidal, so the two agree to
// a few tenths of a decibel at 10 and 20 wavelengths, and the inverse-square
// law between the two distances holds more closely still.
TEST(Couple, FarApartDipolesCoupleAsFriisPredicts) {
  const double pi = std::acos(-1.0);
  const double g = 4.0 / cin(2.0 * pi);
  EXPECT_NEAR(g, 1.641, 5e-4);
  double db[2] = {0.0, 0.0};
  const double dist[2] = {10.0, 20.0};
  for (int k = 0; k < 2; ++k) {
    TwoDipoles t(dist[k]);
    const TableLine l = coupleCentres(t);
    EXPECT_EQ(l.tag1, 1);
    EXPECT_EQ(l.pos1, 6);
    EXPECT_EQ(l.seg1, 6);
    EXPECT_EQ(l.tag2, 2);
    EXPECT_EQ(l.pos2, 6);
    EXPECT_EQ(l.seg2, 17);
    const double friis = g * g * std::pow(1.0 / (4.0 * pi * dist[k]), 2);
    db[k] = l.db;
    EXPECT_NEAR(l.db, 10.0 * std::log10(friis), 0.1) << "distance " << dist[k];
  }
  EXPECT_NEAR(db[0] - db[1], 20.0 * std::log10(2.0), 0.02);
}

// The listed impedances realise the coupling. Close together (0.2
// wavelength) the dipoles couple strongly, so the optimum load differs
// clearly from the conjugate of the self impedance. With the listed load
// impedance zl on the centre of the second dipole (an LD card of type 4), a
// 1 V source on the first sees the listed input impedance, and the power in
// the load over the input power is the listed maximum coupling; any other
// load delivers less.
TEST(Couple, ListedLoadAndInputImpedancesRealiseTheCoupling) {
  TwoDipoles t(0.2);
  const TableLine l = coupleCentres(t);
  State& st = *t.run.st;
  const cx z22 = 1.0 / st.yparm.cp_y11[2];
  EXPECT_GT(std::abs(l.zl - std::conj(z22)), 10.0) << l.zl << " " << z22;
  // Load zl on the second dipole, drive the first: input impedance and the
  // ratio of load power to input power in dB.
  auto loaded = [&](cx zl, cx& zin) {
    Zload& z = st.zload;
    z.load_count = 1;
    z.ldtyp[1] = 4, z.ldtag[1] = 2, z.ldtagf[1] = 6, z.ldtagt[1] = 6;
    z.zlr[1] = zl.real(), z.zli[1] = zl.imag(), z.zlc[1] = 0.0;
    LoadingRecord table;
    load(st, table, z.ldtyp, z.ldtag, z.ldtagf, z.ldtagt, z.zlr, z.zli, z.zlc);
    t.factor();
    const auto& e = t.drive(6);
    const cx i1 = e[6] * st.data.wavlen, i2 = e[17] * st.data.wavlen;
    zin = 1.0 / i1;
    const double pin = 0.5 * i1.real();  // 1/2 Re(V conj(I)), V = 1
    const double pload = 0.5 * zl.real() * std::norm(i2);
    return 10.0 * std::log10(pload / pin);
  };
  cx zin;
  const double best = loaded(l.zl, zin);
  EXPECT_NEAR(std::abs(zin - l.zin) / std::abs(l.zin), 0.0, 2e-4) << zin << " listed " << l.zin;
  EXPECT_NEAR(best, l.db, 2e-3);
  for (const cx dz : {cx(5.0, 0.0), cx(-5.0, 0.0), cx(0.0, 5.0), cx(0.0, -5.0)}) {
    cx other;
    EXPECT_LT(loaded(l.zl + dz, other), best - 1e-4) << dz;
  }
}

}  // namespace
}  // namespace zav
