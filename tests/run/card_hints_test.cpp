// Card errors on the error stream: each line starts "zav2d: DECK:LINE:",
// the card is shown as written, and the mistakes seen most get a hint. The
// listing keeps its fixed message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

using testing::crlfLines;
using testing::writeFile;

struct HintCase {
  const char* name;
  std::string deck;
  int line;          // the card's line
  std::string card;  // as the error stream shows it
  std::string hint;  // a text the hint holds
};

class CardHint : public testing::ZavProcess, public ::testing::WithParamInterface<HintCase> {};

TEST_P(CardHint, NamesTheCardAndTheLikelyMistake) {
  const HintCase& c = GetParam();
  writeFile(path("in.deck"), c.deck);
  const auto r = run({"in.deck", "out.lst"}, "");
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> lines = crlfLines(r.err);
  if (!lines.empty() && lines.front() == "STOP CARD ERROR") lines.erase(lines.begin());
  ASSERT_EQ(lines.size(), 3u) << r.err;
  const std::string at = "zav2d: in.deck:" + std::to_string(c.line) + ": ";
  for (const std::string& l : lines) EXPECT_EQ(l.rfind(at, 0), 0u) << l;
  EXPECT_EQ(lines[1], at + "the card: " + c.card);
  EXPECT_EQ(lines[2].rfind(at + "hint: ", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find(c.hint), std::string::npos) << lines[2];

  // The library names the same card, as written, and the same hint.
  const RunResult lib = zav::run(deckFromString(c.deck));
  EXPECT_EQ(lib.status, 1);
  EXPECT_EQ(lib.stop_line, c.line);
  EXPECT_EQ(lines[2], at + "hint: " + lib.stop_hint);
}

const std::string kWire = "GW 1 9 0 0 -.25 0 0 .25 .001\n";

const HintCase kHints[] = {
    {"blank_line", "CE\n" + kWire + "\nGE 0\nEN\n", 3, "(a blank line)", "the card is a blank line"},
    {"missing_ce", "CM a dipole\n" + kWire + "GE 0\nEN\n", 2, "GW 1 9 0 0 -.25 0 0 .25 .001",
     "end with a CE card: put a CE card before this card"},
    // The error is found on the card after the wire; the hint names the wire.
    {"forgotten_radius", "CE\nGW 1 9 0 0 -.25 0 0 .25\nGE 0\nEN\n", 3, "GE 0",
     "the GW card of line 2 has no radius (0)"},
    {"missing_ge", "CE\n" + kWire + "FR 0 1 0 0 300\nEN\n", 3, "FR 0 1 0 0 300",
     "FR is a control card: the geometry section must end with a GE card before it"},
    // As written: the tab is kept and named, the case of the letters too.
    {"tab_between_fields", "CE\ngw 1\t9 0 0 -.25 0 0 .25 .001\nGE 0\nEN\n", 2, "gw 1\t9 0 0 -.25 0 0 .25 .001",
     "the card holds a tab (column 5)"},
    {"mistyped_card_name", "CE\n" + kWire + "GE 0\nEZ 0 1 5 0 1\nEN\n", 4, "EZ 0 1 5 0 1",
     "'EZ' is not a control card (did you mean EK or EN or EX?)"},
    {"unknown_geometry_card", "CE\n" + kWire + "GQ 1 2 3\nGE 0\nEN\n", 3, "GQ 1 2 3", "'GQ' is not a geometry card"},
    {"segment_position_beyond_the_tag", "CE\n" + kWire + "GE 0\nEX 0 1 10 0 1\nXQ\nEN\n", 4, "EX 0 1 10 0 1",
     "tag 1 has 9 segments (1 to 9): the segment position on the card must be 1 to 9"},
};

INSTANTIATE_TEST_SUITE_P(Cards, CardHint, ::testing::ValuesIn(kHints),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop with no common mistake behind it still names its card, with no
// hint; under --jobs the workers' stop is named the same way.
TEST_F(CardHint, StopWithoutHintNamesTheCardUnderJobsToo) {
  writeFile(path("in.deck"), "CE\n" + kWire + "GE 0\nFR 0 2 0 0 100 10\nEX 0 7 1 0 1\nXQ\nEN\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"in.deck", "out.lst"}, {"--jobs", "2", "in.deck", "out.lst"}}) {
    const auto r = run(args, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(crlfLines(r.err), (std::vector<std::string>{"zav2d: in.deck:5: NO SEGMENT HAS AN ITAG OF     7",
                                                          "zav2d: in.deck:5: the card: EX 0 7 1 0 1"}));
  }
}

}  // namespace
}  // namespace zav
