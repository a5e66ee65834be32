// The results reports of whole runs: decks of tests/decks/results run
// through zav2d, the numbers read back from the listing and from the
// plot-data file PLTDAT.ZAV. The checks compare with closed forms (the gain
// of a short and of a half-wave dipole, the polarization ellipse of two
// fields in quadrature, the far field of a current element), with physical
// laws (energy over the sphere, reciprocity, the far field as the limit of
// the near field, the wave impedance of free space) and, for the plot file,
// with the values the listing prints beside each record.
//
// Precision: gains print with two decimals (F8.2), pattern fields with six
// significant digits (1P,E15.5), near fields with five (1P,E11.4), phases
// with two decimals. The plot file carries 17 digits, so a record agrees
// with its listing line to the listing's last digit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "state/numbers.hpp"
#include "support/listing_reader.hpp"

namespace zav::testing::reader {
namespace {

constexpr double kPi = 3.141592653589793;

// One record of the plot file: its text and its numbers in order (a
// complex value gives its real and imaginary part).
struct Record {
  std::string text;
  std::vector<double> v;
  bool complex() const { return text.find('(') != std::string::npos; }
};

std::vector<Record> parseRecords(const std::string& file) {
  std::vector<Record> out;
  for (const std::string& line : crlfLines(file)) {
    Record r;
    r.text = line;
    std::string s = line;
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '(' || c == ')' || c == ','; }, ' ');
    std::istringstream in(s);
    double x;
    while (in >> x) r.v.push_back(x);
    out.push_back(r);
  }
  return out;
}

// a and b agree to `decimals` decimals as printed (one unit of the last place).
::testing::AssertionResult sameFixed(double a, double b, int decimals) {
  const double unit = std::pow(10.0, -decimals);
  if (std::abs(a - b) <= 1.001 * unit) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by more than " << unit;
}

// A phase as printed (F7.2 or F9.2) and a phase from the plot file: equal
// to the last printed decimal, also across the cut at +-180 degrees.
::testing::AssertionResult samePhase(double printed, double exact) {
  double d = std::fmod(std::abs(printed - exact), 360.0);
  d = std::min(d, 360.0 - d);
  if (d <= 0.01001) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << printed << " and " << exact << " differ by " << d;
}

// A line "(1X,F7.2,F9.2,3X,3F8.2,F11.5,F9.2,2X,A6,2(1P,E15.5,0P,F9.2))" of
// a radiation pattern.
struct PatternRow {
  double theta = 0, phi = 0, g1 = 0, g2 = 0, gtot = 0, axrat = 0, tilt = 0;
  std::string sense;
  double ethm = 0, etha = 0, ephm = 0, epha = 0;
};
PatternRow patternRow(const std::string& line) {
  PatternRow r;
  r.theta = field(line, 1, 7);
  r.phi = field(line, 8, 9);
  r.g1 = field(line, 20, 8);
  r.g2 = field(line, 28, 8);
  r.gtot = field(line, 36, 8);
  r.axrat = field(line, 44, 11);
  r.tilt = field(line, 55, 9);
  r.sense = line.size() >= 72 ? line.substr(66, 6) : "";
  r.ethm = field(line, 72, 15);
  r.etha = field(line, 87, 9);
  r.ephm = field(line, 96, 15);
  r.epha = field(line, 111, 9);
  return r;
}

// The rows below the heading of each table titled `title`: from the line
// after the first line containing `lastHeading` after the title (past the
// empty lines a heading may end with, when `gap`), to the next empty line.
std::vector<std::vector<std::string>> rowsUnder(const Listing& l, const std::string& title,
                                                const std::string& lastHeading, bool gap = false) {
  std::vector<std::vector<std::string>> out;
  for (std::size_t h : l.find(title)) {
    const auto at = l.find(lastHeading, h + 1);
    if (at.empty()) {
      ADD_FAILURE() << "no heading line after " << title;
      break;
    }
    std::vector<std::string> rows;
    std::size_t i = at.front() + 1;
    while (gap && i < l.lines.size() && l.lines[i].empty()) ++i;
    for (; i < l.lines.size() && !l.lines[i].empty(); ++i) rows.push_back(l.lines[i]);
    out.push_back(rows);
  }
  return out;
}

