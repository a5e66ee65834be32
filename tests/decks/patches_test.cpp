// Structures with surface patches, whole runs checked against physics that
// holds whatever our code does: the physical-optics echo of a flat plate,
// image theory (a large plate under a dipole acts as a ground plane; a
// plate over a perfect ground equals the plate and its mirror image in free
// space), symmetry (a structure built by GX or GR is the structure built
// patch by patch), reciprocity across a plate, and energy (the average power
// gain of a lossless antenna). The decks run in-process through the library
// and the numbers are read from its result records (double precision) and,
// for the patterns, from the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "state/numbers.hpp"
#include "support/listing_reader.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

namespace rd = testing::reader;

struct Solved {
  RunResult result;
  rd::Listing listing;
};

Solved solve(const std::string& deck) {
  Solved s;
  s.result = run(deckFromString(deck));
  s.listing.status = s.result.status;
  s.listing.lines = testing::crlfLines(s.result.listing);
  EXPECT_EQ(s.result.status, 0) << s.result.listing.substr(s.result.listing.size() > 600 ? s.result.listing.size() - 600
                                                                                         : 0);
  return s;
}

std::string num(double x) {
  std::ostringstream o;
  o.precision(10);
  o << x;
  return o.str();
}

// An n x n grid of patches on the square of side `side` centred on the
// origin at height z (SM and its SC card).
std::string plate(int n, double side, double z = 0.0) {
  const std::string h = num(side / 2), m = num(-side / 2), zz = num(z);
  return "SM " + std::to_string(n) + " " + std::to_string(n) + " " + m + " " + m + " " + zz + " " + h + " " + m + " " +
         zz + "\nSC 0 0 " + h + " " + h + " " + zz + "\n";
}

// The deck text around a geometry: 299.8 MHz (wavelength 1 m), control
// cards `controls`.
std::string deck(const std::string& geometry, const std::string& ge, const std::string& controls) {
  return "CM patch structure\nCE\n" + geometry + ge + "\nFR 0 1 0 0 299.8\n" + controls + "EN\n";
}

// Input impedance of the 1-volt source on segment `seg` of the first
// excitation's currents.
cx impedance(const Solved& s, int seg) {
  const auto& c = s.result.records.currents.at(0);
  return 1.0 / c.segments.at(static_cast<std::size_t>(seg - 1)).current.value;
}

// The total gain (dB) of the first pattern line.
double firstTotalGain(const Solved& s) {
  const auto t = rd::patternTables(s.listing);
  EXPECT_FALSE(t.empty());
  return t.empty() || t[0].empty() ? std::nan("") : t[0][0].gain[2];
}

// A flat plate lit at normal incidence (EX 1, theta 0) echoes, in physical
// optics, sigma = 4 pi A^2 / lambda^2. The patch equations give a flat
// plate exactly the physical-optics current 2 n x H (coplanar patches do
// not couple), so the backscatter (RP at theta 0) is the optics value for
// every grid, to the listed 0.01 dB: 1 wavelength side, 4 x 4 and 8 x 8
// patches, 10.99 dB; 2 wavelengths, 8 x 8 and 12 x 12, 23.03 dB.
TEST(PatchRuns, PlateBackscatterIsThePhysicalOpticsEcho) {
  const double pi = std::acos(-1.0);
  struct Row {
    int n;
    double side;
  };
  for (const Row r : {Row{4, 1.0}, Row{8, 1.0}, Row{8, 2.0}, Row{12, 2.0}}) {
    const Solved s = solve(deck(plate(r.n, r.side), "GE 0", "EX 1 1 1 0 0 0 0\nRP 0 1 1 1000 0 0 0 0\n"));
    const double area = r.side * r.side;
    EXPECT_NEAR(firstTotalGain(s), 10.0 * std::log10(4.0 * pi * area * area), 0.011) << r.n << " " << r.side;
  }
}

