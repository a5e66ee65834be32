// The solution sequence end to end: the frequency sweeps, what each card
// makes the next execution redo, the incidence-direction loop, the error
// stops, and the physics of the solved dipole (input impedance, symmetry,
// convergence, power budget, wire losses) read back from the listing.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "run/driver.hpp"
#include "run/solver_deck.hpp"
#include "state/state.hpp"
#include "support/state_fixture.hpp"

namespace zav {
namespace {

using testing::budgets;
using testing::Listing;
using testing::portRow;
using testing::segmentRow;
using testing::tableRows;
using Solution = testing::SolverDeck;

// The E11.4 number of every "FREQUENCY=" or "WAVELENGTH=" line.
std::vector<std::string> values(const Listing& l, const std::string& label) {
  std::vector<std::string> out;
  for (std::size_t i : l.find(label)) {
    const std::string& s = l.lines[i];
    out.push_back(s.substr(s.find(label) + label.size(), 11));
  }
  return out;
}

TEST_F(Solution, SweepsStepAdditivelyAndMultiplicatively) {
  const Listing l = runDeck("sweeps.deck");
  ASSERT_EQ(l.status, 0);
  // FR 0 3 0 0 10 5, then FR 1 3 0 0 10 2; wavelength 299.8 / MHz.
  EXPECT_EQ(values(l, "FREQUENCY="), (std::vector<std::string>{" 1.0000E+01", " 1.5000E+01", " 2.0000E+01",
                                                               " 1.0000E+01", " 2.0000E+01", " 4.0000E+01"}));
  EXPECT_EQ(values(l, "WAVELENGTH="), (std::vector<std::string>{" 2.9980E+01", " 1.9987E+01", " 1.4990E+01",
                                                                " 2.9980E+01", " 1.4990E+01", " 7.4950E+00"}));
  // Every frequency fills and factors its own matrix and solves once.
  EXPECT_EQ(l.find("- - - MATRIX TIMING - - -").size(), 6u);
  EXPECT_EQ(l.find("- - - ANTENNA INPUT PARAMETERS - - -").size(), 6u);
  // The second sweep starts after the card that asked for it, and each
  // sweep ends with the five empty lines before the next card.
  const std::size_t second = l.card(5);
  ASSERT_LT(second, l.lines.size());
  EXPECT_EQ(l.find("FREQUENCY=", 0, second).size(), 3u);
  EXPECT_EQ(l.slice(second - 6, second), std::vector<std::string>(6, ""));
  // A short dipole (0.5 m) is capacitive, less so as the frequency rises.
  std::vector<double> x;
  for (std::size_t h : l.find("- - - ANTENNA INPUT PARAMETERS - - -")) {
    x.push_back(portRow(l.lines[h + 4]).z.imag());
  }
  ASSERT_EQ(x.size(), 6u);
  EXPECT_LT(x[0], x[1]);
  EXPECT_LT(x[1], x[2]);
  EXPECT_LT(x[2], 0.0);
  EXPECT_NEAR(x[3], x[0], 1e-6 * std::abs(x[0]));  // 10 MHz again
  EXPECT_NEAR(x[4], x[2], 1e-6 * std::abs(x[2]));  // 20 MHz again
}

TEST_F(Solution, CardsMakeTheNextExecutionRedoOnlyWhatTheyChanged) {
  const Listing l = runDeck("sequence.deck");
  ASSERT_EQ(l.status, 0);
  const std::size_t xq1 = l.card(3), xq2 = l.card(5), xq3 = l.card(7), end = l.card(8);
  ASSERT_LT(end, l.lines.size());
  auto count = [&](const std::string& text, std::size_t from, std::size_t to) { return l.find(text, from, to).size(); };
  // Without FR: 299.8 MHz, a wavelength of exactly one metre.
  EXPECT_EQ(values(l, "FREQUENCY="), std::vector<std::string>{" 2.9980E+02"});
  EXPECT_EQ(values(l, "WAVELENGTH="), std::vector<std::string>{" 1.0000E+00"});
  EXPECT_EQ(count("WAVELENGTH=", xq1, xq2), 1u);
  EXPECT_EQ(count("- - - MATRIX TIMING - - -", xq1, xq2), 1u);
  // A new source after the run keeps the factored matrix: no loading,
  // environment or matrix timing, only the new solution.
  EXPECT_EQ(count("- - - STRUCTURE IMPEDANCE LOADING - - -", xq2, xq3), 0u);
  EXPECT_EQ(count("- - - ANTENNA ENVIRONMENT - - -", xq2, xq3), 0u);
  EXPECT_EQ(count("- - - MATRIX TIMING - - -", xq2, xq3), 0u);
  EXPECT_EQ(count("- - - ANTENNA INPUT PARAMETERS - - -", xq2, xq3), 1u);
  // KH refills and refactors, without the frequency set-up.
  EXPECT_EQ(count("FREQUENCY", xq3, end), 0u);
  EXPECT_EQ(count("- - - STRUCTURE IMPEDANCE LOADING - - -", xq3, end), 1u);
  EXPECT_EQ(count("- - - MATRIX TIMING - - -", xq3, end), 1u);

  const auto rows = l.find("- - - ANTENNA INPUT PARAMETERS - - -");
  ASSERT_EQ(rows.size(), 3u);
  const auto z1 = portRow(l.lines[rows[0] + 4]), z2 = portRow(l.lines[rows[1] + 4]);
  EXPECT_EQ(z1.seg, 5);
  EXPECT_EQ(z2.seg, 4);  // the EX after XQ starts a new set: segment 4 alone
  // Off-centre feed of the same dipole: a higher resistance than at the centre.
  EXPECT_GT(z2.z.real(), z1.z.real());
  // All segments are closer than the KH distance of 0.5 wavelength: the
  // refilled matrix is the same and so is the solution.
  EXPECT_EQ(l.lines[rows[2] + 4], l.lines[rows[1] + 4]);
}

TEST_F(Solution, PlaneWaveRunsEveryIncidenceDirectionThetaFastest) {
  const Listing l = runDeck("planewave.deck");
  ASSERT_EQ(l.status, 0);
  // EX 1 3 2 with theta 10 + 15 k and phi 20 + 45 k, at two frequencies: the
  // second frequency starts again at the first angles.
  std::vector<std::pair<std::string, std::string>> angles;
  for (std::size_t i : l.find("PLANE WAVE")) {
    const std::string& s = l.lines[i];
    angles.emplace_back(s.substr(24, 7), s.substr(42, 7));
  }
  const std::vector<std::pair<std::string, std::string>> one = {{"  10.00", "  20.00"}, {"  25.00", "  20.00"},
                                                                {"  40.00", "  20.00"}, {"  10.00", "  65.00"},
                                                                {"  25.00", "  65.00"}, {"  40.00", "  65.00"}};
  std::vector<std::pair<std::string, std::string>> two = one;
  two.insert(two.end(), one.begin(), one.end());
  EXPECT_EQ(angles, two);
  EXPECT_EQ(l.find("FREQUENCY=").size(), 2u);
  EXPECT_EQ(l.find("- - - MATRIX TIMING - - -").size(), 2u);
  // PT 0 1 5 5: one current row per direction, for segment 5 only; a plane
  // wave has no input parameters and no power budget.
  const auto heads = l.find("- - - CURRENTS AND LOCATION - - -");
  ASSERT_EQ(heads.size(), 12u);
  for (std::size_t h : heads) {
    EXPECT_EQ(segmentRow(l.lines[h + 7]).seg, 5);
    EXPECT_EQ(l.lines[h + 8], "");
  }
  EXPECT_TRUE(l.find("ANTENNA INPUT PARAMETERS").empty());
  EXPECT_TRUE(l.find("POWER BUDGET").empty());
  // The dipole along z receives the theta-polarized wave in proportion to
  // its pattern, the same at every phi: the current at the centre grows
  // towards broadside, and the phi rows repeat the theta row.
  std::vector<double> mag;
  for (std::size_t h : heads) mag.push_back(segmentRow(l.lines[h + 7]).mag);
  EXPECT_LT(mag[0], mag[1]);
  EXPECT_LT(mag[1], mag[2]);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(mag[3 + k], mag[k], 1e-4 * mag[k]);
}

TEST_F(Solution, HalfWaveDipoleImpedanceSymmetryAndConvergence) {
  const Listing l = runDeck("dipoles.deck");
  ASSERT_EQ(l.status, 0);
  const int nseg[] = {11, 21, 41};
  const auto params = l.find("- - - ANTENNA INPUT PARAMETERS - - -");
  const auto currents = l.find("- - - CURRENTS AND LOCATION - - -");
  ASSERT_EQ(params.size(), 3u);
  ASSERT_EQ(currents.size(), 3u);
  std::complex<double> z[3];
  for (int k = 0; k < 3; ++k) {
    const int n = nseg[k], feed = (n + 1) / 2;
    const auto in = portRow(l.lines[params[k] + 4]);
    EXPECT_EQ(in.seg, feed);
    z[k] = in.z;
    // Input resistance of a half-wave dipole of this thickness.
    EXPECT_GT(z[k].real(), 70.0) << n;
    EXPECT_LT(z[k].real(), 90.0) << n;
    EXPECT_GT(z[k].imag(), 30.0) << n;
    EXPECT_LT(z[k].imag(), 60.0) << n;
    // V = Z I and P = Re(V conj I) / 2 for the 1-volt source.
    EXPECT_NEAR(std::abs(in.z * in.i - 1.0), 0.0, 1e-4);
    EXPECT_NEAR(in.p, 0.5 * in.i.real(), 1e-5 * in.p);

    const auto rows = tableRows(l, "- - - CURRENTS AND LOCATION - - -", 7, currents[k]);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
      const auto a = segmentRow(rows[static_cast<std::size_t>(i - 1)]);
      const auto b = segmentRow(rows[static_cast<std::size_t>(n - i)]);
      EXPECT_EQ(a.seg, i);
      // Each structure of the deck is rescaled from its own geometry.
      EXPECT_NEAR(a.len, 0.5 / n, 1e-5) << n;
      EXPECT_NEAR(a.z, -0.25 + (i - 0.5) * 0.5 / n, 1e-4) << n << " " << i;
      // Symmetric about the feed, to the printed digits.
      EXPECT_EQ(rows[static_cast<std::size_t>(i - 1)].substr(47), rows[static_cast<std::size_t>(n - i)].substr(47))
          << n << " " << i;
      EXPECT_NEAR(a.z, -b.z, 1e-4);
    }
    // The centre current of the table is the source current.
    const auto c = segmentRow(rows[static_cast<std::size_t>(feed - 1)]);
    EXPECT_NEAR(std::abs(c.value - in.i), 0.0, 1e-4 * std::abs(in.i));
    // Zero current at the wire ends: the end segments carry the least.
    EXPECT_LT(segmentRow(rows[0]).mag, 0.3 * c.mag);
  }
  // The impedance converges as segments are added.
  EXPECT_LT(std::abs(z[2] - z[1]), std::abs(z[1] - z[0]));
  EXPECT_LT(std::abs(z[2] - z[1]), 3.0);
}

TEST_F(Solution, LoopSummariesComeAtTheEndsOfTheirLoops) {
  const Listing l = runDeck("summaries.deck");
  ASSERT_EQ(l.status, 0);
  const std::size_t pw = l.card(5), cp = l.card(8), run2 = l.card(12), en = l.card(14);
  ASSERT_LT(en, l.lines.size());
  // The impedance summary after the last frequency of the sweep, then the
  // five empty lines: one row per frequency with the impedance listed at it.
  const auto params = l.find("- - - ANTENNA INPUT PARAMETERS - - -", 0, pw);
  const auto summary = l.find("- - - INPUT IMPEDANCE DATA - - -");
  ASSERT_EQ(params.size(), 3u);
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_GT(summary[0], params[2]);
  EXPECT_LT(summary[0], pw);
  const char* mhz[] = {"     280.000", "     290.000", "     300.000"};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string& row = l.lines[summary[0] + 8 + k];
    EXPECT_EQ(row.substr(0, 12), mhz[k]) << row;
    const auto z = portRow(l.lines[params[k] + 4]).z;
    EXPECT_NEAR(testing::field(row, 14, 14), z.real(), 1e-4 * std::abs(z));
    EXPECT_NEAR(testing::field(row, 28, 14), z.imag(), 1e-4 * std::abs(z));
  }
  EXPECT_EQ(l.slice(pw - 6, pw), std::vector<std::string>(6, ""));
  // The normalized receiving pattern after the last of the four directions.
  const auto normalized = l.find("- - - NORMALIZED RECEIVING PATTERN - - -", pw, cp);
  ASSERT_EQ(normalized.size(), 1u);
  std::vector<std::size_t> received;  // the receiving-pattern lines of segment 5
  for (std::size_t i = pw; i < cp; ++i) {
    const std::string& s = l.lines[i];
    if (s.size() == 61 && s.substr(52) == "        5") received.push_back(i);
  }
  ASSERT_EQ(received.size(), 4u);
  EXPECT_GT(normalized[0], received.back());
  // The isolation table once both chosen segments have been excited.
  EXPECT_TRUE(l.find("- - - ISOLATION DATA - - -", 0, run2).empty());
  EXPECT_EQ(l.find("- - - ISOLATION DATA - - -", run2, en).size(), 1u);
}

