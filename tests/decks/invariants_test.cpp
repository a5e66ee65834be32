// Physical invariants of whole runs: decks of tests/decks/invariants run
// through zav2d, the numbers read back from the listing. Every relation
// checked here holds for the physics whatever our code does: image theory,
// symmetry, reciprocity, superposition, energy conservation and what a
// half-wave line does to its load.
//
// Precision: the listing prints impedances, admittances, voltages, port
// currents and powers with six significant digits (1P,E12.5) and segment
// currents with five (1P,E12.4); the power budget with five. No more
// precise read-back of these numbers exists yet (the plot file carries no
// current records so far), so "equal" below means equal to one unit of the
// last printed digit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

#include "state/numbers.hpp"
#include "support/listing_reader.hpp"

namespace zav::testing::reader {
namespace {

class Invariants : public DeckFixture {
 protected:
  Listing deck(const std::string& name) {
    Listing l = runDeck("tests/decks/invariants/" + name);
    EXPECT_EQ(l.status, 0) << name;
    EXPECT_FALSE(l.find("RUN TIME =").empty()) << name << " did not run to its end";
    return l;
  }
};

void expectSameCurrents(const std::vector<CurrentRow>& a, const std::vector<CurrentRow>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].seg, b[k].seg);
    EXPECT_EQ(a[k].tag, b[k].tag) << "segment " << a[k].seg;
    EXPECT_TRUE(samePrinted(a[k].i, b[k].i, 5)) << "segment " << a[k].seg;
  }
}

void expectSamePorts(const std::vector<PortRow>& a, const std::vector<PortRow>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].seg, b[k].seg);
    EXPECT_TRUE(samePrinted(a[k].v, b[k].v, 6)) << "segment " << a[k].seg;
    EXPECT_TRUE(samePrinted(a[k].i, b[k].i, 6)) << "segment " << a[k].seg;
    EXPECT_TRUE(samePrinted(a[k].z, b[k].z, 6)) << "segment " << a[k].seg;
    EXPECT_TRUE(samePrinted(a[k].p, b[k].p, 6)) << "segment " << a[k].seg;
  }
}

// A monopole of N segments on a perfect ground is the upper half of the
// 2N-segment dipole fed by equal sources on its two centre segments: the
// image of the base source is the second centre source. So the monopole's
// impedance is each of the dipole's two, and the monopole's currents are
// those of the dipole's upper half. A wire of any direction above the
// ground has as image the wire with its end heights negated carrying the
// opposite current along it.
TEST_F(Invariants, WiresOnAPerfectGroundEqualThemAndTheirImagesInFreeSpace) {
  const Listing l = deck("image.deck");
  ASSERT_EQ(l.find("PERFECT GROUND").size(), 2u);
  const auto in = inputTables(l);
  const auto cur = currentTables(l);
  ASSERT_EQ(in.size(), 4u);
  ASSERT_EQ(cur.size(), 4u);
  ASSERT_EQ(in[0].size(), 1u);
  ASSERT_EQ(in[1].size(), 2u);
  const PortRow& mono = in[0][0];
  EXPECT_EQ(mono.seg, 1);
  for (const PortRow& d : in[1]) {
    EXPECT_TRUE(samePrinted(d.z, mono.z, 6)) << "source on segment " << d.seg;
    EXPECT_TRUE(samePrinted(d.i, mono.i, 6)) << "source on segment " << d.seg;
  }
  EXPECT_EQ(in[1][0].seg, 8);
  EXPECT_EQ(in[1][1].seg, 9);
  ASSERT_EQ(cur[0].size(), 8u);
  ASSERT_EQ(cur[1].size(), 16u);
  for (std::size_t k = 0; k < 8; ++k) {
    const CurrentRow& m = cur[0][k];
    const CurrentRow& upper = cur[1][8 + k];
    const CurrentRow& lower = cur[1][7 - k];
    EXPECT_NEAR(m.z, upper.z, 1e-4);
    EXPECT_TRUE(samePrinted(m.i, upper.i, 5)) << "monopole segment " << k + 1;
    EXPECT_TRUE(samePrinted(lower.i, upper.i, 5)) << "dipole segment " << 8 - k;
  }
  // The dipole takes twice the monopole's power from its two sources.
  const auto b = budgets(l);
  ASSERT_EQ(b.size(), 4u);
  EXPECT_NEAR(b[1].in, 2.0 * b[0].in, 2.0 * printedUnit(b[1].in, 5));

  // Over the upper half space (the pattern cards average theta 0 to 90
  // degrees) the field over the ground is that of the free-space pair,
  // whose input power is twice as large: the average gains are in the
  // ratio 2, and the monopole's, whose power all goes up, is 2.
  const auto g = averageGains(l);
  ASSERT_EQ(g.size(), 4u);
  EXPECT_NEAR(g[0], 2.0 * g[1], 2.0 * printedUnit(g[0], 6));
  EXPECT_NEAR(g[2], 2.0 * g[3], 2.0 * printedUnit(g[2], 6));
  EXPECT_NEAR(g[0], 2.0, 5e-3 * 2.0);

  // The slanted dipole over the ground and beside its image.
  ASSERT_EQ(in[2].size(), 1u);
  ASSERT_EQ(in[3].size(), 2u);
  EXPECT_EQ(in[3][1].seg, 17);
  for (const PortRow& d : in[3]) {
    EXPECT_TRUE(samePrinted(d.z, in[2][0].z, 6)) << "source on segment " << d.seg;
  }
  ASSERT_EQ(cur[2].size(), 11u);
  ASSERT_EQ(cur[3].size(), 22u);
  for (std::size_t k = 0; k < 11; ++k) {
    EXPECT_TRUE(samePrinted(cur[3][k].i, cur[2][k].i, 5)) << "segment " << k + 1;
    EXPECT_TRUE(samePrinted(cur[3][11 + k].i, -cur[2][k].i, 5)) << "image of " << k + 1;
  }
}

