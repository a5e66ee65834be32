#include "kernels/basis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "kernels/wire_field.hpp"
#include "listing/stop.hpp"
#include "state/end_join.hpp"
#include "state/numbers.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

using testing::addPatch;
using testing::addSegment;
using testing::listingOf;
using testing::makeState;

constexpr double kPiB = 3.141592654;
constexpr double kK = 2.0 * kPiB;

double ajOf(double a) { return 1.0 / (std::log(1.0 / (kPiB * a)) - 0.577215664); }

struct Coef {
  double a = 0.0, b = 0.0, c = 0.0;
};

// Sum of the parts of the basis function in sj that lie on segment m.
Coef partOn(const Segj& sj, int m) {
  Coef r;
  for (int p = 1; p <= sj.nbf; ++p) {
    if (sj.bfseg[p] != m) continue;
    r.a += sj.bfa[p];
    r.b += sj.bfb[p];
    r.c += sj.bfc[p];
  }
  return r;
}

double current(const Coef& q, double s) { return q.a + q.b * std::sin(kK * s) + q.c * std::cos(kK * s); }
double slope(const Coef& q, double s) { return kK * (q.b * std::cos(kK * s) - q.c * std::sin(kK * s)); }

// One member of a junction: its coefficients (in its own frame), length,
// radius and which of its ends lies at the junction.
struct Member {
  Coef q;
  double len, rad;
  int end;
};

// Current flowing out of the junction into the member, and its slope along
// the outward direction (the junction charge density is minus that slope).
double outCurrent(const Member& m) { return m.end == 2 ? -current(m.q, 0.5 * m.len) : current(m.q, -0.5 * m.len); }
double outSlope(const Member& m) { return m.end == 2 ? slope(m.q, 0.5 * m.len) : slope(m.q, -0.5 * m.len); }

// Kirchhoff's law at the junction, and the charge shared in proportion to
// each member's aj: the outward slope divided by aj is the same for all.
void expectJunction(const std::vector<Member>& ms, const std::string& what) {
  double sum = 0.0, scale = 0.0;
  for (const Member& m : ms) {
    sum += outCurrent(m);
    scale += std::fabs(outCurrent(m)) + std::fabs(m.q.c);
  }
  EXPECT_NEAR(sum, 0.0, 1e-12 * scale) << what << ": current continuity";
  const double ref = outSlope(ms[0]) / ajOf(ms[0].rad);
  for (const Member& m : ms) {
    EXPECT_NEAR(outSlope(m) / ajOf(m.rad), ref, 1e-10 * std::fabs(ref)) << what << ": charge";
  }
}

// A neighbour part vanishes at the neighbour's far end.
void expectFarEndZero(const Coef& q, double len, int junctionEnd, const std::string& what) {
  const double far = junctionEnd == 2 ? -0.5 * len : 0.5 * len;
  EXPECT_NEAR(current(q, far), 0.0, 1e-12 * (std::fabs(q.a) + std::fabs(q.c))) << what;
}

// Isolated segment: A = -1, B = 0, C = 1/cos(pi L) without the end cap (zero
// current at both ends); with it C = 1/(cos - xxi sin), xxi = p (1 - p^2/2) /
// (1 - p^2), p = pi a, which makes I = -(xxi/k) dI/ds at each end.
TEST(Tbf, IsolatedSegmentEndConditions) {
  auto st = makeState();
  const double len = 0.1, rad = 0.005;
  addSegment(*st, 0, 0, 0, 0, 0, len, rad);
  const double dh = kPiB * len;
  tbf(*st, 1, 0);
  ASSERT_EQ(st->segj.nbf, 1);
  EXPECT_EQ(st->segj.bfseg[1], 1);
  EXPECT_EQ(st->segj.bfa[1], -1.0);
  EXPECT_EQ(st->segj.bfb[1], 0.0);
  EXPECT_DOUBLE_EQ(st->segj.bfc[1], 1.0 / std::cos(dh));
  const Coef q0 = partOn(st->segj, 1);
  EXPECT_NEAR(current(q0, 0.5 * len), 0.0, 1e-15);
  EXPECT_NEAR(current(q0, -0.5 * len), 0.0, 1e-15);

  tbf(*st, 1, 1);
  const double p = kPiB * rad;
  const double xxi = p * (1.0 - p * p / 2.0) / (1.0 - p * p);
  EXPECT_DOUBLE_EQ(st->segj.bfc[1], 1.0 / (std::cos(dh) - xxi * std::sin(dh)));
  const Coef q1 = partOn(st->segj, 1);
  EXPECT_NEAR(current(q1, 0.5 * len) + xxi / kK * slope(q1, 0.5 * len), 0.0, 1e-14);
  EXPECT_NEAR(current(q1, -0.5 * len) - xxi / kK * slope(q1, -0.5 * len), 0.0, 1e-14);
}

