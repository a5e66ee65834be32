// The structure side of the --json document: the sections of a run with
// several structures keep their records apart, the storage plans and NGF
// files are the listed ones, and a document whose value differs from the
// listing fails the comparison.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/json_checks.hpp"
#include "output/json_output.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

using nlohmann::json;
using testing::json_checks::compareSectionsWithListing;
using testing::json_checks::Schema;

// Decks are run in process, and the JSON document and the printed listing of the same run are held
// against each other, so neither needs a stored copy. Most tests go through runJson, pass both
// halves to compareSectionsWithListing and then pin chosen values that follow from the deck's
// geometry. Two tests fill RunRecords by hand instead and call jsonDocument directly. The
// comparison and the schema are themselves tested by altering a good document and expecting a
// complaint. Sections and structures are indexed from 0, while segments and patches are numbered
// from 1 inside the records.
struct JsonRun {
  int status = -1;
  json doc;
  testing::reader::Listing listing;
};

// The document and the listing come from one RunResult, so a difference between them lies in the
// writing and not in the calculation. The core argument sets the matrix storage and so selects the
// storage plan; a small value forces the plans that use files. Text that is not valid JSON makes
// json::parse throw, which fails the calling test.
JsonRun runJson(const std::string& deck, int core = kIresrv) {
  RunOptions options;
  options.core = core;
  const RunResult r = run(deckFromString(deck), options);
  JsonRun out;
  out.status = r.status;
  out.doc = json::parse(jsonDocument(r.records, {"deck", "listing"}));
  out.listing.lines = testing::crlfLines(r.listing);
  return out;
}

// Three wires meeting over a ground that joins their ends to it, a helix
// standing on the ground and a patch at the top of the first wire; then a wire reflected in two planes.
const char* const kTwoStructures =
    "CE\nGW 1 2 0 0 0.5 0 0 1 0.001\nGW 2 2 0 0 0.5 0.5 0 0.5 0.001\nGW 3 2 0 0 0.5 -0.5 0 0.5 0.001\n"
    "GH 4 6 0.1 0.3 0.05 0.05 0.05 0.05 0.001\nSP 0 0 0 0 1 90 0 0.01\nGE 1\nEX 0 1 1 0 1\nXQ\nNX\n"
    "CE\nGW 1 2 0.1 0.1 0.1 0.1 0.1 0.5 0.001\nGX 1 110\nGE -1\nEX 0 1 1 0 1\nXQ\nEN\n";

// A ring of four symmetric sections over a finite ground saved with its
// matrix on files, then read back with GF 1 beside a new wire.
const char* const kRingSavedAndRead =
    "CM ring\nCE\nGW 1 3 0.3 0 0.1 0.3 0 0.4 0.001\nGR 0 4\nGE 1\nGN 0 0 0 0 10 0.01\nFR 0 1 0 0 299.8\n"
    "EX 0 1 2 0 1\nWG 0 RING.NGF\nNX\n"
    "CE\nGF 1 RING.NGF\nGW 9 3 0 0 0.1 0 0 0.4 0.001\nGE 1\nEX 0 9 2 0 1\nXQ\nEN\n";

// Two dipoles both fed, with the admittance asymmetry report.
const char* const kAsymmetry =
    "CE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 9 0.3 0.1 -0.15 0.36 0.04 0.22 0.0015\nGE 0\n"
    "EX 0 1 6 10 1\nEX 0 2 5 10 1\nXQ\nEN\n";

// A bent wire mirrored in z = 0 (two sections of 8 unknowns) and a straight
// wire of 21 unknowns, for the storage plans.
const char* const kTwoSections =
    "CE\nGW 1 5 0 0 0.05 0 0 0.3 0.001\nGW 2 3 0 0 0.3 0.1 0 0.35 0.001\nGX 10 001\nGE 0\nEX 0 1 1 0 1\nXQ\nEN\n";
const char* const kStraightWire = "CE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1\nXQ\nEN\n";

