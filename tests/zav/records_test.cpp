// The result records hold the numbers the listing prints: each record kind
// read back from the listing of the same run and compared to the printed
// precision.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "support/listing_reader.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

namespace rd = testing::reader;

// A loaded dipole at two frequencies, charges listed for tag 1 positions 2..4.
const char* const kLoadedDipole =
    "CM loaded dipole\n"
    "CE\n"
    "GW 1 7 0 0 -0.25 0 0 0.25 0.001\n"
    "GE 0\n"
    "LD 0 1 4 4 50 1E-7\n"
    "FR 0 2 0 0 280 20\n"
    "EX 0 1 4 0 1\n"
    "PQ 0 1 2 4\n"
    "XQ\n"
    "EN\n";

struct LibraryRun {
  RunResult result;
  rd::Listing listing;
};

LibraryRun runDeck(const std::string& deck, const RunOptions& options = {}) {
  LibraryRun r;
  r.result = run(deckFromString(deck), options);
  r.listing.status = r.result.status;
  r.listing.lines = testing::crlfLines(r.result.listing);
  return r;
}

void expectRows(const std::vector<rd::CurrentRow>& rows, const std::vector<const SegmentCurrent*>& segs, bool charges) {
  ASSERT_EQ(rows.size(), segs.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SegmentCurrent& s = *segs[i];
    const Phasor& v = charges ? s.charge : s.current;
    EXPECT_EQ(rows[i].seg, s.seg);
    EXPECT_EQ(rows[i].tag, s.tag);
    EXPECT_NEAR(rows[i].z, s.z, 0.5e-4);
    EXPECT_NEAR(rows[i].len, s.length, 0.5e-5);
    EXPECT_TRUE(rd::samePrinted(rows[i].i, v.value, 5)) << s.seg;
    EXPECT_TRUE(rd::samePrinted(rows[i].mag, v.magnitude, 5)) << s.seg;
    EXPECT_NEAR(rows[i].phase, v.phase, 0.5e-3) << s.seg;
  }
}

TEST(Records, CurrentsChargesAndPowerBudgetAreTheListedNumbers) {
  const LibraryRun r = runDeck(kLoadedDipole);
  ASSERT_EQ(r.result.status, 0);
  const RunRecords& rec = r.result.records;
  ASSERT_EQ(rec.currents.size(), 2u);  // one per frequency
  EXPECT_EQ(rec.currents[0].freq_mhz, 280.0);
  EXPECT_EQ(rec.currents[1].freq_mhz, 300.0);

  const auto currentTables = rd::currentTables(r.listing);
  const auto chargeTables = rd::tables(r.listing, "- - - CHARGE DENSITIES - - -", 7);
  ASSERT_EQ(currentTables.size(), 2u);
  ASSERT_EQ(chargeTables.size(), 2u);
  for (std::size_t f = 0; f < 2; ++f) {
    const CurrentsRecord& c = rec.currents[f];
    ASSERT_EQ(c.segments.size(), 7u);
    std::vector<const SegmentCurrent*> listed, charged;
    for (const SegmentCurrent& s : c.segments) {
      listed.push_back(&s);
      if (s.charge_selected) charged.push_back(&s);
    }
    expectRows(currentTables[f], listed, false);
    std::vector<rd::CurrentRow> chargeRows;
    for (const auto& line : chargeTables[f]) chargeRows.push_back(rd::currentRow(line));
    ASSERT_EQ(charged.size(), 3u);  // positions 2..4 of tag 1
    EXPECT_EQ(charged[0]->seg, 2);
    expectRows(chargeRows, charged, true);
  }

  const auto budgets = rd::budgets(r.listing);
  ASSERT_EQ(budgets.size(), 2u);
  ASSERT_EQ(rec.power_budgets.size(), 2u);
  for (std::size_t f = 0; f < 2; ++f) {
    const PowerBudgetRecord& b = rec.power_budgets[f];
    EXPECT_TRUE(rd::samePrinted(budgets[f].in, b.input, 5));
    EXPECT_TRUE(rd::samePrinted(budgets[f].rad, b.radiated, 5));
    EXPECT_TRUE(rd::samePrinted(budgets[f].loss, b.structure_loss, 5));
    EXPECT_TRUE(rd::samePrinted(budgets[f].net, b.network_loss, 5));
    EXPECT_NEAR(budgets[f].eff, b.efficiency, 0.005);
    // The loss of the one loaded segment is the one in the currents record.
    EXPECT_GT(b.structure_loss, 0.0);
    EXPECT_EQ(b.structure_loss, rec.currents[f].structure_loss);
  }
}

// A dipole fed through a transmission line of no given length (it spans the
// 5 m to its source wire) and a parasitic element joined by a two-port.
const char* const kNetworks =
    "CE\n"
    "GW 1 11 0 0 -0.24 0 0 0.24 0.002\n"
    "GW 2 1 5 0 -0.01 5 0 0.01 0.002\n"
    "GW 3 11 -0.15 0 -0.26 -0.15 0 0.26 0.002\n"
    "GE 0\n"
    "EX 0 2 1 0 1\n"
    "TL 2 1 1 6 75 0 0 0 0 0\n"
    "NT 3 6 3 3 0 -0.01 0 0.005 0 -0.01\n"
    "XQ\n"
    "EN\n";

void expectPortRows(const std::vector<rd::PortRow>& listed, const std::vector<PortRow>& rows) {
  ASSERT_EQ(listed.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(listed[i].tag, rows[i].tag);
    EXPECT_EQ(listed[i].seg, rows[i].seg);
    EXPECT_TRUE(rd::samePrinted(listed[i].v, rows[i].voltage, 6));
    EXPECT_TRUE(rd::samePrinted(listed[i].i, rows[i].current, 6));
    EXPECT_TRUE(rd::samePrinted(listed[i].z, rows[i].impedance, 6));
    EXPECT_TRUE(rd::samePrinted(listed[i].y, rows[i].admittance, 6));
    EXPECT_TRUE(rd::samePrinted(listed[i].p, rows[i].power, 6));
  }
}

TEST(Records, NetworksConnectionPointsAndInputParametersAreTheListedNumbers) {
  const LibraryRun r = runDeck(kNetworks);
  ASSERT_EQ(r.result.status, 0);
  const RunRecords& rec = r.result.records;

  ASSERT_EQ(rec.network_data.size(), 1u);
  const auto& nets = rec.network_data[0].networks;
  ASSERT_EQ(nets.size(), 2u);
  EXPECT_EQ(nets[0].type, 2);
  EXPECT_EQ(nets[0].seg1, 12);  // the one segment of tag 2
  EXPECT_EQ(nets[0].seg2, 6);
  EXPECT_NEAR(nets[0].p2, 5.0, 1e-6);  // the length the line was given: its ports' distance
  EXPECT_EQ(nets[1].type, 1);
  const auto lineRow = r.listing.find("STRAIGHT");
  ASSERT_EQ(lineRow.size(), 1u);
  EXPECT_TRUE(rd::samePrinted(rd::field(r.listing.lines[lineRow[0]], 45, 11), nets[0].p2, 5));

  ASSERT_EQ(rec.connection_points.size(), 1u);
  ASSERT_EQ(rec.input_parameters.size(), 1u);
  const auto connection = rd::connectionTables(r.listing);
  const auto input = rd::inputTables(r.listing);
  ASSERT_EQ(connection.size(), 1u);
  ASSERT_EQ(input.size(), 1u);
  expectPortRows(connection[0], rec.connection_points[0].rows);
  expectPortRows(input[0], rec.input_parameters[0].rows);
  EXPECT_EQ(rec.connection_points[0].rows.size(), 4u);  // four ports
  EXPECT_EQ(rec.input_parameters[0].rows.size(), 1u);   // one source
}