// Two collinear segments, end 2 of 1 meeting end 1 of 2, different radii.
TEST(Tbf, TwoSegmentsContinuityAndCharge) {
  auto st = makeState();
  addSegment(*st, 0, 0, 0, 0, 0, 0.1, 0.002);
  addSegment(*st, 0, 0, 0.1, 0, 0, 0.22, 0.006);
  st->data.conn2[1] = 2;
  st->data.conn1[2] = 1;
  for (int endcap : {0, 1}) {
    tbf(*st, 1, endcap);
    ASSERT_EQ(st->segj.nbf, 2);
    EXPECT_EQ(st->segj.bfseg[1], 2);
    EXPECT_EQ(st->segj.bfseg[2], 1);
    const Coef c1 = partOn(st->segj, 1), c2 = partOn(st->segj, 2);
    expectJunction({{c1, 0.1, 0.002, 2}, {c2, 0.12, 0.006, 1}}, "basis 1");
    expectFarEndZero(c2, 0.12, 1, "basis 1 on 2");
    if (endcap == 0) {
      EXPECT_NEAR(current(c1, -0.05), 0.0, 1e-14);
    }

    tbf(*st, 2, endcap);
    const Coef d1 = partOn(st->segj, 1), d2 = partOn(st->segj, 2);
    expectJunction({{d1, 0.1, 0.002, 2}, {d2, 0.12, 0.006, 1}}, "basis 2");
    expectFarEndZero(d1, 0.1, 2, "basis 2 on 1");
  }
}

// Three wires at one point (all end 1 there, so reversed-sense codes forming
// the ring 1 -> 2 -> 3 -> 1), plus a fourth continuing segment 4 beyond
// end 2 of segment 1. Very short segment 4 takes the series for 1 - cos.
TEST(Tbf, JunctionRingAndShortSegment) {
  auto st = makeState();
  addSegment(*st, 0, 0, 0, 0.15, 0, 0, 0.001);
  addSegment(*st, 0, 0, 0, 0, 0.2, 0, 0.004);
  addSegment(*st, 0, 0, 0, 0, 0, 0.1, 0.0005);
  addSegment(*st, 0.15, 0, 0, 0.154, 0, 0, 0.0001);  // pi L = 0.0126 < 0.015
  Data& d = st->data;
  d.conn1[1] = -2;
  d.conn1[2] = -3;
  d.conn1[3] = -1;
  d.conn2[1] = 4;
  d.conn1[4] = 1;
  tbf(*st, 1, 1);
  ASSERT_EQ(st->segj.nbf, 4);
  EXPECT_EQ(st->segj.bfseg[1], 2);  // ring order from end 1
  EXPECT_EQ(st->segj.bfseg[2], 3);
  EXPECT_EQ(st->segj.bfseg[3], 4);  // then end 2
  EXPECT_EQ(st->segj.bfseg[4], 1);
  const Coef c1 = partOn(st->segj, 1), c2 = partOn(st->segj, 2), c3 = partOn(st->segj, 3), c4 = partOn(st->segj, 4);
  expectJunction({{c1, 0.15, 0.001, 1}, {c2, 0.2, 0.004, 1}, {c3, 0.1, 0.0005, 1}}, "ring");
  expectJunction({{c1, 0.15, 0.001, 2}, {c4, 0.004, 0.0001, 1}}, "short neighbour");
  expectFarEndZero(c2, 0.2, 1, "on 2");
  expectFarEndZero(c3, 0.1, 1, "on 3");
  for (double v : {c4.a, c4.b, c4.c}) EXPECT_TRUE(std::isfinite(v));

  tbf(*st, 4, 0);  // centre segment short, end 2 free
  const Coef e4 = partOn(st->segj, 4), e1 = partOn(st->segj, 1);
  expectJunction({{e4, 0.004, 0.0001, 1}, {e1, 0.15, 0.001, 2}}, "short centre");
  EXPECT_NEAR(current(e4, 0.002), 0.0, 1e-12);
}