TEST(JsonSections, KeepTheRecordsOfEachStructureApart) {
  const JsonRun r = runJson(kTwoStructures);
  ASSERT_EQ(r.status, 0);
  compareSectionsWithListing(r.doc, r.listing);
  // The document is const here, and operator[] on a const json must not be given a missing key or
  // index. The size assertions that follow therefore have to come before the elements are used.
  const json& s = r.doc["sections"];
  ASSERT_EQ(s.size(), 2u);
  ASSERT_EQ(r.doc["structures"].size(), 2u);

  const json& first = s[0];
  ASSERT_EQ(first["helices"].size(), 1u);
  EXPECT_EQ(first["helices"][0]["kind"], "helix");
  // The three wires have two segments each, numbered 1-2, 3-4 and 5-6, and all start at (0, 0,
  // 0.5). Their first segments 1, 3 and 5 meet there with end 1, which the minus sign marks.
  EXPECT_EQ(first["connection"]["junctions"], json::parse(R"([{"junction": 1, "ends": [-1, -3, -5]}])"));
  // The helix starts on the ground; the wire end at the patch centre
  // divides the patch into four.
  const json& table = first["segment_table"];
  // Index 6 is segment 7, the first of the helix, because the wires take up segments 1 to 6.
  EXPECT_EQ(table["segments"][6]["end1"]["to"], "ground");
  // Index 1 is segment 2, the upper half of the first wire, whose end 2 lies at z = 1, the centre
  // of the patch.
  EXPECT_EQ(table["segments"][1]["end2"]["to"], "patch");
  EXPECT_EQ(table["segments"][1]["end2"]["patch"], 1);
  EXPECT_EQ(first["connection"]["totals"]["patches"], 4);
  EXPECT_EQ(table["patches"].size(), 4u);
  EXPECT_EQ(first["storage_plans"].size(), 1u);

  const json& second = s[1];
  EXPECT_TRUE(second["helices"].empty());
  EXPECT_FALSE(second["connection"]["wire_ends_joined_to_image"].get<bool>());
  EXPECT_EQ(second["connection"]["totals"]["symmetry"], "planes");
  // The single wire reflected in two planes gives 2 x 2 = 4 cells.
  EXPECT_EQ(second["connection"]["totals"]["cells"], 4);
  EXPECT_TRUE(second["connection"]["junctions"].empty());
  EXPECT_EQ(second["segment_table"]["segments"].size(), r.doc["structures"][1]["segments"].size());
  EXPECT_EQ(second["storage_plans"].size(), 1u);
  EXPECT_EQ(second["storage_plans"][0]["plan"], 2);  // one symmetric section in core
}

TEST(JsonSections, NgfFilesAndTheirPlansAreTheListedOnes) {
  // The storage of 60 is passed on purpose, since the plan numbers expected below depend on it.
  const JsonRun r = runJson(kRingSavedAndRead, 60);
  ASSERT_EQ(r.status, 0);
  compareSectionsWithListing(r.doc, r.listing);
  const json& s = r.doc["sections"];
  ASSERT_EQ(s.size(), 2u);
  // The file is written by the first structure and read by the second.
  ASSERT_EQ(s[0]["ngf_written"].size(), 1u);
  // A structure that reads no file has null for the file and its plan, whereas the files written
  // are an array that is empty when there are none.
  EXPECT_TRUE(s[0]["ngf_read"].is_null());
  EXPECT_TRUE(s[0]["ngf_plan"].is_null());
  EXPECT_TRUE(s[1]["ngf_written"].empty());
  const json& f = s[1]["ngf_read"];
  ASSERT_TRUE(f.is_object());
  // The wire of 3 segments repeated in 4 symmetric sections gives 12 segments.
  EXPECT_EQ(f["segments"], 12);
  EXPECT_EQ(f["symmetric_sections"], 4);
  EXPECT_EQ(f["ground"], "reflection_coefficient");
  // The comment is the text after the two letters of the CM card, so its leading blank is kept.
  EXPECT_EQ(f["comments"][0], " ring");
  EXPECT_EQ(f["segment_ends"].size(), 12u);
  // The size reported when the file is read has to be the one reported when it was written, which
  // ties the two sections together.
  EXPECT_EQ(f["core_storage"], s[0]["ngf_written"][0]["core_storage"]);
  const json& plan = s[1]["ngf_plan"];
  ASSERT_TRUE(plan.is_object());
  // Just the 3 segments of the new wire count as new; the 12 from the file do not.
  EXPECT_EQ(plan["new_unknowns"], 3);
  EXPECT_EQ(plan["storage_case"], 3);
  EXPECT_TRUE(plan["b_by_rows"].is_object());
}

