// Checks of the --json document: its schema (docs/results.schema.json), and
// its structure side ("sections") and warning notes ("diagnostics") against
// the listing of the same run, every listed line of each kind in order
// against the entries that list it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>
#include <vector>

#include "support/listing_reader.hpp"

namespace zav::testing::json_checks {

using nlohmann::json;
using reader::field;
using reader::Listing;
using reader::samePrinted;

// The schema of docs/, parsed once per test.
class Schema {
 public:
  // doc and its adapter last only for this call. populateSchema turns them into constraints that
  // schema_ owns, so errors() can be called repeatedly afterwards.
  Schema() {
    const json doc = json::parse(readFile(std::filesystem::path(ZAV_SOURCE_DIR) / "docs/results.schema.json"));
    valijson::SchemaParser parser;
    valijson::adapters::NlohmannJsonAdapter adapter(doc);
    parser.populateSchema(adapter, schema_);
  }
  // Empty when valid; else the first errors, one a line.
  std::string errors(const json& doc) const {
    valijson::Validator validator;
    valijson::ValidationResults results;
    valijson::adapters::NlohmannJsonAdapter adapter(doc);
    // A valid document gives an empty string, so a test can compare the result with "" and see the
    // errors printed when the two differ.
    if (validator.validate(schema_, adapter, &results)) return {};
    std::string text;
    valijson::ValidationResults::Error e;
    // popError takes errors off the front of the queue, and the cap of five keeps the message
    // short for a badly broken document. The context strings joined together give the path to the
    // value that was refused.
    for (int n = 0; n < 5 && results.popError(e); ++n) {
      for (const auto& c : e.context) text += c;
      text += ": " + e.description + "\n";
    }
    return text;
  }