// The data rows under the first line containing `title`, from `skip` lines
// below it up to the next empty line.
std::vector<std::string> rowsUnder(const rd::Listing& l, const std::string& title, std::size_t skip) {
  const auto t = rd::tables(l, title, skip);
  EXPECT_EQ(t.size(), 1u) << title;
  return t.empty() ? std::vector<std::string>{} : t[0];
}

TEST(Records, ImpedanceSummaryAndReceivingPatternAreTheListedNumbers) {
  // A dipole over a three-frequency sweep with the summary normalized to
  // 50 ohms, then the same dipole receiving a plane wave from five
  // directions (PT 2 on its centre segment).
  const LibraryRun r = runDeck(
      "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nPT -1\nEX 0 1 5 1 1 0 50\nFR 0 3 0 0 280 20\nXQ\n"
      "FR 0 1 0 0 299.8\nPT 2 1 5 5\nEX 1 5 1 0 0 0 0 20 0 0\nXQ\nEN\n");
  ASSERT_EQ(r.result.status, 0);
  const RunRecords& rec = r.result.records;

  ASSERT_EQ(rec.impedance_summaries.size(), 1u);
  const ImpedanceSummaryRecord& sum = rec.impedance_summaries[0];
  EXPECT_EQ(sum.source_seg, 5);
  EXPECT_EQ(sum.normalization, 50.0);
  ASSERT_EQ(sum.rows.size(), 3u);
  ASSERT_EQ(rec.input_parameters.size(), 3u);  // the plane wave has no voltage source
  const auto sumRows = rowsUnder(r.listing, "- - - INPUT IMPEDANCE DATA - - -", 8);
  ASSERT_EQ(sumRows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const ImpedanceRow& row = sum.rows[i];
    EXPECT_NEAR(rd::field(sumRows[i], 3, 9), row.freq_mhz, 0.5e-3);
    EXPECT_TRUE(rd::samePrinted(rd::field(sumRows[i], 14, 14), row.resistance, 6));
    EXPECT_TRUE(rd::samePrinted(rd::field(sumRows[i], 28, 14), row.reactance, 6));
    EXPECT_TRUE(rd::samePrinted(rd::field(sumRows[i], 82, 14), row.norm_reactance, 6));
    // The row is the input impedance of that frequency's solution.
    EXPECT_EQ(cx(row.resistance, row.reactance), rec.input_parameters[i].rows[0].impedance);
    EXPECT_EQ(row.norm_resistance, row.resistance / 50.0);
  }

  ASSERT_EQ(rec.receiving_patterns.size(), 1u);
  const ReceivingPatternRecord& rcv = rec.receiving_patterns[0];
  EXPECT_EQ(rcv.seg, 5);
  ASSERT_EQ(rcv.rows.size(), 5u);
  const auto rcvRows = rowsUnder(r.listing, "- - - NORMALIZED RECEIVING PATTERN - - -", 10);
  ASSERT_EQ(rcvRows.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(rcv.rows[i].theta, 20.0 * static_cast<double>(i));
    EXPECT_NEAR(rd::field(rcvRows[i], 20, 7), rcv.rows[i].theta, 0.005);
    EXPECT_NEAR(rd::field(rcvRows[i], 41, 7), rcv.rows[i].db, 0.005);
    EXPECT_TRUE(rd::samePrinted(rd::field(rcvRows[i], 52, 11), rcv.rows[i].ratio, 5));
  }
}

TEST(Records, PatternIsTheListedTable) {
  // A dipole: ten directions with vertical/horizontal gains (X 1), the table
  // normalized to the total gain (N 5), directive gains (D 1) and the
  // average power gain (A 1).
  const LibraryRun r = runDeck(
      "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nPT -1\n"
      "FR 0 1 0 0 299.8\nRP 0 5 2 1511 0 0 30 90\nEN\n");
  ASSERT_EQ(r.result.status, 0);
  ASSERT_EQ(r.result.records.patterns.size(), 1u);
  const PatternRecord& p = r.result.records.patterns[0];
  EXPECT_TRUE(p.complete);
  EXPECT_EQ(p.axis_mode, 1);
  EXPECT_EQ(p.gain_kind, 1);
  ASSERT_EQ(p.points.size(), 10u);
  const auto rows = rowsUnder(r.listing, "- - - RADIATION PATTERNS - - -", 5);
  ASSERT_EQ(rows.size(), 10u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PatternPoint& q = p.points[i];
    EXPECT_NEAR(rd::field(rows[i], 1, 7), q.theta, 0.005);
    EXPECT_NEAR(rd::field(rows[i], 8, 9), q.phi, 0.005);
    EXPECT_NEAR(rd::field(rows[i], 20, 8), q.gain1, 0.005);
    EXPECT_NEAR(rd::field(rows[i], 36, 8), q.gain_total, 0.005);
    EXPECT_NEAR(rd::field(rows[i], 44, 11), q.axial_ratio, 0.5e-5);
    EXPECT_EQ(rows[i].substr(66, 6), q.sense);
    EXPECT_TRUE(rd::samePrinted(rd::field(rows[i], 72, 15), q.eth_magnitude, 6));
    EXPECT_NEAR(rd::field(rows[i], 87, 9), q.eth_phase, 0.005);
  }
  // The broadside direction (theta 90) has the largest total gain, about
  // 2.15 dB for a half-wave dipole; the normalized table is relative to it.
  EXPECT_NEAR(p.points[3].gain_total, 2.15, 0.1);
  EXPECT_EQ(p.norm_factor, p.points[3].gain_total);
  ASSERT_EQ(p.normalized.size(), 10u);
  EXPECT_EQ(p.normalized[3].gain, 0.0);
  EXPECT_TRUE(p.averaged);
  const auto avg = r.listing.find("AVERAGE POWER GAIN=");
  ASSERT_EQ(avg.size(), 1u);
  EXPECT_TRUE(rd::samePrinted(rd::field(r.listing.lines[avg[0]], 22, 12), p.average_gain, 6));
}

// Each row of the near-field table is its point of the record: the location
// in metres, the magnitude and phase of the three components.
void expectNearRows(const std::vector<std::string>& rows, const NearFieldRecord& r) {
  ASSERT_EQ(rows.size(), r.points.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const NearFieldPoint& q = r.points[i];
    EXPECT_NEAR(rd::field(rows[i], 4, 9), q.x, 0.5e-4);
    EXPECT_NEAR(rd::field(rows[i], 15, 9), q.y, 0.5e-4);
    EXPECT_NEAR(rd::field(rows[i], 26, 9), q.z, 0.5e-4);
    const Phasor* c[3] = {&q.fx, &q.fy, &q.fz};
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_TRUE(rd::samePrinted(rd::field(rows[i], 39 + 23 * k, 11), c[k]->magnitude, 5)) << i << " " << k;
      EXPECT_NEAR(rd::field(rows[i], 52 + 23 * k, 7), c[k]->phase, 0.005) << i << " " << k;
      EXPECT_EQ(c[k]->magnitude, std::abs(c[k]->value));
    }
  }
}