TEST(JsonSections, StoragePlansAreTheListedLines) {
  struct Case {
    const char* what;
    const char* deck;
    int core;
    int plan;
    bool fileBlocks, luBlocks, insufficient;
  };
  // The straight wire needs 21 x 21 = 441 matrix values, more than 100, so it goes to file blocks.
  // The mirrored wire needs 16 x 8 = 128, also more than 100, but one section of 8 x 8 = 64 fits;
  // with 40 even that section does not, and its LU is blocked too. The value 41 is one short of
  // two columns of 21. Changing a deck's segment count moves these limits.
  const Case cases[] = {
      {"in core", kStraightWire, kIresrv, 1, false, false, false},
      {"file blocks", kStraightWire, 100, 3, true, false, false},
      {"blocks of one section", kTwoSections, 100, 4, true, false, false},
      {"blocked LU", kTwoSections, 40, 5, true, true, false},
      {"no block of one column", kStraightWire, 41, 3, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const JsonRun r = runJson(c.deck, c.core);
    // A run without enough storage ends with status 1, yet its document and listing are still
    // complete enough to be compared, and its plan is marked insufficient.
    EXPECT_EQ(r.status, c.insufficient ? 1 : 0);
    compareSectionsWithListing(r.doc, r.listing);
    ASSERT_EQ(r.doc["sections"].size(), 1u);
    const json& plans = r.doc["sections"][0]["storage_plans"];
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0]["plan"], c.plan);
    EXPECT_EQ(plans[0]["matrix_area"], c.core);
    // The block entries are null when the plan does not use them, so their presence is what is
    // compared with the flag.
    EXPECT_EQ(!plans[0]["file_blocks"].is_null(), c.fileBlocks);
    EXPECT_EQ(!plans[0]["lu_blocks"].is_null(), c.luBlocks);
    EXPECT_EQ(plans[0]["insufficient"], c.insufficient);
  }
}

TEST(JsonSections, TheAsymmetryReportIsANote) {
  const JsonRun r = runJson(kAsymmetry);
  ASSERT_EQ(r.status, 0);
  compareSectionsWithListing(r.doc, r.listing);
  // Notes of this kind stand in the document's own diagnostics array, not in a section.
  ASSERT_EQ(r.doc["diagnostics"].size(), 1u);
  EXPECT_EQ(r.doc["diagnostics"][0]["note"], "admittance_asymmetry");
  EXPECT_EQ(r.doc["diagnostics"][0]["shown_on"], "listing");
}

