// A whole deck through zav2d: banner, comments, every control card echoed
// (WG, which stops the run in this version, is checked with its own decks)
// (the executions in between), several structures, the run time. Expected lines are written from the
// layouts by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace zav {
namespace {

using testing::crlfLines;
using testing::readFile;
using testing::writeFile;
using DeckListing = testing::ZavProcess;

const char* const kDeck =
    "CM Every control card once, over one wire above the ground\n"
    "cm second comment, Mixed Case kept\n"
    "CE   end of comments\n"
    "GW 1 4 0 0 .1 0 0 1.1 .001\n"
    "GE\n"
    "FR 0 2 0 0 10 5\n"
    "LD 0 0 1 2 50 1E-6 1E-12\n"
    "GN 1\n"
    "EX 0 0 1 0 1\n"
    "NT 0 1 0 2 1 2 3 4 5 6\n"
    "TL 0 3 0 4 -50 .25\n"
    "PT -1\n"
    "PQ 0 0 1 1\n"
    "NE 0 1 1 3 0 0 0 0 0 .1\n"
    "NH 1 1 1 1 1 1 1\n"
    "GD 0 0 0 0 4 .01 10 5\n"
    "RP 0 19 2 1001 0 0 5 90\n"
    "KH 0 0 0 0 .5\n"
    "EK -1\n"
    "XQ\n"
    "CP 0 1 0 2\n"
    "PL 1 2 0 0\n"
    "XQ 1\n"
    "NX\n"
    "CM second structure\n"
    "CE\n"
    "GE\n"
    "EN\n";

std::vector<std::string> bannerAndHeading() {
  const std::string stars = std::string(33, ' ') + "*********************************************";
  return {"1", "",    "", "", stars, "", "                                    ZAVORAN (ZAV-2D)",
          "",  stars, "", "", "",    "", "                                     - - - - COMMENTS - - - -",
          "",  ""};
}

std::string comment(const std::string& columns3to78) {
  std::string t = columns3to78;
  t.resize(76, ' ');
  return "                         " + t;
}

// The echo lines of the first structure, one per card in deck order.
const std::vector<std::string> kEcho1 = {
    " ***** DATA CARD NO.  1   FR   0     2     0     0  1.00000E+01  5.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO.  2   LD   0     0     1     2  5.00000E+01  1.00000E-06  1.00000E-12  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO.  3   GN   1     0     0     0  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO.  4   EX   0     0     1     0  1.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO.  5   NT   0     1     0     2  1.00000E+00  2.00000E+00  3.00000E+00  4.00000E+00  5.00000E+00  6.00000E+00",
    " ***** DATA CARD NO.  6   TL   0     3     0     4 -5.00000E+01  2.50000E-01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO.  7   PT  -1     0     0     0  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO.  8   PQ   0     0     1     1  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO.  9   NE   0     1     1     3  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  1.00000E-01",
    " ***** DATA CARD NO. 10   NH   1     1     1     1  1.00000E+00  1.00000E+00  1.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    // Two NE/NH cards in a row with two frequencies: the warning.
    "",
    "",
    "",
    "          WHEN MULTIPLE FREQUENCIES ARE REQUESTED, ONLY ONE NEAR FIELD CARD CAN BE USED -",
    "          LAST CARD READ IS USED",
    " ***** DATA CARD NO. 11   GD   0     0     0     0  4.00000E+00  1.00000E-02  1.00000E+01  5.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO. 12   RP   0    19     2  1001  0.00000E+00  0.00000E+00  5.00000E+00  9.00000E+01  0.00000E+00  0.00000E+00",
};

// The echo lines of the cards after RP, whose executions print their
// solutions between the echo lines.
const std::vector<std::string> kEcho1Executed = {
    " ***** DATA CARD NO. 13   KH   0     0     0     0  5.00000E-01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO. 14   EK  -1     0     0     0  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO. 15   XQ   0     0     0     0  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO. 16   CP   0     1     0     2  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO. 17   PL   1     2     0     0  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO. 18   XQ   1     0     0     0  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
    " ***** DATA CARD NO. 19   NX   0     0     0     0  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00",
};

// Checks one structure starting at `at`: banner, comments, a geometry section
// (its own listing, not checked here) closed by six empty lines, then the
// echo lines. Returns the index after the echo lines.
std::size_t checkStructure(const std::vector<std::string>& l, std::size_t at, const std::vector<std::string>& comments,
                           const std::vector<std::string>& echo) {
  std::vector<std::string> head = bannerAndHeading();
  for (const auto& c : comments) head.push_back(comment(c));
  EXPECT_GE(l.size(), at + head.size());
  if (l.size() < at + head.size()) return l.size();
  EXPECT_EQ(
      std::vector<std::string>(l.begin() + static_cast<long>(at), l.begin() + static_cast<long>(at + head.size())),
      head);
  // The geometry section follows; the first echo line ends it.
  const auto first = std::find(l.begin() + static_cast<long>(at + head.size()), l.end(), echo[0]);
  EXPECT_NE(first, l.end()) << "no echo line";
  if (first == l.end()) return l.size();
  const std::size_t e = static_cast<std::size_t>(first - l.begin());
  const std::vector<std::string> geometry(l.begin() + static_cast<long>(at + head.size()), first);
  EXPECT_NE(
      std::find_if(geometry.begin(), geometry.end(),
                   [](const std::string& s) { return s.find("COORDINATES MUST BE INPUT IN") != std::string::npos; }),
      geometry.end());
  EXPECT_GE(geometry.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(first - 6, first), std::vector<std::string>(6, ""));
  EXPECT_GE(l.size(), e + echo.size());
  if (l.size() < e + echo.size()) return l.size();
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(echo.size())), echo);
  return e + echo.size();
}