// A structure made by GR or GX is solved cell by cell through the symmetry
// transform; the same wires given one by one are solved as one matrix. The
// sources sit on one cell only, so the symmetric solution must also carry
// the excitation that is not symmetric.
TEST_F(Invariants, SymmetryCardsGiveTheSameSolutionAsTheWiresOneByOne) {
  const Listing l = deck("symmetry.deck");
  const auto flags = l.find("TOTAL SEGMENTS USED=");
  ASSERT_EQ(flags.size(), 8u);
  struct Case {
    const char* what;
    std::size_t symmetric, plain;
    const char* symmetricLine;
  };
  const Case cases[] = {
      {"GR, six cells", 0, 1,
       "   TOTAL SEGMENTS USED=   42     NO. SEG. IN A SYMMETRIC CELL=    7     SYMMETRY FLAG= -1"},
      {"GX 110, four cells", 2, 3,
       "   TOTAL SEGMENTS USED=   28     NO. SEG. IN A SYMMETRIC CELL=    7     SYMMETRY FLAG=  1"},
      {"GR with a load on the first cell", 4, 5,
       "   TOTAL SEGMENTS USED=   42     NO. SEG. IN A SYMMETRIC CELL=    7     SYMMETRY FLAG= -1"},
      {"GR over a perfect ground", 6, 7,
       "   TOTAL SEGMENTS USED=   42     NO. SEG. IN A SYMMETRIC CELL=    7     SYMMETRY FLAG= -1"},
  };
  const auto in = inputTables(l);
  const auto cur = currentTables(l);
  const auto b = budgets(l);
  ASSERT_EQ(in.size(), 8u);
  ASSERT_EQ(cur.size(), 8u);
  ASSERT_EQ(b.size(), 8u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(l.lines[flags[c.symmetric]], c.symmetricLine);
    EXPECT_NE(l.lines[flags[c.plain]].find("SYMMETRY FLAG=  0"), std::string::npos);
    expectSamePorts(in[c.symmetric], in[c.plain]);
    expectSameCurrents(cur[c.symmetric], cur[c.plain]);
    EXPECT_EQ(b[c.symmetric].loss, b[c.plain].loss);
  }
  // The load of the first cell is on all six: the loss of six loads.
  EXPECT_GT(b[4].loss, 0.0);
  double loss = 0;
  for (const CurrentRow& r : cur[5]) {
    if ((r.seg - 2) % 7 == 0) loss += 0.5 * 50.0 * r.mag * r.mag;
  }
  EXPECT_NEAR(b[4].loss, loss, 2.0 * printedUnit(loss, 5));
}