// End 1 on the ground plane (code = own number) or on a patch: tbf adds an
// image part on the segment itself, the part of its mirror copy beyond end 1
// seen at the mirrored position (own-frame coefficients (a, -b, c), end 2 of
// the copy at the junction). trio lists no end-1 neighbour and folds the
// image into sbf(i, i).
TEST(Tbf, GroundAndPatchEnds) {
  for (int kind : {0, 1}) {
    auto st = makeState();
    addSegment(*st, 0, 0, 0, 0, 0, 0.08, 0.003);
    addSegment(*st, 0, 0, 0.08, 0, 0, 0.16, 0.003);
    Data& d = st->data;
    if (kind == 0) {
      d.conn1[1] = 1;
    } else {
      d.connpat1[1] = 3;
    }
    d.conn2[1] = 2;
    d.conn1[2] = 1;
    const std::string what = kind == 0 ? "ground" : "patch";
    tbf(*st, 1, 1);
    ASSERT_EQ(st->segj.nbf, 3) << what;
    EXPECT_EQ(st->segj.bfseg[1], 1) << what;  // image part
    EXPECT_EQ(st->segj.bfseg[2], 2) << what;
    EXPECT_EQ(st->segj.bfseg[3], 1) << what;  // own part
    const Coef img{st->segj.bfa[1], st->segj.bfb[1], st->segj.bfc[1]};
    const Coef own{st->segj.bfa[3], st->segj.bfb[3], st->segj.bfc[3]};
    const Coef mirror{img.a, -img.b, img.c};
    expectJunction({{own, 0.08, 0.003, 1}, {mirror, 0.08, 0.003, 2}}, what + " image");
    expectFarEndZero(mirror, 0.08, 2, what + " image far end");
    expectJunction({{own, 0.08, 0.003, 2}, {partOn(st->segj, 2), 0.08, 0.003, 1}}, what);

    trio(*st, 1);
    ASSERT_EQ(st->segj.nbf, 2) << what;
    EXPECT_EQ(st->segj.bfseg[1], 2) << what;
    EXPECT_EQ(st->segj.bfseg[2], 1) << what;
    tbf(*st, 1, 1);
    const Coef both = partOn(st->segj, 1);
    double a, b, c;
    sbf(*st, 1, 1, a, b, c);
    EXPECT_DOUBLE_EQ(a, both.a) << what;
    EXPECT_DOUBLE_EQ(b, both.b) << what;
    EXPECT_DOUBLE_EQ(c, both.c) << what;
  }
}

// A segment touching the ground (or a patch) at both ends: tbf keeps both
// image parts, while sbf(i, i), and so trio, keeps only the end-2 one with
// the centre part.
TEST(Tbf, ImagesAtBothEnds) {
  auto st = makeState();
  addSegment(*st, 0, 0, 0, 0.1, 0, 0, 0.001);
  st->data.conn1[1] = 1;
  st->data.connpat2[1] = 2;
  tbf(*st, 1, 1);
  ASSERT_EQ(st->segj.nbf, 3);
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(st->segj.bfseg[p], 1);
  double a, b, c;
  sbf(*st, 1, 1, a, b, c);
  EXPECT_DOUBLE_EQ(a, st->segj.bfa[2] + st->segj.bfa[3]);
  EXPECT_DOUBLE_EQ(b, st->segj.bfb[2] + st->segj.bfb[3]);
  EXPECT_DOUBLE_EQ(c, st->segj.bfc[2] + st->segj.bfc[3]);
  trio(*st, 1);
  ASSERT_EQ(st->segj.nbf, 1);
  EXPECT_EQ(st->segj.bfa[1], a);
}