TEST_F(DeckListing, EveryControlCardTwoStructures) {
  writeFile(path("every.deck"), kDeck);
  const auto r = run({"every.deck", "every.lst"}, "");
  EXPECT_EQ(r.status, 0);
  // The two XQ cards after the sweep run at its last frequency only.
  for (const std::string& l : crlfLines(r.err))
    EXPECT_NE(l.find("MHz only, the last of the 2 frequencies"), std::string::npos) << l;
  const std::string text = readFile(path("every.lst"));
  // Every line ends with CR LF.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::vector<std::string> l = crlfLines(text);

  std::size_t at = checkStructure(l, 0,
                                  {" Every control card once, over one wire above the ground",
                                   " second comment, Mixed Case kept", "   end of comments"},
                                  kEcho1);
  // The cards after RP, each echoed in order among the solution listings.
  std::vector<std::string> echoes;
  for (; at < l.size() && echoes.size() < kEcho1Executed.size(); ++at) {
    if (l[at].rfind(" ***** DATA CARD NO.", 0) == 0) echoes.push_back(l[at]);
  }
  EXPECT_EQ(echoes, kEcho1Executed);
  at = checkStructure(
      l, at, {" second structure", ""},
      {" ***** DATA CARD NO.  1   EN   0     0     0     0  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00"});
  // One run-time line at the end: F10.3 of a processor time.
  ASSERT_EQ(l.size(), at + 2);
  EXPECT_EQ(l[at], "");
  const std::string rt = l[at + 1];
  ASSERT_EQ(rt.size(), 21u);
  EXPECT_EQ(rt.substr(0, 11), " RUN TIME =");
  EXPECT_EQ(rt[17], '.');
  EXPECT_GE(std::stod(rt.substr(11)), 0.0);
  // PL created the plot-data file in the working directory.
  EXPECT_TRUE(std::filesystem::exists(path("PLTDAT.ZAV")));
}

TEST_F(DeckListing, ThousandthCardNumberIsAsterisks) {
  std::string deck = "CE\nGE\n";
  for (int k = 0; k < 999; ++k) deck += "PT -1\n";
  writeFile(path("many.deck"), deck);  // the 1000th card is the EN of the deck end
  const auto r = run({"many.deck", "many.lst"}, "");
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> l = crlfLines(readFile(path("many.lst")));
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[l.size() - 4].substr(0, 30), " ***** DATA CARD NO.999   PT  ");
  EXPECT_EQ(l[l.size() - 3].substr(0, 30), " ***** DATA CARD NO.***   EN  ");
}

}  // namespace
}  // namespace zav