// Half-wave dipoles of 11, 21 and 41 segments, radius 0.001 wavelength.
TEST_F(Invariants, HalfWaveDipoleResistanceSymmetryAndConvergence) {
  const Listing l = deck("dipoles.deck");
  const auto in = inputTables(l);
  const auto cur = currentTables(l);
  ASSERT_EQ(in.size(), 3u);
  ASSERT_EQ(cur.size(), 3u);
  const int n[] = {11, 21, 41};
  cx z[3];
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(n[k]);
    ASSERT_EQ(in[k].size(), 1u);
    EXPECT_EQ(in[k][0].seg, (n[k] + 1) / 2);
    z[k] = in[k][0].z;
    EXPECT_GT(z[k].real(), 70.0);
    EXPECT_LT(z[k].real(), 90.0);
    // Z = V / I with V = 1: the printed impedance and current agree.
    EXPECT_NEAR(std::abs(z[k] * in[k][0].i - 1.0), 0.0, 2e-5);
    const auto& rows = cur[k];
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(n[k]));
    for (int i = 0; i < n[k]; ++i) {
      const CurrentRow& a = rows[static_cast<std::size_t>(i)];
      const CurrentRow& b = rows[static_cast<std::size_t>(n[k] - 1 - i)];
      EXPECT_NEAR(a.z, -b.z, 1e-4);
      EXPECT_TRUE(samePrinted(a.i, b.i, 5)) << "segments " << i + 1 << " and " << n[k] - i;
    }
    // The feed segment's current is the source current.
    EXPECT_TRUE(samePrinted(rows[static_cast<std::size_t>(n[k] / 2)].i, in[k][0].i, 5));
  }
  const double d1 = std::abs(z[1] - z[0]), d2 = std::abs(z[2] - z[1]);
  EXPECT_LT(d2, d1) << "11 -> 21: " << d1 << " ohms, 21 -> 41: " << d2 << " ohms";
}

// Two unlike coupled dipoles: the driving-point admittance matrix is
// symmetric up to the discretization (point matching is not Galerkin), so
// the asymmetry is small, and feeding either dipole gives the same current
// on the other. Superposition: both fed at once is the sum of each alone.
TEST_F(Invariants, CoupledDipolesAreReciprocal) {
  const Listing l = deck("reciprocity.deck");
  const auto asym = asymmetries(l);
  ASSERT_EQ(asym.size(), 1u);  // only the first excitation asks for it
  EXPECT_GT(asym[0].largest, 0.0);
  EXPECT_LT(asym[0].largest, 1e-2);
  EXPECT_LT(asym[0].rms, 1e-2);
  // With two segments there is one pair: the rms is the largest.
  EXPECT_EQ(asym[0].rms, asym[0].largest);
  EXPECT_EQ(asym[0].segP, 16);
  EXPECT_EQ(asym[0].segQ, 6);

  const auto cur = currentTables(l);
  ASSERT_EQ(cur.size(), 3u);
  for (const auto& t : cur) ASSERT_EQ(t.size(), 20u);
  const std::size_t feed1 = 5, feed2 = 15;  // segments 6 and 16
  const cx y21 = cur[1][feed2].i;           // 1 V on dipole 1, current on dipole 2
  const cx y12 = cur[2][feed1].i;           // 1 V on dipole 2, current on dipole 1
  const double r = std::abs(y21 - y12) / std::abs(y21);
  EXPECT_LT(r, 1e-2) << "Y21 " << y21 << ", Y12 " << y12;
  // The same figure as the report's, within what five printed digits of
  // two nearly equal currents leave of their difference.
  EXPECT_NEAR(r, asym[0].largest, 1e-4);

  for (std::size_t k = 0; k < 20; ++k) {
    const cx sum = cur[1][k].i + cur[2][k].i;
    EXPECT_NEAR(cur[0][k].i.real(), sum.real(), 2.0 * printedUnit(std::abs(sum), 5)) << k + 1;
    EXPECT_NEAR(cur[0][k].i.imag(), sum.imag(), 2.0 * printedUnit(std::abs(sum), 5)) << k + 1;
  }
}

