// The listings of the solution sequence line by line, against the layouts:
// frequency and environment headings, loading, matrix timing, excitation
// lines, network tables, current, receiving-pattern, charge and patch
// tables, power budget; the PT and PQ selections; the receiving-pattern
// store. Expected lines are written by hand from the layouts, with the
// numbers that the deck fixes (geometry, card values) or that are worked
// out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "report/listing_report.hpp"
#include "results/currents.hpp"
#include "run/driver.hpp"
#include "run/solver_deck.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"
#include "support/state_fixture.hpp"

namespace zav {
namespace {

using testing::Listing;
using testing::segmentRow;
using testing::sp;
using testing::tableRows;
using Listings = testing::SolverDeck;
using Lines = std::vector<std::string>;

// The lines at the heading found first at or after from, starting `before`
// lines above it.
Lines block(const Listing& l, const std::string& title, std::size_t before, std::size_t count, std::size_t from = 0) {
  const auto at = l.find(title, from);
  if (at.empty() || at[0] < before) return {};
  return l.slice(at[0] - before, at[0] - before + count);
}

const Lines kCurrentHeading = {"",
                               "",
                               "",
                               sp(29) + "- - - CURRENTS AND LOCATION - - -",
                               "",
                               sp(33) + "DISTANCES IN WAVELENGTHS",
                               "",
                               "",
                               sp(2) + "SEG." + sp(2) + "TAG" + sp(4) + "COORD. OF SEG. CENTER" + sp(5) + "SEG." +
                                   sp(12) + "- - - CURRENT (AMPS) - - -",
                               sp(2) + "NO." + sp(3) + "NO." + sp(5) + "X" + sp(8) + "Y" + sp(8) + "Z" + sp(6) +
                                   "LENGTH" + sp(5) + "REAL" + sp(8) + "IMAG." + sp(7) + "MAG." + sp(8) + "PHASE"};

TEST_F(Listings, FrequencyLoadingEnvironmentTimingCurrentsAndBudget) {
  const Listing l = runDeck("excitations.deck");
  ASSERT_EQ(l.status, 0);
  const std::size_t xq = l.card(3);
  ASSERT_LT(xq, l.lines.size());
  EXPECT_EQ(l.slice(xq + 1, xq + 27), (Lines{"",
                                             "",
                                             "",
                                             "",
                                             sp(33) + "- - - - - - FREQUENCY - - - - - -",
                                             "",
                                             sp(36) + "FREQUENCY= 2.9980E+02 MHZ",
                                             sp(36) + "WAVELENGTH= 1.0000E+00 METERS",
                                             "",
                                             "",
                                             "",
                                             "",
                                             sp(20) + "APPROXIMATE INTEGRATION EMPLOYED FOR SEGMENTS MORE THAN   1.000 "
                                                      "WAVELENGTHS APART",
                                             "",
                                             "",
                                             "",
                                             sp(30) + " - - - STRUCTURE IMPEDANCE LOADING - - -",
                                             "",
                                             sp(35) + "THIS STRUCTURE IS NOT LOADED",
                                             "",
                                             "",
                                             "",
                                             sp(34) + "- - - ANTENNA ENVIRONMENT - - -",
                                             "",
                                             sp(44) + "FREE SPACE",
                                             ""}));
  // The timing line: two F9.3 processor times.
  const Lines timing = block(l, "- - - MATRIX TIMING - - -", 3, 6);
  ASSERT_EQ(timing.size(), 6u);
  EXPECT_EQ(Lines(timing.begin(), timing.begin() + 5), (Lines{"", "", "", sp(32) + "- - - MATRIX TIMING - - -", ""}));
  const std::string& t = timing[5];
  ASSERT_EQ(t.size(), 67u);
  EXPECT_EQ(t.substr(0, 29), sp(24) + "FILL=");
  EXPECT_EQ(t.substr(38, 15), " SEC.,  FACTOR=");
  EXPECT_EQ(t.substr(62), " SEC.");
  EXPECT_GE(std::stod(t.substr(29, 9)), 0.0);
  EXPECT_GE(std::stod(t.substr(53, 9)), 0.0);

  // The voltage source run (EX 0, PT -2): currents with the geometry of the
  // deck in wavelengths, then the charges, then the budget.
  const std::size_t run3 = l.card(9);
  EXPECT_EQ(block(l, "- - - CURRENTS AND LOCATION - - -", 3, 10, run3), kCurrentHeading);
  const auto rows = tableRows(l, "- - - CURRENTS AND LOCATION - - -", 7, run3);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0].substr(0, 48), "     1    1   0.0000   0.0000  -0.2222  0.05556 ");
  EXPECT_EQ(rows[8].substr(0, 48), "     9    1   0.0000   0.0000   0.2222  0.05556 ");
  const Lines budget = block(l, "- - - POWER BUDGET - - -", 3, 10, run3);
  ASSERT_EQ(budget.size(), 10u);
  EXPECT_EQ(Lines(budget.begin(), budget.begin() + 5), (Lines{"", "", "", sp(40) + "- - - POWER BUDGET - - -", ""}));
  EXPECT_EQ(budget[5].substr(0, 58), sp(43) + "INPUT POWER   =");
  EXPECT_EQ(budget[6].substr(0, 58), sp(43) + "RADIATED POWER=");
  EXPECT_EQ(budget[6].substr(58), budget[5].substr(58));  // lossless: all radiated
  EXPECT_EQ(budget[7], sp(43) + "STRUCTURE LOSS= 0.0000E+00 WATTS");
  EXPECT_EQ(budget[8], sp(43) + "NETWORK LOSS  = 0.0000E+00 WATTS");
  EXPECT_EQ(budget[9], sp(43) + "EFFICIENCY    = 100.00 PERCENT");
}