std::vector<std::vector<PatternRow>> patterns(const Listing& l) {
  std::vector<std::vector<PatternRow>> out;
  for (const auto& t : rowsUnder(l, "- - - RADIATION PATTERNS - - -", " DEGREES  DEGREES")) {
    std::vector<PatternRow> rows;
    for (const auto& s : t) rows.push_back(patternRow(s));
    out.push_back(rows);
  }
  return out;
}

// The entries (theta, phi, dB) of each normalized gain table, in the order
// of their entry numbers (down the first column, then the second, ...).
struct GainEntry {
  double theta = 0, phi = 0, db = 0;
};
std::vector<std::vector<GainEntry>> normalizedTables(const Listing& l) {
  std::vector<std::vector<GainEntry>> out;
  for (const auto& t : rowsUnder(l, "- - - - NORMALIZED GAIN - - - -", "DEGREES  DEGREES")) {
    std::vector<GainEntry> cols[3];
    for (const auto& s : t) {
      for (std::size_t c = 0; c < 3 && s.size() >= 35 * c + 29; ++c) {
        cols[c].push_back({field(s, 35 * c + 1, 9), field(s, 35 * c + 10, 9), field(s, 35 * c + 20, 9)});
      }
    }
    std::vector<GainEntry> all;
    for (const auto& c : cols) all.insert(all.end(), c.begin(), c.end());
    out.push_back(all);
  }
  return out;
}

// A near-field line "(2X,3(2X,F9.4),1X,3(3X,1P,E11.4,2X,0P,F7.2))".
struct FieldRow {
  double x = 0, y = 0, z = 0;
  double mag[3] = {0, 0, 0}, ph[3] = {0, 0, 0};
  double total() const { return std::sqrt(mag[0] * mag[0] + mag[1] * mag[1] + mag[2] * mag[2]); }
};
std::vector<std::vector<FieldRow>> fieldTables(const Listing& l, const std::string& title) {
  std::vector<std::vector<FieldRow>> out;
  for (const auto& t : rowsUnder(l, title, "METERS     METERS")) {
    std::vector<FieldRow> rows;
    for (const auto& s : t) {
      FieldRow r;
      r.x = field(s, 4, 9);
      r.y = field(s, 15, 9);
      r.z = field(s, 26, 9);
      for (int c = 0; c < 3; ++c) {
        r.mag[c] = field(s, 39 + 23 * c, 11);
        r.ph[c] = field(s, 52 + 23 * c, 7);
      }
      rows.push_back(r);
    }
    out.push_back(rows);
  }
  return out;
}
std::vector<std::vector<FieldRow>> electricTables(const Listing& l) {
  return fieldTables(l, "- - - NEAR ELECTRIC FIELDS - - -");
}
std::vector<std::vector<FieldRow>> magneticTables(const Listing& l) {
  return fieldTables(l, "- - - NEAR MAGNETIC FIELDS - - -");
}

class Results : public DeckFixture {
 protected:
  Listing deck(const std::string& name) {
    Listing l = runDeck("tests/decks/results/" + name);
    EXPECT_EQ(l.status, 0) << name;
    EXPECT_FALSE(l.find("RUN TIME =").empty()) << name << " did not run to its end";
    return l;
  }
  std::vector<Record> plotRecords() { return parseRecords(readFile(path("PLTDAT.ZAV"))); }
};

// A short dipole radiates as a current element, directivity 1.5 (1.76 dBi)
// broadside; a half-wave dipole 1.64 (2.15 dBi). A vertical monopole on a
// perfect ground radiates nothing straight up and most along the ground.
TEST_F(Results, DipoleGainsAndAMonopoleOnAPerfectGround) {
  const Listing l = deck("gains.deck");
  const auto p = patterns(l);
  ASSERT_EQ(p.size(), 3u);
  ASSERT_EQ(p[0].size(), 1u);
  ASSERT_EQ(p[1].size(), 1u);
  EXPECT_NEAR(p[0][0].gtot, 10.0 * std::log10(1.5), 0.01);  // 1.76
  EXPECT_NEAR(p[1][0].gtot, 2.15, 0.03);                    // 2.16 printed
  for (const auto& d : {p[0][0], p[1][0]}) {
    EXPECT_EQ(d.g1, d.gtot);  // all of it vertical (axis digit 1)
    EXPECT_EQ(d.g2, -999.99);
    EXPECT_EQ(d.sense, "LINEAR");
  }
  const auto& mono = p[2];
  ASSERT_EQ(mono.size(), 10u);  // theta 0 to 90 in 10-degree steps
  EXPECT_EQ(mono.front().theta, 0.0);
  EXPECT_EQ(mono.front().gtot, -999.99);
  EXPECT_EQ(mono.front().ethm, 0.0);
  EXPECT_EQ(mono.back().theta, 90.0);
  for (std::size_t k = 1; k < mono.size(); ++k) {
    EXPECT_GT(mono[k].gtot, mono[k - 1].gtot) << "theta " << mono[k].theta;
  }
  // On the ground plane the monopole has twice the dipole's power density
  // for half the input power: 3 dB above the half-wave dipole, about 5.15.
  EXPECT_NEAR(mono.back().gtot, 5.15, 0.05);
}

