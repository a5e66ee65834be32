// The --json document: every deck's document is valid against the schema in
// docs/, and its numbers are the listing's to the printed digits; the
// program writes it through a temporary file and fails on a failed write.
#include "output/json_output.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "output/json_checks.hpp"
#include "support/listing_reader.hpp"
#include "support/process.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::crlfLines;
using testing::readFile;
using testing::writeFile;
using testing::json_checks::Schema;
using testing::reader::samePrinted;

// Root of the source tree: decks are read from below it, and test names are formed relative to it.
const fs::path kSource(ZAV_SOURCE_DIR);

// Runs when the tests are registered, before any test body. A deck added anywhere below the two
// directories becomes a test of its own without a change here; a missing directory makes the
// iterator throw.
std::vector<fs::path> everyDeck() {
  std::vector<fs::path> out;
  for (const char* dir : {"tests/decks", "examples"}) {
    for (const auto& e : fs::recursive_directory_iterator(kSource / dir)) {
      if (e.is_regular_file() && e.path().extension() == ".deck") out.push_back(e.path());
    }
  }
  // Directory iteration has no fixed order; sorting keeps the order of the tests the same on every
  // machine.
  std::sort(out.begin(), out.end());
  return out;
}

// The frequency (MHz) printed under the last FREQUENCY heading before line at.
double listedFrequency(const testing::reader::Listing& l, std::size_t at) {
  double f = 0.0;
  // Later headings overwrite earlier ones, so the nearest one above the line wins. Without any,
  // the result stays 0.
  for (std::size_t i : l.find("FREQUENCY=", 0, at)) {
    const std::string& s = l.lines[i];
    // Lines without MHZ are passed over. The 10 skips the length of "FREQUENCY=", and stod ignores
    // leading blanks and stops before the unit: "FREQUENCY= 1.4600E+01 MHZ" gives 14.6.
    if (s.find("MHZ") != std::string::npos) f = std::stod(s.substr(s.find("FREQUENCY=") + 10));
  }
  return f;
}

// The document's group of the frequency printed as f (five digits).
const json* groupOf(const json& doc, double f) {
  for (const json& g : doc["frequencies"]) {
    // The listing shows rounded frequencies, so an exact comparison would miss. The first group
    // that matches is taken, and nullptr means none did; callers assert on that.
    if (samePrinted(g["freq_mhz"].get<double>(), f, 5)) return &g;
  }
  return nullptr;
}

// Both parts must be numbers; get<double> throws on null or text.
std::complex<double> complexOf(const json& j) { return {j["re"].get<double>(), j["im"].get<double>()}; }