// A half-wave dipole a quarter wavelength above a plate: as the plate grows
// (1, 2, 4 wavelengths, patches of 0.2 wavelength) its impedance tends to
// that over a perfect ground (image theory): 106.75 + j80.15, 103.74 +
// j79.99, 103.17 + j79.86 against 102.92 + j79.76 ohms.
TEST(PatchRuns, DipoleOverAGrowingPlateTendsToItsImage) {
  const std::string dipole = "GW 1 11 -.25 0 .25 .25 0 .25 .001\n";
  const cx ground = impedance(solve(deck(dipole, "GE 0", "GN 1\nEX 0 1 6 0 1\nXQ\n")), 6);
  double last = 1e30;
  for (int side : {1, 2, 4}) {
    const cx z = impedance(solve(deck(dipole + plate(5 * side, side), "GE 0", "EX 0 1 6 0 1\nXQ\n")), 6);
    const double off = std::abs(z - ground) / std::abs(ground);
    EXPECT_LT(off, last) << "side " << side;
    last = off;
  }
  EXPECT_LT(last, 0.003);
}

// A square plate of side `side` at z = 0 graded toward its centre: a square
// of side 0.1 in 13 x 13 patches, then square rings out to 0.3 in patches of
// 0.0125, to 0.6 in 0.025, to 1.2 (or the side) in 0.05 and to the side in
// 0.2 wavelength. Returns the SM cards and the number of patches in n.
std::string gradedPlate(double side, int& n) {
  struct Ring {
    double outer, patch;
  };
  std::vector<Ring> rings{{0.3, 0.0125}, {0.6, 0.025}, {std::min(side, 1.2), 0.05}};
  if (side > 1.2) rings.push_back({side, 0.2});
  const auto sm = [](int nx, int ny, double x1, double y1, double x2, double y2, double x3, double y3) {
    return "SM " + std::to_string(nx) + " " + std::to_string(ny) + " " + num(x1) + " " + num(y1) + " 0 " + num(x2) +
           " " + num(y2) + " 0\nSC 0 0 " + num(x3) + " " + num(y3) + " 0\n";
  };
  std::string g = sm(13, 13, -0.05, -0.05, 0.05, -0.05, 0.05, 0.05);
  n = 13 * 13;
  double b = 0.05;  // half side of what is already covered
  for (const Ring& r : rings) {
    const double a = r.outer / 2;
    const int m = static_cast<int>(std::lround((a - b) / r.patch));
    const int k = static_cast<int>(std::lround(2 * a / r.patch));
    const int kc = static_cast<int>(std::lround(2 * b / r.patch));
    g += sm(k, m, -a, -a, a, -a, a, -b) + sm(k, m, -a, b, a, b, a, a);      // the strips below and above
    g += sm(m, kc, -a, -b, -b, -b, -b, b) + sm(m, kc, b, -b, a, -b, a, b);  // left and right
    n += 2 * k * m + 2 * m * kc;
    b = a;
  }
  return g;
}

// A quarter-wave monopole (5 segments of 0.05 wavelength) joined to the
// centre of a plate (the centre patch divided into four at the junction).
// The junction treats the patches around the wire as point sources, so its
// error is set by the size of those patches against the joined segment: it
// vanishes only when they are several times shorter than the segment. A
// plate graded toward the wire (patches of 0.0077 at the junction) gives,
// for sides of 1, 2 and 4 wavelengths, 42.57 + j24.24, 41.98 + j24.43 and
// 41.86 + j24.43 ohms against 41.82 + j24.53 over a perfect ground: 1.7 %,
// 0.4 % and 0.24 % off. (Uniform patches of 0.2 wavelength, four times the
// segment, leave the reactance 15 ohms low for every side: 40.72 + j6.55,
// 40.14 + j10.41, 39.96 + j8.89; a closed box of such patches under the
// wire does the same, and the box graded like this plate does not.) The
// current is continuous through the junction: the current density on the
// four sub-patches, times the circumference 2 pi rho at their centres,
// is the wire's base current; along the wire the current falls off as
// over the ground. The average power gain over the sphere (5-degree grid)
// tends to 1 as the plate grows: 0.883, 0.943, 0.966 (the patch equations
// give an open plate its optics current, which does not conserve power at
// the edges; a closed box graded the same way gives 0.940 and 0.994 for
// sides of 1 and 2). One case per side, each with the bounds of its side
// (the bounds of the sides do not overlap, so they also hold the order).
struct GrowingPlate {
  double side;
  double impedance_off;  // largest relative distance from the impedance over the ground
  double gain;           // average power gain over the sphere, to 0.01
};