TEST_F(Listings, CurrentSourceAndEllipticPlaneWaveLines) {
  const Listing l = runDeck("excitations.deck");
  ASSERT_EQ(l.status, 0);
  const Lines excitation = {"", "", "", sp(40) + "- - - EXCITATION - - -"};
  EXPECT_EQ(
      block(l, "- - - EXCITATION - - -", 3, 9),
      (Lines{"", "", "", sp(40) + "- - - EXCITATION - - -", "",
             sp(31) + "POSITION (METERS)" + sp(14) + "ORIENTATION (DEG)=",
             sp(28) + "X" + sp(12) + "Y" + sp(12) + "Z" + sp(10) + "ALPHA" + sp(5) + "BETA" + sp(4) + "DIPOLE MOMENT",
             "",
             sp(4) + "CURRENT SOURCE" + sp(1) + sp(3) + "   0.10000" + sp(3) + "   0.20000" + sp(3) + "   0.30000" +
                 sp(1) + sp(3) + "  45.00" + sp(3) + "  30.00" + sp(4) + "   0.001"}));
  // The current source and the plane wave have no power budget.
  EXPECT_TRUE(l.find("POWER BUDGET", 0, l.card(6)).empty());
  EXPECT_EQ(block(l, "PLANE WAVE", 5, 6, l.card(5)), (Lines{"", "", "", sp(40) + "- - - EXCITATION - - -", "",
                                                            sp(4) + "PLANE WAVE" + sp(4) +
                                                                "THETA=  10.00 DEG,  PHI=  20.00 DEG,  ETA=  30.00 "
                                                                "DEG,  TYPE -RIGHT =  AXIAL RATIO= 0.500"}));
}