// Every pattern mode runs to its table: RP 0 with averaging, axis and
// normalization digits, the fields near the ground (RP 1, no gain columns),
// the cliffs (RP 2, 3) and the radial screen (RP 4 to 6). Over the ground
// only the upper half is listed, and the plot file holds two records (field,
// then gain) for every listed line and none for RP 1 or averaging only.
TEST_F(Results, EveryPatternModeListsItsTablesAndPlotsItsLines) {
  const Listing l = deck("modes.deck");
  const auto p = patterns(l);
  ASSERT_EQ(p.size(), 6u);  // RP 0, 2, 3, 4, 5, 6
  const std::size_t rows[] = {30, 10, 10, 10, 10, 0};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(p[k].size(), rows[k]) << "pattern " << k;
  for (const auto& t : p) {
    for (const auto& r : t) EXPECT_LE(r.theta, 90.0);
  }
  EXPECT_EQ(l.find("- - - RADIATED FIELDS NEAR GROUND - - -").size(), 1u);
  EXPECT_EQ(l.find("FAR FIELD GROUND PARAMETERS").size(), 5u);
  EXPECT_EQ(l.find("LINEAR CLIFF").size(), 2u);
  EXPECT_EQ(l.find("CIRCLE CLIFF").size(), 2u);
  EXPECT_EQ(l.find("RADIAL WIRE GROUND SCREEN").size(), 4u);  // environment, RP 4, 5, 6
  EXPECT_EQ(l.find("DIRECTIVE GAINS").size(), 1u);            // RP 2 (gain digit 1)

  // Averages over the upper half space: the solid angle is 0.5 pi for both
  // the theta range (0 to 90 degrees) and phi range (0 to 90 degrees).
  const auto avg = averageGains(l);
  ASSERT_EQ(avg.size(), 2u);
  for (std::size_t h : l.find("AVERAGE POWER GAIN=")) {
    EXPECT_NE(l.lines[h].find("=( 0.5000)*PI STERADIANS."), std::string::npos);
  }
  for (double a : avg) {
    EXPECT_GT(a, 0.0);
    EXPECT_LT(a, 1.0);  // a lossy ground takes its share
  }

  // Normalized tables: RP 0 (major axis), 2 (total), 3 (vertical), 4 (minor)
  // and 5 (horizontal); none for RP 6.
  const auto n = normalizedTables(l);
  ASSERT_EQ(n.size(), 5u);
  const std::vector<std::string> names = {" MAJOR AXIS GAIN", "TOTAL GAIN", "VERTICAL GAIN", " MINOR AXIS GAIN",
                                          " HORIZONTAL GAIN"};
  for (const auto& name : names) EXPECT_EQ(l.find(name).size(), 1u) << name;
  // The major-axis table against the pattern: entry k is the listed major
  // gain (first gain column with axis digit 1 is vertical: the field is all
  // vertical, so the major axis is the vertical gain) less the maximum.
  ASSERT_EQ(n[0].size(), p[0].size());
  double gmax = -1e9;
  for (const auto& r : p[0]) gmax = std::max(gmax, r.g1);
  for (std::size_t k = 0; k < p[0].size(); ++k) {
    EXPECT_EQ(n[0][k].theta, p[0][k].theta);
    EXPECT_EQ(n[0][k].phi, p[0][k].phi);
    EXPECT_TRUE(sameFixed(n[0][k].db, p[0][k].g1 - gmax, 2)) << k;
  }
  // Over ground the table of RP 2 (theta to 180) leaves out the directions
  // below the horizon.
  ASSERT_EQ(n[1].size(), 10u);
  EXPECT_EQ(n[1].back().theta, 90.0);

  // The near-ground fields: two heights at 100 metres, no plot records.
  const auto ng = rowsUnder(l, "RADIATED FIELDS NEAR GROUND", "VOLTS/M", true);
  ASSERT_EQ(ng.size(), 1u);
  ASSERT_EQ(ng[0].size(), 2u);
  EXPECT_TRUE(sameFixed(field(ng[0][0], 3, 9), 100.0, 2));
  EXPECT_TRUE(sameFixed(field(ng[0][0], 23, 9), 0.5, 2));
  EXPECT_TRUE(sameFixed(field(ng[0][1], 23, 9), 1.5, 2));

  // PL 3 1 1 3: theta, E-theta magnitude and phase as listed; then theta
  // and the total gain.
  const auto rec = plotRecords();
  std::size_t listed = 0;
  for (const auto& t : p) listed += t.size();
  ASSERT_EQ(rec.size(), 2 * listed);
  std::size_t at = 0;
  for (const auto& t : p) {
    for (const auto& r : t) {
      const Record& f = rec[at++];
      const Record& g = rec[at++];
      ASSERT_EQ(f.v.size(), 3u) << f.text;
      ASSERT_EQ(g.v.size(), 2u) << g.text;
      EXPECT_TRUE(sameFixed(f.v[0], r.theta, 2));
      EXPECT_TRUE(samePrinted(f.v[1], r.ethm, 6)) << f.text;
      EXPECT_TRUE(samePhase(r.etha, f.v[2])) << f.text;
      EXPECT_TRUE(sameFixed(g.v[0], r.theta, 2));
      EXPECT_TRUE(sameFixed(g.v[1], r.gtot, 2)) << g.text;
    }
  }
}