void PrintTo(const GrowingPlate& p, std::ostream* os) { *os << "side " << p.side; }

class MonopoleOnAGrowingPlate : public ::testing::TestWithParam<GrowingPlate> {};

TEST_P(MonopoleOnAGrowingPlate, TendsToItsImage) {
  const GrowingPlate& p = GetParam();
  const double pi = std::acos(-1.0);
  const std::string mono = "GW 1 5 0 0 0 0 0 .25 .001\n";
  const Solved g = solve(deck(mono, "GE 1", "GN 1\nEX 0 1 1 0 1\nXQ\n"));
  const cx ground = impedance(g, 1);
  const auto& overGround = g.result.records.currents.at(0).segments;
  int n = 0;
  const std::string plateCards = gradedPlate(p.side, n);
  const Solved s = solve(deck(mono + plateCards, "GE 0", "EX 0 1 1 0 1\nRP 0 37 72 1001 0 0 5 5\n"));
  const cx z = impedance(s, 1);
  EXPECT_LT(std::abs(z - ground) / std::abs(ground), p.impedance_off) << z;

  const auto& c = s.result.records.currents.at(0);
  ASSERT_EQ(c.patches.size(), static_cast<std::size_t>(n + 3));
  const double base = c.segments[0].current.magnitude;
  for (std::size_t k = 1; k < 5; ++k) {
    EXPECT_NEAR(c.segments[k].current.magnitude / base,
                overGround[k].current.magnitude / overGround[0].current.magnitude, 0.01)
        << "segment " << k + 1;
  }
  // The four sub-patches of the centre patch are the patches nearest the
  // wire (their centres 0.0027 from it; the next are 0.0077 away).
  int subPatches = 0;
  for (const PatchCurrent& q : c.patches) {
    const double rho = std::hypot(q.x, q.y);
    if (rho > 0.004) continue;
    ++subPatches;
    const double density = std::sqrt(std::norm(q.ex) + std::norm(q.ey) + std::norm(q.ez));
    EXPECT_NEAR(2 * pi * rho * density / base, 1.0, 0.02) << "patch " << q.patch;
  }
  EXPECT_EQ(subPatches, 4);
  const auto avg = rd::averageGains(s.listing);
  ASSERT_EQ(avg.size(), 1u);
  EXPECT_NEAR(avg[0], p.gain, 0.01);
}

INSTANTIATE_TEST_SUITE_P(PatchRuns, MonopoleOnAGrowingPlate,
                         ::testing::Values(GrowingPlate{1.0, 0.02, 0.883}, GrowingPlate{2.0, 0.006, 0.943},
                                           GrowingPlate{4.0, 0.003, 0.966}),
                         [](const ::testing::TestParamInfo<GrowingPlate>& i) {
                           return "Side" + std::to_string(static_cast<int>(i.param.side));
                         });

// A lossless dipole over a 2-wavelength plate radiates its input power:
// the average power gain over the sphere (5-degree grid, whose own error is
// 0.5 % for the dipole alone) is 0.9985.
TEST(PatchRuns, AveragePowerGainOfADipoleOverAPlateIsOne) {
  const Solved s = solve(
      deck("GW 1 11 -.25 0 .25 .25 0 .25 .001\n" + plate(10, 2.0), "GE 0", "EX 0 1 6 0 1\nRP 0 37 72 1001 0 0 5 5\n"));
  const auto avg = rd::averageGains(s.listing);
  ASSERT_EQ(avg.size(), 1u);
  EXPECT_NEAR(avg[0], 1.0, 0.01);
}