// Charge density from the continuity equation, q = j (dI/ds) / omega, with
// the derivative taken between the neighbouring segment centres.
TEST_F(Listings, ChargeDensitiesAllAndSelected) {
  const Listing l = runDeck("excitations.deck");
  ASSERT_EQ(l.status, 0);
  const std::size_t all = l.card(9), some = l.card(12);
  const Lines heading = {"",
                         "",
                         "",
                         sp(34) + "- - - CHARGE DENSITIES - - -",
                         "",
                         sp(36) + "DISTANCES IN WAVELENGTHS",
                         "",
                         "",
                         sp(2) + "SEG." + sp(2) + "TAG" + sp(4) + "COORD. OF SEG. CENTER" + sp(5) + "SEG." + sp(10) +
                             "CHARGE DENSITY (COULOMBS/METER)",
                         sp(2) + "NO." + sp(3) + "NO." + sp(5) + "X" + sp(8) + "Y" + sp(8) + "Z" + sp(6) + "LENGTH" +
                             sp(5) + "REAL" + sp(8) + "IMAG." + sp(7) + "MAG." + sp(8) + "PHASE"};
  EXPECT_EQ(block(l, "- - - CHARGE DENSITIES - - -", 3, 10, all), heading);
  const auto cur = tableRows(l, "- - - CURRENTS AND LOCATION - - -", 7, all);
  const auto q = tableRows(l, "- - - CHARGE DENSITIES - - -", 7, all);
  ASSERT_EQ(cur.size(), 9u);
  ASSERT_EQ(q.size(), 9u);
  const double omega = 6.283185307179586 * 299.79998779296875e6, ds = 0.5 / 9;  // metres (wavelength 1 m)
  for (int i = 2; i <= 8; ++i) {
    // The current has a kink at the feed: no difference across it.
    if (i >= 4 && i <= 6) continue;
    const auto a = segmentRow(cur[static_cast<std::size_t>(i - 2)]);
    const auto b = segmentRow(cur[static_cast<std::size_t>(i)]);
    const cx want = cx(0.0, 1.0) * (b.value - a.value) / (2.0 * ds) / omega;
    const auto r = segmentRow(q[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(r.seg, i);
    EXPECT_NEAR(std::abs(r.value - want), 0.0, 0.03 * std::abs(want)) << i;
    EXPECT_NEAR(r.mag, std::abs(r.value), 1e-4 * r.mag);
  }
  // PQ 1 1 2 3: the second and third segments of tag 1 only, as in the full table.
  EXPECT_EQ(block(l, "- - - CHARGE DENSITIES - - -", 3, 10, some), heading);
  const auto sel = tableRows(l, "- - - CHARGE DENSITIES - - -", 7, some);
  EXPECT_EQ(sel, (Lines{q[1], q[2]}));
}

TEST_F(Listings, EnvironmentOfGroundsAndNegativeConductivity) {
  const Listing l = runDeck("environment.deck");
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(block(l, "THE EXTENDED THIN WIRE KERNEL", 1, 2),
            (Lines{"", sp(20) + "THE EXTENDED THIN WIRE KERNEL WILL BE USED"}));
  const auto env = l.find("- - - ANTENNA ENVIRONMENT - - -");
  ASSERT_EQ(env.size(), 4u);
  // Radial-wire screen (GN 0 4 ... 10 0.001 5 0.001) at a wavelength of 1 m:
  // epsc = 10 - j 0.001 * 1 * 59.96.
  EXPECT_EQ(
      l.slice(env[0], env[0] + 11),
      (Lines{sp(34) + "- - - ANTENNA ENVIRONMENT - - -", "", sp(40) + "RADIAL WIRE GROUND SCREEN",
             sp(40) + "    4 WIRES", sp(40) + "WIRE LENGTH=    5.00 METERS", sp(40) + "WIRE RADIUS= 1.000E-03 METERS",
             sp(40) + "MEDIUM UNDER SCREEN -", sp(40) + "FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION",
             sp(40) + "RELATIVE DIELECTRIC CONST.= 10.000", sp(40) + "CONDUCTIVITY= 1.000E-03 MHOS/METER",
             sp(40) + "COMPLEX DIELECTRIC CONSTANT= 1.00000E+01-5.99600E-02"}));
  // GN F2 = -6 at 100 MHz: sigma = 6 / (59.96 * 2.998) = 3.338E-2 S/m, kept as
  // a conductivity at 150 MHz, where Im(epsc) = -6 * 100 / 150.
  const Lines finite = {sp(40) + "FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION",
                        sp(40) + "RELATIVE DIELECTRIC CONST.=  4.000", sp(40) + "CONDUCTIVITY= 3.338E-02 MHOS/METER"};
  Lines f100 = finite, f150 = finite;
  f100.push_back(sp(40) + "COMPLEX DIELECTRIC CONSTANT= 4.00000E+00-6.00000E+00");
  f150.push_back(sp(40) + "COMPLEX DIELECTRIC CONSTANT= 4.00000E+00-4.00000E+00");
  EXPECT_EQ(l.slice(env[1] + 2, env[1] + 6), f100);
  EXPECT_EQ(l.slice(env[2] + 2, env[2] + 6), f150);
  EXPECT_EQ(l.slice(env[3], env[3] + 4),
            (Lines{sp(34) + "- - - ANTENNA ENVIRONMENT - - -", "", sp(42) + "PERFECT GROUND", ""}));
}

TEST_F(Listings, NetworkTablesInCardOrderWithLineLength) {
  const Listing l = runDeck("networks.deck");
  ASSERT_EQ(l.status, 0);
  const Lines admittanceHead = {
      "", sp(6) + "- FROM -" + sp(4) + "- TO -" + sp(26) + "-  -  ADMITTANCE MATRIX ELEMENTS (MHOS)  -  -",
      sp(6) + "TAG  SEG.   TAG  SEG." + sp(13) + "(ONE,ONE)" + sp(19) + "(ONE,TWO)" + sp(19) + "(TWO,TWO)",
      sp(6) + "NO.   NO.   NO.   NO." + sp(8) + "REAL" + sp(10) + "IMAG." + sp(9) + "REAL" + sp(10) + "IMAG." + sp(9) +
          "REAL" + sp(10) + "IMAG."};
  const Lines lineHead = {"",
                          sp(6) + "- FROM -    - TO -" + sp(11) + "TRANSMISSION LINE" + sp(15) +
                              "-  -  SHUNT ADMITTANCES (MHOS)  -  -" + sp(14) + "LINE",
                          sp(6) + "TAG  SEG.   TAG  SEG." + sp(6) + "IMPEDANCE" + sp(6) + "LENGTH" + sp(12) +
                              "- END ONE -" + sp(17) + "- END TWO -" + sp(12) + "TYPE",
                          sp(6) + "NO.   NO.   NO.   NO." + sp(9) + "OHMS" + sp(8) + "METERS" + sp(9) + "REAL" +
                              sp(10) + "IMAG." + sp(9) + "REAL" + sp(10) + "IMAG."};
  const std::string nt = sp(4) + "    1     2     1     8 " + sp(3) + " 0.0000E+00" + sp(3) + " 1.0000E-02" + sp(3) +
                         " 0.0000E+00" + sp(3) + " 0.0000E+00" + sp(3) + " 0.0000E+00" + sp(3) + " 1.0000E-02" + sp(3) +
                         sp(6) + sp(2);
  // TL length 0: the distance of the centres of segments 1 and 9, 8/9 of
  // 0.5 m.
  const std::string tl = sp(4) + "    1     1     1     9 " + sp(3) + " 5.0000E+01" + sp(3) + " 4.4444E-01" + sp(3) +
                         " 0.0000E+00" + sp(3) + " 0.0000E+00" + sp(3) + " 0.0000E+00" + sp(3) + " 0.0000E+00" + sp(3) +
                         "STRAIGHT";
  // TL with -75 ohms: a crossed line of 75 ohms.
  const std::string crossed = sp(4) + "    1     1     1     9 " + sp(3) + " 7.5000E+01" + sp(3) + " 3.0000E-01" +
                              sp(3) + " 0.0000E+00" + sp(3) + " 2.0000E-03" + sp(3) + " 0.0000E+00" + sp(3) +
                              " 0.0000E+00" + sp(3) + "CROSSED ";
  const auto net = l.find("- - - NETWORK DATA - - -");
  ASSERT_EQ(net.size(), 2u);
  Lines first = {"", "", "", sp(44) + "- - - NETWORK DATA - - -"};
  first.insert(first.end(), admittanceHead.begin(), admittanceHead.end());
  first.push_back(nt);
  first.insert(first.end(), lineHead.begin(), lineHead.end());
  first.push_back(tl);
  EXPECT_EQ(l.slice(net[0] - 3, net[0] + 11), first);
  Lines second = {"", "", "", sp(44) + "- - - NETWORK DATA - - -"};
  second.insert(second.end(), lineHead.begin(), lineHead.end());
  second.push_back(crossed);
  second.insert(second.end(), admittanceHead.begin(), admittanceHead.end());
  second.push_back(nt);
  EXPECT_EQ(l.slice(net[1] - 3, net[1] + 11), second);
}

TEST_F(Listings, TagSelectionCountsAmongTheTagsSegments) {
  const Listing l = runDeck("selection.deck");
  ASSERT_EQ(l.status, 0);
  // Tag 5 holds segments 6 to 9: its second and third are 7 and 8.
  const auto cur = tableRows(l, "- - - CURRENTS AND LOCATION - - -", 7);
  ASSERT_EQ(cur.size(), 2u);
  EXPECT_EQ(cur[0].substr(0, 48), "     7    5   0.1000   0.0000  -0.0500  0.10000 ");
  EXPECT_EQ(cur[1].substr(0, 48), "     8    5   0.1000   0.0000   0.0500  0.10000 ");
  const auto q = tableRows(l, "- - - CHARGE DENSITIES - - -", 7);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].substr(0, 48), cur[0].substr(0, 48));
  EXPECT_EQ(q[1].substr(0, 48), cur[1].substr(0, 48));
  // The parasitic wire is symmetric about z = 0: equal currents, opposite charges.
  EXPECT_EQ(cur[0].substr(48), cur[1].substr(48));
  EXPECT_NEAR(segmentRow(q[0]).value.real(), -segmentRow(q[1]).value.real(), 1e-15);
}

