// The --touchstone file, read back by a small reader of the format's own:
// S11 is (Z - Z0) / (Z + Z0) of the impedances the listing shows.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/listing_reader.hpp"
#include "support/process.hpp"
#include "support/timing_mask.hpp"

namespace zav {
namespace {

using testing::readFile;
using testing::writeFile;
using testing::reader::samePrinted;
using Touchstone = testing::reader::DeckFixture;

// A Touchstone 1.1 one-port file: "!" comments, one option line
// "# <unit> S <format> R <z0>", then "freq a b" lines.
struct OnePort {
  std::string unit, parameter, format;
  double z0 = 0.0;
  std::vector<double> freq;
  std::vector<std::complex<double>> s11;
};

OnePort readOnePort(const std::string& text) {
  OnePort f;
  std::istringstream in(text);
  std::string line;
  bool options = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream words(line);
    if (line[0] == '#') {
      EXPECT_FALSE(options) << "a second option line";
      options = true;
      std::string hash, r;
      words >> hash >> f.unit >> f.parameter >> f.format >> r >> f.z0;
      EXPECT_EQ(r, "R");
      continue;
    }
    EXPECT_TRUE(options) << "data before the option line";
    double fr = 0, a = 0, b = 0;
    words >> fr >> a >> b;
    EXPECT_FALSE(words.fail()) << line;
    std::string rest;
    EXPECT_FALSE(words >> rest) << "more than three numbers: " << line;
    if (!f.freq.empty()) {
      EXPECT_GT(fr, f.freq.back()) << "frequencies must increase";
    }
    f.freq.push_back(fr);
    f.s11.emplace_back(a, b);
  }
  return f;
}

TEST_F(Touchstone, S11IsTheReflectionOfTheListedImpedances) {
  for (const double z0 : {50.0, 75.0}) {
    SCOPED_TRACE(z0);
    const std::string z0Text = z0 == 50.0 ? "" : "--z0=75";
    std::vector<std::string> args = {"--touchstone", "dipole.s1p"};
    if (!z0Text.empty()) args.push_back(z0Text);
    args.push_back(std::string(ZAV_SOURCE_DIR) + "/tests/decks/results/sweep.deck");
    args.push_back("out.lst");
    const auto r = run(args, "");
    ASSERT_EQ(r.status, 0) << r.err;
    const OnePort f = readOnePort(readFile(path("dipole.s1p")));
    EXPECT_EQ(f.unit, "MHZ");
    EXPECT_EQ(f.parameter, "S");
    EXPECT_EQ(f.format, "RI");
    EXPECT_EQ(f.z0, z0);
    testing::reader::Listing l;
    l.lines = testing::crlfLines(readFile(path("out.lst")));
    const auto inputs = testing::reader::inputTables(l);
    ASSERT_EQ(inputs.size(), 4u);
    ASSERT_EQ(f.freq, (std::vector<double>{250, 275, 300, 325}));
    for (std::size_t k = 0; k < 4; ++k) {
      ASSERT_EQ(inputs[k].size(), 1u);
      const std::complex<double> z = inputs[k][0].z;
      const std::complex<double> s = (z - z0) / (z + z0);
      // Z is printed to six digits; S from it agrees to about five.
      EXPECT_TRUE(samePrinted(f.s11[k], s, 5)) << k;
      EXPECT_LE(std::abs(f.s11[k]), 1.0);  // a passive one-port
    }
  }
}

// A Touchstone 1.1 file of n ports read as the format defines it: after
// the option line, a stream of numbers, each frequency followed by its 2 n^2
// values; two ports in the order S11 S21 S12 S22, more by matrix rows.
struct NPort {
  double z0 = 0.0;
  std::vector<double> freq;
  std::vector<std::vector<std::complex<double>>> s;  // by rows, one matrix per frequency
};

NPort readNPort(const std::string& text, std::size_t n) {
  NPort f;
  std::istringstream in(text);
  std::string line;
  std::vector<double> numbers;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream words(line);
    if (line[0] == '#') {
      std::string hash, unit, parameter, format, r;
      words >> hash >> unit >> parameter >> format >> r >> f.z0;
      EXPECT_EQ(unit + parameter + format + r, "MHZSRIR");
      continue;
    }
    double v = 0;
    while (words >> v) numbers.push_back(v);
    EXPECT_TRUE(words.eof()) << "not a number in: " << line;
  }
  const std::size_t per = 1 + 2 * n * n;
  EXPECT_EQ(numbers.size() % per, 0u);
  for (std::size_t at = 0; at + per <= numbers.size(); at += per) {
    f.freq.push_back(numbers[at]);
    std::vector<std::complex<double>> m(n * n);
    for (std::size_t k = 0; k < n * n; ++k) {
      const std::complex<double> v(numbers[at + 1 + 2 * k], numbers[at + 2 + 2 * k]);
      // Two ports: the k-th value is S(k % 2, k / 2).
      m[n == 2 ? (k % 2) * 2 + k / 2 : k] = v;
    }
    f.s.push_back(m);
  }
  return f;
}

