// zav2d --threads N writes the listing the serial run (--threads 1) writes,
// character for character apart from the processor-time figures, including
// the kernels' step-size lines, which the fill threads collect and the
// listing receives in the serial order, and the pattern, whose directions
// are evaluated side by side and listed in the serial order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/timing_mask.hpp"

namespace zav {
namespace {

using testing::crlfLines;
using testing::readFile;
using testing::untimed;

// Four wires of radius 1e-13 wavelength (244 segments, four tiles of stored
// columns) crossing so that three observation points lie on the axis of
// another wire's segment, off its centre: their integrals cannot be
// resolved and each writes step-size lines. The observers are equations 11
// (on wire 4's axis), 122 (on wire 1's) and 203 (on wire 1's), in tiles 1, 2
// and 4, and their lines differ in the position printed.
const char* const kCrossingDeck =
    "CM crossing wires of vanishing radius\n"
    "CE\n"
    "GW 1 81 0 0 -2.025 0 0 2.025 1E-13\n"
    "GW 2 81 -2.025 0 0.02 2.025 0 0.02 1E-13\n"
    "GW 3 81 -2.025 0.0 -1.04 2.025 0.0 -1.04 1E-13\n"
    "GW 4 2 -0.03 0 -1.5 0.07 0 -1.5 1E-13\n"
    "GE 0\n"
    "FR 0 1 0 0 299.8\n"
    "EX 0 1 20 0 1\n"
    "XQ\n"
    "EN\n";

// A fence over finite ground with loads, two frequencies and a pattern:
// 400 segments, seven tiles.
std::string fenceDeck() {
  std::string d = "CM fence over finite ground\nCE\n";
  int tag = 1;
  auto gw = [&](int n, double x1, double y1, double z1, double x2, double y2, double z2, double a) {
    d += "GW " + std::to_string(tag++) + " " + std::to_string(n) + " " + std::to_string(x1) + " " + std::to_string(y1) +
         " " + std::to_string(z1) + " " + std::to_string(x2) + " " + std::to_string(y2) + " " + std::to_string(z2) +
         " " + std::to_string(a) + "\n";
  };
  for (int k = 0; k < 8; ++k) gw(25, 0.5 * k, 0, 0.1, 0.5 * (k + 1), 0, 0.1, 0.003);
  for (int k = 0; k <= 8; ++k) gw(20, 0.5 * k, 0, 0.1, 0.5 * k, 0.1, 1.3, 0.002);
  gw(20, 1, 0.1, 1.3, 2.5, 0.1, 1.3, 0.002);
  d += "GE 1\nGN 0 0 0 0 10 0.01\nLD 0 12 5 5 50 1E-7\nLD 5 0 0 0 3.7E7\n"
       "FR 0 2 0 0 299.8 10\nEX 0 3 7 0 1\nRP 0 3 2 1000 10 0 40 90\nEN\n";
  return d;
}

// A monopole on a plate of 11 x 11 patches (the centre one divided at the
// junction: 253 unknowns, four tiles) with near fields and a pattern.
const char* const kPlateDeck =
    "CM monopole on a patch plate\n"
    "CE\n"
    "GW 1 5 0 0 0 0 0 .25 .001\n"
    "SM 11 11 -.5 -.5 0 .5 -.5 0\n"
    "SC 0 0 .5 .5 0\n"
    "GE 0\n"
    "FR 0 1 0 0 299.8\n"
    "EX 0 1 1 0 1\n"
    "NE 0 2 1 2 .1 0 .05 .2 0 .2\n"
    "RP 0 5 2 1000 0 0 45 90\n"
    "EN\n";

// A monopole over finite ground with a pattern of more directions than the
// pattern evaluates ahead of its listing loop at one time (91 x 361, with
// averaging and a normalized table), the fields near the ground, and near
// fields on more points than are evaluated ahead of the listing (50 x 50).
const char* const kPatternDeck =
    "CM monopole patterns over ground\n"
    "CE\n"
    "GW 1 9 0 0 0 0.1 0.05 0.6 0.001\n"
    "GE 1\n"
    "GN 0 0 0 0 10 0.01\n"
    "FR 0 1 0 0 299.8\n"
    "EX 0 1 1 0 1\n"
    "RP 0 91 361 1511 0 0 1 1\n"
    "RP 1 10 4 0 0 0 1 90 1000\n"
    "NE 0 50 50 1 -1 -1 0.3 0.04 0.04 0\n"
    "NH 0 10 10 1 -1 -1 0.3 0.2 0.2 0\n"
    "EN\n";

class ThreadsListing : public testing::ZavProcess {};

TEST_F(ThreadsListing, ListingIsTheSerialListing) {
  struct Case {
    const char* name;
    std::string deck;
    std::vector<std::string> stepPositions;  // distinct step-size positions, in listing order
  };
  const std::vector<Case> cases = {
      {"crossing", kCrossingDeck, {"   0.0314", "   0.1256", "   0.0628"}},
      {"fence", fenceDeck(), {}},
      {"plate", kPlateDeck, {}},
      {"patterns", kPatternDeck, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::writeFile(path("in.deck"), c.deck);
    const auto serial = run({"--threads", "1", "in.deck", "serial.lst"}, "");
    const auto threaded = run({"--threads", "7", "in.deck", "threads.lst"}, "");
    ASSERT_EQ(serial.status, 0) << serial.err;
    ASSERT_EQ(threaded.status, 0) << threaded.err;
    const auto ls = untimed(crlfLines(readFile(path("serial.lst"))));
    const auto lt = untimed(crlfLines(readFile(path("threads.lst"))));
    ASSERT_GT(ls.size(), 100u);
    EXPECT_EQ(lt, ls);
    EXPECT_EQ(testing::withoutEndLine(threaded.out), testing::withoutEndLine(serial.out));

    // The step-size lines the fixture is built to produce, grouped by the
    // position they print (its first digits): one group per observer.
    std::vector<std::string> groups;
    for (const std::string& l : ls) {
      if (l.rfind(" STEP SIZE LIMITED AT Z=", 0) != 0) continue;
      const std::string pos = l.substr(24, 9);
      if (groups.empty() || groups.back() != pos) groups.push_back(pos);
    }
    EXPECT_EQ(groups, c.stepPositions);
  }
}

}  // namespace
}  // namespace zav