TEST_F(Listings, ReceivingPatternLinesFollowThePattern) {
  const Listing l = runDeck("receiving.deck");
  ASSERT_EQ(l.status, 0);
  const Lines heading = {"",
                         "",
                         "",
                         sp(33) + "- - - RECEIVING PATTERN PARAMETERS - - -",
                         sp(43) + "ETA=   0.00 DEGREES",
                         sp(43) + "TYPE -LINEAR",
                         sp(43) + "AXIAL RATIO= 0.000",
                         "",
                         sp(11) + "THETA" + sp(6) + "PHI" + sp(10) + "-  CURRENT  -" + sp(9) + "SEG",
                         sp(11) + "(DEG)" + sp(5) + "(DEG)" + sp(7) + "MAGNITUDE" + sp(4) + "PHASE" + sp(6) + "NO.",
                         ""};
  const auto heads = l.find("- - - RECEIVING PATTERN PARAMETERS - - -");
  ASSERT_EQ(heads.size(), 2u);  // PT 2 and PT 1; PT 3 prints nothing
  EXPECT_EQ(l.slice(heads[0] - 3, heads[0] + 8), heading);
  EXPECT_EQ(l.slice(heads[1] - 3, heads[1] + 8), heading);
  EXPECT_TRUE(l.find("CURRENTS AND LOCATION").empty());
  EXPECT_TRUE(l.find("EXCITATION").empty());
  EXPECT_EQ(l.find("     11", l.card(6), l.card(7)).size(), 0u);

  const Lines rows = l.slice(heads[0] + 8, heads[0] + 12);
  // "(10X,2(F7.2,3X),1X,1P,E11.4,3X,0P,F7.2,4X,I5)": theta, phi, magnitude,
  // phase, segment.
  const char* theta[] = {"  90.00", "  60.00", "  90.00", "  60.00"};
  const char* phi[] = {"   0.00", "   0.00", "  90.00", "  90.00"};
  std::vector<double> mag;
  for (int k = 0; k < 4; ++k) {
    const std::string& r = rows[static_cast<std::size_t>(k)];
    ASSERT_EQ(r.size(), 61u) << r;
    EXPECT_EQ(r.substr(0, 31), sp(10) + theta[k] + sp(3) + phi[k] + sp(3) + sp(1)) << r;
    EXPECT_EQ(r.substr(42, 3), sp(3));
    EXPECT_EQ(r.substr(52), sp(4) + "   11");
    mag.push_back(std::stod(r.substr(31, 11)));
  }
  // A half-wave dipole receives as it radiates: cos(pi/2 cos theta) / sin
  // theta, 0.8165 at 60 degrees; the same at every phi.
  EXPECT_NEAR(mag[1] / mag[0], 0.8165, 0.02);
  EXPECT_EQ(rows[2].substr(27), rows[0].substr(27));
  EXPECT_EQ(rows[3].substr(27), rows[1].substr(27));
  // PT 1 lists the two directions of the third run with the same values.
  EXPECT_EQ(l.slice(heads[1] + 8, heads[1] + 10), (Lines{rows[0], rows[2]}));
}

