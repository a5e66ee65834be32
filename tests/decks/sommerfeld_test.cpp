// Whole runs over the Sommerfeld ground (GN 2), decks of
// tests/decks/sommerfeld, the numbers read back from the listing and held
// against physics: the limit of a perfect conductor, the reflection-
// coefficient method where it is valid (an antenna high above the ground),
// reciprocity, mirror symmetry, and the runs of a sweep with its tables
// rebuilt at each frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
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