// trio(j) is the transpose of the tbf collection: for a small structure with
// a ring, a ground end and a patch end, the part of basis function i on j
// (tbf with the end cap, as sbf uses it) equals trio(j)'s entry for i.
TEST(Trio, TransposeOfTbf) {
  auto st = makeState();
  addSegment(*st, 0, 0, 0, 0, 0, 0.1, 0.001);        // 1: end 1 on ground
  addSegment(*st, 0, 0, 0.1, 0.1, 0, 0.1, 0.002);    // 2
  addSegment(*st, 0, 0, 0.1, 0, 0.1, 0.1, 0.001);    // 3
  addSegment(*st, 0, 0, 0.1, 0, 0, 0.2, 0.003);      // 4
  addSegment(*st, 0.1, 0, 0.1, 0.2, 0, 0.1, 0.002);  // 5: end 2 on a patch
  Data& d = st->data;
  d.conn1[1] = 1;
  d.conn2[1] = 2;  // ring 1(end 2) -> 2(end 1) -> 3(end 1) -> 4(end 1) -> 1
  d.conn1[2] = -3;
  d.conn1[3] = -4;
  d.conn1[4] = 1;
  d.conn2[2] = 5;
  d.conn1[5] = 2;
  d.connpat2[5] = 1;
  for (int j = 1; j <= d.nseg; ++j) {
    trio(*st, j);
    const Segj col = st->segj;
    int found = 0;
    for (int i = 1; i <= d.nseg; ++i) {
      tbf(*st, i, 1);
      const Coef want = partOn(st->segj, j);
      bool present = false;
      for (int p = 1; p <= st->segj.nbf; ++p) present = present || st->segj.bfseg[p] == j;
      if (!present) continue;
      ++found;
      int at = 0;
      for (int p = 1; p <= col.nbf; ++p) {
        if (col.bfseg[p] == i) at = p;
      }
      ASSERT_NE(at, 0) << "basis " << i << " missing from trio(" << j << ")";
      EXPECT_NEAR(col.bfa[at], want.a, 1e-14) << i << " on " << j;
      EXPECT_NEAR(col.bfb[at], want.b, 1e-13) << i << " on " << j;
      EXPECT_NEAR(col.bfc[at], want.c, 1e-13) << i << " on " << j;
    }
    EXPECT_EQ(found, col.nbf) << "trio(" << j << ")";
    EXPECT_EQ(col.bfseg[col.nbf], j);
  }
}

// A broken ring (a zero code met inside it) and a ring with more members
// than one basis function holds stop the run with the operation's own line.
TEST(Basis, ConnectionErrors) {
  auto st = makeState();
  addSegment(*st, 0, 0, 0, 0, 0, 0.1, 0.001);
  addSegment(*st, 0, 0, 0, 0.1, 0, 0, 0.001);
  addSegment(*st, 0, 0, 0, 0, 0.1, 0, 0.001);
  st->data.conn1[1] = -2;
  st->data.conn1[2] = -3;  // segment 3's end 1 does not lead back: broken
  EXPECT_THROW(tbf(*st, 1, 1), RunStop);
  EXPECT_EQ(listingOf(*st).lines().back(), " TBF - SEGMENT CONNECTION ERROR FOR SEGMENT    1");
  double a, b, c;
  EXPECT_THROW(sbf(*st, 1, 2, a, b, c), RunStop);
  EXPECT_EQ(listingOf(*st).lines().back(), " SBF - SEGMENT CONNECTION ERROR FOR SEGMENT    1");
  EXPECT_THROW(trio(*st, 1), RunStop);
  EXPECT_EQ(listingOf(*st).lines().back(), " TRIO - SEGMENT CONNENTION ERROR FOR SEGMENT    1");
}

// n segments whose ends 1 all meet at one point, ring 1 -> 2 -> ... -> n -> 1.
std::unique_ptr<State> star(int n) {
  auto st = makeState();
  for (int j = 1; j <= n; ++j) {
    const double t = 6.283185307179586 * j / n;
    addSegment(*st, 0, 0, 0, 0.1 * std::cos(t), 0.1 * std::sin(t), 0.01, 0.0001);
    st->data.conn1[j] = -(j % n + 1);
  }
  return st;
}

TEST(Basis, LargestJunction) {
  auto ok = star(361);  // 360 neighbours and the centre: the largest basis function
  tbf(*ok, 1, 1);
  EXPECT_EQ(ok->segj.nbf, 361);
  EXPECT_EQ(ok->segj.bfseg[360], 361);
  trio(*ok, 5);
  EXPECT_EQ(ok->segj.nbf, 361);

  auto big = star(362);
  EXPECT_THROW(tbf(*big, 7, 1), RunStop);
  EXPECT_EQ(listingOf(*big).lines().back(), " TBF - SEGMENT CONNECTION ERROR FOR SEGMENT    7");
  EXPECT_THROW(trio(*big, 9), RunStop);
  EXPECT_EQ(listingOf(*big).lines().back(), " TRIO - SEGMENT CONNENTION ERROR FOR SEGMENT    9");
}