// The patch currents of a run matched by centre: every patch of `a` has one
// of `b` at the same centre with the same Cartesian current, to `rel` of
// the largest current.
void expectSamePatchCurrents(const CurrentsRecord& a, const CurrentsRecord& b, double rel) {
  ASSERT_EQ(a.patches.size(), b.patches.size());
  double big = 0.0;
  for (const PatchCurrent& p : b.patches) big = std::max(big, std::abs(p.ex) + std::abs(p.ey) + std::abs(p.ez));
  for (const PatchCurrent& p : a.patches) {
    const PatchCurrent* q = nullptr;
    for (const PatchCurrent& c : b.patches) {
      if (std::abs(c.x - p.x) + std::abs(c.y - p.y) + std::abs(c.z - p.z) < 1e-9) q = &c;
    }
    ASSERT_NE(q, nullptr) << "no patch at " << p.x << " " << p.y << " " << p.z;
    EXPECT_LT(std::abs(p.ex - q->ex) + std::abs(p.ey - q->ey) + std::abs(p.ez - q->ez), rel * big)
        << "patch " << p.patch;
  }
}

void expectSameSegmentCurrents(const CurrentsRecord& a, const CurrentsRecord& b, double rel) {
  ASSERT_EQ(a.segments.size(), b.segments.size());
  double big = 0.0;
  for (const SegmentCurrent& s : b.segments) big = std::max(big, s.current.magnitude);
  for (std::size_t k = 0; k < a.segments.size(); ++k) {
    EXPECT_LT(std::abs(a.segments[k].current.value - b.segments[k].current.value), rel * big) << "segment " << k + 1;
  }
}

