// The card reader: field rules, the NGF file name, card errors, deck edges.
#include <gtest/gtest.h>

#include <array>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "input/cards.hpp"
#include "listing/stop.hpp"
#include "support/process.hpp"
#include "support/state_fixture.hpp"
#include "support/timing_mask.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

using testing::MemoryRun;

std::string pad80(std::string s) {
  s.resize(80, ' ');
  return s;
}

struct Parsed {
  std::string mnemonic;
  std::vector<int> ints;
  std::vector<double> reals;
};

Parsed asParsed(const ControlCard& c) {
  return {c.mnemonic, {c.i1, c.i2, c.i3, c.i4}, {c.f1, c.f2, c.f3, c.f4, c.f5, c.f6}};
}
Parsed asParsed(const GeometryCard& c) {
  return {c.mnemonic, {c.i1, c.i2}, {c.f1, c.f2, c.f3, c.f4, c.f5, c.f6, c.f7}};
}

enum class Kind { mn, gm };

Parsed readOne(MemoryRun& r, Kind kind) { return kind == Kind::mn ? asParsed(readmn(*r.st)) : asParsed(readgm(*r.st)); }

struct GoodCase {
  const char* name;
  Kind kind;
  std::string line;
  std::string mnemonic;
  std::vector<int> ints;      // leading values; the rest must be 0
  std::vector<double> reals;  // leading values; the rest must be 0.0
};

class GoodCard : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodCard, GivesItsValues) {
  const GoodCase& c = GetParam();
  MemoryRun r(c.line + "\n");
  const Parsed p = readOne(r, c.kind);
  EXPECT_EQ(p.mnemonic, c.mnemonic);
  for (std::size_t k = 0; k < p.ints.size(); ++k) {
    EXPECT_EQ(p.ints[k], k < c.ints.size() ? c.ints[k] : 0) << "integer " << k + 1;
  }
  for (std::size_t k = 0; k < p.reals.size(); ++k) {
    EXPECT_EQ(p.reals[k], k < c.reals.size() ? c.reals[k] : 0.0) << "real " << k + 1;
  }
  EXPECT_TRUE(r.lines().empty());  // no message
}