TEST(Records, NearFieldsAreTheListedTables) {
  // A dipole: the electric field at five points along z, then the magnetic
  // field on a spherical grid (radius 1 and 2 m, phi 0 and 90, theta 45).
  const LibraryRun r = runDeck(
      "CE\nGW 1 21 0 0 -0.25 0 0 0.25 0.0001\nGE 0\nEX 0 1 11 0 1\n"
      "NE 0 1 1 5 0.1 0 0.3 0 0 0.1\nNH 1 2 2 1 1 0 45 1 90 0\nEN\n");
  ASSERT_EQ(r.result.status, 0);
  const auto& nf = r.result.records.near_fields;
  ASSERT_EQ(nf.size(), 2u);
  EXPECT_FALSE(nf[0].magnetic);
  EXPECT_TRUE(nf[1].magnetic);
  EXPECT_TRUE(nf[1].spherical);
  ASSERT_EQ(nf[0].points.size(), 5u);
  ASSERT_EQ(nf[1].points.size(), 4u);
  EXPECT_TRUE(nf[0].complete && nf[1].complete);
  EXPECT_NEAR(nf[0].points[4].z, 0.7, 1e-12);
  // Spherical points are held as x, y, z: radius 2 at phi 90, theta 45.
  EXPECT_NEAR(nf[1].points[3].y, 2.0 * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(nf[1].points[3].x, 0.0, 1e-9);
  expectNearRows(rowsUnder(r.listing, "- - - NEAR ELECTRIC FIELDS - - -", 5), nf[0]);
  expectNearRows(rowsUnder(r.listing, "- - - NEAR MAGNETIC FIELDS - - -", 5), nf[1]);
}

TEST(Records, NearFieldStoppedAtAPointKeepsThePointsBeforeIt) {
  // The second point is too far for a finite field: the record handed over
  // before the stop holds the first point only.
  const LibraryRun r =
      runDeck("CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nNE 0 1 2 1 1 0 0 0 1E300 0\nEN\n");
  ASSERT_EQ(r.result.status, 1);
  const auto& nf = r.result.records.near_fields;
  ASSERT_EQ(nf.size(), 1u);
  EXPECT_FALSE(nf[0].complete);
  ASSERT_EQ(nf[0].points.size(), 1u);
  EXPECT_EQ(nf[0].points[0].x, 1.0);
  expectNearRows(rowsUnder(r.listing, "- - - NEAR ELECTRIC FIELDS - - -", 5), nf[0]);
  EXPECT_NE(r.result.stop_message.find("IS NOT FINITE"), std::string::npos);
}

TEST(Records, NearFieldPartsJoinIntoOneRecord) {
  // 2048 points in the plane z = 0, a block, then a plane too far for a
  // finite field: the library keeps one record of the block, not complete,
  // and the listing one table of its rows before the message.
  const LibraryRun r =
      runDeck("CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nNE 0 2048 1 2 0.5 0 0 0.001 0 1E300\nEN\n");
  ASSERT_EQ(r.result.status, 1);
  const auto& nf = r.result.records.near_fields;
  ASSERT_EQ(nf.size(), 1u);
  EXPECT_FALSE(nf[0].complete);
  ASSERT_EQ(nf[0].points.size(), 2048u);
  EXPECT_NEAR(nf[0].points[2047].x, 0.5 + 0.001 * 2047, 1e-12);
  EXPECT_EQ(r.listing.find("- - - NEAR ELECTRIC FIELDS - - -").size(), 1u);
  expectNearRows(rowsUnder(r.listing, "- - - NEAR ELECTRIC FIELDS - - -", 5), nf[0]);
  EXPECT_NE(r.result.stop_message.find("IS NOT FINITE"), std::string::npos);
}

TEST(Records, GroundWaveFieldsAreTheListedTable) {
  // A monopole on a finite ground: the fields near the ground (RP 1) at a
  // range of 100 m, two heights and two azimuths.
  const LibraryRun r = runDeck(
      "CE\nGW 1 10 0 0 0 0 0 0.25 0.001\nGE 1\nGN 0 0 0 0 10 0.01\nEX 0 1 1 0 1\n"
      "RP 1 2 2 0 0.5 0 1 90 100\nEN\n");
  ASSERT_EQ(r.result.status, 0);
  ASSERT_EQ(r.result.records.patterns.size(), 1u);
  const PatternRecord& p = r.result.records.patterns[0];
  EXPECT_EQ(p.mode, 1);
  EXPECT_TRUE(p.points.empty());
  ASSERT_EQ(p.ground_points.size(), 4u);  // height fastest
  EXPECT_EQ(p.ground_points[1].z, 1.5);
  EXPECT_EQ(p.ground_points[2].phi, 90.0);
  const auto rows = rowsUnder(r.listing, "- - - RADIATED FIELDS NEAR GROUND - - -", 6);
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const GroundFieldPoint& q = p.ground_points[i];
    EXPECT_NEAR(rd::field(rows[i], 3, 9), q.rho, 0.005);
    EXPECT_NEAR(rd::field(rows[i], 14, 7), q.phi, 0.005);
    EXPECT_NEAR(rd::field(rows[i], 23, 9), q.z, 0.005);
    const Phasor* c[3] = {&q.eth, &q.eph, &q.erd};
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_TRUE(rd::samePrinted(rd::field(rows[i], 36 + 23 * k, 11), c[k]->magnitude, 5)) << i << " " << k;
      EXPECT_NEAR(rd::field(rows[i], 49 + 23 * k, 7), c[k]->phase, 0.005) << i << " " << k;
    }
    // A vertical monopole has no azimuthal field, and a radial one near
    // the ground.
    EXPECT_LT(q.eph.magnitude, 1e-6 * q.eth.magnitude);
    EXPECT_GT(q.erd.magnitude, 0.0);
  }
}

