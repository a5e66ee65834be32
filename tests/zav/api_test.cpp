// The library interface: decks from files and strings, runs kept in memory,
// runs that do not disturb each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/process.hpp"
#include "support/timing_mask.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

using testing::crlfLines;
using testing::untimed;

// A dipole over a pattern request, with a plot request for the pattern.
const char* const kPlotDeck =
    "CM dipole\n"
    "CE\n"
    "GW 1 9 0 0 -0.25 0 0 0.25 0.001\n"
    "GE 0\n"
    "FR 0 1 0 0 299.8\n"
    "EX 0 1 5 0 1\n"
    "PL 3 1 0 3\n"
    "RP 0 5 1 1000 0 0 20 0\n"
    "EN\n";

class Api : public testing::ZavProcess {};

TEST_F(Api, LoadDeckReadsTheFileAndRefusesWhatCannotBeRead) {
  testing::writeFile(path("in.deck"), kPlotDeck);
  const auto d = loadDeck(path("in.deck").string());
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->text, kPlotDeck);
  EXPECT_FALSE(loadDeck(path("missing.deck").string()).has_value());
}

// The plot data of a library run stays in the result: no PLTDAT.ZAV appears
// in the working directory.
TEST_F(Api, PlotDataOfALibraryRunStaysInMemory) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  const RunResult r = zav::run(deckFromString(kPlotDeck));
  std::filesystem::current_path(cwd);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.plotted);
  EXPECT_EQ(crlfLines(r.plot).size(), 5u);  // one record per pattern line
  EXPECT_FALSE(std::filesystem::exists(path("PLTDAT.ZAV")));
}

TEST_F(Api, AnErrorStopEndsTheRunWithStatusOne) {
  const RunResult r = zav::run(deckFromString("CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 7 1 0 1\nXQ\nEN\n"));
  EXPECT_EQ(r.status, 1);
  const auto lines = crlfLines(r.listing);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "          NO SEGMENT HAS AN ITAG OF     7");
  EXPECT_FALSE(r.plotted);
}

TEST_F(Api, RunsOnTwoThreadsAtOnceGiveTheListingOfOneRun) {
  const RunResult alone = zav::run(deckFromString(kPlotDeck));
  RunResult a, b;
  std::thread ta([&a] { a = zav::run(deckFromString(kPlotDeck)); });
  std::thread tb([&b] { b = zav::run(deckFromString(kPlotDeck)); });
  ta.join();
  tb.join();
  const auto want = untimed(crlfLines(alone.listing));
  EXPECT_EQ(untimed(crlfLines(a.listing)), want);
  EXPECT_EQ(untimed(crlfLines(b.listing)), want);
  EXPECT_EQ(a.plot, alone.plot);
  EXPECT_EQ(b.plot, alone.plot);
}

}  // namespace
}  // namespace zav