TEST_F(Solution, SymmetricStructureSolvesAsThePlainOne) {
  const Listing l = runDeck("symmetry.deck");
  ASSERT_EQ(l.status, 0);
  ASSERT_EQ(l.find("STRUCTURE HAS 1 PLANES OF SYMMETRY").size(), 1u);
  const auto params = l.find("- - - ANTENNA INPUT PARAMETERS - - -");
  const auto currents = l.find("- - - CURRENTS AND LOCATION - - -");
  ASSERT_EQ(params.size(), 2u);
  ASSERT_EQ(currents.size(), 2u);
  for (std::size_t r = 4; r <= 5; ++r) {
    const auto a = portRow(l.lines[params[0] + r]), b = portRow(l.lines[params[1] + r]);
    EXPECT_EQ(a.seg, b.seg);
    EXPECT_NEAR(std::abs(a.z - b.z), 0.0, 1e-5 * std::abs(b.z));
  }
  const auto sym = tableRows(l, "- - - CURRENTS AND LOCATION - - -", 7, currents[0]);
  const auto plain = tableRows(l, "- - - CURRENTS AND LOCATION - - -", 7, currents[1]);
  ASSERT_EQ(sym.size(), 10u);
  ASSERT_EQ(plain.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    const auto a = segmentRow(sym[i]), b = segmentRow(plain[i]);
    EXPECT_EQ(sym[i].substr(0, 47), plain[i].substr(0, 47));
    EXPECT_NEAR(std::abs(a.value - b.value), 0.0, 1e-4 * b.mag) << i;
  }
}

