// Sweeps shared out among workers (--jobs): every deck of the test tree and
// the examples lists, plots and ends exactly as the serial run does, with
// 2 and 7 workers, whoever solves which frequency.
#include "run/shared_sweeps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/process.hpp"
#include "support/timing_mask.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

namespace fs = std::filesystem;

const fs::path kSource(ZAV_SOURCE_DIR);

std::vector<fs::path> allDecks() {
  std::vector<fs::path> out;
  for (const char* dir : {"tests/decks", "examples"}) {
    for (const auto& e : fs::recursive_directory_iterator(kSource / dir)) {
      if (e.is_regular_file() && e.path().extension() == ".deck") out.push_back(fs::relative(e.path(), kSource));
    }
  }
  // Directory iteration order is unspecified; sorting keeps the order of the test cases stable.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> untimedListing(const RunResult& r) { return testing::untimed(testing::crlfLines(r.listing)); }

// The records of a run reduced to what can be compared exactly: how many of
// each kind, and every port's frequency and impedance in publication order.
struct RecordDigest {
  std::vector<std::size_t> counts;
  std::vector<std::pair<double, std::complex<double>>> impedances;
  // Memberwise and without tolerance: a difference in the last bit of an impedance fails, and a
  // NaN impedance would not even equal itself.
  bool operator==(const RecordDigest&) const = default;
};

RecordDigest digest(const RunRecords& r) {
  RecordDigest d;
  d.counts = {r.excitations.size(),      r.network_data.size(), r.connection_points.size(),
              r.input_parameters.size(), r.currents.size(),     r.power_budgets.size()};
  // Rows are appended record by record, so the same impedances published in another frequency
  // order compare unequal.
  for (const InputParametersRecord& p : r.input_parameters) {
    for (const PortRow& row : p.rows) d.impedances.emplace_back(p.freq_mhz, row.impedance);
  }
  return d;
}

class SharedSweeps : public ::testing::TestWithParam<fs::path> {};

TEST_P(SharedSweeps, ListAsTheSerialRun) {
  const Deck deck = deckFromString(testing::readFile(kSource / GetParam()));
  const RunResult serial = run(deck);
  // The serial result is computed once, with default options, and each worker count is held
  // against it.
  for (const int jobs : {2, 7}) {
    RunOptions o;
    o.jobs = jobs;
    const RunResult shared = run(deck, o);
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    EXPECT_EQ(shared.status, serial.status);
    EXPECT_EQ(shared.stop_text, serial.stop_text);
    EXPECT_EQ(untimedListing(shared), untimedListing(serial));
    EXPECT_EQ(shared.plotted, serial.plotted);
    EXPECT_EQ(shared.plot, serial.plot);
    EXPECT_TRUE(digest(shared.records) == digest(serial.records));
  }
}

INSTANTIATE_TEST_SUITE_P(Decks, SharedSweeps, ::testing::ValuesIn(allDecks()),
                         [](const ::testing::TestParamInfo<fs::path>& p) {
                           // GoogleTest accepts only letters, digits and underscores here:
                           // examples/a-b.deck becomes examples_a_b_deck. Names must also be
                           // unique, so two paths that differ only in punctuation would clash.
                           std::string n = p.param.generic_string();
                           std::replace_if(
                               n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return n;
                         });

// With three workers a later frequency may be solved although an earlier one fails; nothing of it
// may show in the listing.
TEST(SharedSweeps, FailingFrequencyEndsTheListingWhereTheSerialRunStops) {
  const Deck deck = deckFromString(testing::readFile(kSource / "tests/decks/jobs/failing_mid_sweep.deck"));
  RunOptions o;
  o.jobs = 3;
  const RunResult r = run(deck, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.listing.find("FREQUENCY= 1.0000E-06 MHZ"), std::string::npos);
  EXPECT_EQ(r.listing.find("FREQUENCY=-"), std::string::npos);  // the third frequency is never reached
  EXPECT_EQ(r.listing.find("RUN TIME"), std::string::npos);
}

// What the serial run records at the first frequency it solves (a coupling
// entry, the length of a line given as 0) and later bodies use: every
// worker count, repeated, gives the serial listing, the decks as they are
// and with longer sweeps.
TEST(SharedSweeps, WhatTheFirstFrequencyRecordsIsTheSerialRunsWhoeverSolvesIt) {
  struct Case {
    const char* deck;
    std::string longerSweep;  // FR card replacing the deck's, "" for none
  };
  const Case cases[] = {
      {"tests/decks/jobs/coupling_across_sweep.deck", ""},
      {"tests/decks/jobs/coupling_across_sweep.deck", "FR 0 9 0 0 28 0.5"},
      {"tests/decks/jobs/line_of_length_zero.deck", ""},
      {"tests/decks/jobs/line_of_length_zero.deck", "FR 0 11 0 0 14 0.1"},
  };
  for (const Case& c : cases) {
    std::string text = testing::readFile(kSource / c.deck);
    if (!c.longerSweep.empty()) {
      const std::size_t at = text.find("\nFR ") + 1;
      text.replace(at, text.find('\n', at) - at, c.longerSweep);
    }
    const Deck deck = deckFromString(text);
    const RunResult serial = run(deck);
    ASSERT_EQ(serial.status, 0) << c.deck;
    const std::vector<std::string> want = untimedListing(serial);
    for (int jobs = 2; jobs <= 7; ++jobs) {
      for (int repeat = 0; repeat < 20; ++repeat) {
        RunOptions o;
        o.jobs = jobs;
        const RunResult shared = run(deck, o);
        ASSERT_EQ(untimedListing(shared), want) << c.deck << " " << c.longerSweep << ", jobs " << jobs;
      }
    }
  }
}

TEST(SharedSweeps, DecksWithAnNgfFileRunSerially) {
  struct Case {
    const char* deck;
    bool serial;
  };
  // The first deck sweeps but has neither card. The next two show that a lower-case gf and a WG
  // behind CRLF line ends both count, the last that the names inside a CM comment do not.
  const Case cases[] = {
      {"CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 3 0 0 10 5\nXQ\nEN\n", false},
      {"CE\ngf ship.ngf\nGE 0\nEN\n", true},
      {"CE\r\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\r\nGE 0\r\nWG\r\nEN\r\n", true},
      {"CM a comment naming WG and GF\nCE\nGE 0\nEN\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sweepsMustBeSerial(c.deck), c.serial) << c.deck;
}

}  // namespace
}  // namespace zav