 private:
  valijson::Schema schema_;
};

// The entries of one key of every section, in section order, skipping
// nulls; an array key contributes its elements.
inline std::vector<const json*> entriesOf(const json& doc, const char* key) {
  // The result points into doc, so doc must outlive it and stay unchanged meanwhile. The key has
  // to be present in each section, if only as null, because operator[] on a const json must not be
  // given a missing key.
  std::vector<const json*> out;
  for (const json& s : doc["sections"]) {
    const json& v = s[key];
    if (v.is_array()) {
      // Sections holding [a, b], null and [c] give a, b, c. The section an entry came from is
      // lost, but the order stays, and callers match listed lines by that order.
      for (const json& e : v) out.push_back(&e);
    } else if (!v.is_null()) {
      out.push_back(&v);
    }
  }
  return out;
}

// Columns count from zero: the text " STRUCTURE HAS" fills columns 0 to 13, and the number behind
// it is read from 14. The cast drops any fraction, so this suits integer columns only.
inline int intAt(const std::string& line, std::size_t from, std::size_t width) {
  return static_cast<int>(field(line, from, width));
}

// A line of integers only (a junction row or its continuation).
inline bool integersOnly(const std::string& line) {
  // An empty line ends a junction table, so it must not count as a row.
  if (line.empty()) return false;
  for (const char c : line) {
    // A line of blanks alone passes too; the caller has to cope with it. The cast is needed
    // because isdigit is undefined for negative char values.
    if (c != ' ' && c != '-' && !std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

inline std::vector<int> integersOf(const std::string& text) {
  std::vector<int> out;
  // Fields are five wide and may touch, so the text is cut by position and not at blanks: "   -3
  // 12" gives -3 and 12. A rest shorter than five characters is ignored, and a field of blanks
  // makes stoi throw.
  for (std::size_t k = 0; k + 5 <= text.size(); k += 5) out.push_back(std::stoi(text.substr(k, 5)));
  return out;
}

// Two independent passes, one over the totals lines and one over the junction tables. In both, the
// entries that should have a listed part are picked first, and the k-th listed part is then
// compared with the k-th of them.
inline void compareConnections(const json& doc, const Listing& l) {
  std::vector<const json*> counted;
  for (const json* c : entriesOf(doc, "connection")) {
    // A connection entry without totals has no totals line; left in, it would shift all later
    // pairs by one.
    if (!(*c)["totals"].is_null()) counted.push_back(c);
  }
  const auto totals = l.find("TOTAL SEGMENTS USED=");
  // A failed ASSERT returns from this function, so after a count mismatch no wrong pairs are
  // compared, and the junction pass is skipped as well.
  ASSERT_EQ(totals.size(), counted.size());
  for (std::size_t k = 0; k < totals.size(); ++k) {
    SCOPED_TRACE("totals at line " + std::to_string(totals[k]));
    const json& t = (*counted[k])["totals"];
    const std::string& line = l.lines[totals[k]];
    EXPECT_EQ(intAt(line, 23, 5), t["segments"].get<int>());
    EXPECT_EQ(intAt(line, 62, 5), t["segments_per_cell"].get<int>());
    EXPECT_EQ(intAt(line, 86, 3), t["symmetry_flag"].get<int>());
    // next walks over optional lines. The patch line is there only when the structure has patches,
    // and the symmetry line, if listed, follows whatever came before it.
    std::size_t next = totals[k] + 1;
    if (t["patches"].get<int>() > 0) {
      ASSERT_LT(next, l.lines.size());
      const std::string& p = l.lines[next++];
      EXPECT_EQ(intAt(p, 22, 5), t["patches"].get<int>()) << p;
      EXPECT_EQ(intAt(p, 65, 5), t["patches_per_cell"].get<int>()) << p;
    }
    // When the listing ends here, an empty string stands for the line and reads as no symmetry
    // listed.
    const std::string symmetry = next < l.lines.size() ? l.lines[next] : std::string();
    // rfind with position 0 tests for a prefix only; it does not search the rest of the line.
    const bool listed = symmetry.rfind(" STRUCTURE HAS", 0) == 0;
    EXPECT_EQ(listed, t["symmetry"] != "none") << symmetry;
    // n planes make 2^n cells; an n-fold rotation n cells.
    if (t["symmetry"] == "planes") {
      EXPECT_EQ(1 << intAt(symmetry, 14, 2), t["cells"].get<int>());
    } else if (t["symmetry"] == "rotation") {
      EXPECT_EQ(intAt(symmetry, 14, 4), t["cells"].get<int>());
    }
  }

  // Selected anew, because totals and junctions can be null independently of each other.
  std::vector<const json*> sought;
  for (const json* c : entriesOf(doc, "connection")) {
    if (!(*c)["junctions"].is_null()) sought.push_back(c);
  }
  const auto heads = l.find("- MULTIPLE WIRE JUNCTIONS -");
  ASSERT_EQ(heads.size(), sought.size());
  for (std::size_t k = 0; k < heads.size(); ++k) {
    SCOPED_TRACE("junction table at line " + std::to_string(heads[k]));
    const json& c = *sought[k];
    // The rows: the junction number, then its ends twenty to a line.
    json listed = json::array();
    // Rows begin two lines below the heading. The loop leaves i on the first line that is no row,
    // which the NONE check below relies on.
    std::size_t i = heads[k] + 2;
    for (; i < l.lines.size() && integersOnly(l.lines[i]); ++i) {
      const std::string& s = l.lines[i];
      // A shorter line has no room for the eleven leading columns, and substr(11) would throw on
      // it.
      if (s.size() < 11) break;
      // Eleven leading blanks mark a continuation line, whose ends belong to the junction already
      // begun. Any other row starts a new junction.
      if (s.substr(0, 11) != std::string(11, ' ')) {
        listed.push_back({{"junction", intAt(s, 1, 5)}, {"ends", json::array()}});
      }
      // A continuation line before any junction row would make back() act on an empty array.
      ASSERT_FALSE(listed.empty()) << s;
      // A row with junction 3 followed by the fields "   -1    4" becomes {"junction": 3, "ends":
      // [-1, 4]}.
      for (int e : integersOf(s.substr(11))) listed.back()["ends"].push_back(e);
    }
    // The whole tables are compared at once, so the order of the junctions, the order of their
    // ends and the signs all have to agree.
    EXPECT_EQ(listed, c["junctions"]);
    // "  NONE" holds letters, so it stops the row loop at once and i points at it. It must be
    // listed exactly when the table is complete and empty; an empty table that was cut short must
    // not show it.
    const bool none = i < l.lines.size() && l.lines[i] == "  NONE";
    EXPECT_EQ(none, c["junctions_complete"].get<bool>() && c["junctions"].empty());
  }
}

// The listed end of segment seg: end 1 or 2 of the structure's segment.
inline const json& endOf(const json& structure, int seg, int end) {
  // Segment numbers start at 1 and the array at 0, so segment 1 is element 0. seg must lie between
  // 1 and the number of segments, as the index is not checked; any end other than 1 reads the
  // second end.
  return structure["segments"][static_cast<std::size_t>(seg - 1)][end == 1 ? "end1_m" : "end2_m"];
}

// Straight distance between the two ends, in metres: ends at (0, 0, 0) and (0, 3, 4) give 5.
inline double lengthOf(const json& structure, int seg) {
  const json& a = endOf(structure, seg, 1);
  const json& b = endOf(structure, seg, 2);
  double q = 0.0;
  for (std::size_t c = 0; c < 3; ++c) q += std::pow(a[c].get<double>() - b[c].get<double>(), 2);
  return std::sqrt(q);
}

// What an end is said to be joined to is where it is: the two ends touch
// (sum of the coordinate differences within 0.001 of the segment's length,
// the matching rule), a ground end lies at z = 0.
inline void checkJoinedEnds(const json& table, const json& structure) {
  for (const json& s : table["segments"]) {
    const int seg = s["segment"].get<int>();
    for (const int end : {1, 2}) {
      const json& to = s[end == 1 ? "end1" : "end2"];
      const json& here = endOf(structure, seg, end);
      // The factor 1.0001 and the added 1e-12 leave room for rounding, so ends exactly at the
      // limit still pass. A segment of 1 m gets about 0.0010001 m, and one of length zero still
      // gets a tolerance above zero.
      const double tol = 0.001 * lengthOf(structure, seg) * 1.0001 + 1e-12;
      SCOPED_TRACE("segment " + std::to_string(seg) + " end " + std::to_string(end));
      if (to["to"] == "ground") {
        EXPECT_LE(std::abs(here[2].get<double>()), tol);
      }
      // Ends joined to something other than a segment have no partner whose position could be
      // compared.
      if (to["to"] != "segment") continue;
      const json& there = endOf(structure, to["segment"].get<int>(), to["end"].get<int>());
      double d = 0.0;
      // The sum of differences is stricter than the distance. On a 1 m segment, offsets of 0.0006
      // in x and in y add up to 0.0012 and fail, though the distance of about 0.00085 would pass.
      for (std::size_t c = 0; c < 3; ++c) d += std::abs(here[c].get<double>() - there[c].get<double>());
      EXPECT_LE(d, tol);
    }
  }
}

inline void compareSegmentTables(const json& doc, const Listing& l) {
  // One table entry may go into both lists, since segments and patches are listed under separate
  // headings. An entry without rows of a kind is left out because no heading of that kind is
  // expected for it.
  std::vector<const json*> segTables, patchTables;
  for (const json* t : entriesOf(doc, "segment_table")) {
    if (!(*t)["segments"].empty()) segTables.push_back(t);
    if (!(*t)["patches"].empty()) patchTables.push_back(t);
  }
  const auto segHeads = l.find("ORIENTATION ANGLES");
  ASSERT_EQ(segHeads.size(), segTables.size());
  for (std::size_t k = 0; k < segHeads.size(); ++k) {
    const json& segs = (*segTables[k])["segments"];
    for (std::size_t j = 0; j < segs.size(); ++j) {
      // Rows start two lines below the heading, and row j of the listing belongs to element j of
      // the document.
      const std::size_t i = segHeads[k] + 2 + j;
      ASSERT_LT(i, l.lines.size());
      const std::string& s = l.lines[i];
      SCOPED_TRACE("segment line " + std::to_string(i));
      EXPECT_EQ(intAt(s, 1, 5), segs[j]["segment"].get<int>());
      EXPECT_EQ(intAt(s, 78, 5), segs[j]["end1"]["code"].get<int>());
      EXPECT_EQ(intAt(s, 88, 5), segs[j]["end2"]["code"].get<int>());
    }
    // The first line behind the kept rows must be empty, or rows were listed that the document
    // lacks. A table marked as not complete is excused from this.
    const std::size_t after = segHeads[k] + 2 + segs.size();
    EXPECT_TRUE(after >= l.lines.size() || l.lines[after].empty() || !(*segTables[k])["complete"].get<bool>())
        << "more segment lines listed than kept, line " << after;
  }
  const auto patchHeads = l.find("UNIT NORMAL VECTOR");
  ASSERT_EQ(patchHeads.size(), patchTables.size());
  for (std::size_t k = 0; k < patchHeads.size(); ++k) {
    const json& patches = (*patchTables[k])["patches"];
    for (std::size_t j = 0; j < patches.size(); ++j) {
      const std::size_t i = patchHeads[k] + 2 + j;
      ASSERT_LT(i, l.lines.size());
      const std::string& s = l.lines[i];
      SCOPED_TRACE("patch line " + std::to_string(i));
      EXPECT_EQ(intAt(s, 1, 4), patches[j]["patch"].get<int>());
      // Start columns of the two tangent vectors, three components each and eight columns wide. t
      // picks the vector and c the component, so t = 1 and c = 2 read column 112.
      const std::size_t at[2][3] = {{71, 79, 87}, {96, 104, 112}};
      for (std::size_t t = 0; t < 2; ++t) {
        for (std::size_t c = 0; c < 3; ++c) {
          // The tolerance is just over half a unit of the fourth decimal: 0.12345 printed as
          // 0.1235 is 0.00005 off and passes, while 0.1236 fails.
          EXPECT_NEAR(field(s, at[t][c], 8), patches[j][t == 0 ? "tangent1" : "tangent2"][c].get<double>(), 0.51e-4);
        }
      }
    }
  }
  // The codes against the ends of the structure built from the same section.
  for (const json& s : doc["sections"]) {
    // The structure number counts from 1. A number beyond the structures array means that the
    // document holds no structure for this section, so there is no geometry to test the codes
    // against.
    const std::size_t n = s["structure"].get<std::size_t>();
    if (s["segment_table"].is_null() || n > doc["structures"].size()) continue;
    const json& structure = doc["structures"][n - 1];
    // With different counts, the segment numbers of the table might not index this structure, so
    // the geometric check is skipped.
    if (structure["segments"].size() != s["segment_table"]["segments"].size()) continue;
    checkJoinedEnds(s["segment_table"], structure);
  }
}

// Spirals and helices share one ordered list in the document, so the lines are walked once for
// both texts. Two separate searches would lose the order in which the two kinds alternate.
inline void compareHelices(const json& doc, const Listing& l) {
  const auto helices = entriesOf(doc, "helices");
  std::size_t k = 0;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    const std::string& s = l.lines[i];
    const bool pitch = s.rfind("     THE PITCH ANGLE IS", 0) == 0;
    const bool cone = s.rfind("     THE CONE ANGLE OF THE SPIRAL IS", 0) == 0;
    if (!pitch && !cone) continue;
    SCOPED_TRACE("helix note at line " + std::to_string(i));
    // This catches a note without an entry; the comparison after the loop catches entries without
    // a note.
    ASSERT_LT(k, helices.size());
    const json& h = *helices[k++];
    if (cone) {
      ASSERT_EQ(h["kind"], "spiral");
      EXPECT_NEAR(field(s, 36, 10), h["cone_angle_rad"].get<double>(), 0.51e-4);
    } else {
      // A kind mismatch stops here, before keys are read that belong to a helix entry.
      ASSERT_EQ(h["kind"], "helix");
      // A helix note takes two lines: the pitch angle on the first and the wire length per turn on
      // the second.
      ASSERT_LT(i + 1, l.lines.size());
      EXPECT_NEAR(field(s, 23, 10), h["pitch_angle_deg"].get<double>(), 0.51e-4);
      EXPECT_NEAR(field(l.lines[i + 1], 31, 10), h["wire_per_turn_m"].get<double>(), 0.51e-4);
    }
  }
  EXPECT_EQ(k, helices.size());
}

// The single line of each listed entry found by text, in order, checked by
// check(line index, entry).
template <class F>
void eachListed(const Listing& l, const std::string& text, const std::vector<const json*>& entries, F check) {
  const auto at = l.find(text);
  // Pairing by position makes sense only with equal counts; otherwise one lost line would make all
  // later entries seem wrong.
  ASSERT_EQ(at.size(), entries.size()) << text;
  for (std::size_t k = 0; k < at.size(); ++k) {
    SCOPED_TRACE(text + " at line " + std::to_string(at[k]));
    // An ASSERT inside check returns from check alone, so the remaining entries are still
    // compared.
    check(at[k], *entries[k]);
  }
}

// Keeps the order of entriesOf. The condition has to match the one under which the line is listed,
// or eachListed sees different counts.
template <class P>
std::vector<const json*> entriesWhere(const json& doc, const char* key, P keep) {
  std::vector<const json*> out;
  for (const json* e : entriesOf(doc, key)) {
    if (keep(*e)) out.push_back(e);
  }
  return out;
}

inline void compareNgf(const json& doc, const Listing& l) {
  const auto& L = l.lines;
  const auto all = [](const json&) { return true; };
  // The first three searches expect one line for each file read; the later ones filter the entries
  // because their lines appear only under a condition.
  const auto read = entriesOf(doc, "ngf_read");
  eachListed(l, "** NO. SEGMENTS =", read, [&](std::size_t i, const json& f) {
    EXPECT_EQ(intAt(L[i], 22, 4), f["segments"].get<int>());
    EXPECT_EQ(intAt(L[i], 49, 4), f["patches"].get<int>());
  });
  eachListed(l, "N.G.F. MATRIX -  CORE STORAGE =", read, [&](std::size_t i, const json& f) {
    EXPECT_EQ(intAt(L[i], 39, 7), f["core_storage"].get<int>());
    EXPECT_EQ(intAt(L[i], 69, 2), f["storage_case"].get<int>());
  });
  eachListed(l, "** FREQUENCY =", read, [&](std::size_t i, const json& f) {
    EXPECT_TRUE(samePrinted(field(L[i], 19, 12), f["freq_mhz"].get<double>(), 6));
  });
  // This line is expected only for more than one symmetric section; a file with exactly one is
  // left out of the pairing.
  eachListed(l, "** NO. SYMMETRIC SECTIONS =",
             entriesWhere(doc, "ngf_read", [](const json& f) { return f["symmetric_sections"].get<int>() > 1; }),
             [&](std::size_t i, const json& f) { EXPECT_EQ(intAt(L[i], 32, 4), f["symmetric_sections"].get<int>()); });
  eachListed(
      l, "MATRIX SIZE =", entriesWhere(doc, "ngf_read", [](const json& f) { return f["storage_case"].get<int>() > 2; }),
      [&](std::size_t i, const json& f) { EXPECT_EQ(intAt(L[i], 39, 7), f["matrix_size"].get<int>()); });
  // The presence of the conductivity key decides whether ground parameters are expected. The
  // conductivity itself is printed on the line after the one found.
  eachListed(l, "** GROUND PARAMETERS - DIELECTRIC CONSTANT =",
             entriesWhere(doc, "ngf_read", [](const json& f) { return f.contains("conductivity_s_per_m"); }),
             [&](std::size_t i, const json& f) {
               EXPECT_TRUE(samePrinted(field(L[i], 49, 12), f["relative_dielectric_constant"].get<double>(), 6));
               EXPECT_TRUE(samePrinted(field(L[i + 1], 42, 12), f["conductivity_s_per_m"].get<double>(), 6));
             });
  // The rows of ends start four lines below the heading. Six coordinates follow the segment
  // number, each 15 wide from column 8: c = 4 reads column 68 and is compared with end2_m[1].
  eachListed(l, "COORDINATES OF SEGMENT ENDS",
             entriesWhere(doc, "ngf_read", [](const json& f) { return !f["segment_ends"].is_null(); }),
             [&](std::size_t h, const json& f) {
               for (std::size_t j = 0; j < f["segment_ends"].size(); ++j) {
                 const json& e = f["segment_ends"][j];
                 ASSERT_LT(h + 4 + j, L.size());
                 const std::string& s = L[h + 4 + j];
                 EXPECT_EQ(intAt(s, 1, 7), e["segment"].get<int>());
                 for (std::size_t c = 0; c < 6; ++c) {
                   const double v = e[c < 3 ? "end1_m" : "end2_m"][c % 3].get<double>();
                   EXPECT_TRUE(samePrinted(field(s, 8 + 15 * c, 15), v, 7)) << s;
                 }
               }
             });
  eachListed(l, "NUMERICAL GREEN'S FUNCTION FILE ON TAPE", entriesWhere(doc, "ngf_written", all),
             [&](std::size_t i, const json& w) {
               EXPECT_EQ(intAt(L[i], 44, 3), w["unit"].get<int>());
               EXPECT_EQ(intAt(L[i + 1], 21, 7), w["core_storage"].get<int>());
             });
  eachListed(l, "N.G.F. - NUMBER OF NEW UNKNOWNS IS", entriesOf(doc, "ngf_plan"),
             [&](std::size_t i, const json& p) { EXPECT_EQ(intAt(L[i], 35, 4), p["new_unknowns"].get<int>()); });
  // Only plans that use files have block counts. Their note covers three lines: the storage case,
  // the blocks by rows and the blocks by columns, the last two with the same column layout.
  const auto onFiles = entriesWhere(doc, "ngf_plan", [](const json& p) { return !p["b_by_rows"].is_null(); });
  eachListed(l, "FILE STORAGE FOR NEW MATRIX SECTIONS -  ICASX =", onFiles, [&](std::size_t i, const json& p) {
    EXPECT_EQ(intAt(L[i], 48, 2), p["storage_case"].get<int>());
    const json& rows = p["b_by_rows"];
    EXPECT_EQ(intAt(L[i + 1], 46, 3), rows["blocks"].get<int>());
    EXPECT_EQ(intAt(L[i + 1], 68, 3), rows["rows_per_block"].get<int>());
    EXPECT_EQ(intAt(L[i + 1], 94, 3), rows["rows_in_last_block"].get<int>());
    const json& cols = p["b_by_columns_c_d_by_rows"];
    EXPECT_EQ(intAt(L[i + 2], 46, 3), cols["blocks"].get<int>());
    EXPECT_EQ(intAt(L[i + 2], 68, 3), cols["per_block"].get<int>());
    EXPECT_EQ(intAt(L[i + 2], 94, 3), cols["in_last_block"].get<int>());
  });
}

inline void compareStoragePlans(const json& doc, const Listing& l) {
  const auto& L = l.lines;
  // Both kinds of block line have the same spacing and differ only in where the first number
  // starts: from 35 the fields are at 35, 59 and 87, from 38 at 38, 62 and 90.
  const auto blocks = [&](std::size_t i, std::size_t from, const json& b) {
    EXPECT_EQ(intAt(L[i], from, 5), b["blocks"].get<int>());
    EXPECT_EQ(intAt(L[i], from + 24, 5), b["columns_per_block"].get<int>());
    EXPECT_EQ(intAt(L[i], from + 52, 5), b["columns_in_last_block"].get<int>());
  };
  eachListed(l, " MATRIX FILE STORAGE -  NO. BLOCKS=",
             entriesWhere(doc, "storage_plans", [](const json& p) { return !p["file_blocks"].is_null(); }),
             [&](std::size_t i, const json& p) { blocks(i, 35, p["file_blocks"]); });
  eachListed(l, " SUBMATRIX PARTITIONING -  NO. BLOCKS=",
             entriesWhere(doc, "storage_plans", [](const json& p) { return !p["lu_blocks"].is_null(); }),
             [&](std::size_t i, const json& p) { blocks(i, 38, p["lu_blocks"]); });
  // No number is read from this line, so comparing how often it occurs is enough.
  EXPECT_EQ(l.find(" SUBMATRICIES FIT IN CORE").size(),
            entriesWhere(doc, "storage_plans", [](const json& p) { return p["plan"] == 4; }).size());
  eachListed(l, " ERROR - INSUFFICIENT STORAGE FOR MATRIX",
             entriesWhere(doc, "storage_plans", [](const json& p) { return p["insufficient"].get<bool>(); }),
             [&](std::size_t i, const json& p) {
               // The two fields touch, columns 40 to 44 and 45 to 49, so large numbers can stand
               // without a blank between them and must be read by position.
               EXPECT_EQ(intAt(L[i], 40, 5), p["rows"].get<int>());
               EXPECT_EQ(intAt(L[i], 45, 5), p["columns"].get<int>());
             });
}

// Like entriesOf, this returns pointers into doc in document order, so doc must outlive the
// result.
inline std::vector<const json*> notesOf(const json& doc, const char* kind) {
  std::vector<const json*> out;
  for (const json& d : doc["diagnostics"]) {
    if (d["note"] == kind) out.push_back(&d);
  }
  return out;
}

inline void compareDiagnostics(const json& doc, const Listing& l) {
  const auto& L = l.lines;
  // The row number and the squared magnitude stand on the same line, and the notes pair with the
  // lines in the order they arose.
  eachListed(l, " PIVOT(", notesOf(doc, "small_pivot"), [&](std::size_t i, const json& n) {
    EXPECT_EQ(intAt(L[i], 7, 3), n["row"].get<int>());
    EXPECT_TRUE(samePrinted(field(L[i], 12, 16), n["magnitude_squared"].get<double>(), 9));
  });
  const auto asym = reader::asymmetries(l);
  const auto notes = notesOf(doc, "admittance_asymmetry");
  ASSERT_EQ(asym.size(), notes.size());
  for (std::size_t k = 0; k < asym.size(); ++k) {
    const json& n = *notes[k];
    EXPECT_TRUE(samePrinted(asym[k].largest, n["max_relative"].get<double>(), 4));
    EXPECT_EQ(asym[k].segP, n["segment1"].get<int>());
    EXPECT_EQ(asym[k].segQ, n["segment2"].get<int>());
    EXPECT_TRUE(samePrinted(asym[k].rms, n["rms_relative"].get<double>(), 4));
  }
  // The equality works both ways: the three kinds named here must be marked for the console, and
  // no other kind may be.
  for (const json& d : doc["diagnostics"])
    EXPECT_EQ(d["shown_on"] == "console", d["note"] == "sommerfeld_step_limit" ||
                                              d["note"] == "sommerfeld_no_convergence" ||
                                              d["note"] == "hankel_at_zero");
  // The step-limit notes of the kernels are listed where they arose, those
  // of a near-field point with the point: the listed values are the
  // document's, from the notes of the run and of the near fields together.
  // F10.5 and 1P,E12.5.
  for (const auto& [kind, text, at, width, fixed] :
       {std::tuple{"kernel_step_limit", " STEP SIZE LIMITED AT Z=", 24, 10, true},
        std::tuple{"sommerfeld_segment_step_limit", " ROM2 -- STEP SIZE LIMITED AT Z =", 33, 12, false}}) {
    SCOPED_TRACE(kind);
    std::vector<double> listed, kept;
    // The two texts differ in the blank before the equals sign, so a search for the first does not
    // hit lines of the second. Each column number equals the length of its text, so reading starts
    // right behind it.
    for (std::size_t i : l.find(text)) listed.push_back(field(L[i], at, width));
    // kind is a C string; comparing it with a std::string compares the characters and not the
    // addresses.
    const char* const key = kind == std::string("kernel_step_limit") ? "z" : "z_wl";
    // Copies the values instead of keeping pointers, because the arrays passed in below can be
    // temporaries.
    const auto keep = [&](const json& notes) {
      for (const json& n : notes) {
        if (n["note"] == kind) kept.push_back(n[key].get<double>());
      }
    };
    keep(doc["diagnostics"]);
    for (const json& g : doc["frequencies"]) {
      for (const json& f : g["near_fields"]) {
        // A point without notes yields an empty array and adds nothing.
        for (const json& p : f["points"]) keep(p.value("notes", json::array()));
        keep(f.value("stop_notes", json::array()));
      }
    }
    ASSERT_EQ(listed.size(), kept.size());
    // Notes of the run and of the near fields are gathered one after the other, which need not be
    // the listed order. Sorting both sides compares the values whatever their order, and repeated
    // values still count.
    std::sort(listed.begin(), listed.end());
    std::sort(kept.begin(), kept.end());
    for (std::size_t k = 0; k < kept.size(); ++k) {
      if (fixed) {
        EXPECT_NEAR(listed[k], kept[k], 0.51e-5) << k;
      } else {
        EXPECT_TRUE(samePrinted(listed[k], kept[k], 6)) << k;
      }
    }
  }
}

// Every structure-side family and the notes against the listing.
inline void compareSectionsWithListing(const json& doc, const Listing& l) {
  std::size_t n = 0;
  // Sections are numbered 1, 2, 3 and so on without gaps; compareSegmentTables uses these numbers
  // to find the structures.
  for (const json& s : doc["sections"]) EXPECT_EQ(s["structure"].get<std::size_t>(), ++n);
  // There may be more sections than structures, but not the other way round.
  EXPECT_GE(n, doc["structures"].size());
  // An ASSERT that fails in one of these calls ends that call alone; the families after it are
  // still compared.
  compareConnections(doc, l);
  compareSegmentTables(doc, l);
  compareHelices(doc, l);
  compareNgf(doc, l);
  compareStoragePlans(doc, l);
  compareDiagnostics(doc, l);
}

}  // namespace zav::testing::json_checks