TEST(Records, CouplingIsTheListedIsolationTable) {
  // Three parallel dipoles, each centre segment driven in turn, then a new
  // set of two whose second segment is driven first (it waits for the first).
  const LibraryRun r = runDeck(
      "CE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 11 0.25 0 -0.25 0.25 0 0.25 0.001\n"
      "GW 3 11 0.75 0 -0.25 0.75 0 0.25 0.001\nGE 0\n"
      "CP 1 6 2 6\nCP 3 6\nEX 0 1 6 0 1\nXQ\nEX 0 2 6 0 1\nXQ\nEX 0 3 6 0 1\nXQ\n"
      "CP 1 6 3 6\nEX 0 3 6 0 1\nXQ\nEX 0 1 6 0 1\nXQ\nEX 0 3 6 0 1\nXQ\nEN\n");
  ASSERT_EQ(r.result.status, 0);
  const auto& cp = r.result.records.couplings;
  ASSERT_EQ(cp.size(), 2u);
  ASSERT_EQ(cp[0].pairs.size(), 3u);
  const auto tables = rd::tables(r.listing, "- - - ISOLATION DATA - - -", 5);
  ASSERT_EQ(tables.size(), 2u);
  ASSERT_EQ(tables[0].size(), 3u);
  const int pairs[3][2] = {{6, 17}, {6, 28}, {17, 28}};
  for (std::size_t i = 0; i < 3; ++i) {
    const CouplingPair& q = cp[0].pairs[i];
    const std::string& row = tables[0][i];
    EXPECT_EQ(q.seg1, pairs[i][0]);
    EXPECT_EQ(q.seg2, pairs[i][1]);
    EXPECT_EQ(static_cast<int>(rd::field(row, 11, 5)), q.seg1);
    EXPECT_EQ(static_cast<int>(rd::field(row, 29, 5)), q.seg2);
    EXPECT_TRUE(q.valid);
    EXPECT_GT(q.factor, 0.0);
    EXPECT_LT(q.factor, 1.0);
    EXPECT_NEAR(rd::field(row, 36, 9), q.max_coupling_db, 0.5e-3);
    EXPECT_TRUE(rd::samePrinted(cx(rd::field(row, 49, 12), rd::field(row, 62, 12)), q.load_impedance, 6));
    EXPECT_TRUE(rd::samePrinted(cx(rd::field(row, 76, 12), rd::field(row, 89, 12)), q.input_impedance, 6));
  }
  // The nearer pair couples more strongly.
  EXPECT_GT(cp[0].pairs[0].max_coupling_db, cp[0].pairs[1].max_coupling_db);

  // The pair (1, 3) of the second set is the same pair as in the first.
  ASSERT_EQ(cp[1].pairs.size(), 1u);
  EXPECT_EQ(cp[1].pairs[0].seg1, 6);
  EXPECT_EQ(cp[1].pairs[0].seg2, 28);
  EXPECT_EQ(cp[1].pairs[0].max_coupling_db, cp[0].pairs[1].max_coupling_db);
  EXPECT_EQ(tables[1].size(), 1u);
}

TEST(Records, EnvironmentsAreTheListedBlocks) {
  // A dipole above the ground: perfect ground, a finite ground under four
  // radial wires, a finite ground given by a negative conductivity (minus
  // the imaginary part of its dielectric constant), free space, then a
  // ground of no constants, which its card refuses: no fifth block.
  const LibraryRun r = runDeck(
      "CE\nGW 1 9 0 0 0.1 0 0 0.6 0.001\nGE 1\nEX 0 1 5 0 1\nGN 1\nXQ\nGN 0 4 0 0 10 0.01 5 0.001\nXQ\n"
      "GN 0 0 0 0 10 -5\nXQ\nGN -1\nXQ\nGN 0 0 0 0 0 0\nXQ\nEN\n");
  ASSERT_EQ(r.result.status, 1);
  const auto& env = r.result.records.environments;
  ASSERT_EQ(env.size(), 4u);
  EXPECT_EQ(env[0].ground, 1);
  EXPECT_EQ(env[1].ground, 2);
  EXPECT_EQ(env[2].ground, 2);
  EXPECT_EQ(env[3].ground, 0);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(env[i].complete) << i;

  const auto blocks = rd::tables(r.listing, "- - - ANTENNA ENVIRONMENT - - -", 2);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0], std::vector<std::string>{std::string(42, ' ') + "PERFECT GROUND"});
  EXPECT_EQ(blocks[3], std::vector<std::string>{std::string(44, ' ') + "FREE SPACE"});
  EXPECT_NE(r.result.stop_message.find("RELATIVE DIELECTRIC CONST.= 0.00000E+00 IS OUTSIDE"), std::string::npos);

  const EnvironmentRecord& screened = env[1];
  ASSERT_EQ(blocks[1].size(), 9u);
  EXPECT_TRUE(screened.screen);
  EXPECT_EQ(static_cast<int>(rd::field(blocks[1][1], 40, 5)), screened.nradial);
  EXPECT_NEAR(rd::field(blocks[1][2], 52, 8), screened.screen_len, 0.005);
  EXPECT_TRUE(rd::samePrinted(rd::field(blocks[1][3], 52, 10), screened.screen_rad, 4));
  for (std::size_t i : {1u, 2u}) {
    const std::vector<std::string>& b = blocks[i];
    const EnvironmentRecord& e = env[i];
    ASSERT_GE(b.size(), 3u);
    EXPECT_NEAR(rd::field(b[b.size() - 3], 67, 7), e.eps, 0.5e-3);
    EXPECT_TRUE(rd::samePrinted(rd::field(b[b.size() - 2], 53, 10), e.sig, 4));
    EXPECT_TRUE(rd::samePrinted(cx(rd::field(b.back(), 68, 12), rd::field(b.back(), 80, 12)), e.epsc, 6));
  }
  // The negative conductivity became a conductivity: -j 5 is the imaginary
  // part of the dielectric constant.
  EXPECT_GT(env[2].sig, 0.0);
  EXPECT_NEAR(env[2].epsc.imag(), -5.0, 1e-12);
  EXPECT_FALSE(env[2].screen);
}

TEST(Records, LoadingIsTheListedTable) {
  // Three cards on a dipole, the last on a segment the first already
  // loads; then a set with a card that finds no segment, which stops the
  // run after the table of the card before it.
  const LibraryRun r = runDeck(
      "CE\nGW 1 7 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 4 0 1\n"
      "LD 0 1 2 3 10 1E-8 1E-11\nLD 4 0 5 5 100 -50\nLD 5 0 0 0 5.8E7\nXQ\n"
      "LD 4 1 1 1 5\nLD 4 9 0 0 5\nXQ\nEN\n");
  ASSERT_EQ(r.result.status, 1);
  const auto& ld = r.result.records.loadings;
  ASSERT_EQ(ld.size(), 2u);
  EXPECT_TRUE(ld[0].complete);
  EXPECT_TRUE(ld[0].loaded_twice);
  EXPECT_FALSE(ld[1].complete);
  ASSERT_EQ(ld[0].rows.size(), 3u);
  ASSERT_EQ(ld[1].rows.size(), 1u);
  EXPECT_EQ(ld[0].rows[0].inductance, 1E-8);
  EXPECT_EQ(ld[0].rows[1].impedance, cx(100.0, -50.0));
  EXPECT_EQ(ld[0].rows[2].conductivity, 5.8E7);

  // The card lines, every other line under the table heading.
  const auto heads = r.listing.find("ITAG FROM THRU");
  ASSERT_EQ(heads.size(), 2u);
  for (std::size_t t = 0; t < 2; ++t) {
    for (std::size_t i = 0; i < ld[t].rows.size(); ++i) {
      const std::size_t at = heads[t] + 2 + 2 * i;
      ASSERT_LT(at, r.listing.lines.size());
      const std::string& line = r.listing.lines[at];
      const LoadRow& row = ld[t].rows[i];
      const double values[6] = {row.resistance,       row.inductance,       row.capacitance,
                                row.impedance.real(), row.impedance.imag(), row.conductivity};
      for (std::size_t k = 0; k < 6; ++k) {
        const std::string text = line.substr(21 + 13 * k, 13);
        if (values[k] == 0.0) {
          EXPECT_EQ(text, std::string(13, ' ')) << t << " " << i << " " << k;
        } else {
          EXPECT_TRUE(rd::samePrinted(std::stod(text), values[k], 5)) << t << " " << i << " " << k;
        }
      }
    }
  }
  EXPECT_EQ(r.listing.find("LOADED TWICE").size(), 1u);
  EXPECT_NE(r.result.stop_message.find("NO SEGMENT HAS AN ITAG =     9"), std::string::npos);
}