// The patch table from a solved vector set by hand: patch 1 with tangents
// x and y, patch 2 with tangents z and x.
TEST(PatchListing, SurfaceAndRectangularComponents) {
  testing::MemoryRun r;
  State& st = *r.st;
  Data& d = st.data;
  d.nseg = 1;
  d.npat = 2;
  const int s1 = d.patchSlot(1), s2 = d.patchSlot(2);
  d.posx[s1] = 0.1, d.posy[s1] = 0.2, d.posz[s1] = 0.3;
  d.tan1x(s1) = 1.0, d.tan1y(s1) = 0.0, d.tan1z(s1) = 0.0;
  d.tan2x[s1] = 0.0, d.tan2y[s1] = 1.0, d.tan2z[s1] = 0.0;
  d.posx[s2] = -1.5, d.posy[s2] = 0.0, d.posz[s2] = 2.25;
  d.tan1x(s2) = 0.0, d.tan1y(s2) = 0.0, d.tan1z(s2) = 1.0;
  d.tan2x[s2] = 1.0, d.tan2y[s2] = 0.0, d.tan2z[s2] = 0.0;
  auto& v = st.crnt.cvec;
  v[2] = cx(3.0, 4.0), v[3] = cx(0.0, -2.0), v[4] = cx(1.0, 0.0);  // patch 1: x, y, z
  v[5] = cx(-1.0, 0.0), v[6] = cx(7.0, 7.0), v[7] = cx(0.0, 0.5);  // patch 2
  listPatchCurrents(st.listing(), solvedCurrents(st));
  const Lines head = {"",
                      "",
                      "",
                      "",
                      sp(41) + "- - - - SURFACE PATCH CURRENTS - - - -",
                      "",
                      sp(50) + "DISTANCE IN WAVELENGTHS",
                      sp(50) + "CURRENT IN AMPS/METER",
                      "",
                      sp(28) + "- - SURFACE COMPONENTS - -" + sp(19) + "- - - RECTANGULAR COMPONENTS - - -",
                      sp(6) + "PATCH CENTER" + sp(6) + "TANGENT VECTOR 1" + sp(3) + "TANGENT VECTOR 2" + sp(11) + "X" +
                          sp(19) + "Y" + sp(19) + "Z",
                      sp(5) + "X" + sp(6) + "Y" + sp(6) + "Z" + sp(5) + "MAG." + sp(7) + "PHASE" + sp(3) + "MAG." +
                          sp(7) + "PHASE" + sp(4) + "REAL" + sp(6) + "IMAG. " + sp(4) + "REAL" + sp(6) + "IMAG. " +
                          sp(4) + "REAL" + sp(6) + "IMAG. "};
  Lines want = head;
  // e1 = t1 . J, e2 = t2 . J: patch 1 e1 = 3 + 4j (5, 53.13 degrees), e2 =
  // -2j (2, -90); patch 2 e1 = 0.5j (0.5, 90), e2 = -1 (1, 180).
  want.push_back("    1");
  want.push_back(" " + std::string("  0.100  0.200  0.300") + " 5.0000E+00" + "   53.13" + " 2.0000E+00" + "  -90.00" +
                 "  3.00E+00  4.00E+00  0.00E+00 -2.00E+00  1.00E+00"
                 "  0.00E+00");
  want.push_back("    2");
  want.push_back(" " + std::string(" -1.500  0.000  2.250") + " 5.0000E-01" + "   90.00" + " 1.0000E+00" + "  180.00" +
                 " -1.00E+00  0.00E+00  7.00E+00  7.00E+00  0.00E+00"
                 "  5.00E-01");
  EXPECT_EQ(r.lines(), want);

  // Without patches nothing is written.
  r.listing->clear();
  d.npat = 0;
  listPatchCurrents(st.listing(), solvedCurrents(st));
  EXPECT_EQ(r.listing->text(), "");
}