// A quarter plate of 3 x 3 patches with a tilted wire, completed by GX
// (reflections in x = 0 and y = 0) or GR (four quarter turns about z), and
// solved in symmetry modes, against the same plate and wires built patch by
// patch (SM 6 x 6) and wire by wire and solved as one: the same impedance
// and currents, to 1e-6. One source, on the first wire only, so every
// mode is excited.
TEST(PatchRuns, SymmetricStructuresEqualThemBuiltPatchByPatch) {
  const std::string quarter = "GW 1 5 .15 .12 .1 .17 .1 .4 .001\nSM 3 3 0 0 0 .3 0 0\nSC 0 0 .3 .3 0\n";
  struct Case {
    const char* name;
    std::string sym, plain;
  };
  const Case cases[] = {
      {"GX", quarter + "GX 10 110\n",
       "GW 1 5 .15 .12 .1 .17 .1 .4 .001\nGW 11 5 .15 -.12 .1 .17 -.1 .4 .001\n"
       "GW 21 5 -.15 .12 .1 -.17 .1 .4 .001\nGW 31 5 -.15 -.12 .1 -.17 -.1 .4 .001\n" +
           plate(6, 0.6)},
      {"GR", quarter + "GR 100 4\n",
       "GW 1 5 .15 .12 .1 .17 .1 .4 .001\nGW 101 5 -.12 .15 .1 -.1 .17 .4 .001\n"
       "GW 201 5 -.15 -.12 .1 -.17 -.1 .4 .001\nGW 301 5 .12 -.15 .1 .1 -.17 .4 .001\n" +
           plate(6, 0.6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Solved a = solve(deck(c.sym, "GE 0", "EX 0 1 3 0 1\nXQ\n"));
    const Solved b = solve(deck(c.plain, "GE 0", "EX 0 1 3 0 1\nXQ\n"));
    ASSERT_FALSE(a.listing.find("SYMMETRIC CELL=    5").empty());
    const cx za = impedance(a, 3), zb = impedance(b, 3);
    EXPECT_LT(std::abs(za - zb), 1e-6 * std::abs(zb)) << za << " " << zb;
    expectSameSegmentCurrents(a.result.records.currents.at(0), b.result.records.currents.at(0), 1e-6);
    expectSamePatchCurrents(a.result.records.currents.at(0), b.result.records.currents.at(0), 1e-6);
  }
}

// A closed box of patches (side 0.4 wavelength, n x n patches a face, the
// normals outward) with a dipole on either side: driving either one, the
// current it causes in the other, shorted, is the same. The patch
// equations hold on closed surfaces, and their discretisation is not
// symmetric, so the two mutual admittances agree to the discretisation
// error, which falls as the patches shrink: 3 x 3 a face, 4.8297e-4 -
// j3.6552e-4 and 4.9166e-4 - j3.6522e-4 (1.4 %); 5 x 5, 5.3483e-4 -
// j3.0106e-4 and 5.3949e-4 - j3.0028e-4 (0.8 %).
TEST(PatchRuns, MutualAdmittanceAcrossABoxIsReciprocal) {
  auto face = [](int n, const char* c1, const char* c2, const char* c3) {
    return "SM " + std::to_string(n) + " " + std::to_string(n) + " " + c1 + " " + c2 + "\nSC 0 0 " + c3 + "\n";
  };
  double last = 1.0;
  for (int n : {3, 5}) {
    const std::string box =
        face(n, "-.2 -.2 .2", ".2 -.2 .2", ".2 .2 .2") + face(n, "-.2 -.2 -.2", "-.2 .2 -.2", ".2 .2 -.2") +
        face(n, ".2 -.2 -.2", ".2 .2 -.2", ".2 .2 .2") + face(n, "-.2 -.2 -.2", "-.2 -.2 .2", "-.2 .2 .2") +
        face(n, "-.2 .2 -.2", "-.2 .2 .2", ".2 .2 .2") + face(n, "-.2 -.2 -.2", ".2 -.2 -.2", ".2 -.2 .2");
    const std::string g = "GW 1 11 -.25 .05 .4 .25 .05 .4 .001\nGW 2 11 .1 -.2 -.45 -.05 .25 -.45 .001\n" + box;
    const Solved one = solve(deck(g, "GE 0", "EX 0 1 6 0 1\nXQ\n"));
    const Solved two = solve(deck(g, "GE 0", "EX 0 2 6 0 1\nXQ\n"));
    const cx y21 = one.result.records.currents.at(0).segments.at(16).current.value;
    const cx y12 = two.result.records.currents.at(0).segments.at(5).current.value;
    const double off = std::abs(y21 - y12) / std::abs(y21);
    EXPECT_LT(off, 0.02) << n << ": " << y21 << " " << y12;
    EXPECT_LT(off, last) << n;
    last = off;
  }
}

// A dipole above a plate over a perfect ground equals, in free space, the
// dipole and plate with their mirror images made by GX in z = 0 (the image
// dipole driven with the opposite voltage, since a horizontal current
// images reversed; the image patches face down, as their normal sign says).
TEST(PatchRuns, PlateOverAPerfectGroundEqualsItAndItsImage) {
  const std::string above = "GW 1 11 -.25 .05 .45 .25 .05 .45 .001\n" + plate(4, 0.6, 0.2);
  const Solved g = solve(deck(above, "GE 0", "GN 1\nEX 0 1 6 0 1\nXQ\n"));
  const Solved f = solve(deck(above + "GX 1 001\n", "GE 0", "EX 0 1 6 0 1\nEX 0 2 6 0 -1\nXQ\n"));
  const cx zg = impedance(g, 6), zf = impedance(f, 6);
  EXPECT_LT(std::abs(zg - zf), 1e-6 * std::abs(zf)) << zg << " " << zf;
  const auto& cg = g.result.records.currents.at(0);
  const auto& cf = f.result.records.currents.at(0);
  ASSERT_EQ(cf.segments.size(), 2 * cg.segments.size());
  ASSERT_EQ(cf.patches.size(), 2 * cg.patches.size());
  for (std::size_t k = 0; k < cg.segments.size(); ++k) {
    EXPECT_LT(std::abs(cg.segments[k].current.value - cf.segments[k].current.value),
              1e-6 * cf.segments[5].current.magnitude);
  }
  double big = 0.0;
  for (const PatchCurrent& p : cf.patches) big = std::max(big, std::abs(p.ex) + std::abs(p.ey) + std::abs(p.ez));
  for (std::size_t p = 0; p < cg.patches.size(); ++p) {
    const PatchCurrent &a = cg.patches[p], &b = cf.patches[p];
    EXPECT_LT(std::abs(a.ex - b.ex) + std::abs(a.ey - b.ey) + std::abs(a.ez - b.ez), 1e-6 * big) << p + 1;
  }
}

}  // namespace
}  // namespace zav