// Checks the input parameters, the currents and the power budgets of the
// listing against the document, table by table within each frequency.
void compareWithListing(const json& doc, const std::string& listingText, bool normalEnd) {
  testing::reader::Listing l;
  l.lines = crlfLines(listingText);
  // These count, for each frequency group, how many tables of a kind have been met so far. Tables
  // headed by the same frequency get the same pointer from groupOf and so share one counter.
  std::map<const json*, std::size_t> inputsSeen, currentsSeen, budgetsSeen;

  for (std::size_t h : l.find("- - - ANTENNA INPUT PARAMETERS - - -")) {
    const json* g = groupOf(doc, listedFrequency(l, h));
    ASSERT_NE(g, nullptr) << "line " << h;
    // A group met for the first time starts at 0, so the first table under a frequency pairs with
    // entry 0, the next with entry 1.
    const std::size_t k = inputsSeen[g]++;
    ASSERT_LT(k, (*g)["input_parameters"].size()) << "line " << h;
    const json& sources = (*g)["input_parameters"][k]["sources"];
    std::size_t row = 0;
    // The source rows start four lines below the heading and end at an empty line. The check in
    // the loop catches a row too many, the one after it a row too few.
    for (std::size_t i = h + 4; i < l.lines.size() && !l.lines[i].empty(); ++i, ++row) {
      ASSERT_LT(row, sources.size()) << "line " << i;
      const auto p = testing::reader::portRow(l.lines[i]);
      const json& s = sources[row];
      EXPECT_EQ(p.tag, s["tag"].get<int>());
      EXPECT_EQ(p.seg, s["segment"].get<int>());
      EXPECT_TRUE(samePrinted(complexOf(s["voltage_v"]), p.v, 6)) << "line " << i;
      EXPECT_TRUE(samePrinted(complexOf(s["current_a"]), p.i, 6)) << "line " << i;
      EXPECT_TRUE(samePrinted(complexOf(s["impedance_ohm"]), p.z, 6)) << "line " << i;
      EXPECT_TRUE(samePrinted(complexOf(s["admittance_s"]), p.y, 6)) << "line " << i;
      EXPECT_TRUE(samePrinted(s["power_w"].get<double>(), p.p, 6)) << "line " << i;
    }
    EXPECT_EQ(row, sources.size()) << "line " << h;
  }

  for (std::size_t h : l.find("- - - CURRENTS AND LOCATION - - -")) {
    const json* g = groupOf(doc, listedFrequency(l, h));
    ASSERT_NE(g, nullptr) << "line " << h;
    // The solutions whose currents have a table: PT -2 (all) or 0 (selected).
    std::vector<const json*> listed;
    for (const json& c : (*g)["currents"]) {
      const int pt = c["print"]["currents"].get<int>();
      if (pt == -2 || pt == 0) listed.push_back(&c);
    }
    const std::size_t k = currentsSeen[g]++;
    ASSERT_LT(k, listed.size()) << "line " << h;
    const json& segs = (*listed[k])["segments"];
    // Rows start seven lines below the heading and run to the first empty line.
    for (std::size_t i = h + 7; i < l.lines.size() && !l.lines[i].empty(); ++i) {
      const auto c = testing::reader::currentRow(l.lines[i]);
      // A table may show selected segments only, so the segment number, and not the position of
      // the row, finds the entry: a row for segment 7 reads element 6. The range is checked first
      // because the index itself is not.
      ASSERT_GE(c.seg, 1);
      ASSERT_LE(static_cast<std::size_t>(c.seg), segs.size()) << "line " << i;
      const json& s = segs[static_cast<std::size_t>(c.seg - 1)];
      EXPECT_EQ(s["tag"].get<int>(), c.tag) << "line " << i;
      // Positions are printed with a fixed number of decimals and get an absolute tolerance; the
      // currents are compared by printed digits instead.
      EXPECT_NEAR(s["x_wl"].get<double>(), c.x, 0.5e-4) << "line " << i;
      EXPECT_NEAR(s["z_wl"].get<double>(), c.z, 0.5e-4) << "line " << i;
      EXPECT_TRUE(samePrinted(complexOf(s["current_a"]), c.i, 5)) << "line " << i;
      EXPECT_TRUE(samePrinted(s["current_a"]["mag"].get<double>(), c.mag, 5)) << "line " << i;
    }
  }

  // The pattern tables, in order within each frequency (the fields near
  // the ground have a table of their own).
  const auto tables = testing::reader::patternTables(l);
  // patternTables gives the rows and this search the heading lines, which are needed to find the
  // frequency. Equal counts make sure that heads[t] belongs to tables[t].
  const auto heads = l.find("- - - RADIATION PATTERNS - - -");
  ASSERT_EQ(tables.size(), heads.size());
  std::map<const json*, std::size_t> patternsSeen;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const json* g = groupOf(doc, listedFrequency(l, heads[t]));
    ASSERT_NE(g, nullptr) << "line " << heads[t];
    std::vector<const json*> tabled;
    for (const json& p : (*g)["patterns"]) {
      // Entries of mode 1 are not in these tables, so counting them would shift the pairs.
      if (p["mode"].get<int>() != 1) tabled.push_back(&p);
    }
    const std::size_t k = patternsSeen[g]++;
    ASSERT_LT(k, tabled.size()) << "line " << heads[t];
    const json& points = (*tabled[k])["points"];
    // Equal lengths are required before the rows are read with the index of the points.
    ASSERT_EQ(points.size(), tables[t].size()) << "line " << heads[t];
    for (std::size_t i = 0; i < points.size(); ++i) {
      const json& p = points[i];
      const auto& row = tables[t][i];
      SCOPED_TRACE("pattern table at line " + std::to_string(heads[t]) + ", point " + std::to_string(i));
      // Angles and gains have two decimals, so the tolerance is just over half a unit of the last
      // one: 12.345 printed as 12.35 is 0.005 off and passes.
      EXPECT_NEAR(p["theta_deg"].get<double>(), row.theta, 0.0051);
      EXPECT_NEAR(p["phi_deg"].get<double>(), row.phi, 0.0051);
      EXPECT_NEAR(p["gain1_db"].get<double>(), row.gain[0], 0.0051);
      EXPECT_NEAR(p["gain2_db"].get<double>(), row.gain[1], 0.0051);
      EXPECT_NEAR(p["total_db"].get<double>(), row.gain[2], 0.0051);
      EXPECT_TRUE(samePrinted(p["e_theta"]["mag"].get<double>(), row.ethMag, 6));
      EXPECT_TRUE(samePrinted(p["e_phi"]["mag"].get<double>(), row.ephMag, 6));
    }
  }

  // The impedance summaries of the sweeps, in order; rows from the eighth
  // line after the heading.
  using testing::reader::field;
  const auto summaries = l.find("- - - INPUT IMPEDANCE DATA - - -");
  // Summaries belong to the whole document and not to one frequency, so they pair directly by
  // position.
  ASSERT_EQ(summaries.size(), doc["impedance_summaries"].size());
  for (std::size_t t = 0; t < summaries.size(); ++t) {
    const json& rows = doc["impedance_summaries"][t]["rows"];
    const std::size_t h = summaries[t];
    EXPECT_EQ(doc["impedance_summaries"][t]["segment"].get<int>(), static_cast<int>(field(l.lines[h + 1], 63, 4)));
    std::size_t i = h + 8;
    // A truncated summary has four more lines between the heading and the rows.
    if (doc["impedance_summaries"][t]["truncated"].get<bool>()) i += 4;
    for (const json& row : rows) {
      // i moves on as the line is taken, which is why the trace shows i - 1.
      ASSERT_LT(i, l.lines.size());
      const std::string& s = l.lines[i++];
      SCOPED_TRACE("impedance summary line " + std::to_string(i - 1));
      EXPECT_NEAR(row["freq_mhz"].get<double>(), field(s, 3, 9), 0.00051);
      EXPECT_TRUE(samePrinted(row["resistance_ohm"].get<double>(), field(s, 16, 12), 6));
      EXPECT_TRUE(samePrinted(row["reactance_ohm"].get<double>(), field(s, 30, 12), 6));
      EXPECT_TRUE(samePrinted(row["magnitude_ohm"].get<double>(), field(s, 45, 12), 6));
      EXPECT_NEAR(row["phase_deg"].get<double>(), field(s, 59, 7), 0.0051);
    }
    // All kept rows are used up here, so a further line that is not empty would be a row the
    // document lacks.
    EXPECT_TRUE(i >= l.lines.size() || l.lines[i].empty()) << "more rows listed than kept";
  }

  // The normalized receiving patterns, in order within each frequency;
  // rows from the tenth line after the heading.
  std::map<const json*, std::size_t> receivingSeen;
  for (std::size_t h : l.find("- - - NORMALIZED RECEIVING PATTERN - - -")) {
    const json* g = groupOf(doc, listedFrequency(l, h));
    ASSERT_NE(g, nullptr) << "line " << h;
    const std::size_t k = receivingSeen[g]++;
    ASSERT_LT(k, (*g)["receiving_patterns"].size()) << "line " << h;
    const json& rec = (*g)["receiving_patterns"][k];
    // The largest current is printed on the line below the heading.
    EXPECT_TRUE(samePrinted(rec["largest_current_a"].get<double>(), field(l.lines[h + 1], 62, 11), 5));
    std::size_t i = h + 10;
    for (const json& row : rec["directions"]) {
      // The walk follows the directions of the document, so a listing that ends early fails here
      // instead of being read past its end.
      ASSERT_LT(i, l.lines.size());
      const std::string& s = l.lines[i++];
      SCOPED_TRACE("receiving pattern line " + std::to_string(i - 1));
      EXPECT_NEAR(row["theta_deg"].get<double>(), field(s, 20, 7), 0.0051);
      EXPECT_NEAR(row["phi_deg"].get<double>(), field(s, 30, 7), 0.0051);
      EXPECT_NEAR(row["db"].get<double>(), field(s, 41, 7), 0.0051);
      EXPECT_TRUE(samePrinted(row["ratio"].get<double>(), field(s, 52, 11), 5));
    }
  }

  // The near-field tables of each kind, in order within each frequency.
  for (const bool magnetic : {false, true}) {
    const std::string kind = magnetic ? "MAGNETIC" : "ELECTRIC";
    const auto fieldHeads = l.find("- - - NEAR " + kind + " FIELDS - - -");
    std::map<const json*, std::size_t> fieldsSeen;
    // The bool serves as the first index: false picks the electric names, true the magnetic ones.
    const char* const keys[2][3] = {{"ex_v_per_m", "ey_v_per_m", "ez_v_per_m"},
                                    {"hx_a_per_m", "hy_a_per_m", "hz_a_per_m"}};
    for (std::size_t t = 0; t < fieldHeads.size(); ++t) {
      const json* g = groupOf(doc, listedFrequency(l, fieldHeads[t]));
      ASSERT_NE(g, nullptr) << "line " << fieldHeads[t];
      std::vector<const json*> ofKind;
      for (const json& f : (*g)["near_fields"]) {
        // near_fields mixes both kinds in one array; the position of a table counts only among
        // entries of its own kind.
        if (f["field"] == (magnetic ? "magnetic" : "electric")) ofKind.push_back(&f);
      }
      const std::size_t k = fieldsSeen[g]++;
      ASSERT_LT(k, ofKind.size()) << "line " << fieldHeads[t];
      const json& points = (*ofKind[k])["points"];
      // The point lines start five lines below the heading; a
      // receiving-pattern current line (much shorter) may follow the last
      // one without an empty line between.
      std::size_t i = fieldHeads[t] + 5;
      for (const json& p : points) {
        ASSERT_LT(i, l.lines.size());
        const std::string& row = l.lines[i++];
        SCOPED_TRACE("near-field line " + std::to_string(i - 1));
        EXPECT_NEAR(p["x_m"].get<double>(), field(row, 4, 9), 0.51e-4);
        EXPECT_NEAR(p["z_m"].get<double>(), field(row, 26, 9), 0.51e-4);
        for (std::size_t c = 0; c < 3; ++c) {
          // The magnitudes stand 23 columns apart, at 39, 62 and 85.
          EXPECT_TRUE(samePrinted(p[keys[magnetic][c]]["mag"].get<double>(), field(row, 39 + 23 * c, 11), 5)) << c;
        }
      }
      // The line length tells a further point row from the shorter line that may follow directly:
      // below 100 characters it is not taken for a point.
      EXPECT_TRUE(i >= l.lines.size() || l.lines[i].size() < 100) << "more points listed than kept, line " << i;
    }
  }

  // The environment and loading tables of a run that ended normally: one
  // entry per table in each frequency, the finite ground's dielectric
  // constant as listed. (An error stop may list a part of the table, or a
  // frequency the listing cannot show in its field.)
  std::map<const json*, std::size_t> environmentsSeen, loadingsSeen;
  // After an error stop the loop gets an empty list, so the counters stay empty and the count
  // check further down has nothing to compare.
  for (std::size_t h : normalEnd ? l.find("- - - ANTENNA ENVIRONMENT - - -") : std::vector<std::size_t>{}) {
    const json* g = groupOf(doc, listedFrequency(l, h));
    ASSERT_NE(g, nullptr) << "line " << h;
    const std::size_t k = environmentsSeen[g]++;
    ASSERT_LT(k, (*g)["environments"].size()) << "line " << h;
    const json& e = (*g)["environments"][k];
    // The kind of ground is read two lines below the heading. Both comparisons below work in both
    // directions: the text must be there for that ground and absent for any other.
    const std::string& first = l.lines[h + 2];
    EXPECT_EQ(first.find("FREE SPACE") != std::string::npos, e["ground"] == "free_space") << "line " << h;
    EXPECT_EQ(first.find("PERFECT GROUND") != std::string::npos, e["ground"] == "perfect") << "line " << h;
    // The constant is not on a fixed line, so the ten lines from h + 2 to h + 11 are searched, and
    // only when the entry has such a value. The number starts 27 columns after the start of the
    // text, which is the length of the text.
    for (std::size_t i = h + 2; i < l.lines.size() && i < h + 12 && e.contains("relative_dielectric_constant"); ++i) {
      const std::size_t at = l.lines[i].find("RELATIVE DIELECTRIC CONST.=");
      if (at == std::string::npos) continue;
      EXPECT_NEAR(e["relative_dielectric_constant"].get<double>(), field(l.lines[i], at + 27, 7), 0.00051);
      break;
    }
  }
  // The loop above catches more tables than entries; this catches fewer. It covers the frequencies
  // under which at least one table was listed.
  for (auto& [g, n] : environmentsSeen) EXPECT_EQ(n, (*g)["environments"].size());
  for (std::size_t h : normalEnd ? l.find("- - - STRUCTURE IMPEDANCE LOADING - - -") : std::vector<std::size_t>{}) {
    const json* g = groupOf(doc, listedFrequency(l, h));
    ASSERT_NE(g, nullptr) << "line " << h;
    // Loading tables are only counted, not compared value by value.
    ++loadingsSeen[g];
  }
  for (auto& [g, n] : loadingsSeen) EXPECT_EQ(n, (*g)["loadings"].size());

  // b.at is the listing line of the budget, which places it under its frequency in the same way as
  // a heading.
  for (const auto& b : testing::reader::budgets(l)) {
    const json* g = groupOf(doc, listedFrequency(l, b.at));
    ASSERT_NE(g, nullptr) << "line " << b.at;
    const std::size_t k = budgetsSeen[g]++;
    ASSERT_LT(k, (*g)["power_budgets"].size()) << "line " << b.at;
    const json& j = (*g)["power_budgets"][k];
    EXPECT_TRUE(samePrinted(j["input_w"].get<double>(), b.in, 5)) << "line " << b.at;
    EXPECT_TRUE(samePrinted(j["radiated_w"].get<double>(), b.rad, 5)) << "line " << b.at;
    EXPECT_NEAR(j["efficiency_pct"].get<double>(), b.eff, 0.0051) << "line " << b.at;
  }
}