// Surface resistance of a round wire much thicker than the skin depth,
// ohms per metre: sqrt(pi f mu0 / sigma) / (2 pi a).
double skinResistance(double fHz, double sigma, double a) {
  const double pi = 3.14159265358979, mu0 = 4e-7 * pi;
  return std::sqrt(pi * fHz * mu0 / sigma) / (2.0 * pi * a);
}

TEST_F(Solution, PowerBudgetAddsUpAndWireLossFollowsTheConductivity) {
  const Listing l = runDeck("wireloss.deck");
  ASSERT_EQ(l.status, 0);
  const auto b = budgets(l);
  ASSERT_EQ(b.size(), 4u);
  for (const auto& x : b) {
    // Input = radiated + structure loss + network loss, to the printed digits.
    EXPECT_NEAR(x.in, x.rad + x.loss + x.net, 2e-4 * x.in);
    EXPECT_NEAR(x.eff, 100.0 * x.rad / x.in, 0.01);
    EXPECT_EQ(x.net, 0.0);
  }
  // Lossless wire: no structure loss, 100 percent.
  EXPECT_EQ(b[0].loss, 0.0);
  EXPECT_EQ(l.lines[b[0].at + 6].substr(43), "EFFICIENCY    = 100.00 PERCENT");
  // Conductivity 5.8E7, 1E6, 1E4: the loss grows as the conductivity falls.
  EXPECT_GT(b[1].loss, 0.0);
  EXPECT_LT(b[1].loss, b[2].loss);
  EXPECT_LT(b[2].loss, b[3].loss);
  EXPECT_GT(b[1].eff, b[2].eff);
  EXPECT_GT(b[2].eff, b[3].eff);

  // The loss is the sum of R' dl |I|^2 / 2 over the segments: recomputed from
  // the listed currents with the skin-effect resistance of a 3 mm wire at
  // 100 MHz, for the two good conductors (skin depth far below the radius).
  const auto heads = l.find("- - - CURRENTS AND LOCATION - - -");
  ASSERT_EQ(heads.size(), 4u);
  const double sigma[] = {5.8e7, 1.0e6};
  for (int k = 0; k < 2; ++k) {
    const auto rows = tableRows(l, "- - - CURRENTS AND LOCATION - - -", 7, heads[k + 1]);
    ASSERT_EQ(rows.size(), 21u);
    const double r = skinResistance(1e8, sigma[k], 0.003), dl = 1.5 / 21;
    double sum = 0.0;
    for (const auto& row : rows) {
      const double m = segmentRow(row).mag;
      sum += 0.5 * r * dl * m * m;
    }
    EXPECT_NEAR(b[k + 1].loss, sum, 0.03 * sum) << sigma[k];
  }
}