// A radial-screen pattern without radial wires stops with a message, for
// each of the three screen modes.
TEST_F(Results, ScreenPatternsWithoutRadialsStop) {
  const std::string text = readFile(std::string(ZAV_SOURCE_DIR) + "/tests/decks/results/screen_without_radials.deck");
  for (const std::string mode : {"4", "5", "6"}) {
    std::string d = text;
    const std::size_t at = d.find("RP 4 ");
    ASSERT_NE(at, std::string::npos);
    d.replace(at, 5, "RP " + mode + " ");
    writeFile(path("screen.deck"), d);
    const auto r = run({"screen.deck", "out.lst"}, "");
    Listing l;
    l.status = r.status;
    l.lines = crlfLines(readFile(path("out.lst")));
    EXPECT_EQ(l.status, 1) << mode;
    EXPECT_EQ(l.find("RADIAL WIRE GROUND SCREEN REQUESTED (RP I1 = " + mode +
                     ") WITHOUT RADIAL WIRES OF NONZERO RADIUS ON A FINITE GROUND")
                  .size(),
              1u)
        << mode;
    EXPECT_TRUE(patterns(l).empty()) << mode;
  }
}

// The average power gain of a lossless dipole over the whole sphere is 1:
// with 5-degree steps it prints 9.98884E-01. With a resistor the directive
// gain exceeds the power gain by 10 log10(1 / efficiency).
TEST_F(Results, SphereAverageOfALosslessDipoleAndDirectiveOverPowerGain) {
  const Listing l = deck("power.deck");
  const auto avg = averageGains(l);
  ASSERT_EQ(avg.size(), 1u);
  EXPECT_NEAR(avg[0], 1.0, 2e-3);
  EXPECT_EQ(l.find("=( 4.0000)*PI STERADIANS.").size(), 1u);
  const auto p = patterns(l);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_TRUE(p[0].empty());  // averaging only: no lines
  const auto b = budgets(l);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].eff, 100.0);
  const double eff = b[1].eff / 100.0;
  ASSERT_GT(eff, 0.3);
  ASSERT_LT(eff, 0.9);
  ASSERT_EQ(p[1].size(), 1u);
  ASSERT_EQ(p[2].size(), 1u);
  EXPECT_EQ(l.find("POWER GAINS").size(), 2u);
  EXPECT_EQ(l.find("DIRECTIVE GAINS").size(), 1u);
  // Two gains rounded to 0.01 dB and an efficiency rounded to 0.01 percent.
  const double tol = 0.01 + 10.0 * std::log10((eff + 5e-5) / eff);
  EXPECT_NEAR(p[2][0].gtot - p[1][0].gtot, 10.0 * std::log10(1.0 / eff), tol);
  // The directive gain of the loaded dipole is the lossless dipole's gain.
  EXPECT_NEAR(p[2][0].gtot, 2.15, 0.03);
}

