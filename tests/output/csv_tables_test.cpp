// The --csv tables: one header row, one row per segment, source or budget,
// the listing's numbers with all their digits.
#include <gtest/gtest.h>

#include <filesystem>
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
using Csv = testing::reader::DeckFixture;

// The rows of a CSV text, each split at its commas.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  // Splits at every comma and knows nothing of quotes, so it suits only tables whose cells hold no
  // comma of their own.
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    // An empty field between commas stays as an empty cell, but getline yields nothing after a
    // trailing comma: "1,,2" gives three cells and "1,2," only two. The row-length checks in the
    // tests therefore rely on the last column being filled.
    std::istringstream cellsIn(line);
    std::string c;
    while (std::getline(cellsIn, c, ',')) cells.push_back(c);
    rows.push_back(cells);
  }
  return rows;
}

TEST_F(Csv, TablesHoldTheListedNumbers) {
  const auto r = run({"--csv=tables", std::string(ZAV_SOURCE_DIR) + "/tests/decks/results/sweep.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  testing::reader::Listing l;
  l.lines = testing::crlfLines(readFile(path("out.lst")));

  const auto z = csvRows(readFile(path("tables/impedance.csv")));
  const auto inputs = testing::reader::inputTables(l);
  // One CSV row per input table of the listing, so the deck must have a single source at each
  // solution; the loop then needs only row 0 of each table. Stopping here on a mismatch also keeps
  // z[k + 1] in range.
  ASSERT_EQ(z.size(), 1 + inputs.size());
  EXPECT_EQ(z[0][0], "freq_mhz");
  EXPECT_EQ(z[0][8], "impedance_re_ohm");
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    ASSERT_EQ(z[k + 1].size(), z[0].size());
    EXPECT_EQ(std::stoi(z[k + 1][3]), inputs[k][0].seg);
    const std::complex<double> zz(std::stod(z[k + 1][8]), std::stod(z[k + 1][9]));
    EXPECT_TRUE(samePrinted(zz, inputs[k][0].z, 6)) << k;
  }

  const auto c = csvRows(readFile(path("tables/currents.csv")));
  const auto tables = testing::reader::currentTables(l);
  // The listing has separate tables of currents while the CSV file joins them, so their row counts
  // are summed. Beyond that count, only the first segment's current is compared.
  std::size_t listed = 0;
  for (const auto& t : tables) listed += t.size();
  ASSERT_EQ(c.size(), 1 + listed);
  const auto& first = tables.front().front();
  EXPECT_TRUE(samePrinted(std::complex<double>(std::stod(c[1][8]), std::stod(c[1][9])), first.i, 5));

  const auto b = csvRows(readFile(path("tables/power_budget.csv")));
  const auto budgets = testing::reader::budgets(l);
  ASSERT_EQ(b.size(), 1 + budgets.size());
  EXPECT_TRUE(samePrinted(std::stod(b[1][1]), budgets[0].in, 5));
}

TEST_F(Csv, PatternsHoldTheListedGainsAndFields) {
  const auto r = run({"--csv=tables", std::string(ZAV_SOURCE_DIR) + "/examples/yagi.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  testing::reader::Listing l;
  l.lines = testing::crlfLines(readFile(path("out.lst")));
  const auto listed = testing::reader::patternTables(l);
  // With a single pattern in the listing, CSV row k + 1 pairs with listed row k, and each row must
  // carry pattern number 1.
  ASSERT_EQ(listed.size(), 1u);
  const auto p = csvRows(readFile(path("tables/patterns.csv")));
  ASSERT_EQ(p.size(), 1 + listed[0].size());
  // The whole header is fixed because the loop below picks its columns by position: gains in 5 to
  // 7, field magnitudes in 11 and 13, the pattern number in 15.
  EXPECT_EQ(p[0], (std::vector<std::string>{"freq_mhz", "excitation", "axes", "theta_deg", "phi_deg", "gain1_db",
                                            "gain2_db", "total_db", "axial_ratio", "tilt_deg", "sense", "e_theta_mag",
                                            "e_theta_phase_deg", "e_phi_mag", "e_phi_phase_deg", "pattern"}));
  // Counts the empty gains met, so that the test cannot pass without having gone through that
  // branch.
  int noField = 0;
  for (std::size_t k = 0; k < listed[0].size(); ++k) {
    const auto& row = p[k + 1];
    const auto& want = listed[0][k];
    ASSERT_EQ(row.size(), p[0].size()) << k;
    EXPECT_EQ(row[2], "vertical_horizontal");
    // The tolerance is half a unit of the second decimal, 0.005, plus a little for binary
    // rounding: 7.1249 against a listed 7.12 differs by 0.0049 and passes, 7.1262 does not.
    EXPECT_NEAR(std::stod(row[3]), want.theta, 0.0051) << k;
    EXPECT_NEAR(std::stod(row[4]), want.phi, 0.0051) << k;
    for (std::size_t g = 0; g < 3; ++g) {
      // A polarization without any field (listed -999.99) has no gain: an empty field.
      if (want.gain[g] == -999.99) {
        // Compared as text, since std::stod throws on an empty string.
        EXPECT_EQ(row[5 + g], "") << k;
        ++noField;
      } else {
        EXPECT_NEAR(std::stod(row[5 + g]), want.gain[g], 0.0051) << k;
      }
    }
    EXPECT_EQ(row[15], "1") << k;  // the pattern's number
    EXPECT_TRUE(samePrinted(std::stod(row[11]), want.ethMag, 6)) << k;
    EXPECT_TRUE(samePrinted(std::stod(row[13]), want.ephMag, 6)) << k;
  }
  EXPECT_GT(noField, 0);  // the deck's pattern has directions without a field
}

TEST_F(Csv, NearFieldsHoldTheListedPoints) {
  const auto r =
      run({"--csv=tables", std::string(ZAV_SOURCE_DIR) + "/tests/decks/results/nearfield.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  testing::reader::Listing l;
  l.lines = testing::crlfLines(readFile(path("out.lst")));
  for (const bool magnetic : {false, true}) {
    SCOPED_TRACE(magnetic ? "magnetic" : "electric");
    // All listed tables of one kind are joined in order, to match the single CSV file of that
    // kind.
    std::vector<testing::reader::FieldRow> listed;
    for (const auto& t : testing::reader::nearFieldTables(l, magnetic ? "MAGNETIC" : "ELECTRIC")) {
      listed.insert(listed.end(), t.begin(), t.end());
    }
    const auto p =
        csvRows(readFile(path(magnetic ? "tables/near_magnetic_fields.csv" : "tables/near_electric_fields.csv")));
    // Without this, a reader that found no table and a file with only a header would agree on zero
    // points.
    ASSERT_FALSE(listed.empty());
    ASSERT_EQ(p.size(), 1 + listed.size());
    // Five leading columns and four for each of three components: 5 + 3 * 4 = 17. Each group
    // starts with the real part and ends with magnitude and phase.
    ASSERT_EQ(p[0].size(), 17u);
    EXPECT_EQ(p[0][5], magnetic ? "hx_re_a_per_m" : "ex_re_v_per_m");
    EXPECT_EQ(p[0][16], magnetic ? "hz_phase_deg" : "ez_phase_deg");
    for (std::size_t k = 0; k < listed.size(); ++k) {
      const auto& row = p[k + 1];
      ASSERT_EQ(row.size(), p[0].size()) << k;
      // Half a unit of the fourth decimal, 0.5e-4, plus a little for rounding.
      EXPECT_NEAR(std::stod(row[2]), listed[k].x, 0.51e-4) << k;
      EXPECT_NEAR(std::stod(row[3]), listed[k].y, 0.51e-4) << k;
      EXPECT_NEAR(std::stod(row[4]), listed[k].z, 0.51e-4) << k;
      for (std::size_t c = 0; c < 3; ++c) {
        // For c = 2 the magnitude is in column 7 + 8 = 15 and the phase in 16, the last one.
        EXPECT_TRUE(samePrinted(std::stod(row[7 + 4 * c]), listed[k].mag[c], 5)) << k;
        EXPECT_NEAR(std::stod(row[8 + 4 * c]), listed[k].phase[c], 0.0051) << k;
      }
    }
  }
}

TEST_F(Csv, GroundFieldsHoldTheListedPoints) {
  const auto r = run({"--csv=tables", std::string(ZAV_SOURCE_DIR) + "/tests/decks/results/modes.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  testing::reader::Listing l;
  l.lines = testing::crlfLines(readFile(path("out.lst")));
  // The table's rows: rho, phi, z, then magnitude and phase of E-theta,
  // E-phi and E-radial.
  const auto head = l.find("- - - RADIATED FIELDS NEAR GROUND - - -");
  ASSERT_EQ(head.size(), 1u);
  std::vector<std::vector<double>> listed;
  // The rows start six lines below the title and end at the first empty line. A change in the
  // number of heading lines shows up in the check for nine numbers or in the count of two rows.
  for (std::size_t i = head[0] + 6; i < l.lines.size() && !l.lines[i].empty(); ++i) {
    const std::vector<double> v = testing::reader::numbersOn(l.lines[i]);
    ASSERT_EQ(v.size(), 9u) << l.lines[i];
    listed.push_back(v);
  }
  const auto p = csvRows(readFile(path("tables/ground_fields.csv")));
  ASSERT_EQ(listed.size(), 2u);
  ASSERT_EQ(p.size(), 1 + listed.size());
  ASSERT_EQ(p[0].size(), 17u);
  EXPECT_EQ(p[0][2], "rho_m");
  EXPECT_EQ(p[0][16], "e_radial_phase_deg");
  for (std::size_t k = 0; k < listed.size(); ++k) {
    const auto& row = p[k + 1];
    ASSERT_EQ(row.size(), p[0].size()) << k;
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(std::stod(row[2 + c]), listed[k][c], 0.0051) << k;
    // The CSV file has four columns a component, the listing two. For c = 1, columns 11 and 12 are
    // held against listed numbers 5 and 6.
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_TRUE(samePrinted(std::stod(row[7 + 4 * c]), listed[k][3 + 2 * c], 5)) << k;
      EXPECT_NEAR(std::stod(row[8 + 4 * c]), listed[k][4 + 2 * c], 0.0051) << k;
    }
  }
}

TEST_F(Csv, AFolderThatCannotBeMadeFailsTheRun) {
  writeFile(path("d.deck"), readFile(std::filesystem::path(ZAV_SOURCE_DIR) / "examples/dipole.deck"));
  // A regular file where a parent folder is needed makes the creation fail whatever the user's
  // permissions.
  writeFile(path("file"), "in the way\n");
  const auto r = run({"--csv", "file/tables", "d.deck", "out.lst"}, "");
  EXPECT_EQ(r.status, 1);
  // rfind from position 0 tests how the message starts; the reason after the colon is left open
  // and may vary by platform.
  EXPECT_EQ(r.err.rfind("zav2d: cannot make the folder file/tables: ", 0), 0u) << r.err;
}

}  // namespace
}  // namespace zav