// cabc: the coefficients of every segment are the amplitude-weighted sums
// of the basis functions lying on it, cvec becomes the centre current
// A + C, and patch currents along t1, t2 become Cartesian components (the
// in-place expansion from the last patch down reads every input first).
TEST(Cabc, CoefficientsCentreCurrentsAndPatches) {
  auto st = makeState();
  addSegment(*st, 0, 0, 0, 0, 0, 0.1, 0.002);
  addSegment(*st, 0, 0, 0.1, 0, 0, 0.2, 0.002);
  Data& d = st->data;
  d.conn2[1] = 2;
  d.conn1[2] = 1;
  d.npat = 2;
  const double t1[2][3] = {{1, 0, 0}, {0, 0.6, 0.8}};
  const double t2[2][3] = {{0, 1, 0}, {0, -0.8, 0.6}};
  for (int p = 1; p <= 2; ++p) {
    const int q = d.patchSlot(p);
    d.tan1x(q) = t1[p - 1][0];
    d.tan1y(q) = t1[p - 1][1];
    d.tan1z(q) = t1[p - 1][2];
    d.tan2x[q] = t2[p - 1][0];
    d.tan2y[q] = t2[p - 1][1];
    d.tan2z[q] = t2[p - 1][2];
  }
  const cx amp[2] = {cx(1.0, 0.5), cx(-0.25, 2.0)};
  const cx jp[4] = {cx(1, 1), cx(2, 0), cx(0, 3), cx(-1, 0)};
  auto& v = st->crnt.cvec;
  v[1] = amp[0];
  v[2] = amp[1];
  for (int k = 0; k < 4; ++k) v[3 + k] = jp[k];

  cabc(*st, std::span<cx>(v));

  cx a[3], b[3], c[3];
  for (int i = 1; i <= 2; ++i) {
    tbf(*st, i, 1);
    for (int m = 1; m <= 2; ++m) {
      const Coef q = partOn(st->segj, m);
      a[m] += q.a * amp[i - 1];
      b[m] += q.b * amp[i - 1];
      c[m] += q.c * amp[i - 1];
    }
  }
  const Crnt& cr = st->crnt;
  for (int m = 1; m <= 2; ++m) {
    EXPECT_NEAR(cr.ca_re[m], a[m].real(), 1e-13);
    EXPECT_NEAR(cr.ca_im[m], a[m].imag(), 1e-13);
    EXPECT_NEAR(cr.cb_re[m], b[m].real(), 1e-13);
    EXPECT_NEAR(cr.cb_im[m], b[m].imag(), 1e-13);
    EXPECT_NEAR(cr.cc_re[m], c[m].real(), 1e-13);
    EXPECT_NEAR(cr.cc_im[m], c[m].imag(), 1e-13);
    EXPECT_NEAR(std::abs(v[static_cast<std::size_t>(m)] - (a[m] + c[m])), 0.0, 1e-13);
  }
  // Current continuity of the solved current at the junction of 1 and 2.
  const cx i1 = cx(cr.ca_re[1], cr.ca_im[1]) + cx(cr.cb_re[1], cr.cb_im[1]) * std::sin(kPiB * 0.1) +
                cx(cr.cc_re[1], cr.cc_im[1]) * std::cos(kPiB * 0.1);
  const cx i2 = cx(cr.ca_re[2], cr.ca_im[2]) - cx(cr.cb_re[2], cr.cb_im[2]) * std::sin(kPiB * 0.1) +
                cx(cr.cc_re[2], cr.cc_im[2]) * std::cos(kPiB * 0.1);
  EXPECT_NEAR(std::abs(i1 - i2), 0.0, 1e-12);
  // Patches: J = J1 t1 + J2 t2 at positions nseg + 3p - 2 .. nseg + 3p.
  for (int p = 0; p < 2; ++p) {
    for (int x = 0; x < 3; ++x) {
      const cx want = t1[p][x] * jp[2 * p] + t2[p][x] * jp[2 * p + 1];
      EXPECT_EQ(v[static_cast<std::size_t>(2 + 3 * p + 1 + x)], want) << p << " " << x;
    }
  }
}