// Two crossed dipoles fed in quadrature: straight up, equal E-theta and
// E-phi whose phases differ by delta (90 degrees plus the path of the 0.01
// metre offset, 3.6 degrees) draw an ellipse of axial ratio tan(delta / 2)
// or its inverse, tilted 45 degrees; in the xy plane at phi 45 the field is
// all E-phi, linear. Then a current source: its input power is that of a
// current element, 394.51 (moment / wavelength)^2, and each gain is
// 10 log10(2 pi |E|^2 / (that power 376.73)) of the listed field |E| (volts,
// field times distance) over the wavelength.
TEST_F(Results, PolarizationEllipseAndTheGainOfACurrentSource) {
  const Listing l = deck("polarization.deck");
  const auto p = patterns(l);
  ASSERT_EQ(p.size(), 3u);
  ASSERT_EQ(p[0].size(), 1u);
  const PatternRow& up = p[0][0];
  EXPECT_TRUE(samePrinted(up.ethm, up.ephm, 6));
  const double delta = (up.epha - up.etha) * kPi / 180.0;
  double ar = std::abs(std::tan(delta / 2.0));
  if (ar > 1.0) ar = 1.0 / ar;
  EXPECT_NEAR(up.axrat, ar, 2e-4);  // phases printed to 0.01 degree
  EXPECT_NEAR(std::abs(up.tilt), 45.0, 0.011);
  EXPECT_TRUE(up.sense == "LEFT  " || up.sense == "RIGHT ") << up.sense;
  // Major and minor axis gains (axis digit 0): their ratio is the axial
  // ratio squared, their sum the total.
  EXPECT_NEAR(up.g1 - up.g2, -20.0 * std::log10(up.axrat), 0.011);
  EXPECT_NEAR(up.gtot - up.g1, 10.0 * std::log10(1.0 + up.axrat * up.axrat), 0.011);
  ASSERT_EQ(p[1].size(), 1u);
  EXPECT_EQ(p[1][0].sense, "LINEAR");
  EXPECT_EQ(p[1][0].axrat, 0.0);
  EXPECT_LT(p[1][0].ethm, 1e-6 * p[1][0].ephm);

  const double wavlen = 299.79998779296875 / 149.9;
  const double power = 394.510009765625 * (0.01 / wavlen) * (0.01 / wavlen);
  ASSERT_EQ(p[2].size(), 3u);
  for (const auto& r : p[2]) {
    const double e = r.ethm / wavlen;
    EXPECT_NEAR(r.g1, 10.0 * std::log10(2.0 * kPi * wavlen * wavlen * e * e / (power * 376.73)), 0.006)
        << "theta " << r.theta;
  }
}

