// Whole runs over the Sommerfeld ground (GN 2), decks of
// tests/decks/sommerfeld and decks the tests write, the numbers read back
// from the listing and held against physics: the limit of a perfect
// conductor (with the surface loss of a good conductor under a low wire),
// the reflection-coefficient method where it is valid (an antenna high
// above the ground), reciprocity, mirror symmetry, a passive antenna that
// takes power at every height, and the runs of a sweep with its tables
// rebuilt at each frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "state/numbers.hpp"
#include "support/listing_reader.hpp"

namespace zav::testing::reader {
namespace {

class SommerfeldDecks : public DeckFixture {
 protected:
  Listing deck(const std::string& name) {
    Listing l = runDeck("tests/decks/sommerfeld/" + name);
    EXPECT_EQ(l.status, 0) << name;
    EXPECT_FALSE(l.find("RUN TIME =").empty()) << name << " did not run to its end";
    return l;
  }
  // The input impedance of each execution (one source each).
  static std::vector<cx> impedances(const Listing& l) {
    std::vector<cx> z;
    for (const auto& t : inputTables(l)) {
      EXPECT_EQ(t.size(), 1u);
      if (!t.empty()) z.push_back(t[0].z);
    }
    return z;
  }
  // A deck of one structure per entry of `heights`: a dipole for 7.1 MHz
  // (half a wavelength, 21 segments, radius 1 mm; or `length` wavelengths
  // and `segs` segments of radius `radius` wavelengths), horizontal along x
  // or vertical, its lowest point h wavelengths above the ground, fed at
  // its centre and solved over each ground card in turn.
  struct Dipole {
    bool horizontal = true;
    double length = 0.5, radius = 0.001 / kLambda;
    int segs = 21;
  };
  static constexpr double kLambda = 299.8 / 7.1;  // metres
  Listing lowDipoles(const Dipole& d, const std::vector<double>& heights, const std::vector<std::string>& grounds) {
    std::string deck;
    char line[160];
    for (const double h : heights) {
      const double z = h * kLambda, half = 0.5 * d.length * kLambda;
      if (d.horizontal) {
        std::snprintf(line, sizeof line, "GW 1 %d %.7f 0 %.7f %.7f 0 %.7f %.6g\n", d.segs, -half, z, half, z,
                      d.radius * kLambda);
      } else {
        std::snprintf(line, sizeof line, "GW 1 %d 0 0 %.7f 0 0 %.7f %.6g\n", d.segs, z, z + 2.0 * half,
                      d.radius * kLambda);
      }
      deck += std::string(deck.empty() ? "" : "NX\n") + "CE\n" + line + "GE 1\nFR 0 1 0 0 7.1\n";
      deck += "EX 0 1 " + std::to_string(d.segs / 2 + 1) + " 0 1\n";
      for (const std::string& g : grounds) deck += g + "\nXQ\n";
    }
    Listing l = runWrittenDeck(deck + "EN\n");
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(inputTables(l).size(), heights.size() * grounds.size());
    return l;
  }
};

// Over a very good conductor (1e8 S/m) the Sommerfeld ground gives the
// impedance of the perfect ground (seen: 1e-5 apart), and sea water
// (80, 5 S/m) is already within 5 %.
TEST_F(SommerfeldDecks, VeryGoodConductorTendsToThePerfectGround) {
  const Listing l = deck("conductor.deck");
  EXPECT_EQ(l.find("PERFECT GROUND").size(), 1u);
  EXPECT_EQ(l.find("FINITE GROUND.  SOMMERFELD SOLUTION").size(), 2u);
  const auto z = impedances(l);
  ASSERT_EQ(z.size(), 3u);
  EXPECT_LT(std::abs(z[1] - z[0]), 1e-4 * std::abs(z[0])) << z[0] << " " << z[1];
  EXPECT_LT(std::abs(z[2] - z[0]), 5e-2 * std::abs(z[0])) << z[0] << " " << z[2];
  EXPECT_GT(std::abs(z[2] - z[0]), std::abs(z[1] - z[0]));
}

// Over a very good conductor (1e8 S/m) close under a wire, the Sommerfeld
// ground is the perfect ground plus the surface loss of the conductor: the
// image current, spread over the ground as (I/pi) h / (x^2 + h^2), meets
// the surface impedance (1 + j) Rs, Rs = sqrt(pi f mu0 / sigma), which
// adds (1 + j) Rs / (2 pi h) times the integral of |I / I0|^2 along the
// wire to the input impedance (the currents of the perfect-ground run).
// Horizontal dipoles from 0.001 to 0.05 wavelength: within 0.5 % of |Z|
// of that sum (seen: 1e-5 at most), and at 0.003 and below, where the loss
// is 1 to 10 times the radiation resistance, the loss itself within 2 %
// (seen: 0.1 %). A vertical dipole, whose image current spreads radially,
// is within 0.5 % of the perfect ground (seen: 1e-6). Before the near
// table, the dipole at 0.005 listed 1.81 + j25.7 ohms for 0.064 + j2.94.
TEST_F(SommerfeldDecks, LowOverAVeryGoodConductorIsThePerfectGroundWithItsSurfaceLoss) {
  const std::vector<std::string> grounds = {"GN 1", "GN 2 0 0 0 13 1e8"};
  const std::vector<double> heights = {0.001, 0.003, 0.01, 0.05};
  const Listing l = lowDipoles({}, heights, grounds);
  const auto in = inputTables(l);
  const auto cur = currentTables(l);
  ASSERT_EQ(cur.size(), 2 * heights.size());
  const double rs = std::sqrt(kPi * 7.1e6 * 4e-7 * kPi / 1e8);
  for (std::size_t k = 0; k < heights.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "horizontal, h = " << heights[k]);
    const cx zp = in[2 * k][0].z, zg = in[2 * k + 1][0].z, i0 = in[2 * k][0].i;
    double integral = 0.0;  // of |I / I0|^2 along the wire, metres
    for (const CurrentRow& c : cur[2 * k]) integral += std::norm(c.i / i0) * c.len * kLambda;
    const cx loss = cx(1.0, 1.0) * rs / (2.0 * kPi * heights[k] * kLambda) * integral;
    EXPECT_LT(std::abs(zg - zp - loss), 5e-3 * std::abs(zp)) << zp << " " << zg << " " << loss;
    if (heights[k] <= 0.003) {
      EXPECT_LT(std::abs(zg - zp - loss), 2e-2 * std::abs(loss)) << zg - zp << " " << loss;
    }
  }
  Dipole vertical;
  vertical.horizontal = false;
  const std::vector<double> low = {0.001, 0.01};
  const auto z = impedances(lowDipoles(vertical, low, grounds));
  ASSERT_EQ(z.size(), 2 * low.size());
  for (std::size_t k = 0; k < low.size(); ++k) {
    EXPECT_LT(std::abs(z[2 * k + 1] - z[2 * k]), 5e-3 * std::abs(z[2 * k])) << "vertical, h = " << low[k];
  }
}

// A passive antenna takes power at every height, down to 0.002 wavelength,
// over grounds from poor soil to a metal, and its impedance is a smooth
// function of the height: the second differences of R and of X over
// heights 0.003 apart keep their sign, or change it once at an inflection.
// Before the near table, the 1e8 S/m ground listed R = -0.054 ohm at 0.011
// wavelength, and the second differences over sea water and wet ground
// changed sign two to three times below 0.03 wavelength. The 0.05-wavelength
// dipole at 0.01 wavelength over the metal took -9.0e-10 W (R = -0.026
// ohm); it takes the perfect-ground power plus the surface loss (seen:
// 7.0e-11 W, against 6.7e-11 W over the perfect ground).
TEST_F(SommerfeldDecks, PassiveAndSmoothDownToAFewThousandthsOfAWavelength) {
  const std::vector<std::string> grounds = {"GN 2 0 0 0 4 0.001", "GN 2 0 0 0 13 0.005", "GN 2 0 0 0 13 0.5",
                                            "GN 2 0 0 0 80 5", "GN 2 0 0 0 13 1e8"};
  std::vector<double> heights;
  for (int k = 0; k <= 10; ++k) heights.push_back(0.002 + 0.003 * k);
  const auto in = inputTables(lowDipoles({}, heights, grounds));
  ASSERT_EQ(in.size(), heights.size() * grounds.size());
  auto signChanges = [](const std::vector<double>& v) {
    int n = 0;
    for (std::size_t i = 1; i < v.size(); ++i) n += v[i] * v[i - 1] < 0.0 ? 1 : 0;
    return n;
  };
  for (std::size_t g = 0; g < grounds.size(); ++g) {
    SCOPED_TRACE(grounds[g]);
    std::vector<cx> z;
    for (std::size_t k = 0; k < heights.size(); ++k) {
      const PortRow& p = in[k * grounds.size() + g][0];
      EXPECT_GT(p.z.real(), 0.0) << "h = " << heights[k];
      EXPECT_GT(p.p, 0.0) << "h = " << heights[k];
      z.push_back(p.z);
    }
    std::vector<double> d2r, d2x;
    for (std::size_t k = 1; k + 1 < z.size(); ++k) {
      const cx d2 = z[k - 1] - 2.0 * z[k] + z[k + 1];
      d2r.push_back(d2.real());
      d2x.push_back(d2.imag());
    }
    EXPECT_LE(signChanges(d2r), 1);
    EXPECT_LE(signChanges(d2x), 1);
  }
  Dipole small;
  small.length = 0.05;
  small.segs = 5;
  small.radius = 1e-4;
  const auto s = inputTables(lowDipoles(small, {0.01}, {"GN 1", "GN 2 0 0 0 13 1e8"}));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_GT(s[1][0].z.real(), s[0][0].z.real());
  EXPECT_LT(s[1][0].z.real(), 1.2 * s[0][0].z.real());
  EXPECT_GT(s[1][0].p, s[0][0].p);
}

// Five wavelengths high the reflection-coefficient approximation is valid:
// the two methods agree to 0.1 % (seen: 0.012 %).
TEST_F(SommerfeldDecks, HighAntennaAgreesWithReflectionCoefficients) {
  const Listing l = deck("high.deck");
  EXPECT_EQ(l.find("FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION").size(), 1u);
  EXPECT_EQ(l.find("FINITE GROUND.  SOMMERFELD SOLUTION").size(), 1u);
  const auto z = impedances(l);
  ASSERT_EQ(z.size(), 2u);
  EXPECT_LT(std::abs(z[1] - z[0]), 1e-3 * std::abs(z[0])) << z[0] << " " << z[1];
}

// A horizontal dipole over average ground at 0.05, 0.1, 0.25, 0.5, 1 and 2
// wavelengths: the difference between the Sommerfeld and the reflection-
// coefficient impedances falls as the height grows (seen: 31 %, 12 %,
// 1.3 %, 1.2 %, 0.29 %, 0.07 % of the reflection-coefficient impedance).
TEST_F(SommerfeldDecks, DifferenceFromReflectionCoefficientsFallsWithHeight) {
  const Listing l = deck("heights.deck");
  const auto z = impedances(l);
  ASSERT_EQ(z.size(), 12u);
  std::vector<double> d;
  for (std::size_t k = 0; k < 12; k += 2) d.push_back(std::abs(z[k + 1] - z[k]) / std::abs(z[k]));
  for (std::size_t k = 1; k < d.size(); ++k) EXPECT_LT(d[k], d[k - 1]) << "height " << k + 1;
  EXPECT_GT(d.front(), 0.1);  // close to the ground the two methods part
  EXPECT_LT(d.back(), 2e-3);  // two wavelengths up they meet
}

// Over the ground the driving-point admittance matrix of two unlike
// dipoles stays symmetric: the asymmetry report and the two one-sided
// excitations agree, within what point matching leaves (below 1 %, as in
// free space; seen: 1.9e-3).
TEST_F(SommerfeldDecks, MutualAdmittanceIsReciprocal) {
  const Listing l = deck("reciprocity.deck");
  const auto asym = asymmetries(l);
  ASSERT_EQ(asym.size(), 1u);
  EXPECT_GT(asym[0].largest, 0.0);
  EXPECT_LT(asym[0].largest, 1e-2);
  const auto cur = currentTables(l);
  ASSERT_EQ(cur.size(), 3u);
  for (const auto& t : cur) ASSERT_EQ(t.size(), 20u);
  const cx y21 = cur[1][15].i;  // 1 V on segment 6 (dipole 1), current on segment 16 (dipole 2)
  const cx y12 = cur[2][5].i;   // 1 V on segment 16, current on segment 6
  const double r = std::abs(y21 - y12) / std::abs(y21);
  EXPECT_LT(r, 1e-2) << "Y21 " << y21 << ", Y12 " << y12;
  EXPECT_NEAR(r, asym[0].largest, 1e-4);
}

// A vertical wire touching the ground and a horizontal wire through a
// sweep whose ground changes its dielectric constant: the tables are built
// for each frequency (three different constants listed), the near magnetic
// field (curl of the electric field over this ground), the pattern, the
// field near the ground and the near electric field are all listed, and the
// structure's mirror symmetry about y = 0 leaves no Ey on that plane.
TEST_F(SommerfeldDecks, SweepWithFieldsRunsToTheEnd) {
  const Listing l = deck("run.deck");
  const auto env = l.find("COMPLEX DIELECTRIC CONSTANT=");
  ASSERT_EQ(env.size(), 4u);
  EXPECT_NE(l.lines[env[0]], l.lines[env[1]]);
  EXPECT_NE(l.lines[env[1]], l.lines[env[2]]);
  EXPECT_EQ(l.lines[env[2]], l.lines[env[3]]);  // the last frequency again for NE
  EXPECT_EQ(l.find("FINITE GROUND.  SOMMERFELD SOLUTION").size(), 4u);
  EXPECT_EQ(nearFieldTables(l, "MAGNETIC").size(), 3u);
  EXPECT_EQ(l.find("- - - RADIATION PATTERNS - - -").size(), 3u);
  EXPECT_EQ(l.find("RADIATED FIELDS NEAR GROUND").size(), 1u);
  const auto ne = nearFieldTables(l, "ELECTRIC");
  ASSERT_EQ(ne.size(), 1u);
  ASSERT_EQ(ne[0].size(), 4u);
  for (const FieldRow& p : ne[0]) {
    EXPECT_EQ(p.y, 0.0);
    EXPECT_LT(p.mag[1], 1e-4 * std::hypot(p.mag[0], p.mag[2])) << p.x << " " << p.z;
  }
  for (const auto& t : nearFieldTables(l, "MAGNETIC")) {
    for (const FieldRow& p : t) {
      for (const double m : p.mag) EXPECT_TRUE(std::isfinite(m));
      EXPECT_GT(p.mag[1], 0.0);  // H circles the vertical current
    }
  }
}

}  // namespace
}  // namespace zav::testing::reader