TEST(Records, SegmentationIsTheListedTables) {
  // A bent wire and two patches; then a wire of negative radius, which stops the
  // run after its row.
  const LibraryRun r = runDeck(
      "CE\nGW 1 3 0 0 -0.25 0 0 0.25 0.001\nGW 2 2 0 0 0.25 0.2 0.1 0.4 0.002\n"
      "SP 0 0 0.5 0 0 30 45 0.01\nSP 0 0 -0.5 0.1 0 -20 10 0.02\nGE 0\nEN\n");
  ASSERT_EQ(r.result.status, 0);
  ASSERT_EQ(r.result.records.segmentations.size(), 1u);
  const SegmentationRecord& g = r.result.records.segmentations[0];
  EXPECT_TRUE(g.complete);
  ASSERT_EQ(g.segments.size(), 5u);
  ASSERT_EQ(g.patches.size(), 2u);

  const auto segHead = r.listing.find("ORIENTATION ANGLES");
  ASSERT_EQ(segHead.size(), 1u);
  for (std::size_t i = 0; i < g.segments.size(); ++i) {
    const std::string& line = r.listing.lines[segHead[0] + 2 + i];
    const SegmentRow& s = g.segments[i];
    EXPECT_EQ(static_cast<int>(rd::field(line, 1, 5)), s.seg);
    const double reals[8] = {s.x, s.y, s.z, s.length, s.alpha, s.beta, s.radius};
    const std::size_t at[8] = {6, 16, 26, 36, 47, 57, 67};
    for (std::size_t k = 0; k < 7; ++k) EXPECT_NEAR(rd::field(line, at[k], 10), reals[k], 0.5e-5) << i << " " << k;
    EXPECT_EQ(static_cast<int>(rd::field(line, 78, 5)), s.before) << i;
    EXPECT_EQ(static_cast<int>(rd::field(line, 88, 5)), s.after) << i;
    EXPECT_EQ(static_cast<int>(rd::field(line, 95, 5)), s.tag) << i;
  }
  // The second wire is joined to the first one's top end.
  EXPECT_EQ(g.segments[3].before, 3);
  EXPECT_EQ(g.segments[2].after, 4);

  const auto patchHead = r.listing.find("UNIT NORMAL VECTOR");
  ASSERT_EQ(patchHead.size(), 1u);
  for (std::size_t j = 0; j < g.patches.size(); ++j) {
    const std::string& line = r.listing.lines[patchHead[0] + 2 + j];
    const PatchRow& p = g.patches[j];
    EXPECT_EQ(static_cast<int>(rd::field(line, 1, 4)), p.patch);
    EXPECT_NEAR(rd::field(line, 5, 10), p.x, 0.5e-5) << j;
    EXPECT_NEAR(rd::field(line, 15, 10), p.y, 0.5e-5) << j;
    EXPECT_NEAR(rd::field(line, 60, 10), p.area, 0.5e-5) << j;
    const double unit[9] = {p.nx, p.ny, p.nz, p.t1x, p.t1y, p.t1z, p.t2x, p.t2y, p.t2z};
    const std::size_t at[9] = {36, 44, 52, 71, 79, 87, 96, 104, 112};
    for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(rd::field(line, at[k], 8), unit[k], 0.5e-4) << j << " " << k;
  }

  const LibraryRun bad =
      runDeck("CE\nGW 1 2 0 0 0 0 0 1 0.001\nGW 2 2 1 0 0 1 0 1 -0.001\nGW 3 2 2 0 0 2 0 1 0.001\nGE 0\nEN\n");
  ASSERT_EQ(bad.result.status, 1);
  ASSERT_EQ(bad.result.records.segmentations.size(), 1u);
  const SegmentationRecord& b = bad.result.records.segmentations[0];
  EXPECT_FALSE(b.complete);
  ASSERT_EQ(b.segments.size(), 3u);  // the rows up to the first segment of negative radius
  EXPECT_EQ(b.segments.back().radius, -0.001);
  const auto badHead = bad.listing.find("ORIENTATION ANGLES");
  ASSERT_EQ(badHead.size(), 1u);
  EXPECT_NE(bad.listing.lines[badHead[0] + 2 + 3].find("SEGMENT DATA ERROR"), std::string::npos);
}

TEST(Records, ConnectionIsTheListedSummary) {
  // Three wires from one point over a ground whose wire ends join their
  // images: one junction.
  const LibraryRun r = runDeck(
      "CE\nGW 1 2 0 0 0.5 0 0 1 0.001\nGW 2 2 0 0 0.5 0.5 0 0.5 0.001\nGW 3 2 0 0 0.5 -0.5 0 0.5 0.001\n"
      "GE 1\nEN\n");
  ASSERT_EQ(r.result.status, 0);
  ASSERT_EQ(r.result.records.connections.size(), 1u);
  const ConnectionRecord& c = r.result.records.connections[0];
  EXPECT_EQ(c.ground, 1);
  EXPECT_TRUE(c.counted);
  EXPECT_EQ(c.cells, 1);
  const auto totals = r.listing.find("TOTAL SEGMENTS USED=");
  ASSERT_EQ(totals.size(), 1u);
  const std::string& line = r.listing.lines[totals[0]];
  EXPECT_EQ(static_cast<int>(rd::field(line, 23, 5)), c.nseg);
  EXPECT_EQ(static_cast<int>(rd::field(line, 62, 5)), c.nsegcell);
  EXPECT_EQ(static_cast<int>(rd::field(line, 86, 3)), c.symflag);
  EXPECT_EQ(c.nseg, 6);
  EXPECT_EQ(r.listing.find("GROUND PLANE SPECIFIED").size(), 1u);
  EXPECT_EQ(r.listing.find("INTERPOLATED TO IMAGE").size(), 1u);
  ASSERT_TRUE(c.junction_table && c.junctions_walked);
  ASSERT_EQ(c.junctions.size(), 1u);
  EXPECT_EQ(c.junctions[0].ends, (std::vector<int>{-1, -3, -5}));
  const auto head = r.listing.find("- MULTIPLE WIRE JUNCTIONS -");
  ASSERT_EQ(head.size(), 1u);
  EXPECT_EQ(r.listing.lines[head[0] + 2], "     1        -1   -3   -5");

  // A wire reflected in two planes over a ground of unjoined ends: four
  // cells, no junction.
  const LibraryRun sym = runDeck("CE\nGW 1 2 0.1 0.1 0.1 0.1 0.1 0.5 0.001\nGX 1 110\nGE -1\nEN\n");
  ASSERT_EQ(sym.result.status, 0);
  ASSERT_EQ(sym.result.records.connections.size(), 1u);
  const ConnectionRecord& s = sym.result.records.connections[0];
  EXPECT_EQ(s.ground, -1);
  EXPECT_EQ(s.nseg, 8);
  EXPECT_EQ(s.nsegcell, 2);
  EXPECT_GT(s.symflag, 0);
  EXPECT_EQ(s.cells, 4);
  EXPECT_TRUE(s.junctions.empty());
  EXPECT_EQ(sym.listing.find("STRUCTURE HAS 2 PLANES OF SYMMETRY").size(), 1u);
  EXPECT_EQ(sym.listing.find("INTERPOLATED TO IMAGE").size(), 0u);
  const auto none = sym.listing.find("- MULTIPLE WIRE JUNCTIONS -");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(sym.listing.lines[none[0] + 2], "  NONE");

  // An end below the ground stops the run after the ground lines, before
  // the totals.
  const LibraryRun bad = runDeck("CE\nGW 1 2 0 0 -0.5 0 0 0.5 0.001\nGE 1\nEN\n");
  ASSERT_EQ(bad.result.status, 1);
  ASSERT_EQ(bad.result.records.connections.size(), 1u);
  EXPECT_FALSE(bad.result.records.connections[0].counted);
  EXPECT_FALSE(bad.result.records.connections[0].junction_table);
  const auto ground = bad.listing.find("GROUND PLANE SPECIFIED");
  const auto stop = bad.listing.find("EXTENDS BELOW GROUND");
  ASSERT_EQ(ground.size(), 1u);
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_LT(ground[0], stop[0]);
  EXPECT_TRUE(bad.listing.find("TOTAL SEGMENTS USED=").empty());
}