// Near fields: both NE and NH cards list (NH after NE, NE after RP) on a
// rectangular and a spherical grid. Far from the dipole (40 wavelengths)
// the near field is the far field times exp(-jkr)/r as RP with a range
// prints it, and |E| = 376.73 |H|. The plot records repeat the listed
// values: z and the magnitudes and phases (PL 2 2 4 3), then x and the
// complex x component (PL 2 1 1 1), which the listing shows as magnitude
// and phase.
TEST_F(Results, NearFieldsOnBothGridsMatchTheFarFieldAndThePlotFile) {
  const Listing l = deck("nearfield.deck");
  const auto e = electricTables(l);
  const auto h = magneticTables(l);
  ASSERT_EQ(e.size(), 3u);
  ASSERT_EQ(h.size(), 3u);
  ASSERT_EQ(e[0].size(), 5u);
  ASSERT_EQ(h[0].size(), 5u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(sameFixed(e[0][k].z, 0.3 + 0.1 * k, 4));
    EXPECT_TRUE(sameFixed(h[0][k].z, 0.3 + 0.1 * k, 4));
  }
  ASSERT_EQ(e[1].size(), 1u);
  ASSERT_EQ(h[1].size(), 1u);
  ASSERT_EQ(e[2].size(), 12u);  // r 1, 2, 3; phi 0, 90; theta 45, 90
  ASSERT_EQ(h[2].size(), 12u);
  const FieldRow& s = e[2][9];  // r 1, phi 90, theta 90
  EXPECT_TRUE(sameFixed(s.x, 0.0, 4));
  EXPECT_TRUE(sameFixed(s.y, 1.0, 4));
  EXPECT_TRUE(sameFixed(s.z, 0.0, 4));

  const auto p = patterns(l);
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].size(), 1u);
  const double far = std::hypot(p[0][0].ethm, p[0][0].ephm);
  const FieldRow& ef = e[1][0];
  const FieldRow& hf = h[1][0];
  EXPECT_TRUE(sameFixed(ef.x, 40.0, 4));
  EXPECT_NEAR(ef.total() / far, 1.0, 1e-3);
  EXPECT_NEAR(ef.total() / hf.total(), 376.73, 0.4);

  const auto rec = plotRecords();
  ASSERT_EQ(rec.size(), 5u + 5u + 1u + 1u + 12u + 12u);
  std::size_t at = 0;
  for (const auto* t : {&e[0], &h[0], &e[1], &h[1]}) {
    for (const FieldRow& r : *t) {
      const Record& x = rec[at++];
      ASSERT_EQ(x.v.size(), 7u) << x.text;
      EXPECT_FALSE(x.complex());
      EXPECT_TRUE(sameFixed(x.v[0], r.z, 4)) << x.text;
      for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(samePrinted(x.v[1 + 2 * c], r.mag[c], 5)) << x.text;
        if (r.mag[c] > 0.0) {
          EXPECT_TRUE(samePhase(r.ph[c], x.v[2 + 2 * c])) << x.text;
        }
      }
    }
  }
  for (const auto* t : {&e[2], &h[2]}) {
    for (const FieldRow& r : *t) {
      const Record& x = rec[at++];
      ASSERT_EQ(x.v.size(), 3u) << x.text;
      EXPECT_TRUE(x.complex());
      EXPECT_TRUE(sameFixed(x.v[0], r.x, 4)) << x.text;
      const cx c(x.v[1], x.v[2]);
      EXPECT_TRUE(samePrinted(std::abs(c), r.mag[0], 5)) << x.text;
      if (r.mag[0] > 1e-10) {
        EXPECT_TRUE(samePhase(r.ph[0], std::arg(c) * 180.0 / kPi)) << x.text;
      }
    }
  }
}

// A line "(1X,I5,4F10.5,1X,3F10.5,1X,3I5,2X,I5)" of the segmentation table.
std::vector<double> segmentLine(const std::string& s) {
  return {field(s, 6, 10),  field(s, 16, 10), field(s, 26, 10), field(s, 36, 10), field(s, 47, 10),
          field(s, 57, 10), field(s, 67, 10), field(s, 78, 5),  field(s, 83, 5),  field(s, 88, 5)};
}

// The end card's plot option opens the plot file and writes the segment
// table to it; the PL cards that follow keep the file and add the current
// records: complex currents of every segment, then magnitude and phase of
// the segments PT selects, and nothing for receiving-pattern lines.
TEST_F(Results, SegmentAndCurrentRecordsFollowTheirListingLines) {
  const Listing l = deck("currents.deck");
  const auto seg = rowsUnder(l, "- - - - SEGMENTATION DATA - - - -", "I-   I    I+    NO.");
  ASSERT_EQ(seg.size(), 1u);
  ASSERT_EQ(seg[0].size(), 7u);
  const auto cur = currentTables(l);
  ASSERT_EQ(cur.size(), 2u);
  ASSERT_EQ(cur[0].size(), 7u);
  ASSERT_EQ(cur[1].size(), 3u);
  EXPECT_EQ(cur[1][0].seg, 3);
  EXPECT_EQ(l.find("RECEIVING PATTERN PARAMETERS").size(), 1u);

  const auto rec = plotRecords();
  ASSERT_EQ(rec.size(), 7u + 7u + 3u);
  std::size_t at = 0;
  for (const auto& s : seg[0]) {
    const Record& r = rec[at++];
    const std::vector<double> listed = segmentLine(s);
    ASSERT_EQ(r.v.size(), listed.size()) << r.text;
    for (std::size_t k = 0; k < 7; ++k) EXPECT_TRUE(sameFixed(r.v[k], listed[k], 5)) << r.text;
    for (std::size_t k = 7; k < 10; ++k) EXPECT_EQ(r.v[k], listed[k]) << r.text;
  }
  for (const auto& c : cur[0]) {
    const Record& r = rec[at++];
    ASSERT_EQ(r.v.size(), 2u) << r.text;
    EXPECT_TRUE(r.complex());
    EXPECT_TRUE(samePrinted(cx(r.v[0], r.v[1]), c.i, 5)) << r.text;
  }
  for (const auto& c : cur[1]) {
    const Record& r = rec[at++];
    ASSERT_EQ(r.v.size(), 2u) << r.text;
    EXPECT_FALSE(r.complex());
    EXPECT_TRUE(samePrinted(r.v[0], c.mag, 5)) << r.text;
    EXPECT_TRUE(sameFixed(r.v[1], c.phase, 3)) << r.text;
  }
}