// One test for each deck, with the path of the deck as its parameter.
class JsonOfDeck : public ::testing::TestWithParam<fs::path> {};

TEST_P(JsonOfDeck, IsValidAndHoldsTheListedNumbers) {
  const fs::path& deckPath = GetParam();
  const auto deck = loadDeck(deckPath.string());
  ASSERT_TRUE(deck.has_value());
  const RunResult r = zav::run(*deck);
  // The document is parsed back from its text, so the test sees what a reader of the file would
  // see, including the printed precision of the numbers.
  const json doc = json::parse(jsonDocument(r.records, {deckPath.string(), "out.lst"}));
  // Comparing with "" and not just testing for emptiness puts the first schema errors into the
  // failure message.
  EXPECT_EQ(Schema().errors(doc), "");
  // Status 0 marks a normal end and switches on the environment and loading checks.
  compareWithListing(doc, r.listing, r.status == 0);
  testing::reader::Listing l;
  l.lines = crlfLines(r.listing);
  testing::json_checks::compareSectionsWithListing(doc, l);
}

INSTANTIATE_TEST_SUITE_P(Decks, JsonOfDeck, ::testing::ValuesIn(everyDeck()), [](const auto& info) {
  std::string name = fs::relative(info.param, kSource).replace_extension().string();
  for (char& c : name) {
    // Test names may hold only letters, digits and underscores, so examples/dipole.deck becomes
    // examples_dipole. Names must also be unique: two paths that differ only in a replaced
    // character would clash.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

// A document that breaks the schema is refused: the check can fail.
TEST(JsonSchema, RefusesADocumentWithoutItsFrequencies) {
  // A document without any records has to pass first; only then does a refusal below show the
  // effect of the change made to it.
  json doc = json::parse(jsonDocument({}, {"d", "l"}));
  EXPECT_EQ(Schema().errors(doc), "");
  doc.erase("frequencies");
  EXPECT_NE(Schema().errors(doc), "");
  // Starts again from a valid document, so that the missing key from the step before is not what
  // gets refused.
  doc = json::parse(jsonDocument({}, {"d", "l"}));
  // Builds an array with one object whose frequency is text where a number belongs.
  doc["frequencies"] = json::array({{{"freq_mhz", "ten"}}});
  EXPECT_NE(Schema().errors(doc), "");
}

using JsonFile = testing::ZavProcess;

TEST_F(JsonFile, IsWrittenAtANormalEndAndAFailedWriteFailsTheRun) {
  // The deck is copied into the directory of the test, so the runs below can name it without a
  // path.
  writeFile(path("d.deck"), readFile(kSource / "examples/dipole.deck"));
  const auto ok = run({"--json=out.json", "d.deck", "out.lst"}, "");
  ASSERT_EQ(ok.status, 0) << ok.err;
  const json doc = json::parse(readFile(path("out.json")));
  EXPECT_EQ(doc["frequencies"].size(), 1u);
  // No temporary file may remain beside the finished document.
  for (const auto& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();
  }

  // Shared sweeps keep their records in their workers: with a side file the
  // sweep is solved serially, and the document has every frequency.
  const auto jobs = run(
      {"--jobs", "2", "--json", "sweep.json", (kSource / "tests/decks/results/sweep.deck").string(), "out.lst"}, "");
  ASSERT_EQ(jobs.status, 0) << jobs.err;
  // The count of 4 is the point here: a document written from only part of the sweep would still
  // parse.
  EXPECT_EQ(json::parse(readFile(path("sweep.json")))["frequencies"].size(), 4u);

  // The directory does not exist, so the document cannot be written. The run must then give status
  // 1 with the reason of the system, and its output must not announce a listing.
  const auto missing = run({"--json", "no/such/dir/out.json", "d.deck", "out.lst"}, "");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "zav2d: cannot write no/such/dir/out.json: No such file or directory\r\n");
  EXPECT_EQ(missing.out.find("zav2d: listing"), std::string::npos);

  // Here the target exists but is a directory, which fails for another reason and has to be
  // reported with that reason.
  fs::create_directory(path("adir"));
  const auto dir = run({"--json", "adir", "d.deck", "out.lst"}, "");
  EXPECT_EQ(dir.status, 1);
  EXPECT_EQ(dir.err, "zav2d: cannot write adir: Is a directory\r\n");

  // An option without a file name gives status 2, which sets it apart from the status 1 of a
  // failed write.
  const auto none = run({"--json=", "d.deck", "out.lst"}, "");
  EXPECT_EQ(none.status, 2);
}

}  // namespace
}  // namespace zav
