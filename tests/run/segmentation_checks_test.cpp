// Warnings on the model: one deck per kind of warning, each one record on
// the error stream, in the JSON document and in the library's records; the
// example decks with none; --quiet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/timing_mask.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

using testing::crlfLines;
using testing::readFile;
using testing::untimed;
using testing::writeFile;
using Checks = testing::ZavProcess;

struct WarningCase {
  const char* name;
  std::string cards;     // the cards between CE and EN
  const char* kind;      // the kind of the notes
  std::string expected;  // every line of that kind on the error stream holds this text
  int count;             // notes of that kind
};

// The notes on the model of a library run, in order.
std::vector<ModelNote> modelNotes(const RunRecords& r) {
  std::vector<ModelNote> out;
  for (const Diagnostic& d : r.diagnostics) {
    if (const auto* m = std::get_if<ModelNote>(&d)) out.push_back(*m);
  }
  return out;
}

class ModelWarning : public Checks, public ::testing::WithParamInterface<WarningCase> {};

// Each warning is one record: the error stream shows its text, the JSON
// document and the library's records hold it, and the listing never does.
TEST_P(ModelWarning, IsOneRecordOnTheErrorStreamInTheJsonAndTheRecords) {
  const WarningCase& c = GetParam();
  const std::string deck = "CE\n" + c.cards + "EN\n";
  writeFile(path("deck.dat"), deck);
  const auto r = run({"--json", "out.json", "deck.dat", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = crlfLines(r.err);
  int ofKind = 0;
  for (const std::string& l : lines) {
    EXPECT_EQ(l.rfind("zav2d: ", 0), 0u) << l;
    if (l.find(c.expected) != std::string::npos) ++ofKind;
  }
  EXPECT_EQ(ofKind, std::min(c.count, 10)) << r.err;
  const std::string listing = readFile(path("out.lst"));
  EXPECT_EQ(listing.find("zav2d"), std::string::npos);

  // The JSON document: the same lines, in the same order, and every note of
  // the kind (shown or not).
  const nlohmann::json doc = nlohmann::json::parse(readFile(path("out.json")));
  std::vector<std::string> shownInJson;
  int kindInJson = 0;
  for (const auto& n : doc.at("diagnostics")) {
    if (n.at("note") == "model" && n.at("shown_on") == "errors") shownInJson.push_back(n.at("text"));
    if (n.at("note") == "model" && n.at("kind") == c.kind) ++kindInJson;
    if (n.at("note") == "model_notes_not_shown") {
      shownInJson.push_back("zav2d: warning: " + std::to_string(n.at("count").get<int>()) +
                            " more of the kind above not shown");
    }
  }
  EXPECT_EQ(shownInJson, lines);
  EXPECT_EQ(kindInJson, c.count);

  // The library's records: the same notes as plain records.
  const RunResult lib = zav::run(deckFromString(deck));
  int kindInRecords = 0;
  for (const ModelNote& n : modelNotes(lib.records)) {
    if (n.kind != c.kind) continue;
    ++kindInRecords;
    EXPECT_NE(n.text.find(c.expected), std::string::npos) << n.text;
    EXPECT_EQ(n.shown, kindInRecords <= 10);
  }
  EXPECT_EQ(kindInRecords, c.count);

  // --quiet: nothing on the error stream, the same listing, the count kept.
  std::filesystem::rename(path("out.lst"), path("loud.lst"));
  const auto q = run({"--quiet", "deck.dat", "out.lst"}, "");
  EXPECT_EQ(q.status, 0);
  EXPECT_EQ(q.err, "");
  EXPECT_EQ(untimed(crlfLines(readFile(path("out.lst")))), untimed(crlfLines(listing)));
  const std::string warnings = " " + std::to_string(modelNotes(lib.records).size()) + " warning";
  EXPECT_NE(q.out.find(warnings), std::string::npos) << q.out;
}

const std::string kDipole = "GW 1 9 0 0 -.25 0 0 .25 .001\n";
const std::string kRun = "EX 0 1 1 0 1\nXQ\n";

// A closed cube of side L wavelengths (at 299.8 MHz), n x n patches a face,
// outward normals.
std::string cube(double L, int n) {
  const double h = L / 2;
  const double f[6][9] = {{-h, -h, h, h, -h, h, h, h, h},    {-h, h, -h, h, h, -h, h, -h, -h},
                          {-h, -h, -h, h, -h, -h, h, -h, h}, {h, h, -h, -h, h, -h, -h, h, h},
                          {h, -h, -h, h, h, -h, h, h, h},    {-h, h, -h, -h, -h, -h, -h, -h, h}};
  std::string out;
  for (const auto& c : f) {
    char line[200];
    std::snprintf(line, sizeof line, "SM %d %d %g %g %g %g %g %g\nSC 0 0 %g %g %g\n", n, n, c[0], c[1], c[2], c[3],
                  c[4], c[5], c[6], c[7], c[8]);
    out += line;
  }
  return out;
}

// Wavelengths: 299.8 m at 1 MHz, 29.98 m at 10 MHz, 2.998 m at 100 MHz.
const WarningCase kWarnings[] = {
    {"long_segment", "GW 1 3 0 0 -1 0 0 1 .001\nGE 0\nFR 0 1 0 0 100\n" + kRun, "segment_long",
     "wavelengths long at 1.0000E+02 MHz (above 0.1)", 3},
    // The highest frequency of the sweep decides (10, 55, 100 MHz).
    {"very_long_segment_at_the_top_of_the_sweep", "GW 1 1 0 0 -1 0 0 1 .001\nGE 0\nFR 0 3 0 0 10 45\n" + kRun,
     "segment_very_long",
     "zav2d: severe warning: segment 1 (tag 1) is 6.671E-01 wavelengths long at 1.0000E+02 MHz (above 0.5)", 1},
    // The lowest frequency of a multiplicative sweep decides (1, 2, 4 MHz).
    {"short_segment", "GW 1 3 0 0 -.0015 0 0 .0015 1E-6\nGE 0\nFR 1 3 0 0 1 2\n" + kRun, "segment_short",
     "wavelengths long at 1.0000E+00 MHz (below 0.001)", 3},
    {"thick_segment", "GW 1 5 0 0 -.5 0 0 .5 .15\nGE 0\nFR 0 1 0 0 10\n" + kRun, "segment_thick",
     "): length/radius 1.33 is below 2; the thin-wire approximation breaks down", 5},
    {"extended_kernel_advised", "GW 1 5 0 0 -.5 0 0 .5 .05\nGE 0\nFR 0 1 0 0 10\n" + kRun, "extended_kernel_advised",
     "): length/radius 4.00 is below 8; the extended thin-wire kernel (EK card) is advised", 5},
    {"radius_step_at_a_junction", "GW 1 3 0 0 -1 0 0 0 .001\nGW 2 3 0 0 0 0 0 1 .01\nGE 0\nFR 0 1 0 0 10\n" + kRun,
     "joined_radius_ratio",
     "zav2d: warning: segments 3 (tag 1) and 4 (tag 2) are joined with radius ratio 10.00 (above 5)", 1},
    {"close_parallel_wires",
     "GW 1 3 0 0 -.5 0 0 .5 .001\nGW 2 3 .003 0 -.5 .003 0 .5 .001\nGE 0\nFR 0 1 0 0 10\n" + kRun, "wires_close",
     " are 3.00 radii apart without a junction", 7},
    {"crossing_wires", "GW 1 5 -.5 0 0 .5 0 0 .001\nGW 2 5 0 -.5 .0005 0 .5 .0005 .001\nGE 0\nFR 0 1 0 0 10\n" + kRun,
     "wires_cross", "zav2d: warning: segments 3 (tag 1) and 8 (tag 2) cross or touch without a junction", 1},
    // The same GW card twice: each segment overlaps its twin whole.
    {"wire_given_twice", kDipole + "GW 2 9 0 0 -.25 0 0 .25 .001\nGE 0\nFR 0 1 0 0 299.8\n" + kRun, "wires_overlap",
     ") overlap over 5.556E-02 m of one line; a wire is given twice or laid over another", 9},
    // Reversed and shifted by half a segment: 9 overlaps of half a segment
    // and 8 (a segment's two neighbours) of the other half.
    {"wire_laid_reversed_over_another", kDipole + "GW 2 9 0 0 .2778 0 0 -.2222 .001\nGE 0\nFR 0 1 0 0 299.8\n" + kRun,
     "wires_overlap", ") overlap over", 17},
    // A quarter-wave monopole of 0.05-wavelength segments on the centre of a
    // 1-wavelength plate of 0.2-wavelength patches (300 MHz).
    {"monopole_on_patches_long_against_its_segment",
     "GW 1 5 0 0 0 0 0 .25 .001\nSM 5 5 -.5 -.5 0 .5 -.5 0\nSC 0 0 .5 .5 0\nGE 0\nFR 0 1 0 0 299.8\n" + kRun,
     "junction_patch_large",
     "zav2d: warning: segment 1 (tag 1) ends on a patch 4.00 times its length (above 0.25); a wire junction wants "
     "patches several times shorter than its segment",
     1},
    // The base of the monopole at the plate's centre, a corner of four
    // patches: not joined.
    {"wire_end_on_a_patch_corner",
     "GW 1 5 0 0 0 0 0 .25 .001\nSM 10 10 -.5 -.5 0 .5 -.5 0\nSC 0 0 .5 .5 0\nGE 0\nFR 0 1 0 0 299.8\n" + kRun,
     "wire_end_on_patch",
     "zav2d: severe warning: end 1 of segment 1 (tag 1) lies on patch 45 but is not joined to it: it is 7.071E-02 m "
     "from the patch centre",
     1},
    {"open_plate", "SM 4 4 -.5 -.5 0 .5 -.5 0\nSC 0 0 .5 .5 0\nGE 0\nFR 0 1 0 0 299.8\nEX 1 1 1 0 0 0 0\nXQ\n",
     "open_patch_surface",
     "zav2d: warning: the patch surface is open: 16 patch edges are not shared with a neighbour (the first on patch "
     "1)",
     1},
    // A half box standing on a ground plane: its edges on the plane are
    // closed by the image, the open top is not.
    {"open_box_on_ground",
     "SM 2 1 -.5 -.5 0 .5 -.5 0\nSC 0 0 .5 -.5 .5\nSM 2 1 .5 .5 0 -.5 .5 0\nSC 0 0 -.5 .5 .5\n"
     "SM 2 1 .5 -.5 0 .5 .5 0\nSC 0 0 .5 .5 .5\nSM 2 1 -.5 .5 0 -.5 -.5 0\nSC 0 0 -.5 -.5 .5\nGE 1\n"
     "FR 0 1 0 0 299.8\nEX 1 1 1 0 0 0 0\nXQ\n",
     "open_patch_surface", "zav2d: warning: the patch surface is open: 8 patch edges are not shared", 1},
    {"patches_large", cube(1.0, 3) + "GE 0\nFR 0 1 0 0 299.8\nEX 1 1 1 0 0 0 0\nXQ\n", "patch_large",
     "zav2d: warning: 54 patches are above 0.2 wavelengths on a side at 2.9980E+02 MHz", 1},
    {"patches_very_large", cube(1.0, 2) + "GE 0\nFR 0 1 0 0 299.8\nEX 1 1 1 0 0 0 0\nXQ\n", "patch_very_large",
     "zav2d: severe warning: 24 patches are above 0.4 wavelengths on a side at 2.9980E+02 MHz (patch 1: 5.000E-01)", 1},
    {"low_over_a_reflection_coefficient_ground",
     "GW 1 5 0 0 .1 0 0 1.1 .001\nGE 0\nGN 0 0 0 0 13 .005\nFR 0 1 0 0 10\n" + kRun, "low_over_reflection_ground",
     "zav2d: warning: segment 1 (tag 1) is 3.336E-03 wavelengths above a reflection-coefficient ground at 1.0000E+01 "
     "MHz (below 0.1); the Sommerfeld ground (GN 2) is advised",
     1},
    // A sweep, then a pattern forward and one back: the second runs at the
    // last frequency only (card lines: CE 1, GW 2, GE 3, FR 4, EX 5, RP 6-7).
    {"pattern_after_a_sweep",
     kDipole + "GE 0\nFR 0 3 0 0 290 10\nEX 0 1 5 0 1\nRP 0 1 1 1000 90 0 0 0\nRP 0 1 1 1000 90 180 0 0\n",
     "execution_after_sweep",
     "zav2d: warning: the RP card of line 7 runs at 3.1000E+02 MHz only, the last of the 3 frequencies of the sweep "
     "before it",
     1},
    // A near-field request of a sweep waits for an XQ or RP that never comes.
    {"near_field_request_never_run", kDipole + "GE 0\nFR 0 2 0 0 290 10\nEX 0 1 5 0 1\nNE 0 1 1 1 0 0 0 0 0 0\n",
     "near_field_not_run", "zav2d: NE on line 6: no execution card follows, nothing was solved", 1},
    // Dry ground (4, 1 mS/m) at 10 MHz: |eps| 4.39.
    {"ground_wave_over_dry_ground",
     "GW 1 9 0 0 5 0 0 20 .01\nGE 1\nGN 2 0 0 0 4 .001\nFR 0 1 0 0 10\nEX 0 1 5 0 1\nRP 1 1 1 0 1 0 0 0 1000\n",
     "ground_wave_approximation",
     "zav2d: warning: the ground wave of the RP card of line 7 is the surface-impedance approximation: over this "
     "ground (|eps| 4.39 at 1.0000E+01 MHz, below 13) expect it about 1.4 dB high",
     1},
};

INSTANTIATE_TEST_SUITE_P(Checks, ModelWarning, ::testing::ValuesIn(kWarnings),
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