// The largest singular value of the n x n matrix m (by rows): the square
// root of the largest eigenvalue of m^H m, by power iteration.
double largestSingularValue(const std::vector<std::complex<double>>& m, std::size_t n) {
  std::vector<std::complex<double>> x(n, 1.0), y(n), z(n);
  double lambda = 0.0;
  for (int it = 0; it < 500; ++it) {
    for (std::size_t i = 0; i < n; ++i) {
      y[i] = 0.0;
      for (std::size_t j = 0; j < n; ++j) y[i] += m[i * n + j] * x[j];
    }
    double norm = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      z[j] = 0.0;
      for (std::size_t i = 0; i < n; ++i) z[j] += std::conj(m[i * n + j]) * y[i];
      norm += std::norm(z[j]);
    }
    norm = std::sqrt(norm);
    double xnorm = 0.0;
    for (const auto& v : x) xnorm += std::norm(v);
    lambda = norm / std::sqrt(xnorm);
    for (std::size_t j = 0; j < n; ++j) x[j] = z[j] / norm;
  }
  return std::sqrt(lambda);
}

// Coupled dipoles, each fed on its centre segment, over a sweep of three
// frequencies; the sources' voltages differ so that the listed currents
// test every column of the matrix.
// The sources are matched point by point (collocation), so the structure's
// matrix, and with it S, is symmetric only to the discretization error (a
// few parts in 1e4 for dipoles of unequal segments); two mirror-image dipoles
// are symmetric to the last digits.
struct NPortCase {
  const char* name;
  std::size_t ports;
  double asymmetry;  // largest |S(i,j) - S(j,i)| allowed
  const char* deck;
};

const NPortCase kNPortCases[] = {
    {"two_dipoles", 2, 1e-12,
     "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGW 2 9 .15 0 -.25 .15 0 .25 .001\nGE 0\nFR 0 3 0 0 280 20\n"
     "EX 0 1 5 0 1\nEX 0 2 5 0 .5 .3\nXQ\nEN\n"},
    // A line between the two feeds: the sources are also network ports.
    {"two_dipoles_and_a_line", 2, 1e-12,
     "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGW 2 9 .3 0 -.25 .3 0 .25 .001\nGE 0\nFR 0 3 0 0 280 20\n"
     "EX 0 1 5 0 1\nEX 0 2 5 0 0 -.7\nTL 1 5 2 5 300 .4\nXQ\nEN\n"},
    {"three_dipoles_one_loaded", 3, 1e-3,
     "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGW 2 9 .2 0 -.25 .2 0 .25 .001\nGW 3 9 0 .2 -.23 0 .2 .23 .001\n"
     "GE 0\nLD 0 3 2 2 20 0 0\nFR 0 3 0 0 280 20\nEX 0 1 5 0 1\nEX 0 2 5 0 .5 .3\nEX 0 3 5 0 -.2 .8\nXQ\nEN\n"},
};

class TouchstoneNPort : public testing::reader::DeckFixture, public ::testing::WithParamInterface<NPortCase> {};

TEST_P(TouchstoneNPort, IsReciprocalPassiveAndGivesTheListedCurrents) {
  const NPortCase& c = GetParam();
  const std::size_t n = c.ports;
  writeFile(path("n.deck"), c.deck);
  const std::string file = "n.s" + std::to_string(n) + "p";
  const auto r = run({"--touchstone", file, "n.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  const NPort f = readNPort(readFile(path(file)), n);
  EXPECT_EQ(f.z0, 50.0);
  ASSERT_EQ(f.freq, (std::vector<double>{280, 300, 320}));

  testing::reader::Listing l;
  l.lines = testing::crlfLines(readFile(path("out.lst")));
  const auto inputs = testing::reader::inputTables(l);
  ASSERT_EQ(inputs.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(f.freq[k]);
    const auto& s = f.s[k];
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < i; ++j) EXPECT_LT(std::abs(s[i * n + j] - s[j * n + i]), c.asymmetry) << i << j;
    }
    EXPECT_LE(largestSingularValue(s, n), 1.0 + 1e-9);
    // The listed solution, all sources at their own voltages: the waves
    // a = V + Z0 I and b = V - Z0 I at the ports satisfy b = S a.
    ASSERT_EQ(inputs[k].size(), n);
    double residual = 0.0, scale = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      std::complex<double> sa = 0.0;
      for (std::size_t j = 0; j < n; ++j) sa += s[i * n + j] * (inputs[k][j].v + 50.0 * inputs[k][j].i);
      residual += std::norm(sa - (inputs[k][i].v - 50.0 * inputs[k][i].i));
      scale += std::norm(inputs[k][i].v + 50.0 * inputs[k][i].i);
    }
    EXPECT_LT(std::sqrt(residual / scale), 2e-5);
  }

  // The extra solutions list nothing.
  const auto plain = run({"n.deck", "plain.lst"}, "");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(testing::untimed(testing::crlfLines(readFile(path("plain.lst")))), testing::untimed(l.lines));
}