// The numbers a line of the structure table shows, in the order it shows
// them (the shape letter of a patch and the axes of a reflection are text).
struct CardNumbers {
  std::vector<double> operator()(const StructureHeadingLine&) const { return {}; }
  std::vector<double> operator()(const WireLine& w) const {
    return {double(w.wire), w.end1.x, w.end1.y,           w.end1.z,        w.end2.x,       w.end2.y,
            w.end2.z,       w.radius, double(w.segments), double(w.first), double(w.last), double(w.tag)};
  }
  std::vector<double> operator()(const TaperLine& t) const { return {t.length_ratio, t.radius1, t.radius2}; }
  std::vector<double> operator()(const ArcLine& a) const {
    return {double(a.wire),     a.arc_radius,    a.angle1,       a.angle2,     a.radius,
            double(a.segments), double(a.first), double(a.last), double(a.tag)};
  }
  std::vector<double> operator()(const HelixLine& h) const {
    return {h.spacing,   h.length, double(h.wire),     h.radius_x1,     h.radius_y1,    h.radius_x2,
            h.radius_y2, h.radius, double(h.segments), double(h.first), double(h.last), double(h.tag)};
  }
  std::vector<double> operator()(const PatchLine& p) const {
    return {double(p.patch), p.c1.x, p.c1.y, p.c1.z, p.c2.x, p.c2.y, p.c2.z};
  }
  std::vector<double> operator()(const PatchCornersLine& p) const {
    return {p.c3.x, p.c3.y, p.c3.z, p.c4.x, p.c4.y, p.c4.z};
  }
  std::vector<double> operator()(const SurfaceLine& s) const {
    return {double(s.patch), s.c1.x, s.c1.y, s.c1.z, s.c2.x, s.c2.y, s.c2.z, double(s.nx), double(s.ny)};
  }
  std::vector<double> operator()(const ReflectionLine& r) const { return {double(r.tag_increment)}; }
  std::vector<double> operator()(const RotationLine& r) const { return {double(r.copies), double(r.tag_increment)}; }
  std::vector<double> operator()(const ScalingLine& s) const { return {s.factor}; }
  std::vector<double> operator()(const MoveLine& m) const {
    return {double(m.tag_increment), double(m.copies), m.rot_x, m.rot_y, m.rot_z, m.dx, m.dy, m.dz, m.first_tag};
  }
};