const GoodCase kGood[] = {
    {"lower_case_geometry", Kind::gm, "gw 1 8 0 0 0 0 0 1 .5", "GW", {1, 8}, {0, 0, 0, 0, 0, 1.0, 0.5}},
    {"commas", Kind::mn, "EX,0,1,1,0,1.", "EX", {0, 1, 1, 0}, {1.0}},
    {"blanks", Kind::mn, "EX 0 1 1 0 1", "EX", {0, 1, 1, 0}, {1.0}},
    {"double_comma_is_one_separator", Kind::mn, "EX 0,,1", "EX", {0, 1}, {}},
    {"separator_runs", Kind::mn, "EX , ,0 ,, 1,", "EX", {0, 1}, {}},
    {"exclamation_ends_card", Kind::mn, "FR 0 1 0 0 14.2 ! main band 7 7", "FR", {0, 1, 0, 0}, {14.2}},
    {"exclamation_inside_field", Kind::mn, "FR 0 1 0 0 14.2!5", "FR", {0, 1, 0, 0}, {14.2}},
    {"no_fields", Kind::mn, "FR!", "FR", {}, {}},
    {"exponent_without_point", Kind::mn, "LD 5 1 0 0 1E3", "LD", {5, 1, 0, 0}, {1000.0}},
    {"lower_case_exponent", Kind::mn, "LD 5 1 0 0 1e-3", "LD", {5, 1, 0, 0}, {0.001}},
    {"trailing_point_integer", Kind::gm, "GW 1 2.", "GW", {1, 2}, {}},
    {"signed_forms",
     Kind::mn,
     "EX -3 +12 007 -0 -.25 2.5E+02 1.E-3 +3.5 7 12",
     "EX",
     {-3, 12, 7, 0},
     {-0.25, 250.0, 0.001, 3.5, 7.0, 12.0}},
    {"integer_limits", Kind::mn, "XQ -2147483648 2147483647", "XQ", {-2147483648, 2147483647}, {}},
    {"real_of_twenty_characters", Kind::mn, "EX 0 0 0 0 1.000000000000000000", "EX", {0, 0, 0, 0}, {1.0}},
    {"integer_of_twenty_characters", Kind::mn, "EX 00000000000000000012", "EX", {12}, {}},
    {"too_small_real_is_zero", Kind::mn, "EX 0 0 0 0 1E-999 -0.001E-400", "EX", {0, 0, 0, 0}, {0.0, -0.0}},
    {"zero_with_huge_exponent", Kind::mn, "EX 0 0 0 0 0E999", "EX", {0, 0, 0, 0}, {0.0}},
    {"blank_line", Kind::mn, "", "  ", {}, {}},
    // Columns beyond 80 are not part of the card: the field 12345 in
    // columns 78-82 reads as 123.
    {"line_longer_than_80", Kind::mn, "FR" + std::string(75, ' ') + "12345 6 7", "FR", {123}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cards, GoodCard, ::testing::ValuesIn(kGood),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  Kind kind;
  std::string line;
  std::string message;  // the first message line (after its two empty lines)
};

class BadCard : public ::testing::TestWithParam<BadCase> {};

const std::string kTooMany = " ***** CARD ERROR - TOO MANY FIELDS IN RECORD";
std::string badInt(int pos) { return " ***** CARD ERROR - INVALID NUMBER AT INTEGER POSITION " + std::to_string(pos); }
std::string badReal(int pos) { return " ***** CARD ERROR - INVALID NUMBER AT REAL POSITION " + std::to_string(pos); }

TEST_P(BadCard, StopsWithCardError) {
  const BadCase& c = GetParam();
  MemoryRun r(c.line + "\nEN\n");
  try {
    readOne(r, c.kind);
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.stopText, "CARD ERROR");
    EXPECT_EQ(s.status, 1);
  }
  // The image is listed upper-cased, as the parser saw it.
  std::array<char, 80> image{};
  const std::string full = pad80(c.line.substr(0, 80));
  upcase(full.data(), image.data(), 80);
  const std::vector<std::string> want = {"", "", c.message, " ***** TEXT -->  " + std::string(image.data(), 80)};
  EXPECT_EQ(r.lines(), want);
}

const BadCase kBad[] = {
    {"ten_geometry_fields", Kind::gm, "GW 1 2 3 4 5 6 7 8 9 10", kTooMany},
    {"eleven_control_fields", Kind::mn, "EX 0 1 1 0 1 2 3 4 5 6 7", kTooMany},
    {"too_many_whatever_they_hold", Kind::mn, "EX a b c d e f g h i j k", kTooMany},
    {"more_fields_than_the_table", Kind::mn, "EX 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", kTooMany},
    {"point_inside_integer", Kind::gm, "GW 1 2.5", badInt(2)},
    {"lone_point", Kind::mn, "EX .", badInt(1)},
    {"lone_sign_integer", Kind::mn, "EX 0 +", badInt(2)},
    {"two_points", Kind::mn, "EX 1..", badInt(1)},
    {"beyond_32_bits", Kind::mn, "EX 0 0 2147483648", badInt(3)},
    {"below_32_bits", Kind::mn, "EX 0 0 0 -2147483649", badInt(4)},
    {"twenty_nines", Kind::mn, "EX 99999999999999999999", badInt(1)},
    {"integer_of_21_characters", Kind::mn, "EX 000000000000000000012", badInt(1)},
    {"tab_is_not_a_separator", Kind::mn, "EX 0\t1", badInt(1)},
    {"letter_in_integer", Kind::gm, "GW 1X 2", badInt(1)},
    {"lone_sign_real", Kind::mn, "EX 0 0 0 0 -", badReal(1)},
    {"exponent_only", Kind::mn, "EX 0 0 0 0 1 E3", badReal(2)},
    {"exponent_without_digits", Kind::mn, "EX 0 0 0 0 1.5E", badReal(1)},
    {"two_points_real", Kind::mn, "EX 0 0 0 0 1.2.3", badReal(1)},
    {"exponent_letter_d", Kind::mn, "EX 0 0 0 0 1.5D3", badReal(1)},
    {"repeat_count", Kind::mn, "EX 0 0 0 0 3*1.0", badReal(1)},
    {"overflowing_real", Kind::mn, "EX 0 0 0 0 1 1E999", badReal(2)},
    {"overflowing_negative_real", Kind::mn, "EX 0 0 0 0 -123.E307", badReal(1)},
    {"real_of_21_characters", Kind::mn, "EX 0 0 0 0 1.0000000000000000000", badReal(1)},
    {"sixth_real", Kind::mn, "EX 0 0 0 0 1 2 3 4 5 X", badReal(6)},
    {"seventh_geometry_real", Kind::gm, "GW 1 1 0 0 0 0 0 0 Q", badReal(7)},
    {"control_byte", Kind::mn, "EX \x01", badInt(1)},
    {"nul_byte", Kind::mn, std::string("EX 0 0 0 0 1\0", 13), badReal(1)},
    {"high_bytes", Kind::mn, "EX 0 0 0 0 \xe9\xff", badReal(1)},
};