TEST_F(Solution, StoredRequestsRunAtEveryFrequencyThenAtTheLastOnly) {
  const Listing l = runDeck("requests.deck");
  ASSERT_EQ(l.status, 0);
  const std::size_t ne = l.card(4), rp1 = l.card(5), rp2 = l.card(6), xq = l.card(7), xq1 = l.card(8), en = l.card(9);
  ASSERT_LT(en, l.lines.size());
  const std::string nearHead = "- - - NEAR ELECTRIC FIELDS - - -";
  const std::string patternHead = "- - - RADIATION PATTERNS - - -";
  // With two frequencies NE only stores its request; the first RP runs the
  // sweep: at each frequency the solution, the near field, then the pattern.
  EXPECT_EQ(rp1, ne + 1);
  EXPECT_EQ(values(l, "FREQUENCY="), (std::vector<std::string>{" 2.0000E+02", " 3.0000E+02"}));
  const auto freq = l.find("FREQUENCY=", rp1, rp2);
  ASSERT_EQ(freq.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const std::size_t from = freq[static_cast<std::size_t>(k)];
    const std::size_t to = k == 0 ? freq[1] : rp2;
    const auto params = l.find("- - - ANTENNA INPUT PARAMETERS - - -", from, to);
    const auto near = l.find(nearHead, from, to);
    const auto pattern = l.find(patternHead, from, to);
    ASSERT_EQ(params.size(), 1u);
    ASSERT_EQ(near.size(), 1u);
    ASSERT_EQ(pattern.size(), 1u);
    EXPECT_LT(params[0], near[0]);
    EXPECT_LT(near[0], pattern[0]);
  }
  // After the sweep the next RP runs the pattern alone at the last frequency;
  // the near-field request was consumed by the sweep.
  EXPECT_TRUE(l.find("FREQUENCY", rp2).empty());
  EXPECT_TRUE(l.find(nearHead, rp2).empty());
  EXPECT_EQ(l.find(patternHead, rp2, xq).size(), 1u);
  // XQ right after RP does nothing; XQ 1 computes the standard pattern, theta
  // 0 to 90 degrees in the xz plane.
  EXPECT_EQ(xq1, xq + 1);
  EXPECT_EQ(l.find(patternHead, xq1, en).size(), 1u);
  std::vector<std::string> broadside;
  for (std::size_t i : l.find("   90.00     0.00 ", xq1, en)) broadside.push_back(l.lines[i]);
  ASSERT_EQ(broadside.size(), 1u);
  // A half-wave dipole (at 300 MHz) radiates 2.15 dBi at broadside: the
  // pattern is referred to the input power of the solution.
  std::istringstream in(broadside[0]);
  std::string theta, phi, vert, hor, total;
  in >> theta >> phi >> vert >> hor >> total;
  EXPECT_NEAR(std::stod(total), 2.15, 0.1) << broadside[0];
  EXPECT_EQ(hor, "-999.99");
}