// Coupling among three dipoles: one table line per pair after the third
// excitation. The mutual admittances measured both ways agree, and the
// maximum coupling follows from the short-circuit
// admittances read from the listed currents (1-volt sources: the current
// is the admittance): with p = y12^2, c = |p| / (2 Re y11 Re y22 - Re p),
// the largest transducer gain is (1 - sqrt(1 - c^2)) / c.
TEST_F(Results, CouplingTableFollowsFromTheListedAdmittances) {
  const Listing l = deck("coupling.deck");
  const auto cur = currentTables(l);
  ASSERT_EQ(cur.size(), 3u);
  const int seg[3] = {6, 17, 28};
  cx y[3][3];
  for (int k = 0; k < 3; ++k) {
    for (int m = 0; m < 3; ++m) y[k][m] = cur[k][static_cast<std::size_t>(seg[m] - 1)].i;
  }
  const auto iso = rowsUnder(l, "- - - ISOLATION DATA - - -", "TAG/SEG.   NO.");
  ASSERT_EQ(iso.size(), 1u);
  ASSERT_EQ(iso[0].size(), 3u);
  std::size_t row = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      const std::string& s = iso[0][row++];
      EXPECT_EQ(field(s, 11, 5), seg[i]) << s;
      EXPECT_EQ(field(s, 29, 5), seg[j]) << s;
      // Reciprocity holds to the discretisation: the point-matched matrix
      // is not exactly symmetric (3e-4 relative for the farthest pair).
      EXPECT_LT(std::abs(y[i][j] - y[j][i]), 1e-3 * std::abs(y[i][j])) << i << j;
      const cx y12 = 0.5 * (y[i][j] + y[j][i]);
      const cx p = y12 * y12;
      const double c = std::abs(p) / (2.0 * y[i][i].real() * y[j][j].real() - p.real());
      const double g = (1.0 - std::sqrt(1.0 - c * c)) / c;
      EXPECT_NEAR(field(s, 36, 9), 10.0 * std::log10(g), 0.005) << s;
    }
  }
  // Farther apart, less coupled.
  EXPECT_LT(field(iso[0][1], 36, 9), field(iso[0][0], 36, 9));
}

// The impedance summary of a four-frequency sweep repeats the impedance
// of each frequency's input table, normalized to the largest magnitude.
TEST_F(Results, ImpedanceSummaryOfASweep) {
  const Listing l = deck("sweep.deck");
  const auto in = inputTables(l);
  ASSERT_EQ(in.size(), 4u);
  const auto sum = rowsUnder(l, "- - - INPUT IMPEDANCE DATA - - -", "MHZ           OHMS", true);
  ASSERT_EQ(sum.size(), 1u);
  ASSERT_EQ(sum[0].size(), 4u);
  double zmax = 0.0;
  for (const auto& t : in) zmax = std::max(zmax, std::abs(t[0].z));
  for (std::size_t k = 0; k < 4; ++k) {
    const std::string& s = sum[0][k];
    const cx z = in[k][0].z;
    EXPECT_TRUE(sameFixed(field(s, 3, 9), 250.0 + 25.0 * k, 3)) << s;
    EXPECT_TRUE(samePrinted(cx(field(s, 16, 12), field(s, 30, 12)), z, 6)) << s;
    EXPECT_TRUE(samePrinted(field(s, 45, 12), std::abs(z), 6)) << s;
    EXPECT_TRUE(samePrinted(field(s, 99, 12), std::abs(z) / zmax, 5)) << s;
  }
  EXPECT_EQ(l.find("SOURCE SEGMENT NO.   6").size(), 1u);
}

