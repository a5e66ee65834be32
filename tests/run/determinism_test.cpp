// The same deck gives the same listing, character for character, apart from
// the processor-time figures: run twice by zav2d with the listing written to
// different paths, and run by two States of one process, one after the
// other and at the same time on two threads (no state outside a State).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "listing/stop.hpp"
#include "run/driver.hpp"
#include "support/process.hpp"
#include "support/state_fixture.hpp"
#include "support/timing_mask.hpp"

namespace zav {
namespace {

using testing::crlfLines;
using testing::readFile;
using testing::untimed;

// Finite ground, symmetry, loads with wire conductivity, a network and a
// transmission line, a sweep, both voltage-source kinds, current and charge
// selections; then a second structure (arc, rotation) under a plane wave
// from several directions over a multiplicative sweep.
const char* const kDeck =
    "CM determinism: symmetric dipole pair over a finite ground, loads, network,\n"
    "CM transmission line, a frequency sweep, then a plane wave on a new structure\n"
    "CE\n"
    "GW 1 7 0.1 0 0.2 0.1 0 0.7 0.002\n"
    "GX 10 100\n"
    "GE 1\n"
    "GN 0 0 0 0 13 0.005\n"
    "LD 0 1 2 2 50 1E-6 1E-12\n"
    "LD 5 0 0 0 5.8E7\n"
    "FR 0 3 0 0 200 25\n"
    "EX 0 1 4 0 1\n"
    "NT 1 1 11 1 0 0.01 0 0 0 0.02\n"
    "TL 1 7 11 7 75 0.3\n"
    "PT 0 1 1 7\n"
    "PQ 0 1 1 3\n"
    "XQ\n"
    "EX 5 1 4 0 1 0.5\n"
    "XQ\n"
    "NX\n"
    "CM second structure: a plane wave from three directions\n"
    "CE\n"
    "GA 1 12 0.3 10 170 0.001\n"
    "GR 0 2\n"
    "GE 0\n"
    "FR 1 2 0 0 150 1.2\n"
    "EX 1 3 1 0 10 20 30 15 0 0.5\n"
    "XQ\n"
    "EN\n";

class Determinism : public testing::ZavProcess {};

TEST_F(Determinism, TwoRunsToDifferentPathsGiveTheSameListing) {
  testing::writeFile(path("in.deck"), kDeck);
  std::filesystem::create_directories(path("other/place"));
  const auto a = run({"in.deck", "first.lst"}, "");
  // Names are taken as their first 80 characters: a relative path keeps
  // this one whole.
  const auto b = run({"in.deck", "other/place/second listing.lst"}, "");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  const auto la = crlfLines(readFile(path("first.lst")));
  const auto lb = crlfLines(readFile(path("other/place/second listing.lst")));
  ASSERT_GT(la.size(), 500u);  // the deck ran through both structures
  EXPECT_EQ(untimed(la), untimed(lb));
  // The timing lines are the only ones masked: five fills, one run time.
  int timing = 0;
  for (const auto& l : untimed(la)) timing += l == "FILL= FACTOR=" || l == " RUN TIME =";
  EXPECT_EQ(timing, 6);
  // The console shows the same text too.
  EXPECT_EQ(testing::withoutEndLine(a.out), testing::withoutEndLine(b.out));
}

std::vector<std::string> runInMemory() {
  testing::MemoryRun m(kDeck);
  runDeck(*m.st);
  return untimed(m.lines());
}

TEST(DeterminismInProcess, TwoStatesInSequenceAndOnTwoThreadsGiveTheSameListing) {
  const auto first = runInMemory();
  ASSERT_GT(first.size(), 500u);
  EXPECT_EQ(runInMemory(), first);

  std::vector<std::string> t1, t2;
  std::thread a([&] { t1 = runInMemory(); });
  std::thread b([&] { t2 = runInMemory(); });
  a.join();
  b.join();
  EXPECT_EQ(t1, first);
  EXPECT_EQ(t2, first);
}

}  // namespace
}  // namespace zav