// Every kind of note is written with its values, those of a near-field
// point with the point; the document stays valid.
TEST(JsonSections, EveryKindOfNoteIsWritten) {
  RunRecords r;
  // These are sums of powers of two, so they pass through decimal text unchanged and can be
  // compared exactly.
  const cx a(1.0, -2.0), b(0.5, 0.25);
  r.diagnostics = {StepLimitNote{0.125},
                   Rom2StepLimitNote{0.25},
                   Rom2ReversedNote{},
                   SmallPivotNote{7, 1e-12},
                   AsymmetryNote{0.5, 3, 4, 0.125},
                   Rom1StepLimitNote{a, 0.5, 0.25, a, b, {{a, b, a, b, a}}},
                   GshankNoConvergenceNote{{{a, b}, {b, a}}},
                   HankelAtZeroNote{}};
  NearFieldRecord nf;
  nf.freq_mhz = 10.0;
  // The first point carries a note of its own and the second an empty list, to tell a written list
  // from an omitted one.
  nf.points.push_back({0.0, 0.0, 1.0, phasor(a), phasor(a), phasor(a), {StepLimitNote{0.375}}});
  nf.points.push_back({0.0, 0.0, 2.0, phasor(b), phasor(b), phasor(b), {}});
  nf.stop_notes = {Rom2StepLimitNote{0.0625}};
  r.near_fields.push_back(nf);
  const json doc = json::parse(jsonDocument(r, {"deck", "listing"}));
  EXPECT_EQ(Schema().errors(doc), "");

  // Arrays are compared in order, so the notes must come out in the order of the records; the
  // order of keys within an object does not matter. Besides the values, each entry fixes whether
  // the note is shown on the listing or on the console.
  const json expected = json::parse(R"([
    {"note": "kernel_step_limit", "z": 0.125, "shown_on": "listing"},
    {"note": "sommerfeld_segment_step_limit", "z_wl": 0.25, "shown_on": "listing"},
    {"note": "sommerfeld_segment_reversed", "shown_on": "listing"},
    {"note": "small_pivot", "row": 7, "magnitude_squared": 1e-12, "shown_on": "listing"},
    {"note": "admittance_asymmetry", "max_relative": 0.5, "segment1": 3, "segment2": 4, "rms_relative": 0.125,
     "shown_on": "listing"},
    {"note": "sommerfeld_step_limit", "lambda": {"re": 1.0, "im": -2.0}, "z": 0.5, "dz": 0.25,
     "contour_start": {"re": 1.0, "im": -2.0}, "contour_end": {"re": 0.5, "im": 0.25},
     "romberg_values": [[{"re": 1.0, "im": -2.0}, {"re": 0.5, "im": 0.25}, {"re": 1.0, "im": -2.0},
                         {"re": 0.5, "im": 0.25}, {"re": 1.0, "im": -2.0}]],
     "shown_on": "console"},
    {"note": "sommerfeld_no_convergence",
     "last_two": [[{"re": 1.0, "im": -2.0}, {"re": 0.5, "im": 0.25}], [{"re": 0.5, "im": 0.25}, {"re": 1.0, "im": -2.0}]],
     "shown_on": "console"},
    {"note": "hankel_at_zero", "shown_on": "console"}])");
  EXPECT_EQ(doc["diagnostics"], expected);

  // The near field is found under its frequency, and the 10 MHz record is the only one, hence
  // index 0.
  const json& f = doc["frequencies"][0]["near_fields"][0];
  EXPECT_EQ(f["points"][0]["notes"],
            json::parse(R"([{"note": "kernel_step_limit", "z": 0.375, "shown_on": "listing"}])"));
  // An empty list of notes leaves the key out altogether, so contains is used rather than a
  // lookup.
  EXPECT_FALSE(f["points"][1].contains("notes"));
  EXPECT_EQ(f["stop_notes"],
            json::parse(R"([{"note": "sommerfeld_segment_step_limit", "z_wl": 0.0625, "shown_on": "listing"}])"));
}