// Reciprocity: the normalized receiving pattern of the dipole (current on
// its centre segment under a unit plane wave, theta-polarized) equals its
// normalized vertical gain as a transmitter, to the printed 0.01 dB (one
// unit either way: the two are rounded separately, and the excitation
// samples the wave at segment centres while the far field integrates the
// current). PL 1 writes nothing for receiving-pattern lines; PL 3 1 0 3
// writes theta and the total gain of every pattern line.
TEST_F(Results, ReceivingPatternIsTheTransmittingPattern) {
  const Listing l = deck("receiving.deck");
  const auto rcv = rowsUnder(l, "- - - NORMALIZED RECEIVING PATTERN - - -", "(DEG)     (DEG)", true);
  ASSERT_EQ(rcv.size(), 1u);
  ASSERT_EQ(rcv[0].size(), 19u);
  EXPECT_EQ(l.find("SEGMENT NO.=   11").size(), 1u);
  const auto n = normalizedTables(l);
  ASSERT_EQ(n.size(), 1u);
  ASSERT_EQ(n[0].size(), 19u);
  double worst = 0.0;
  for (std::size_t k = 1; k + 1 < 19; ++k) {  // the nulls at 0 and 180 degrees aside
    const std::string& s = rcv[0][k];
    EXPECT_TRUE(sameFixed(field(s, 20, 7), 10.0 * k, 2));
    EXPECT_EQ(n[0][k].theta, 10.0 * k);
    const double d = field(s, 41, 7) - n[0][k].db;
    worst = std::max(worst, std::abs(d));
    EXPECT_TRUE(sameFixed(field(s, 41, 7), n[0][k].db, 2)) << "theta " << 10 * k;
  }
  std::cout << "largest receiving - transmitting difference: " << worst << " dB\n";
  EXPECT_EQ(field(rcv[0][9], 41, 7), 0.0);  // broadside is the maximum

  const auto p = patterns(l);
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].size(), 19u);
  const auto rec = plotRecords();
  ASSERT_EQ(rec.size(), 19u);  // gain records only: no current records at all
  for (std::size_t k = 0; k < 19; ++k) {
    ASSERT_EQ(rec[k].v.size(), 2u) << rec[k].text;
    EXPECT_TRUE(sameFixed(rec[k].v[0], p[0][k].theta, 2));
    EXPECT_TRUE(sameFixed(rec[k].v[1], p[0][k].gtot, 2)) << rec[k].text;
  }
}

}  // namespace
}  // namespace zav::testing::reader

namespace zav::testing::reader {
namespace {

// At range zero the fields near the ground are those straight above the
// origin: finite, all of it radial (along z) for a vertical wire, listed at
// each height; only the origin itself has no field.
TEST_F(Results, FieldsNearGroundAtRangeZeroAreListedStraightAbove) {
  const Listing l = deck("near_ground_range_zero.deck");
  const auto at = l.find("- - - RADIATED FIELDS NEAR GROUND - - -");
  ASSERT_EQ(at.size(), 1u);
  std::vector<std::vector<double>> rows;
  for (std::size_t i = at[0] + 6; i < l.lines.size() && !l.lines[i].empty(); ++i) {
    std::istringstream in(l.lines[i]);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    rows.push_back(v);
  }
  ASSERT_EQ(rows.size(), 2u);
  const double heights[] = {0.5, 1.5};
  for (std::size_t k = 0; k < 2; ++k) {
    ASSERT_EQ(rows[k].size(), 9u);
    EXPECT_EQ(rows[k][0], 0.0);
    EXPECT_EQ(rows[k][2], heights[k]);
    EXPECT_TRUE(std::isfinite(rows[k][7]) && rows[k][7] > 0.0);
    EXPECT_LT(rows[k][3], 1e-6 * rows[k][7]);  // E-theta
    EXPECT_EQ(rows[k][5], 0.0);                // E-phi
  }
}

}  // namespace
}  // namespace zav::testing::reader