// Input = radiated + structure loss + network loss, each term checked
// against what the other tables show: the input power is the sources'
// power column, a resistor's loss is R |I|^2 / 2 with its segment's
// listed current, and a copper wire's loss is that of the skin-effect
// resistance per metre, 1 / (2 pi a) * sqrt(omega mu0 / (2 sigma)).
TEST_F(Invariants, PowerBudgetAddsUpAndLossesFollowTheLoads) {
  const Listing l = deck("power.deck");
  const auto b = budgets(l);
  const auto in = inputTables(l);
  const auto cur = currentTables(l);
  ASSERT_EQ(b.size(), 5u);
  ASSERT_EQ(in.size(), 5u);
  ASSERT_EQ(cur.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const double unit = printedUnit(b[k].in, 5);
    EXPECT_NEAR(b[k].in, b[k].rad + b[k].loss + b[k].net, 2.0 * unit);
    EXPECT_NEAR(b[k].eff, 100.0 * b[k].rad / b[k].in, 0.01);
    EXPECT_EQ(b[k].net, 0.0);
    ASSERT_EQ(in[k].size(), 1u);
    EXPECT_NEAR(b[k].in, in[k][0].p, unit);
    EXPECT_NEAR(in[k][0].p, 0.5 * in[k][0].i.real(), printedUnit(in[k][0].p, 6));
  }
  // Lossless.
  EXPECT_EQ(b[0].loss, 0.0);
  EXPECT_EQ(b[0].eff, 100.0);
  // 25 ohms on segment 6.
  ASSERT_EQ(cur[1].size(), 21u);
  const double i6 = cur[1][5].mag;
  EXPECT_NEAR(b[1].loss, 0.5 * 25.0 * i6 * i6, 2.0 * printedUnit(b[1].loss, 5));
  // Copper (5.8E7 S/m), radius 3 mm at 100 MHz.
  const double pi = 3.14159265358979323846, sigma = 5.8e7, a = 0.003, omega = 2 * pi * 100e6;
  const double rPerMetre = std::sqrt(omega * 4e-7 * pi / (2 * sigma)) / (2 * pi * a);
  const double wavelength = 299.79998779296875 / 100.0;
  double sum = 0;
  for (const CurrentRow& r : cur[2]) sum += r.len * wavelength * r.mag * r.mag;
  EXPECT_NEAR(b[2].loss, 0.5 * rPerMetre * sum, 5e-3 * b[2].loss);
  // The lower the conductivity, the larger the loss.
  EXPECT_GT(b[2].loss, 0.0);
  EXPECT_LT(b[2].loss, b[3].loss);
  EXPECT_LT(b[3].loss, b[4].loss);
  EXPECT_GT(b[2].eff, b[3].eff);
  EXPECT_GT(b[3].eff, b[4].eff);
  // The far field integrated over the sphere (the average power gain of
  // the pattern cards) is the radiated power over the input: the
  // efficiency. Within 0.5 percent, what the 2-degree averaging grid and
  // the thin-wire model's power balance leave.
  const auto g = averageGains(l);
  ASSERT_EQ(g.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(g[k], b[k].eff / 100.0, 5e-3) << k;
}

// A half-wave line repeats at one end what hangs on the other: the voltage
// at end two is minus that at end one whatever the loads, a shunt moved
// from end two to end one changes nothing, neither does the line's
// impedance, and a lossless line with a shunt conductance G at either end
// dissipates G |V|^2 / 2 with the 1-volt source. Then a 0.3 m line between
// two unfed segments and the NT card holding its admittance matrix give the
// same solution. A crossed half-wave line turns the voltage over once more:
// it is a straight full-wave line.
TEST_F(Invariants, TransmissionLinesAndTheirAdmittanceNetworks) {
  const Listing l = deck("networks.deck");
  const auto in = inputTables(l);
  const auto conn = connectionTables(l);
  const auto cur = currentTables(l);
  const auto b = budgets(l);
  ASSERT_EQ(in.size(), 7u);
  ASSERT_EQ(conn.size(), 7u);
  ASSERT_EQ(cur.size(), 7u);
  ASSERT_EQ(b.size(), 7u);

  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // Connection points: segment 16 (centre of dipole 2), then the source.
    ASSERT_EQ(conn[k].size(), 2u);
    EXPECT_EQ(conn[k][0].seg, 16);
    EXPECT_EQ(conn[k][1].seg, 6);
    // 6.283185308 * 0.5 is pi + 4.1e-10: the line is a hair longer than a
    // half wave, by more for a higher line impedance.
    EXPECT_LT(std::abs(conn[k][0].v + 1.0), 1e-8) << conn[k][0].v;
    EXPECT_NEAR(b[k].net, 0.5 * 0.02, printedUnit(0.01, 5));
    if (k > 0) {
      expectSamePorts(in[k], in[0]);
      expectSameCurrents(cur[k], cur[0]);
    }
  }

  // The 0.3 m line between segments 3 and 16, and its NT twin.
  ASSERT_EQ(conn[3].size(), 2u);  // the source is not a port now
  expectSamePorts(conn[4], conn[3]);
  expectSamePorts(in[4], in[3]);
  expectSameCurrents(cur[4], cur[3]);
  EXPECT_EQ(conn[3][0].seg, 3);
  EXPECT_EQ(conn[3][1].seg, 16);
  for (std::size_t k = 3; k < 5; ++k) {
    SCOPED_TRACE(k);
    // The loss is the shunt's at end two, and what the two unfed ports
    // give the structure, negated.
    const double v2 = std::norm(conn[k][1].v);
    EXPECT_NEAR(b[k].net, 0.5 * 0.01 * v2, 2.0 * printedUnit(b[k].net, 5));
    EXPECT_NEAR(b[k].net, -(conn[k][0].p + conn[k][1].p), 2.0 * printedUnit(b[k].net, 5));
    EXPECT_NEAR(b[k].in, b[k].rad + b[k].loss + b[k].net, 2.0 * printedUnit(b[k].in, 5));
  }

  // Crossed half wave, then straight full wave.
  for (std::size_t k = 5; k < 7; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(conn[k].size(), 2u);
    EXPECT_EQ(conn[k][0].seg, 16);
    EXPECT_LT(std::abs(conn[k][0].v - 1.0), 1e-8) << conn[k][0].v;
    EXPECT_NEAR(b[k].net, 0.5 * 0.02, printedUnit(0.01, 5));
  }
  expectSamePorts(in[6], in[5]);
  expectSamePorts(conn[6], conn[5]);
  expectSameCurrents(cur[6], cur[5]);
}

