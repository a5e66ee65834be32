// The comment section: banner, listed comments, the comment store, labels.
#include "run/comments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "support/state_fixture.hpp"

namespace zav {
namespace {

using testing::MemoryRun;

// The banner and comment heading, as the three layouts write them.
std::vector<std::string> banner() {
  const std::string stars = std::string(33, ' ') + std::string(45, '*');
  return {"1", "",    "", "", stars, "", std::string(36, ' ') + "ZAVORAN (ZAV-2D)",
          "",  stars, "", "", "",    "", std::string(37, ' ') + "- - - - COMMENTS - - - -",
          "",  ""};
}

// A listed comment: 25 blanks, then columns 3-78 of the card.
std::string listed(const std::string& text) {
  std::string t = text;
  t.resize(76, ' ');
  return std::string(25, ' ') + t;
}

std::string text76(const std::string& text) {
  std::string t = text;
  t.resize(76, ' ');
  return t;
}

TEST(Comments, SevenCommentsThenCe) {
  std::string deck;
  for (int k = 1; k <= 7; ++k) deck += "CM comment " + std::to_string(k) + "\n";
  deck += "ce Last line keeps its case\nGE\n";
  MemoryRun r(deck);
  EXPECT_TRUE(readComments(*r.st));
  std::vector<std::string> want = banner();
  for (int k = 1; k <= 7; ++k) want.push_back(listed(" comment " + std::to_string(k)));
  want.push_back(listed(" Last line keeps its case"));
  EXPECT_EQ(r.lines(), want);
  // The store keeps the first four lines and the last one.
  const Csave& c = r.st->csave;
  EXPECT_EQ(r.st->save.comment_count, 5);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(c.comment_text[k], text76(" comment " + std::to_string(k)));
  EXPECT_EQ(c.comment_text[5], text76(" Last line keeps its case"));
  // The next card is left for the geometry section.
  std::string rest;
  std::getline(*r.st->io.deck, rest);
  EXPECT_EQ(rest, "GE");
}

TEST(Comments, ColumnsBeyond78AreNotKeptAndCrLfIsStripped) {
  const std::string body = std::string(76, 'x');
  MemoryRun r("CE" + body + "YZ overflow\r\n");
  EXPECT_TRUE(readComments(*r.st));
  EXPECT_EQ(r.lines().back(), std::string(25, ' ') + body);
  EXPECT_EQ(r.st->save.comment_count, 1);

  MemoryRun s("CE short\r\n");
  EXPECT_TRUE(readComments(*s.st));
  EXPECT_EQ(s.lines().back(), listed(" short"));  // no CR in the text
}

TEST(Comments, FirstCardCeListsBannerAndText) {
  MemoryRun r("CE only one\n");
  EXPECT_TRUE(readComments(*r.st));
  std::vector<std::string> want = banner();
  want.push_back(listed(" only one"));
  EXPECT_EQ(r.lines(), want);
  EXPECT_EQ(r.st->save.comment_count, 1);
}

TEST(Comments, WrongLabelIsListedThenStops) {
  for (const std::string& bad : {std::string("GW 1 9 0 0 0 0 0 1 .1"), std::string("")}) {
    MemoryRun r("CM first\n" + bad + "\n");
    EXPECT_THROW(readComments(*r.st), RunStop);
    std::vector<std::string> want = banner();
    want.push_back(listed(" first"));
    want.push_back(listed(bad.size() > 2 ? bad.substr(2) : ""));
    for (const char* l : {"", "", "", "          INCORRECT LABEL FOR A COMMENT CARD"}) {
      want.push_back(l);
    }
    EXPECT_EQ(r.lines(), want) << bad;
  }
}

TEST(Comments, LowerCaseLabelIsAccepted) {
  MemoryRun r("cm a\nCe b\n");
  EXPECT_TRUE(readComments(*r.st));
  EXPECT_EQ(r.st->save.comment_count, 2);
}

TEST(Comments, EndOfDeckBeforeAnyCard) {
  MemoryRun r("");
  EXPECT_FALSE(readComments(*r.st));
  EXPECT_TRUE(r.lines().empty());
  // Inside the section: the cards read so far are listed.
  MemoryRun s("CM only\n");
  EXPECT_FALSE(readComments(*s.st));
  EXPECT_EQ(s.lines().back(), listed(" only"));
}

}  // namespace
}  // namespace zav