TEST_F(Solution, WgWritesTheNgfFileAfterTheMatrix) {
  // WG before the currents fills and factors the matrix, writes the file
  // and returns to the cards: the XQ after it computes the currents.
  const Listing l = runDeck("ngf_write.deck");
  ASSERT_EQ(l.status, 0);
  const std::size_t wg = l.card(2);
  const std::size_t xq = l.card(4);
  EXPECT_EQ(l.find("FREQUENCY=", wg, xq).size(), 1u);
  EXPECT_EQ(l.find("- - - MATRIX TIMING - - -", wg, xq).size(), 1u);
  EXPECT_EQ(l.find(" ****NUMERICAL GREEN'S FUNCTION FILE ON TAPE 20 ****", wg, xq).size(), 1u);
  EXPECT_EQ(l.find("     MATRIX STORAGE -     81 COMPLEX NUMBERS", wg, xq).size(), 1u);
  EXPECT_TRUE(l.find("ANTENNA INPUT PARAMETERS", wg, xq).empty());
  EXPECT_EQ(l.find("ANTENNA INPUT PARAMETERS", xq).size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(path("NGF2D.ZAV")));
}

TEST_F(Solution, NetworkListingsUnderAPlaneWave) {
  const Listing l = runDeck("netquiet.deck");
  ASSERT_EQ(l.status, 0);
  const std::size_t second = l.card(4);
  const std::string net = "- - - NETWORK DATA - - -";
  const std::string points = "EXCITATION DATA AT NETWORK CONNECTION POINTS";
  // The network table at the first direction only; the connection points
  // at every direction with all currents printed, at the first only in the
  // receiving-pattern form.
  EXPECT_EQ(l.find(net, 0, second).size(), 1u);
  EXPECT_EQ(l.find(points, 0, second).size(), 2u);
  EXPECT_EQ(l.find(net, second).size(), 1u);
  EXPECT_EQ(l.find(points, second).size(), 1u);
  EXPECT_EQ(l.find("PLANE WAVE").size(), 2u);
}