// The receiving-pattern store: PT 2 and PT 3 keep the magnitude of every
// direction (up to 200), PT 1 none; PT 1 and 2 list the directions, PT 3
// does not; beyond 200 the lines go on unstored.
TEST(ReceivingStore, KeepsTwoHundredMagnitudesOfTheSelectedSegment) {
  const std::string head = "CE\nGW 1 3 0 0 -0.1 0 0 0.1 0.001\nGE 0\n";
  struct Case {
    std::string cards;
    int stored;          // values expected in the store
    std::size_t listed;  // receiving-pattern lines expected
  };
  const Case cases[] = {
      {"EX 1 3 2 0 90 0 0 -30 90 0\nPT 2 1 2 2\nXQ\nEN\n", 6, 6},
      {"EX 1 3 2 0 90 0 0 -30 90 0\nPT 3 1 2 2\nXQ\nEN\n", 6, 0},
      {"EX 1 3 2 0 90 0 0 -30 90 0\nPT 1 1 2 2\nXQ\nEN\n", 0, 6},
      // 225 directions, theta 6 to 174: all listed, the first 200 stored.
      {"EX 1 15 15 0 6 0 0 12 24 0\nPT 2 1 2 2\nXQ\nEN\n", 200, 225},
  };
  for (const auto& c : cases) {
    testing::MemoryRun r(head + c.cards);
    ASSERT_NO_THROW(runDeck(*r.st)) << c.cards;
    const Sequence& q = r.st->seq;
    int n = 0;
    for (int k = 1; k <= kMaxRcvPattern; ++k) n += q.rcvmag[k] != 0.0 ? 1 : 0;
    EXPECT_EQ(n, c.stored) << c.cards;
    EXPECT_EQ(q.isave, c.stored > 0 ? 2 : 0) << c.cards;
    // The stored values are those listed (PT 2), in direction order.
    const auto lines = r.lines();
    std::vector<double> listed;
    for (const auto& s : lines) {
      if (s.size() == 61 && s.substr(52) == "        2") listed.push_back(std::stod(s.substr(31, 11)));
    }
    ASSERT_EQ(listed.size(), c.listed) << c.cards;
    if (c.listed == 0 || c.stored == 0) continue;
    for (int k = 1; k <= c.stored; ++k) {
      EXPECT_NEAR(q.rcvmag[k], listed[static_cast<std::size_t>(k - 1)], 1e-4 * q.rcvmag[k]);
    }
  }
}

TEST(PolarizationNames, SixCharactersPerType) {
  EXPECT_EQ(polarizationName(1), "LINEAR");
  EXPECT_EQ(polarizationName(2), "RIGHT ");
  EXPECT_EQ(polarizationName(3), "LEFT  ");
  EXPECT_EQ(polarizationName(4), "      ");
}

}  // namespace
}  // namespace zav