TEST(Records, GeometryCardsAreTheListedStructureTable) {
  const LibraryRun r = runDeck(
      "CE\n"
      "GW 1 4 0 0 0 0 0 1 0\n"
      "GC 0 0 1.1 0.001 0.002\n"
      "GA 2 6 0.5 10 80 0.001\n"
      "GH 3 20 0.1 0.5 0.05 0.05 0.06 0.06 0.001\n"
      "GM 10 1 0 0 45 0 0 2 1\n"
      "GX 100 001\n"
      "GS 0 0 2\n"
      "GR 1000 2\n"
      "SP 0 1 0 0 5 1 0 5\n"
      "SC 0 0 1 1 5\n"
      "SC 0 1 1 2 5\n"
      "SM 2 3 0 0 8 1 0 8\n"
      "SC 0 0 1 1 8\n"
      "GE 0\n"
      "EN\n");
  ASSERT_EQ(r.result.status, 0);
  const std::vector<GeometryCardRecord>& cards = r.result.records.geometry_cards;
  // The kinds in card order: the heading, GW and its GC, GA, GH, GM, GX, GS,
  // GR, SP and its SC, the chained SC, SM and its SC.
  const std::vector<std::size_t> kinds = {0, 1, 2, 3, 4, 11, 8, 10, 9, 5, 6, 5, 6, 7, 6};
  ASSERT_EQ(cards.size(), kinds.size());
  for (std::size_t k = 0; k < kinds.size(); ++k) EXPECT_EQ(cards[k].line.index(), kinds[k]) << "line " << k;
  EXPECT_EQ(std::get<PatchLine>(cards[9].line).shape, "R");
  EXPECT_EQ(std::get<PatchLine>(cards[11].line).patch, 2);
  const ArcLine& arc = std::get<ArcLine>(cards[3].line);
  EXPECT_EQ(arc.angle1, 10.0);
  EXPECT_EQ(arc.angle2, 80.0);
  EXPECT_EQ(arc.first, 5);
  EXPECT_EQ(arc.last, 10);
  EXPECT_TRUE(std::get<ReflectionLine>(cards[6].line).z);
  EXPECT_FALSE(std::get<ReflectionLine>(cards[6].line).x);

  // The table's lines, from under its heading to the blank line after it,
  // less the helix's own note, carry the records' numbers in order.
  const auto head = r.listing.find("  NO.        X1");
  ASSERT_EQ(head.size(), 1u);
  std::vector<double> listed;
  for (std::size_t i = head[0] + 1; i < r.listing.lines.size() && !r.listing.lines[i].empty(); ++i) {
    if (r.listing.lines[i].find("CONE ANGLE") != std::string::npos) continue;
    for (double v : rd::numbersOn(r.listing.lines[i])) listed.push_back(v);
  }
  std::vector<double> recorded;
  for (const GeometryCardRecord& c : cards) {
    for (double v : std::visit(CardNumbers{}, c.line)) recorded.push_back(v);
  }
  ASSERT_EQ(listed.size(), recorded.size());
  for (std::size_t k = 0; k < listed.size(); ++k) EXPECT_NEAR(listed[k], recorded[k], 0.5e-3) << "number " << k;

  // Each line carries the number of its geometry section.
  const LibraryRun two = runDeck("CE\nGW 1 4 0 0 0 0 0 1 0.001\nGE 0\nNX\nCE\nGW 2 4 0 0 0 0 0 1 0.001\nGE 0\nEN\n");
  ASSERT_EQ(two.result.status, 0);
  const std::vector<GeometryCardRecord>& both = two.result.records.geometry_cards;
  ASSERT_EQ(both.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(both[k].structure, k < 2 ? 1 : 2) << "line " << k;
  EXPECT_EQ(std::get<WireLine>(both[3].line).tag, 2);

  // A card no geometry card has stops the run after the lines before it.
  const LibraryRun bad = runDeck("CE\nGW 1 4 0 0 0 0 0 1 0.001\nGQ 1\nGE 0\nEN\n");
  ASSERT_EQ(bad.result.status, 1);
  EXPECT_EQ(bad.result.records.geometry_cards.size(), 2u);
  const auto error = bad.listing.find("GEOMETRY DATA CARD ERROR");
  ASSERT_EQ(error.size(), 1u);
  EXPECT_EQ(bad.listing.lines[error[0] + 1].substr(0, 11), " GQ  1    0");
}

TEST(Records, HelixNotesAreTheListedLines) {
  // A helix of equal radii, then a spiral of growing radius.
  const LibraryRun h = runDeck("CE\nGH 1 20 0.1 0.5 0.05 0.05 0.05 0.05 0.001\nGE 0\nEN\n");
  ASSERT_EQ(h.result.status, 0);
  ASSERT_EQ(h.result.records.helices.size(), 1u);
  const HelixRecord& helix = h.result.records.helices[0];
  EXPECT_FALSE(helix.spiral);
  const auto pitch = h.listing.find("THE PITCH ANGLE IS");
  ASSERT_EQ(pitch.size(), 1u);
  EXPECT_NEAR(rd::field(h.listing.lines[pitch[0]], 23, 10), helix.pitch, 0.5e-4);
  EXPECT_NEAR(rd::field(h.listing.lines[pitch[0] + 1], 31, 10), helix.wire_per_turn, 0.5e-4);
  EXPECT_GT(helix.pitch, 0.0);

  const LibraryRun s = runDeck("CE\nGH 2 10 0.1 0.3 0.05 0.05 0.1 0.1 0.001\nGE 0\nEN\n");
  ASSERT_EQ(s.result.status, 0);
  ASSERT_EQ(s.result.records.helices.size(), 1u);
  const HelixRecord& spiral = s.result.records.helices[0];
  EXPECT_TRUE(spiral.spiral);
  const auto cone = s.listing.find("THE CONE ANGLE OF THE SPIRAL IS");
  ASSERT_EQ(cone.size(), 1u);
  EXPECT_NEAR(rd::field(s.listing.lines[cone[0]], 36, 10), spiral.cone, 0.5e-4);
  EXPECT_GT(spiral.cone, 0.0);
  EXPECT_TRUE(s.listing.find("THE PITCH ANGLE IS").empty());
}

TEST(Records, MatrixTimingIsTheListedLine) {
  const LibraryRun r = runDeck(kLoadedDipole);
  ASSERT_EQ(r.result.status, 0);
  const auto& t = r.result.records.matrix_timings;
  ASSERT_EQ(t.size(), 2u);  // one matrix step per frequency
  EXPECT_EQ(t[0].freq_mhz, 280.0);
  EXPECT_EQ(t[1].freq_mhz, 300.0);
  const auto lines = r.listing.find("FILL=");
  ASSERT_EQ(lines.size(), 2u);
  for (std::size_t f = 0; f < 2; ++f) {
    const std::string& line = r.listing.lines[lines[f]];
    EXPECT_GE(t[f].fill_s, 0.0);
    EXPECT_GE(t[f].factor_s, 0.0);
    EXPECT_NEAR(rd::field(line, 29, 9), t[f].fill_s, 0.5e-3);
    EXPECT_NEAR(rd::field(line, 53, 9), t[f].factor_s, 0.5e-3);
  }
}

// A bent wire mirrored in the plane z = 0: 16 unknowns, 8 per section.
const char* const kTwoSections =
    "CM two sections\n"
    "CE\n"
    "GW 1 5 0 0 0.05 0 0 0.3 0.001\n"
    "GW 2 3 0 0 0.3 0.1 0 0.35 0.001\n"
    "GX 10 001\n"
    "GE 0\n"
    "EX 0 1 1 0 1\n"
    "XQ\n"
    "EN\n";
// A straight wire without symmetry: 21 unknowns.
const char* const kStraightWire =
    "CE\n"
    "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n"
    "GE 0\n"
    "EX 0 1 11 0 1\n"
    "XQ\n"
    "EN\n";

TEST(Records, StoragePlanAndFileFactorTimesAreTheListedLines) {
  struct Case {
    const char* what;
    const char* deck;
    int core;
    int plan;
    bool insufficient;
  };
  const Case cases[] = {
      {"in core", kStraightWire, kIresrv, 1, false},
      {"in core, one section", kTwoSections, kIresrv, 2, false},
      {"file blocks", kStraightWire, 100, 3, false},
      {"blocks of one section", kTwoSections, 100, 4, false},
      {"blocked LU", kTwoSections, 40, 5, false},
      {"no block of one column", kStraightWire, 41, 3, true},
      {"no block of one section column", kTwoSections, 15, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.core = c.core;
    const LibraryRun r = runDeck(c.deck, options);
    EXPECT_EQ(r.result.status, c.insufficient ? 1 : 0);
    ASSERT_EQ(r.result.records.storage_plans.size(), 1u);
    const StoragePlanRecord& p = r.result.records.storage_plans[0];
    EXPECT_EQ(p.plan, c.plan);
    EXPECT_EQ(p.insufficient, c.insufficient);
    EXPECT_EQ(p.area, c.core);

    const auto files = r.listing.find(" MATRIX FILE STORAGE -  NO. BLOCKS=");
    ASSERT_EQ(files.size(), p.plan >= 3 && !c.insufficient ? 1u : 0u);
    for (std::size_t at : files) {
      const std::string& line = r.listing.lines[at];
      EXPECT_EQ(rd::field(line, 35, 5), p.nblocks);
      EXPECT_EQ(rd::field(line, 59, 5), p.colsblk);
      EXPECT_EQ(rd::field(line, 87, 5), p.colslast);
    }
    EXPECT_EQ(r.listing.find(" SUBMATRICIES FIT IN CORE").size(), p.plan == 4 ? 1u : 0u);
    const auto parts = r.listing.find(" SUBMATRIX PARTITIONING -  NO. BLOCKS=");
    ASSERT_EQ(parts.size(), p.plan == 5 ? 1u : 0u);
    for (std::size_t at : parts) {
      const std::string& line = r.listing.lines[at];
      EXPECT_EQ(rd::field(line, 38, 5), p.nblksym);
      EXPECT_EQ(rd::field(line, 62, 5), p.colssym);
      EXPECT_EQ(rd::field(line, 90, 5), p.colslsym);
    }
    const auto short_of = r.listing.find(" ERROR - INSUFFICIENT STORAGE FOR MATRIX");
    ASSERT_EQ(short_of.size(), c.insufficient ? 1u : 0u);
    for (std::size_t at : short_of) {
      EXPECT_EQ(rd::field(r.listing.lines[at], 40, 5), p.nrow);
      EXPECT_EQ(rd::field(r.listing.lines[at], 45, 5), p.ncol);
    }

    // One blocked factorization on the files per matrix step of plans 3 and 5.
    const auto& times = r.result.records.file_factor_times;
    const auto listed = r.listing.find(" CP TIME TAKEN FOR FACTORIZATION = ");
    ASSERT_EQ(times.size(), listed.size());
    EXPECT_EQ(times.size(), (p.plan == 3 || p.plan == 5) && !c.insufficient ? 1u : 0u);
    for (std::size_t i = 0; i < times.size(); ++i) {
      EXPECT_GE(times[i].seconds, 0.0);
      EXPECT_TRUE(rd::samePrinted(rd::field(r.listing.lines[listed[i]], 35, 12), times[i].seconds, 5));
    }
  }
}

TEST(Records, NgfFileSavedAndPlanAreTheListedLines) {
  // A ring of four symmetric sections over a finite ground saved in a
  // matrix area of 60 entries (mode matrices on files), then read back with
  // GF 1 beside a new wire: the new sections go to files as well.
  const std::string save =
      "CM ring\nCE\nGW 1 3 0.3 0 0.1 0.3 0 0.4 0.001\nGR 0 4\nGE 1\nGN 0 0 0 0 10 0.01\nFR 0 1 0 0 299.8\n"
      "EX 0 1 2 0 1\nWG 0 RING.NGF\nNX\n";
  const std::string read = "CE\nGF 1 RING.NGF\nGW 9 3 0 0 0.1 0 0 0.4 0.001\nGE 1\nEX 0 9 2 0 1\nXQ\nEN\n";
  RunOptions small;
  small.core = 60;
  LibraryRun r;
  r.result = run(deckFromString(save + read), small);
  r.listing.status = r.result.status;
  r.listing.lines = testing::crlfLines(r.result.listing);
  ASSERT_EQ(r.result.status, 0) << r.result.stop_message;
  const auto& lines = r.listing.lines;

  ASSERT_EQ(r.result.records.ngf_saved.size(), 1u);
  const NgfSavedRecord& saved = r.result.records.ngf_saved[0];
  const auto tape = r.listing.find("FILE ON TAPE");
  ASSERT_EQ(tape.size(), 1u);
  EXPECT_EQ(rd::field(lines[tape[0]], 44, 3), saved.unit);
  EXPECT_EQ(rd::field(lines[tape[0] + 1], 21, 7), saved.core_storage);

  ASSERT_EQ(r.result.records.ngf_files.size(), 1u);
  const NgfFileRecord& f = r.result.records.ngf_files[0];
  EXPECT_EQ(f.segments, 12);
  EXPECT_EQ(f.sections, 4);
  EXPECT_EQ(f.matcase, 4);
  EXPECT_EQ(f.ground, 2);
  EXPECT_EQ(f.core_storage, saved.core_storage);
  const auto at = [&](const std::string& text) {
    const auto found = r.listing.find(text);
    EXPECT_EQ(found.size(), 1u) << text;
    return found.empty() ? std::string() : lines[found[0]];
  };
  const std::string counts = at("** NO. SEGMENTS =");
  EXPECT_EQ(rd::field(counts, 22, 4), f.segments);
  EXPECT_EQ(rd::field(counts, 49, 4), f.patches);
  EXPECT_EQ(rd::field(at("NO. SYMMETRIC SECTIONS ="), 32, 4), f.sections);
  const std::string storage = at("N.G.F. MATRIX -  CORE STORAGE =");
  EXPECT_EQ(rd::field(storage, 39, 7), f.core_storage);
  EXPECT_EQ(rd::field(storage, 69, 2), f.matcase);
  EXPECT_EQ(rd::field(at("MATRIX SIZE ="), 39, 7), f.matrix_size);
  EXPECT_TRUE(rd::samePrinted(rd::field(at("** FREQUENCY ="), 19, 12), f.freq_mhz, 6));
  EXPECT_FALSE(at("** FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION").empty());
  EXPECT_TRUE(rd::samePrinted(rd::field(at("DIELECTRIC CONSTANT ="), 49, 12), f.eps, 6));
  EXPECT_TRUE(rd::samePrinted(rd::field(at("CONDUCTIVITY ="), 42, 12), f.sig, 6));
  ASSERT_FALSE(f.comments.empty());
  EXPECT_EQ(f.comments[0].substr(0, 5), " ring");
  EXPECT_EQ(at("**  ring"), "     ** " + f.comments[0] + " **");

  ASSERT_TRUE(f.segment_table);
  ASSERT_EQ(f.segment_ends.size(), 12u);
  const auto table = r.listing.find("COORDINATES OF SEGMENT ENDS");
  ASSERT_EQ(table.size(), 1u);
  for (std::size_t i = 0; i < f.segment_ends.size(); ++i) {
    const std::size_t row = table[0] + 4 + i;
    ASSERT_LT(row, lines.size());
    const NgfSegmentEnds& e = f.segment_ends[i];
    EXPECT_EQ(rd::field(lines[row], 1, 7), static_cast<double>(i + 1));
    const double ends[6] = {e.x1, e.y1, e.z1, e.x2, e.y2, e.z2};
    for (std::size_t k = 0; k < 6; ++k) {
      EXPECT_TRUE(rd::samePrinted(rd::field(lines[row], 8 + 15 * k, 15), ends[k], 7)) << i << " " << k;
    }
  }
  // The ring's first segment runs up the wire at x = 0.3.
  EXPECT_NEAR(f.segment_ends[0].x1, 0.3, 1e-12);
  EXPECT_NEAR(f.segment_ends[0].z1, 0.1, 1e-12);
  EXPECT_NEAR(f.segment_ends[0].z2, 0.2, 1e-12);

  ASSERT_EQ(r.result.records.ngf_plans.size(), 1u);
  const NgfPlanRecord& p = r.result.records.ngf_plans[0];
  EXPECT_EQ(p.new_unknowns, 3);
  EXPECT_EQ(p.icasx, 3);
  EXPECT_EQ(rd::field(at("NUMBER OF NEW UNKNOWNS IS"), 35, 4), p.new_unknowns);
  EXPECT_EQ(rd::field(at("ICASX ="), 48, 2), p.icasx);
  const std::string rows = at("B FILLED BY ROWS -");
  EXPECT_EQ(rd::field(rows, 46, 3), p.nblkbx);
  EXPECT_EQ(rd::field(rows, 68, 3), p.rowsbx);
  EXPECT_EQ(rd::field(rows, 94, 3), p.rowslbx);
  const std::string cols = at("B BY COLUMNS, C AND D BY ROWS -");
  EXPECT_EQ(rd::field(cols, 46, 3), p.nblkbl);
  EXPECT_EQ(rd::field(cols, 68, 3), p.rcblkbl);
  EXPECT_EQ(rd::field(cols, 94, 3), p.rclastbl);

  // A matrix area with no room for a row of the new sections stops before
  // the plan is listed: the box of the file is there, no plan record.
  small.core = 20;
  const RunResult stopped = run(deckFromString(save + read), small);
  ASSERT_EQ(stopped.status, 1);
  EXPECT_NE(stopped.stop_message.find("INSUFFICIENT STORAGE FOR INTERACTION"), std::string::npos);
  EXPECT_EQ(stopped.records.ngf_files.size(), 1u);
  EXPECT_TRUE(stopped.records.ngf_plans.empty());
}

}  // namespace
}  // namespace zav