// Runs a deck in this process and keeps its State for inspection; an error
// stop ends the run as in the program.
testing::MemoryRun inProcess(const std::string& deck) {
  testing::MemoryRun r(deck);
  try {
    runDeck(*r.st);
  } catch (const RunStop&) {
  }
  return r;
}

TEST(SequenceState, FrequencyRescalesFromTheMetreCopies) {
  // A wire and a patch at 100 and 150 MHz: fr = MHz / 299.8 (single
  // precision). The run may stop at the fill of the patch equations; the
  // structure is rescaled before it.
  auto r = inProcess(
      "CE\nGW 1 2 0 0 -1 0 0 1 0.01\nSP 0 0 2 3 0 0 0 0.5\nGE 0\nFR 0 2 0 0 100 50\n"
      "EX 0 1 1 0 1\nPT -1\nXQ\nEN\n");
  const State& st = *r.st;
  const Data& d = st.data;
  const bool stopped = r.listing->text().find("SURFACE PATCHES CANNOT BE SOLVED") != std::string::npos;
  const zav::Sequence& q = st.seq;
  // The last frequency reached: the first when the fill refused the patches.
  const double mhz = stopped ? 100.0 : 150.0;
  const double fr = mhz * (1.0 / 299.79998779296875);
  ASSERT_EQ(d.nseg, 2);
  ASSERT_EQ(d.npat, 1);
  EXPECT_EQ(q.fr, fr);
  EXPECT_EQ(q.fmhz1, 100.0);
  EXPECT_EQ(d.wavlen, 299.79998779296875 / mhz);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(q.ztemp[i], i == 1 ? -0.5 : 0.5);  // the copies stay in metres
    EXPECT_EQ(q.sitemp[i], 1.0);
    EXPECT_EQ(q.bitemp[i], 0.01);
    EXPECT_EQ(d.posz[i], q.ztemp[i] * fr);
    EXPECT_EQ(d.seglen[i], 1.0 * fr);
    EXPECT_EQ(d.segrad[i], 0.01 * fr);
  }
  const int s = d.nslots;
  EXPECT_EQ(q.xtemp[s], 2.0);
  EXPECT_EQ(q.ytemp[s], 3.0);
  EXPECT_EQ(q.bitemp[s], 0.5);
  EXPECT_EQ(st.data.posx[s], 2.0 * fr);
  EXPECT_EQ(st.data.posy[s], 3.0 * fr);
  EXPECT_EQ(r.st->data.patarea(s), 0.5 * (fr * fr));
  EXPECT_EQ(st.netcx.neq, 4);
  EXPECT_EQ(st.netcx.npeq, 4);
}