INSTANTIATE_TEST_SUITE_P(Decks, TouchstoneNPort, ::testing::ValuesIn(kNPortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Column by column: each port driven alone, the others shorted (a segment
// without a source), as separate runs; the listed currents at the three
// feed segments (5, 14 and 23) and the one source voltage V give the waves
// a = V + Z0 I and b = V - Z0 I with b = S a.
TEST_F(Touchstone, EachColumnIsTheRunWithThatPortAloneDriven) {
  const std::string structure =
      "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGW 2 9 .2 0 -.25 .2 0 .25 .001\nGW 3 9 0 .2 -.23 0 .2 .23 .001\nGE 0\n"
      "LD 0 3 2 2 20 0 0\nFR 0 1 0 0 300\n";
  writeFile(path("all.deck"), structure + "EX 0 1 5 0 1\nEX 0 2 5 0 1\nEX 0 3 5 0 1\nXQ\nEN\n");
  const auto r = run({"--touchstone", "all.s3p", "all.deck", "all.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  const NPort f = readNPort(readFile(path("all.s3p")), 3);
  ASSERT_EQ(f.s.size(), 1u);
  const auto& s = f.s[0];
  const int feeds[3] = {5, 14, 23};
  for (std::size_t j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    const std::complex<double> v(0.5, -0.25);
    writeFile(path("one.deck"), structure + "EX 0 " + std::to_string(j + 1) + " 5 0 .5 -.25\nXQ\nEN\n");
    ASSERT_EQ(run({"one.deck", "one.lst"}, "").status, 0);
    testing::reader::Listing l;
    l.lines = testing::crlfLines(readFile(path("one.lst")));
    const auto tables = testing::reader::currentTables(l);
    ASSERT_EQ(tables.size(), 1u);
    std::complex<double> a[3], b[3];
    for (std::size_t i = 0; i < 3; ++i) {
      const auto& row = tables[0][static_cast<std::size_t>(feeds[i] - 1)];
      ASSERT_EQ(row.seg, feeds[i]);
      const std::complex<double> vi = i == j ? v : 0.0;
      a[i] = vi + 50.0 * row.i;
      b[i] = vi - 50.0 * row.i;
    }
    for (std::size_t i = 0; i < 3; ++i) {
      const std::complex<double> sa = s[i * 3] * a[0] + s[i * 3 + 1] * a[1] + s[i * 3 + 2] * a[2];
      EXPECT_LT(std::abs(sa - b[i]), 2e-5 * std::abs(v)) << i;
    }
  }
}

TEST_F(Touchstone, RefusesARunWithoutAVoltageSourceNetwork) {
  writeFile(path("same.deck"),
            "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGW 2 9 .1 0 -.25 .1 0 .25 .001\nGE 0\nFR 0 1 0 0 299.8\n"
            "EX 0 1 5 0 1\nEX 0 1 5 0 1\nXQ\nEN\n");
  const auto same = run({"--touchstone", "same.s2p", "same.deck", "out.lst"}, "");
  EXPECT_EQ(same.status, 1);
  EXPECT_EQ(same.err,
            "zav2d: --touchstone: two voltage sources on segment 5 are one port; give each port its own segment\r\n");
  EXPECT_FALSE(std::filesystem::exists(path("same.s2p")));
  writeFile(path("wave.deck"), "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGE 0\nFR 0 1 0 0 299.8\nEX 1 1 1 0 90\nXQ\nEN\n");
  std::filesystem::remove(path("out.lst"));
  const auto wave = run({"--touchstone", "wave.s1p", "wave.deck", "out.lst"}, "");
  EXPECT_EQ(wave.status, 1);
  EXPECT_NE(wave.err.find("--touchstone needs a voltage source"), std::string::npos) << wave.err;
  EXPECT_FALSE(std::filesystem::exists(path("out.lst")));  // refused before the run

  // Three ports in a file named for one: refused before the run, an older
  // file of that name untouched.
  writeFile(path("three.deck"),
            "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGW 2 9 .1 0 -.25 .1 0 .25 .001\nGW 3 9 .2 0 -.25 .2 0 .25 .001\n"
            "GE 0\nFR 0 2 0 0 299.8 1\nEX 0 1 5 0 1\nEX 0 2 5 0 1\nEX 0 3 5 0 1\nXQ\nEN\n");
  writeFile(path("three.s1p"), "OLDER");
  const auto three = run({"--touchstone", "three.s1p", "three.deck", "out.lst"}, "");
  EXPECT_EQ(three.status, 1);
  EXPECT_EQ(three.err,
            "zav2d: --touchstone three.s1p names a file of 1 port, but the deck's voltage sources are 3 ports: name "
            "it .s3p\r\n");
  EXPECT_FALSE(std::filesystem::exists(path("out.lst")));
  EXPECT_EQ(readFile(path("three.s1p")), "OLDER");

  for (const char* bad : {"--z0=0", "--z0=-50", "--z0=abc", "--z0=inf"}) {
    EXPECT_EQ(run({bad, "wave.deck", "out.lst"}, "").status, 2) << bad;
  }
}

}  // namespace
}  // namespace zav