// The reflection-coefficient ground at its limits: a ground of dielectric
// constant 1 without conductivity is no ground, one of 1E12 S/m is a
// perfect ground, both for the currents and for the pattern above the
// horizon (to 88 degrees; at grazing the limits part).
TEST_F(Invariants, FiniteGroundTendsToFreeSpaceAndToThePerfectGround) {
  const Listing l = deck("ground_limits.deck");
  const auto in = inputTables(l);
  const auto cur = currentTables(l);
  const auto pat = patternTables(l);
  const auto g = averageGains(l);
  ASSERT_EQ(in.size(), 5u);
  ASSERT_EQ(cur.size(), 5u);
  ASSERT_EQ(pat.size(), 5u);
  ASSERT_EQ(g.size(), 5u);
  ASSERT_EQ(l.find("FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION").size(), 3u);
  // rel: the relative deviation the pattern may have beyond the printed
  // digits. Near grazing the almost perfect ground's vertical reflection
  // differs from -1 by about 2 |zsurf| / cos(theta), 7E-6 at 88 degrees
  // with |zsurf| = 1.3E-7 at 1E12 S/m.
  struct Case {
    const char* what;
    std::size_t limit, ground;
    double rel;
  };
  const Case cases[] = {
      {"dielectric constant 1 against free space", 0, 1, 0.0},
      {"1E12 S/m against the perfect ground", 2, 4, 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectSamePorts(in[c.ground], in[c.limit]);
    expectSameCurrents(cur[c.ground], cur[c.limit]);
    ASSERT_EQ(pat[c.ground].size(), 23u * 9u);
    ASSERT_EQ(pat[c.limit].size(), pat[c.ground].size());
    for (std::size_t k = 0; k < pat[c.ground].size(); ++k) {
      const PatternRow& a = pat[c.ground][k];
      const PatternRow& b = pat[c.limit][k];
      EXPECT_EQ(a.theta, b.theta);
      EXPECT_EQ(a.phi, b.phi);
      if (c.rel == 0.0) {
        EXPECT_TRUE(samePrinted(a.ethMag, b.ethMag, 6)) << a.theta << " " << a.phi;
        EXPECT_TRUE(samePrinted(a.ephMag, b.ephMag, 6)) << a.theta << " " << a.phi;
      } else {
        EXPECT_NEAR(a.ethMag, b.ethMag, c.rel * std::max(b.ethMag, b.ephMag)) << a.theta;
        EXPECT_NEAR(a.ephMag, b.ephMag, c.rel * std::max(b.ethMag, b.ephMag)) << a.theta;
      }
      EXPECT_NEAR(a.gain[2], b.gain[2], 0.01) << a.theta << " " << a.phi;
    }
    EXPECT_NEAR(g[c.ground], g[c.limit], std::max(c.rel * g[c.limit], printedUnit(g[c.limit], 6)));
  }
  // 1E10 S/m is not yet quite perfect: one unit of the sixth digit.
  EXPECT_NEAR(std::abs(in[3][0].z - in[2][0].z) / std::abs(in[2][0].z), 0.0, 1e-5);
  EXPECT_FALSE(samePrinted(g[2], g[0], 6));  // the ground does change the pattern
}

// Phase difference a - b in degrees, brought into (-180, 180].
double phaseDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

// 100 wavelengths from a half-wave dipole the near field is the far field:
// E-theta is E transverse to the radius, H-phi is E-theta over the
// free-space impedance. What is left is of the order of 1/kr (0.09 degrees
// of phase at 100 wavelengths) and the dipole's length against the
// distance: magnitudes to 0.1 percent, phases to 0.5 degree.
TEST_F(Invariants, NearFieldFarOutIsTheFarField) {
  const Listing l = deck("near_far.deck");
  const auto e = nearFieldTables(l, "ELECTRIC");
  const auto h = nearFieldTables(l, "MAGNETIC");
  const auto p = patternTables(l);
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(e[0].size(), 2u);
  ASSERT_EQ(h[0].size(), 2u);
  ASSERT_EQ(p[0].size(), 2u);
  const double pi = 3.14159265358979323846;
  for (std::size_t k = 0; k < 2; ++k) {
    const PatternRow& far = p[0][k];
    const FieldRow& en = e[0][k];
    const FieldRow& hn = h[0][k];
    SCOPED_TRACE(far.theta);
    const double th = far.theta * pi / 180.0;
    EXPECT_NEAR(en.x, 100.0 * std::sin(th), 1e-3);
    EXPECT_NEAR(en.z, 100.0 * std::cos(th), 1e-3);
    EXPECT_EQ(far.ephMag, 0.0);
    EXPECT_EQ(en.mag[1], 0.0);
    // E-theta at phi 0 is along (cos theta, 0, -sin theta).
    const double eth = std::hypot(en.mag[0], en.mag[2]);
    EXPECT_NEAR(eth, far.ethMag, 1e-3 * far.ethMag);
    EXPECT_NEAR(en.mag[2], far.ethMag * std::sin(th), 1e-3 * far.ethMag);
    EXPECT_NEAR(en.mag[0], far.ethMag * std::abs(std::cos(th)), 1e-3 * far.ethMag);
    EXPECT_NEAR(phaseDiff(en.phase[2] + 180.0, far.ethPhase), 0.0, 0.5);
    if (std::cos(th) > 0.1) {
      EXPECT_NEAR(phaseDiff(en.phase[0], far.ethPhase), 0.0, 0.5);
    }
    // H-phi at phi 0 is along y.
    EXPECT_EQ(hn.mag[0], 0.0);
    EXPECT_EQ(hn.mag[2], 0.0);
    EXPECT_NEAR(hn.mag[1] * 376.73, far.ethMag, 1e-3 * far.ethMag);
    EXPECT_NEAR(phaseDiff(hn.phase[1], far.ethPhase), 0.0, 0.5);
  }
}

// The example decks run to their end and print every table of what they
// show. Count is the number of times each heading must appear.
struct Heading {
  const char* text;
  std::size_t count;
};
struct Example {
  const char* deck;
  std::size_t segments;
  std::vector<Heading> headings;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.deck; }

class ExampleDecks : public DeckFixture, public ::testing::WithParamInterface<Example> {};

TEST_P(ExampleDecks, RunToTheEndAndPrintEveryTable) {
  const Example& e = GetParam();
  const Listing l = runDeck(std::string("examples/") + e.deck);
  ASSERT_EQ(l.status, 0);
  ASSERT_FALSE(l.lines.empty());
  EXPECT_EQ(l.lines.back().rfind(" RUN TIME =", 0), 0u) << l.lines.back();
  const Heading common[] = {
      {"COORDINATES MUST BE INPUT IN", 1},      {"- - - - SEGMENTATION DATA - - - -", 1},
      {"- - - - - - FREQUENCY - - - - - -", 1}, {"- - - STRUCTURE IMPEDANCE LOADING - - -", 1},
      {"- - - ANTENNA ENVIRONMENT - - -", 1},   {"- - - MATRIX TIMING - - -", 1},
  };
  for (const Heading& h : common) EXPECT_EQ(l.find(h.text).size(), h.count) << h.text;
  for (const Heading& h : e.headings) EXPECT_EQ(l.find(h.text).size(), h.count) << h.text;
  const auto cur = currentTables(l);
  ASSERT_FALSE(cur.empty());
  for (const auto& t : cur) EXPECT_EQ(t.size(), e.segments);
}

const std::vector<Heading> fedHeadings = {
    {"- - - ANTENNA INPUT PARAMETERS - - -", 1},
    {"- - - CURRENTS AND LOCATION - - -", 1},
    {"- - - POWER BUDGET - - -", 1},
};
std::vector<Heading> fedAnd(std::vector<Heading> more) {
  more.insert(more.end(), fedHeadings.begin(), fedHeadings.end());
  return more;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleDecks,
    ::testing::Values(Example{"dipole.deck", 9, fedAnd({{"FREE SPACE", 1}, {"THIS STRUCTURE IS NOT LOADED", 1}})},
                      Example{"yagi.deck", 55,
                              fedAnd({{"THE STRUCTURE HAS BEEN MOVED, MOVE DATA CARD IS -", 1},
                                      {"FREE SPACE", 1},
                                      {"- - - RADIATION PATTERNS - - -", 1},
                                      {"  THETA     PHI        VERT.   HOR.    TOTAL", 1}})},
                      Example{"monopole_radials.deck", 10,
                              // The screen is listed with the environment and again with
                              // the far-field ground of the pattern.
                              fedAnd({{"RADIAL WIRE GROUND SCREEN", 2},
                                      {"- - - FAR FIELD GROUND PARAMETERS - - -", 1},
                                      {"FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION", 1},
                                      {"LOCATION          RESISTANCE   INDUCTANCE  CAPACITANCE", 1},
                                      {"   4.2000E-06", 1},
                                      {"5.8000E+07     WIRE  ", 1},
                                      {"LOADED TWICE - IMPEDANCES ADDED", 1},
                                      {"- - - RADIATION PATTERNS - - -", 1},
                                      {"MAXIMUM RELATIVE ASYMMETRY", 0}})},
                      Example{"networks.deck", 23,
                              fedAnd({{"- - - NETWORK DATA - - -", 1},
                                      {"TRANSMISSION LINE", 1},
                                      {"ADMITTANCE MATRIX ELEMENTS (MHOS)", 1},
                                      {"STRAIGHT", 1},
                                      {"- - - STRUCTURE EXCITATION DATA AT NETWORK CONNECTION POINTS - - -", 1}})},
                      Example{"fields_and_plot.deck", 21,
                              fedAnd({{"- - - NEAR ELECTRIC FIELDS - - -", 1},
                                      {"- - - NEAR MAGNETIC FIELDS - - -", 1},
                                      {"- - - RADIATION PATTERNS - - -", 1},
                                      {"AVERAGE POWER GAIN=", 1},
                                      {"- - - - NORMALIZED GAIN - - - -", 1}})},
                      Example{"plane_wave.deck",
                              11,
                              {{"- - - EXCITATION - - -", 3},
                               {"PLANE WAVE    THETA=", 3},
                               {"- - - CURRENTS AND LOCATION - - -", 3},
                               {"- - - ANTENNA INPUT PARAMETERS - - -", 0},
                               {"- - - POWER BUDGET - - -", 0}}}),
    [](const ::testing::TestParamInfo<Example>& info) {
      std::string name = info.param.deck;
      name = name.substr(0, name.find('.'));
      return name;
    });

// The GM copies of the Yagi's director carry the tags 4 and 5.
TEST_F(ExampleDecks, YagiDirectorCopiesCarryRaisedTags) {
  const Listing l = runDeck("examples/yagi.deck");
  ASSERT_EQ(l.status, 0);
  const auto cur = currentTables(l);
  ASSERT_EQ(cur.size(), 1u);
  ASSERT_EQ(cur[0].size(), 55u);
  for (std::size_t k = 0; k < 55; ++k) {
    EXPECT_EQ(cur[0][k].tag, static_cast<int>(k / 11 + 1)) << "segment " << k + 1;
    EXPECT_NEAR(cur[0][k].x, -0.2 + 0.2 * static_cast<double>(k / 11), 1e-4) << k + 1;
  }
}

}  // namespace
}  // namespace zav::testing::reader