TEST(SequenceState, SweepEndsAtOneFrequencyWithTheRequestsConsumed) {
  auto r = inProcess(
      "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 3 0 0 100 50\nEX 0 1 5 0 1\nPT -1\n"
      "NE 0 1 1 1 0 0 1\nRP 0 3 1 0 0 0 45\nEN\n");
  const State& st = *r.st;
  EXPECT_EQ(st.ctl.nfrq, 1);
  EXPECT_EQ(st.seq.mhz, 1);
  EXPECT_EQ(st.save.freq_mhz, 200.0);  // the last frequency stays
  EXPECT_EQ(st.ctl.igo, 5);
  EXPECT_EQ(st.fpat.nf_mode, -1);
  EXPECT_EQ(st.gnd.farmode, -1);
  EXPECT_EQ(st.netcx.netfact, 1);
}

TEST(SequenceState, GroundRecordOfAFiniteGroundWithScreen) {
  auto r = inProcess(
      "CE\nGW 1 9 0 0 0.1 0 0 0.6 0.001\nGE 0\nFR 0 1 0 0 100\nGN 0 4 0 0 10 0.001 5 0.002\n"
      "EX 0 1 5 0 1\nPT -1\nXQ\nEN\n");
  const State& st = *r.st;
  const Gnd& g = st.gnd;
  const double wl = 299.79998779296875 / 100.0;
  const std::complex<double> epsc(10.0, -(0.001 * wl * 59.959999084472656));
  EXPECT_EQ(st.seq.epsc, epsc);
  EXPECT_EQ(g.zsurf, 1.0 / std::sqrt(epsc));
  EXPECT_EQ(st.gwav.gw_u, g.zsurf);
  EXPECT_EQ(st.gwav.gw_u2, g.zsurf * g.zsurf);
  EXPECT_EQ(g.epsratio, std::complex<double>(1.0, 0.0));
  EXPECT_EQ(g.scrlen, 5.0 / wl);
  EXPECT_EQ(g.scrrad, 0.002 / wl);
  EXPECT_EQ(g.scrfac, std::complex<double>(0.0, 2367.067 / 4.0));
  EXPECT_EQ(g.scrrn, 4 * (0.002 / wl));
  EXPECT_EQ(st.ctl.llneg, 0);

  // A negative conductivity becomes a conductivity at the first frequency.
  auto n = inProcess(
      "CE\nGW 1 9 0 0 0.1 0 0 0.6 0.001\nGE 0\nFR 0 1 0 0 100\nGN 0 0 0 0 4 -6\n"
      "EX 0 1 5 0 1\nPT -1\nXQ\nEN\n");
  EXPECT_EQ(n.st->ctl.llneg, 1);
  EXPECT_EQ(n.st->save.gnd_sig, 6.0 / (59.959999084472656 * wl));
}

TEST_F(Solution, ZeroFrequencyStopsBeforeTheRescaling) {
  const Listing l = runDeck("zero_frequency.deck");
  EXPECT_EQ(l.status, 1);
  EXPECT_TRUE(l.find("WAVELENGTH=").empty());
  EXPECT_TRUE(l.find("MATRIX TIMING").empty());
  ASSERT_GE(l.lines.size(), 4u);
  const std::size_t at = l.card(3);  // the XQ card
  ASSERT_LT(at, l.lines.size());
  EXPECT_EQ(l.slice(at + 1, l.lines.size()),
            (std::vector<std::string>{
                "", "", "", "          ERROR - FREQUENCY= 0.00000E+00 MHZ IS NOT POSITIVE - NO SOLUTION POSSIBLE"}));
}

}  // namespace
}  // namespace zav