INSTANTIATE_TEST_SUITE_P(Cards, BadCard, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Upcase, ShiftsEveryCodeFrom96AsUnsigned) {
  const std::string in("az`{|}~\x7f\x80\xff\0AZ09 !", 17);
  std::string out(in.size(), '?');
  upcase(in.data(), out.data(), static_cast<int>(in.size()));
  EXPECT_EQ(out, std::string("AZ@[\\]^_\x60\xdf\0AZ09 !", 17));
}

TEST(NgfName, GfAndWgCards) {
  const std::string deflt = pad80("NGF2D.ZAV");
  struct Case {
    Kind kind;
    std::string line;
    std::string name;
    std::vector<int> ints;
  };
  const Case cases[] = {
      {Kind::gm, "GF 0 mydata.ngf", pad80("MYDATA.NGF"), {0, 0}},
      {Kind::gm, "GF", deflt, {0, 0}},
      {Kind::mn, "WG 1", deflt, {1, 0, 0, 0}},
      {Kind::mn, "WG 10 0", deflt, {10, 0, 0, 0}},
      // The name ends the card: later fields are not converted (even bad ones).
      {Kind::mn, "WG 0 run/Part-A.ngf 3 x 5", pad80("RUN/PART-A.NGF"), {0, 0, 0, 0}},
      {Kind::mn, "WG 2", pad80("2"), {0, 0, 0, 0}},
      // A name may be longer than a numeric field.
      {Kind::mn, "WG A234567890123456789012345", pad80("A234567890123456789012345"), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    MemoryRun r("GF 0 OTHER\n" + c.line + "\n");
    readgm(*r.st);
    ASSERT_EQ(r.st->ngfnam.ngfname, pad80("OTHER"));
    const Parsed p = readOne(r, c.kind);
    EXPECT_EQ(r.st->ngfnam.ngfname, c.name) << c.line;
    EXPECT_EQ(p.ints, c.ints) << c.line;
    for (double v : p.reals) EXPECT_EQ(v, 0.0) << c.line;
  }
  // Other cards leave the name alone; an integer field starting with a
  // letter is an invalid number there.
  MemoryRun r("GF 0 KEEP\nEX 0 mydata\n");
  readgm(*r.st);
  EXPECT_THROW(readmn(*r.st), RunStop);
  EXPECT_EQ(r.st->ngfnam.ngfname, pad80("KEEP"));
  // Too many fields is checked before any name is taken.
  MemoryRun t("GF 0 X 1 2 3 4 5 6 7 8\n");
  EXPECT_THROW(readgm(*t.st), RunStop);
  EXPECT_EQ(t.st->ngfnam.ngfname, deflt);
}

TEST(Deck, CrLfLineEndsReadLikeLf) {
  const std::string lf = "GW 1 9 0 0 -.25 0 0 .25 .001\nGE 0\nFR 0 1 0 0 299.8\nEN\n";
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  MemoryRun a(lf), b(crlf);
  for (int k = 0; k < 2; ++k) {
    const Parsed x = asParsed(readgm(*a.st)), y = asParsed(readgm(*b.st));
    EXPECT_EQ(x.mnemonic, y.mnemonic);
    EXPECT_EQ(x.ints, y.ints);
    EXPECT_EQ(x.reals, y.reals);
  }
  for (int k = 0; k < 2; ++k) {
    const Parsed x = asParsed(readmn(*a.st)), y = asParsed(readmn(*b.st));
    EXPECT_EQ(x.mnemonic, y.mnemonic);
    EXPECT_EQ(x.ints, y.ints);
    EXPECT_EQ(x.reals, y.reals);
  }
  EXPECT_TRUE(b.lines().empty());
  // The CR is gone from the image too (it would be listed in a card error).
  EXPECT_EQ(std::string(b.st->reader.rec.data(), 80), pad80("EN"));
  // A lone CR ends a card too: "EX 0" then "EX 1", not one card "EX 0<CR>1".
  MemoryRun c("EX 0\rEX 1\r\nEN");
  EXPECT_EQ(readmn(*c.st).i1, 0);
  EXPECT_EQ(readmn(*c.st).i1, 1);
  EXPECT_EQ(readmn(*c.st).mnemonic, "EN");
}

TEST(Deck, EndOfDeckGivesEndMnemonicWithZeros) {
  // A last GW card: its tag must not become the ground flag of the GE.
  MemoryRun g("GW 7 3 0 0 0 0 0 1 .1");  // no line end on the last line
  const GeometryCard gw = readgm(*g.st);
  EXPECT_EQ(gw.mnemonic, "GW");
  EXPECT_EQ(gw.i1, 7);
  EXPECT_EQ(gw.f7, 0.1);
  for (int k = 0; k < 2; ++k) {
    const Parsed ge = asParsed(readgm(*g.st));
    EXPECT_EQ(ge.mnemonic, "GE");
    EXPECT_EQ(ge.ints, (std::vector<int>{0, 0}));
    EXPECT_EQ(ge.reals, std::vector<double>(7, 0.0));
  }
  MemoryRun m("EX 1 2 3 4 5 6 7 8 9 10\n");
  readmn(*m.st);
  const Parsed en = asParsed(readmn(*m.st));
  EXPECT_EQ(en.mnemonic, "EN");
  EXPECT_EQ(en.ints, std::vector<int>(4, 0));
  EXPECT_EQ(en.reals, std::vector<double>(6, 0.0));

  // parsit itself reports the end.
  MemoryRun e("");
  std::string mn;
  std::array<int, 4> iv{9, 9, 9, 9};
  std::array<double, 6> rv{9, 9, 9, 9, 9, 9};
  int ieof = 0;
  parsit(*e.st, *e.st->io.deck, 4, 6, mn, iv, rv, ieof);
  EXPECT_LT(ieof, 0);
  EXPECT_EQ(iv, (std::array<int, 4>{}));
  EXPECT_EQ(rv, (std::array<double, 6>{}));
  EXPECT_EQ(asParsed(readgm(*e.st)).mnemonic, "GE");
  EXPECT_EQ(asParsed(readmn(*e.st)).mnemonic, "EN");
}

TEST(Deck, OneBlankLineThenEnd) {
  MemoryRun r("\n");
  const Parsed p = asParsed(readmn(*r.st));
  EXPECT_EQ(p.mnemonic, "  ");
  EXPECT_EQ(p.ints, std::vector<int>(4, 0));
  EXPECT_EQ(asParsed(readmn(*r.st)).mnemonic, "EN");
}

TEST(Deck, HugeLineIsSkippedAndBinaryMnemonicKept) {
  std::string deck = "FR 0 3" + std::string(200000, '7') + "\n";
  deck += "\xe7\xf7 1\n";
  deck += "EN\n";
  MemoryRun r(deck);
  // Columns 6-80 are one field of 75 digits; the rest of the line is skipped.
  EXPECT_THROW(readmn(*r.st), RunStop);
  EXPECT_EQ(r.lines()[2], badInt(2));
  r.listing->clear();
  const ControlCard b = readmn(*r.st);
  EXPECT_EQ(b.mnemonic, "\xc7\xd7");
  EXPECT_EQ(b.i1, 1);
  EXPECT_TRUE(r.lines().empty());
  EXPECT_EQ(readmn(*r.st).mnemonic, "EN");
}

// A stream that never ends a line (a device such as /dev/zero).
class EndlessLine : public std::streambuf {
 protected:
  int_type underflow() override {
    buf_.fill(fill_);
    setg(buf_.data(), buf_.data(), buf_.data() + buf_.size());
    return traits_type::to_int_type(buf_[0]);
  }

 public:
  explicit EndlessLine(char fill) : fill_(fill) {}

 private:
  char fill_;
  std::array<char, 4096> buf_{};
};

TEST(Deck, LineWithoutEndIsCutAtTheByteBound) {
  // Each read takes the first 80 columns of the next kCardLineBytes bytes
  // and returns, however long the stream runs.
  EndlessLine endless('x');
  std::istream in(&endless);
  std::array<char, kCardColumns> rec{};
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(readCardImage(in, rec));
    EXPECT_EQ(std::string(rec.data(), kCardColumns), std::string(80, 'x'));
  }
  // A line exactly as long as the bound keeps its line end: the next card
  // is the one after it, not an empty card.
  MemoryRun r("FR" + std::string(kCardLineBytes - 2, ' ') + "\nEX 0 1\n");
  EXPECT_EQ(readmn(*r.st).mnemonic, "FR");
  const ControlCard ex = readmn(*r.st);
  EXPECT_EQ(ex.mnemonic, "EX");
  EXPECT_EQ(ex.i2, 1);
  // One byte longer: the byte after the bound is read as the next card.
  MemoryRun t("FR" + std::string(kCardLineBytes - 2, ' ') + "EX 0 1\n");
  EXPECT_EQ(readmn(*t.st).mnemonic, "FR");
  EXPECT_EQ(readmn(*t.st).mnemonic, "EX");
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// A whole deck read with each kind of line end, and behind a UTF-8
// byte-order mark, lists exactly as the deck with LF ends: a lone CR ends a
// card (it used to run the deck together into one comment card) and a
// leading mark is not part of the first card's label.
TEST(Deck, LineEndsAndByteOrderMarkReadAsPlainLines) {
  const std::vector<std::string> cards = {
      "CM line ends", "CE", "GW 1 9 0 0 -0.25 0 0 0.25 0.001", "GE 0", "FR 0 2 0 0 280 20", "EX 0 1 5 0 1", "XQ", "EN"};
  auto joined = [&cards](const std::string& bom, const std::string& end) {
    std::string s = bom;
    for (const auto& c : cards) s += c + end;
    return s;
  };
  const RunResult plain = run(deckFromString(joined("", "\n")), RunOptions{});
  ASSERT_EQ(plain.status, 0);
  const auto want = testing::untimed(testing::crlfLines(plain.listing));
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string deck;
  } variants[] = {
      {"CR LF", joined("", "\r\n")},
      {"lone CR", joined("", "\r")},
      {"mark, LF", joined(bom, "\n")},
      {"mark, CR LF", joined(bom, "\r\n")},
      {"mark, lone CR, no last end", joined(bom, "\r").substr(0, joined(bom, "\r").size() - 1)},
  };
  for (const auto& v : variants) {
    const RunResult r = run(deckFromString(v.deck), RunOptions{});
    EXPECT_EQ(r.status, 0) << v.name;
    EXPECT_EQ(testing::untimed(testing::crlfLines(r.listing)), want) << v.name;
  }
  // Part of a mark is no mark: the bytes stay in the card and its label is
  // refused.
  const RunResult part = run(deckFromString("\xEF\xBB" + joined("", "\n")), RunOptions{});
  EXPECT_EQ(part.status, 1);
  EXPECT_NE(part.listing.find("INCORRECT LABEL FOR A COMMENT CARD"), std::string::npos);
}

}  // namespace
}  // namespace zav
