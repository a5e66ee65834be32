// The incidence directions of a plane wave are solved ahead together, in
// blocks of right-hand sides; each direction must list what it lists when
// it is solved alone: its currents and the near field they radiate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/listing_reader.hpp"

namespace zav {
namespace {

using testing::reader::currentTables;
using testing::reader::DeckFixture;
using testing::reader::Listing;
using testing::reader::samePrinted;
using testing::reader::tables;

class PlaneWaveDirections : public DeckFixture {
 protected:
  Listing runText(const std::string& name, const std::string& deck) {
    testing::writeFile(path(name), deck);
    const auto r = run({path(name).string(), "out.lst"}, "");
    Listing l;
    l.status = r.status;
    l.lines = testing::crlfLines(testing::readFile(path("out.lst")));
    return l;
  }
};

// The EX card of direction d (from 0) of the loop's 5 x 14 directions:
// theta from 10 in steps of 15, phi from 0 in steps of 25 (whole degrees,
// exact in the loop's running sums).
std::string directionCard(int d) {
  return "EX 1 1 1 0 " + std::to_string(10 + 15 * (d % 5)) + " " + std::to_string(25 * (d / 5)) + " 0 0 0 0\n";
}

// 151 segments (more than one panel of 128 unknowns, so the block is solved
// by the level-3 path) and 70 directions (more than one block of directions
// solved ahead) at two frequencies (a new matrix for the second), against
// one EX card and one execution per direction: the currents of every
// direction and frequency, and the near field of every direction at the
// first frequency (where the near-field request stays in force).
TEST_F(PlaneWaveDirections, ListAsEachDirectionSolvedAlone) {
  const std::string wire = "CE\nGW 1 151 0 0 -1.5 0 0 1.5 .001\nGE 0\n";
  const std::string twoFrequencies = "FR 0 2 0 0 299.8 10\n";
  const std::string field = "NE 0 1 1 1 .1 .2 .3\n";
  const Listing loop =
      runText("loop.deck", wire + twoFrequencies + "EX 1 5 14 0 10 0 0 15 25 0\n" + field + "XQ\nEN\n");
  // A sweep ends with its execution: each direction asks for its own.
  std::string currents = wire;
  std::string nearFields = wire + "FR 0 1 0 0 299.8\n";
  for (int d = 0; d < 70; ++d) {
    currents += twoFrequencies + directionCard(d) + "XQ\n";
    nearFields += directionCard(d) + field;
  }
  const Listing alone = runText("alone.deck", currents + "EN\n");
  const Listing aloneNear = runText("near.deck", nearFields + "EN\n");
  ASSERT_EQ(loop.status, 0);
  ASSERT_EQ(alone.status, 0);
  ASSERT_EQ(aloneNear.status, 0);

  // The loop lists frequency after frequency, the single runs direction
  // after direction.
  const auto currentsLoop = currentTables(loop);
  const auto currentsAlone = currentTables(alone);
  ASSERT_EQ(currentsLoop.size(), 140u);
  ASSERT_EQ(currentsAlone.size(), 140u);
  for (std::size_t f = 0; f < 2; ++f) {
    for (std::size_t d = 0; d < 70; ++d) {
      const auto& a = currentsLoop[f * 70 + d];
      const auto& b = currentsAlone[d * 2 + f];
      ASSERT_EQ(a.size(), 151u);
      ASSERT_EQ(b.size(), 151u);
      for (std::size_t s = 0; s < 151; ++s) {
        ASSERT_TRUE(samePrinted(a[s].i, b[s].i, 5))
            << "frequency " << f + 1 << ", direction " << d + 1 << ", segment " << s + 1;
      }
    }
  }
  const auto nearLoop = tables(loop, "- - - NEAR ELECTRIC FIELDS - - -", 5);
  const auto nearAlone = tables(aloneNear, "- - - NEAR ELECTRIC FIELDS - - -", 5);
  ASSERT_GE(nearLoop.size(), 70u);
  ASSERT_EQ(nearAlone.size(), 70u);
  for (std::size_t d = 0; d < 70; ++d) {
    ASSERT_EQ(nearLoop[d].size(), 1u);
    ASSERT_EQ(nearAlone[d].size(), 1u);
    const auto a = testing::reader::numbersOn(nearLoop[d][0]);
    const auto b = testing::reader::numbersOn(nearAlone[d][0]);
    ASSERT_EQ(a.size(), 9u);
    ASSERT_EQ(b.size(), 9u);
    for (std::size_t c = 3; c < 9; c += 2) {
      EXPECT_TRUE(samePrinted(a[c], b[c], 5)) << "direction " << d + 1 << ", component " << (c - 3) / 2;
      EXPECT_LE(std::abs(a[c + 1] - b[c + 1]), 0.0101) << "direction " << d + 1 << ", phase " << (c - 3) / 2;
    }
  }
}

}  // namespace
}  // namespace zav