// A slope-discontinuity source adds its current through the basis function
// of its segment with end 1 taken free; the connection codes are restored.
TEST(Cabc, SlopeDiscontinuitySourceRestoresCodes) {
  auto st = makeState();
  addSegment(*st, 0, 0, 0, 0, 0, 0.1, 0.002);
  addSegment(*st, 0, 0, 0.1, 0, 0, 0.2, 0.002);
  addSegment(*st, 0, 0, 0.2, 0, 0, 0.3, 0.002);
  Data& d = st->data;
  d.wavlen = 2.0;
  d.conn2[1] = 2;
  d.conn1[2] = 1;
  d.conn2[2] = 3;
  d.conn1[3] = 2;
  auto& v = st->crnt.cvec;
  v[1] = v[2] = v[3] = 0.0;
  st->vsorc.nact = 1;
  st->vsorc.actseg[1] = 2;
  st->vsorc.actvolt[1] = {1.0, 0.0};
  cabc(*st, std::span<cx>(v));
  EXPECT_EQ(d.conn1[2], 1);
  EXPECT_EQ(d.conn2[2], 3);
  // Only segment 2 and its end-2 neighbour carry the source current.
  EXPECT_EQ(st->crnt.ca_re[1], 0.0);
  EXPECT_EQ(st->crnt.ca_im[1], 0.0);
  EXPECT_NE(st->crnt.ca_im[2], 0.0);
  EXPECT_NE(st->crnt.ca_im[3], 0.0);
  EXPECT_EQ(st->crnt.ca_re[2], 0.0);  // the source current is imaginary
}

// A straight chain of 29999 equal segments whose last end lies on patch 1
// (slot 30000): every segment number up to the slot capacity is read as a
// segment. The basis function and the trio collection of each segment equal
// those of the same place on a chain of five (the ends, next to them, inner)
// with the numbers shifted, and the extended kernel's end rule sees the
// collinear neighbours. (Read as patch codes, the numbers above 10000 made
// trio stop with a connection error at segment 10001.)
TEST(Basis, SegmentNumbersUpToTheSlotCapacity) {
  auto chain = [](int n) {
    auto st = makeState();
    // The basis functions read lengths, radii and codes alone: the segments
    // may lie on one another.
    for (int i = 1; i <= n; ++i) {
      addSegment(*st, 0, 0, 0, 0, 0, 0.05, 0.001);
      if (i > 1) testing::join(*st, i - 1, i);
    }
    addPatch(*st, 0, 0, 0.05, 1, 0, 0, 0, 1, 0, 1, 0.0001);
    setEndJoin(st->data, n, 2, patchJoin(1));
    return st;
  };
  auto big = chain(29999);
  auto small = chain(5);
  ASSERT_EQ(big->data.patchSlot(1), 30000);
  auto expectSameParts = [](const Segj& b, const Segj& s, int shift, const std::string& what) {
    ASSERT_EQ(b.nbf, s.nbf) << what;
    for (int p = 1; p <= s.nbf; ++p) {
      EXPECT_EQ(b.bfseg[p], s.bfseg[p] + shift) << what << " part " << p;
      EXPECT_EQ(b.bfa[p], s.bfa[p]) << what << " part " << p;
      EXPECT_EQ(b.bfb[p], s.bfb[p]) << what << " part " << p;
      EXPECT_EQ(b.bfc[p], s.bfc[p]) << what << " part " << p;
    }
  };
  const int rows[][2] = {{1, 1},     {2, 2},     {9999, 3},  {10000, 3}, {10001, 3},
                         {10002, 3}, {29997, 3}, {29998, 4}, {29999, 5}};
  for (const auto& row : rows) {
    const int j = row[0], r = row[1];
    const std::string what = "segment " + std::to_string(j);
    tbf(*big, j, 1);
    tbf(*small, r, 1);
    expectSameParts(big->segj, small->segj, j - r, what + " tbf");
    trio(*big, j);
    trio(*small, r);
    expectSameParts(big->segj, small->segj, j - r, what + " trio");
    KernelWork wb, ws;
    wb.dataj.extk = ws.dataj.extk = 1;
    loadWireSource(*big, wb, j);
    loadWireSource(*small, ws, r);
    for (int e = 1; e <= 2; ++e) {
      EXPECT_EQ(extEndCode(big->data, big->angl, wb.dataj, j, e), extEndCode(small->data, small->angl, ws.dataj, r, e))
          << what << " end " << e;
    }
  }
}

}  // namespace
}  // namespace zav
