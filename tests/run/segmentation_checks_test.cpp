// Segmentation warnings on the error stream: one deck per kind of warning,
// the example decks with none, --quiet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/timing_mask.hpp"

namespace zav {
namespace {

using testing::crlfLines;
using testing::readFile;
using testing::untimed;
using testing::writeFile;
using Checks = testing::ZavProcess;

struct WarningCase {
  const char* name;
  std::string geometry;  // the cards between CE and GE
  std::string control;   // the cards between GE and XQ
  std::string expected;  // every warning line holds this text
  int count;             // number of warnings
};

class SegmentationWarning : public Checks, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(SegmentationWarning, IsGivenOnTheErrorStreamOnly) {
  const WarningCase& c = GetParam();
  writeFile(path("deck.dat"), "CE\n" + c.geometry + "GE 0\n" + c.control + "EX 0 1 1 0 1\nXQ\nEN\n");
  const auto r = run({"deck.dat", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = crlfLines(r.err);
  EXPECT_EQ(static_cast<int>(lines.size()), c.count) << r.err;
  for (const std::string& l : lines) {
    EXPECT_EQ(l.rfind("zav2d: ", 0), 0u) << l;
    EXPECT_NE(l.find(c.expected), std::string::npos) << l;
  }
  const std::string listing = readFile(path("out.lst"));
  EXPECT_EQ(listing.find("zav2d"), std::string::npos);
  const std::string end = std::string(c.count == 1 ? "1 warning," : std::to_string(c.count) + " warnings,");
  EXPECT_NE(r.out.find(end), std::string::npos) << r.out;

  // --quiet: nothing on the error stream, the same listing, the count kept.
  std::filesystem::rename(path("out.lst"), path("loud.lst"));
  const auto q = run({"--quiet", "deck.dat", "out.lst"}, "");
  EXPECT_EQ(q.status, 0);
  EXPECT_EQ(q.err, "");
  EXPECT_EQ(untimed(crlfLines(readFile(path("out.lst")))), untimed(crlfLines(listing)));
  EXPECT_NE(q.out.find(end), std::string::npos) << q.out;
}

// Wavelengths: 299.8 m at 1 MHz, 29.98 m at 10 MHz, 2.998 m at 100 MHz.
const WarningCase kWarnings[] = {
    {"long_segment", "GW 1 3 0 0 -1 0 0 1 .001\n", "FR 0 1 0 0 100\n", "wavelengths long at 1.0000E+02 MHz (above 0.1)",
     3},
    // The highest frequency of the sweep decides (10, 55, 100 MHz).
    {"very_long_segment_at_the_top_of_the_sweep", "GW 1 1 0 0 -1 0 0 1 .001\n", "FR 0 3 0 0 10 45\n",
     "zav2d: severe warning: segment 1 (tag 1) is 6.671E-01 wavelengths long at 1.0000E+02 MHz (above 0.5)", 1},
    // The lowest frequency of a multiplicative sweep decides (1, 2, 4 MHz).
    {"short_segment", "GW 1 3 0 0 -.0015 0 0 .0015 1E-6\n", "FR 1 3 0 0 1 2\n",
     "wavelengths long at 1.0000E+00 MHz (below 0.001)", 3},
    {"thick_segment", "GW 1 5 0 0 -.5 0 0 .5 .15\n", "FR 0 1 0 0 10\n",
     "): length/radius 1.33 is below 2; the thin-wire approximation breaks down", 5},
    {"extended_kernel_advised", "GW 1 5 0 0 -.5 0 0 .5 .05\n", "FR 0 1 0 0 10\n",
     "): length/radius 4.00 is below 8; the extended thin-wire kernel (EK card) is advised", 5},
    {"radius_step_at_a_junction", "GW 1 3 0 0 -1 0 0 0 .001\nGW 2 3 0 0 0 0 0 1 .01\n", "FR 0 1 0 0 10\n",
     "zav2d: warning: segments 3 (tag 1) and 4 (tag 2) are joined with radius ratio 10.00 (above 5)", 1},
    {"close_parallel_wires", "GW 1 3 0 0 -.5 0 0 .5 .001\nGW 2 3 .003 0 -.5 .003 0 .5 .001\n", "FR 0 1 0 0 10\n",
     " are 3.00 radii apart without a junction", 7},
    {"crossing_wires", "GW 1 5 -.5 0 0 .5 0 0 .001\nGW 2 5 0 -.5 .0005 0 .5 .0005 .001\n", "FR 0 1 0 0 10\n",
     "zav2d: warning: segments 3 (tag 1) and 8 (tag 2) cross or touch without a junction", 1},
    // A quarter-wave monopole of 0.05-wavelength segments on the centre of a
    // 1-wavelength plate of 0.2-wavelength patches (300 MHz).
    {"monopole_on_patches_long_against_its_segment",
     "GW 1 5 0 0 0 0 0 .25 .001\nSM 5 5 -.5 -.5 0 .5 -.5 0\nSC 0 0 .5 .5 0\n", "FR 0 1 0 0 299.8\n",
     "zav2d: warning: segment 1 (tag 1) ends on a patch 4.00 times its length (above 0.25); a wire junction wants "
     "patches several times shorter than its segment",
     1},
    {"low_over_a_reflection_coefficient_ground", "GW 1 5 0 0 .1 0 0 1.1 .001\n", "GN 0 0 0 0 13 .005\nFR 0 1 0 0 10\n",
     "zav2d: warning: segment 1 (tag 1) is 3.336E-03 wavelengths above a reflection-coefficient ground at 1.0000E+01 "
     "MHz (below 0.1); the Sommerfeld ground (GN 2) is advised",
     1},
};

INSTANTIATE_TEST_SUITE_P(Checks, SegmentationWarning, ::testing::ValuesIn(kWarnings),
                         [](const auto& info) { return std::string(info.param.name); });

// The same models made sound give no warning: a thick wire under the
// extended kernel, a wire over perfect ground, wires joined at a junction.
TEST_F(Checks, SoundModelsGiveNone) {
  for (const std::string deck : {
           "CE\nGW 1 5 0 0 -.5 0 0 .5 .05\nGE 0\nEK\nFR 0 1 0 0 10\nEX 0 1 3 0 1\nXQ\nEN\n",
           "CE\nGW 1 5 0 0 .1 0 0 1.1 .001\nGE 1\nGN 1\nFR 0 1 0 0 10\nEX 0 1 1 0 1\nXQ\nEN\n",
           "CE\nGW 1 4 -.5 0 0 .5 0 0 .001\nGW 2 4 0 -.5 0 0 .5 0 .001\nGE 0\nFR 0 1 0 0 10\nEX 0 1 1 0 1\nXQ\nEN\n",
       }) {
    SCOPED_TRACE(deck);
    writeFile(path("deck.dat"), deck);
    const auto r = run({"deck.dat", "out.lst"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(" 0 warnings,"), std::string::npos) << r.out;
  }
}

TEST_F(Checks, ExamplesGiveNone) {
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(ZAV_SOURCE_DIR) / "examples")) {
    if (e.path().extension() != ".deck") continue;
    SCOPED_TRACE(e.path().filename().string());
    const auto r = run({e.path().string(), "out.lst"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

// Beyond ten warnings of one kind, one line counts the rest.
TEST_F(Checks, ManyOfOneKindAreSummed) {
  writeFile(path("deck.dat"), "CE\nGW 1 12 0 0 -6 0 0 6 .001\nGE 0\nFR 0 1 0 0 100\nEX 0 1 1 0 1\nXQ\nEN\n");
  const auto r = run({"deck.dat", "out.lst"}, "");
  const std::vector<std::string> lines = crlfLines(r.err);
  ASSERT_EQ(lines.size(), 11u) << r.err;
  EXPECT_EQ(lines[10], "zav2d: warning: 2 more of the kind above not shown");
  EXPECT_NE(r.out.find(" 12 warnings,"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zav