// Each change of one value of a document makes the comparison with the
// listing fail.
TEST(JsonSections, AChangedValueFailsTheComparison) {
  const JsonRun structures = runJson(kTwoStructures);
  const JsonRun ring = runJson(kRingSavedAndRead, 60);
  const JsonRun blocked = runJson(kTwoSections, 40);
  const JsonRun asymmetry = runJson(kAsymmetry);
  // The run is held by reference, so the four runs above must outlive the table. Several entries
  // share one run, which is why a change is made to a copy and never to the run itself.
  struct Break {
    const char* what;
    const JsonRun& run;
    std::function<void(json&)> change;
  };
  const Break breaks[] = {
      {"a junction end", structures, [](json& d) { d["sections"][0]["connection"]["junctions"][0]["ends"][1] = -4; }},
      {"a total", structures, [](json& d) { d["sections"][1]["connection"]["totals"]["segments_per_cell"] = 3; }},
      {"the cells", structures, [](json& d) { d["sections"][1]["connection"]["totals"]["cells"] = 8; }},
      {"an end code", structures,
       [](json& d) { d["sections"][0]["segment_table"]["segments"][1]["end1"]["code"] = 3; }},
      {"the end joined to", structures,
       [](json& d) { d["sections"][0]["segment_table"]["segments"][0]["end2"]["end"] = 2; }},
      {"a tangent", structures, [](json& d) { d["sections"][0]["segment_table"]["patches"][2]["tangent2"][1] = 0.3; }},
      {"the pitch", structures,
       [](json& d) {
         // A thousandth of a degree has to be noticed, so loosening the comparison's tolerance for
         // this angle can make this case fail.
         json& h = d["sections"][0]["helices"][0];
         h["pitch_angle_deg"] = h["pitch_angle_deg"].get<double>() + 1e-3;
       }},
      {"the structure of a helix", structures,
       [](json& d) { d["sections"][1]["helices"].push_back(d["sections"][0]["helices"][0]); }},
      {"a file block", blocked, [](json& d) { d["sections"][0]["storage_plans"][0]["lu_blocks"]["blocks"] = 9; }},
      {"the NGF segments", ring, [](json& d) { d["sections"][1]["ngf_read"]["segments"] = 11; }},
      {"an NGF segment end", ring,
       [](json& d) {
         // Index 5 is segment 6, the top of the second copy of the ring's wire, so z goes from 0.4
         // to about 0.400004 m. The comparison must resolve a relative change of 1e-5.
         json& x = d["sections"][1]["ngf_read"]["segment_ends"][5]["end2_m"][2];
         x = x.get<double>() * (1.0 + 1e-5);
       }},
      {"the NGF file written", ring, [](json& d) { d["sections"][0]["ngf_written"][0]["core_storage"] = 1; }},
      {"the NGF plan", ring, [](json& d) { d["sections"][1]["ngf_plan"]["b_by_rows"]["rows_per_block"] = 7; }},
      {"the asymmetry", asymmetry,
       [](json& d) {
         // The change is one percent of the value, whatever the run gave.
         json& a = d["diagnostics"][0]["rms_relative"];
         a = a.get<double>() * 1.01;
       }},
      {"a lost note", asymmetry, [](json& d) { d["diagnostics"] = json::array(); }},
  };
  for (const Break& b : breaks) {
    SCOPED_TRACE(b.what);
    ASSERT_EQ(b.run.status, 0);
    // A fresh copy for each entry keeps one change from hiding or causing the failure expected of
    // the next.
    json doc = b.run.doc;
    ::testing::TestPartResultArray unchanged;
    {
      ::testing::ScopedFakeTestPartResultReporter intercept(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &unchanged);
      // While the reporter lives, failures raised on this thread are collected in the array
      // instead of failing the test. The inner block ends its life before the next expectation,
      // which must be reported in the normal way.
      compareSectionsWithListing(doc, b.run.listing);
    }
    // The unchanged document has to pass first; otherwise a failure after the change would prove
    // nothing about the change.
    EXPECT_EQ(unchanged.size(), 0) << "fails before the change";
    b.change(doc);
    ::testing::TestPartResultArray changed;
    {
      ::testing::ScopedFakeTestPartResultReporter intercept(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &changed);
      // The listing stays as it was, so the altered value is the sole difference from the
      // comparison above.
      compareSectionsWithListing(doc, b.run.listing);
    }
    EXPECT_GT(changed.size(), 0) << "the change went unnoticed";
  }
}

// A library caller's record numbered outside every section is refused, not
// written to memory that is no entry.
TEST(JsonSections, ARecordOfNoSectionIsRefused) {
  RunRecords r;
  r.helices.push_back(HelixRecord{});
  // The records hold this helix and no structure, so even the first index, 0, is outside the
  // sections.
  r.helices.back().structure = 0;
  EXPECT_THROW(jsonDocument(r, {"deck", "listing"}), std::out_of_range);
}

// The schema holds the new families to their shapes.
TEST(JsonSections, TheSchemaRefusesAMisshapenSection) {
  const JsonRun r = runJson(kTwoStructures);
  ASSERT_EQ(r.status, 0);
  // An empty string means that no error was found; this shows that the later errors come from the
  // changes.
  EXPECT_EQ(Schema().errors(r.doc), "");
  const std::vector<std::function<void(json&)>> changes = {
      [](json& d) { d["sections"][0]["connection"]["totals"]["segments"] = "16"; },
      [](json& d) { d["sections"][0]["segment_table"]["segments"][0]["end1"]["to"] = "wire"; },
      [](json& d) { d["sections"][0]["helices"][0].erase("wire_per_turn_m"); },
      [](json& d) { d["sections"][0].erase("storage_plans"); },
      [](json& d) {
        // Unlike the small_pivot note written from a record, this one has row 0 and lacks
        // magnitude_squared.
        d["diagnostics"].push_back({{"note", "small_pivot"}, {"row", 0}, {"shown_on", "listing"}});
      },
  };
  // The changes carry no names, so the index is printed to tell which one was accepted.
  for (std::size_t k = 0; k < changes.size(); ++k) {
    json doc = r.doc;
    changes[k](doc);
    // Any error text will do here; the test does not check which rule of the schema was broken.
    EXPECT_NE(Schema().errors(doc), "") << "change " << k;
  }
}

}  // namespace
}  // namespace zav
