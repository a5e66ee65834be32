// The progress of a run: the library's progress function sees every
// frequency's fill and factorization and may stop the run cleanly; the
// program shows it on the error stream (--progress), or not (--quiet).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

const std::string kSweep = "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGE 0\nFR 0 3 0 0 290 10\nEX 0 1 5 0 1\nXQ\nEN\n";

TEST(Progress, TellsEveryFrequencyStepInOrder) {
  std::vector<Progress> seen;
  RunOptions o;
  o.progress = [&seen](const Progress& p) {
    seen.push_back(p);
    return true;
  };
  const RunResult r = run(deckFromString(kSweep), o);
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(r.cancelled);
  ASSERT_EQ(seen.size(), 9u);
  const Progress::Step order[] = {Progress::Step::fill, Progress::Step::factor, Progress::Step::factored};
  for (std::size_t k = 0; k < seen.size(); ++k) {
    EXPECT_EQ(seen[k].step, order[k % 3]);
    EXPECT_EQ(seen[k].frequency, static_cast<int>(k / 3) + 1);
    EXPECT_EQ(seen[k].frequencies, 3);
    EXPECT_DOUBLE_EQ(seen[k].freq_mhz, 290.0 + 10.0 * static_cast<double>(k / 3));
    EXPECT_EQ(seen[k].unknowns, 9);
  }
}

// Stopped at the second frequency's fill: status 1, the records of the
// first frequency and nothing of the second's solution.
TEST(Progress, AFalseAnswerStopsTheRunWithTheRecordsSoFar) {
  RunOptions o;
  o.progress = [](const Progress& p) { return p.frequency < 2; };
  const RunResult r = run(deckFromString(kSweep), o);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.stop_message, kCancelledMessage);
  ASSERT_EQ(r.records.input_parameters.size(), 1u);
  EXPECT_DOUBLE_EQ(r.records.input_parameters[0].freq_mhz, 290.0);
  EXPECT_EQ(r.listing.find("PROGRAM FAULT"), std::string::npos);

  const RunResult full = run(deckFromString(kSweep));
  EXPECT_EQ(full.records.input_parameters.size(), 3u);
}

// With several workers the function is called one call at a time, and a
// stop stops them all.
TEST(Progress, WorkersCallItOneAtATimeAndAllStop) {
  std::atomic<int> inside{0}, overlaps{0}, calls{0};
  RunOptions o;
  o.jobs = 3;
  o.progress = [&](const Progress&) {
    if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
    const bool go = calls.fetch_add(1) < 4;
    inside.fetch_sub(1);
    return go;
  };
  const std::string deck = "CE\nGW 1 21 0 0 -.25 0 0 .25 .001\nGE 0\nFR 0 12 0 0 200 10\nEX 0 1 11 0 1\nXQ\nEN\n";
  const RunResult r = run(deckFromString(deck), o);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_LT(r.records.input_parameters.size(), 12u);
}

using ProgressLines = testing::ZavProcess;

TEST_F(ProgressLines, PlainLinesWithProgressNoneQuietOrOffATerminal) {
  testing::writeFile(path("d.deck"), kSweep);
  const auto plain = run({"--progress", "d.deck", "out.lst"}, "");
  EXPECT_EQ(plain.status, 0);
  const std::vector<std::string> lines = testing::crlfLines(plain.err);
  ASSERT_EQ(lines.size(), 6u) << plain.err;
  EXPECT_EQ(lines[0], "zav2d: frequency 1 of 3 (2.9000E+02 MHz): filling the matrix (9 unknowns)");
  EXPECT_EQ(lines[5], "zav2d: frequency 3 of 3 (3.1000E+02 MHz): factoring the matrix (9 unknowns)");
  EXPECT_EQ(run({"--progress", "--quiet", "d.deck", "out.lst"}, "").err, "");
  EXPECT_EQ(run({"d.deck", "out.lst"}, "").err, "");  // the error stream of the test is no terminal
}

}  // namespace
}  // namespace zav
