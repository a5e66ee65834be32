// The --touchstone file, read back by a small reader of the format's own:
// S11 is (Z - Z0) / (Z + Z0) of the impedances the listing shows.
#include <gtest/gtest.h>

#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "support/listing_reader.hpp"
#include "support/process.hpp"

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
    if (!f.freq.empty()) EXPECT_GT(fr, f.freq.back()) << "frequencies must increase";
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

TEST_F(Touchstone, RefusesARunWithoutExactlyOneSource) {
  writeFile(path("two.deck"),
            "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGW 2 9 .1 0 -.25 .1 0 .25 .001\nGE 0\nFR 0 1 0 0 299.8\n"
            "EX 0 1 5 0 1\nEX 0 2 5 0 1\nXQ\nEN\n");
  const auto two = run({"--touchstone", "two.s2p", "two.deck", "out.lst"}, "");
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.err,
            "zav2d: --touchstone writes the one-port file of a single voltage source; the run has 2 sources at "
            "299.8 MHz\r\n");
  EXPECT_FALSE(std::filesystem::exists(path("two.s2p")));

  writeFile(path("wave.deck"), "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGE 0\nFR 0 1 0 0 299.8\nEX 1 1 1 0 90\nXQ\nEN\n");
  const auto wave = run({"--touchstone", "wave.s1p", "wave.deck", "out.lst"}, "");
  EXPECT_EQ(wave.status, 1);
  EXPECT_NE(wave.err.find("--touchstone needs a voltage source"), std::string::npos) << wave.err;

  for (const char* bad : {"--z0=0", "--z0=-50", "--z0=abc", "--z0=inf"}) {
    EXPECT_EQ(run({bad, "wave.deck", "out.lst"}, "").status, 2) << bad;
  }
}

}  // namespace
}  // namespace zav
