// The writer against an independent implementation of the same notation: a
// Fortran program compiled by gfortran writes the same layouts and items, and
// the two outputs must agree byte for byte (CR LF read as LF).
//
// The layouts come from two places: every layout argument of write(...),
// stopWith(...) and writeItems(...) in the sources under src/, found at test
// time, and the fixed table of the listing's layouts in listing_layouts.hpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "listing/layout.hpp"
#include "listing/listing_layouts.hpp"
#include "listing/writer.hpp"

namespace zav {
namespace {

namespace fs = std::filesystem;

// ---- Layouts used by the sources -------------------------------------------

struct Token {
  // A String token holds the bare text without its quotes, so a literal such as "," looks the same
  // as a comma in text alone; collectLayouts needs the kind to keep literals out of its bracket
  // count.
  enum Kind { Ident, String, Punct } kind;
  std::string text;
};

// A small C++ lexer: identifiers, string literals (unescaped) and single
// punctuation characters; comments, character literals and numbers skipped.
std::vector<Token> lex(const std::string& s) {
  std::vector<Token> t;
  std::size_t i = 0, n = s.size();
  auto isId = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (i < n) {
    char c = s[i];
    // Comments are tested before quotes, so an apostrophe or a quotation mark inside a comment
    // cannot open a literal and swallow the code after it.
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      std::size_t e = s.find("*/", i + 2);
      i = e == std::string::npos ? n : e + 2;
    } else if (c == '"' || c == '\'') {
      std::string v;
      ++i;
      // Only the quote character that opened the literal closes it, so an apostrophe inside a
      // double-quoted layout is kept as text.
      while (i < n && s[i] != c) {
        if (s[i] == '\\' && i + 1 < n) {
          ++i;
          // Newline and tab escapes are translated; after other backslashes the next character is
          // kept as it is. An escaped quote is therefore taken here and never reaches the loop
          // test that would end the literal.
          v.push_back(s[i] == 'n' ? '\n' : s[i] == 't' ? '\t' : s[i]);
        } else {
          v.push_back(s[i]);
        }
        ++i;
      }
      ++i;
      // Character literals are consumed but give no token, so a '(' or ',' written as one cannot
      // disturb the bracket depth in collectLayouts.
      if (c == '"') t.push_back({Token::String, v});
    } else if (isId(c)) {
      std::size_t b = i;
      while (i < n && isId(s[i])) ++i;
      // A run that starts with a digit is dropped whole, so 1e5 does not leave an identifier e5
      // behind.
      if (!std::isdigit(static_cast<unsigned char>(c))) t.push_back({Token::Ident, s.substr(b, i - b)});
    } else {
      if (!std::isspace(static_cast<unsigned char>(c))) t.push_back({Token::Punct, std::string(1, c)});
      ++i;
    }
  }
  return t;
}

// The second argument of each write-family call, when it is a string literal
// (adjacent literals concatenated) that opens with a parenthesis.
void collectLayouts(const std::string& src, std::set<std::string>& out) {
  std::vector<Token> t = lex(src);
  for (std::size_t k = 0; k + 1 < t.size(); ++k) {
    if (t[k].kind != Token::Ident || t[k + 1].text != "(") continue;
    if (t[k].text != "write" && t[k].text != "stopWith" && t[k].text != "writeItems") continue;
    // Depth counts the brackets opened inside the first argument. In write(sink(a, b), "(2X,A)")
    // the comma between a and b is met at depth 1 and passed over; the one after sink(...) is met
    // at depth 0 and ends the argument.
    int depth = 0;
    std::size_t j = k + 2;
    for (; j < t.size(); ++j) {
      const Token& x = t[j];
      if (x.kind != Token::Punct) continue;
      if (x.text == "(" || x.text == "[" || x.text == "{") ++depth;
      if (x.text == ")" || x.text == "]" || x.text == "}") {
        // A closing bracket at depth 0 belongs to the call itself, so there is no second argument
        // and the test after the loop drops the call.
        if (depth == 0) break;
        --depth;
      }
      if (x.text == "," && depth == 0) break;
    }
    if (j >= t.size() || t[j].text != ",") continue;
    std::string layout;
    // Neighbouring literals are joined as the C++ compiler joins them: "(1X," followed by "I5)"
    // becomes "(1X,I5)". A second argument that is not a literal adds nothing and is dropped
    // below.
    for (++j; j < t.size() && t[j].kind == Token::String; ++j) layout += t[j].text;
    if (!layout.empty() && layout[0] == '(') out.insert(layout);
  }
}

// Reads the tree when the test runs, so a layout added to a .cpp or .hpp file under src is
// compared without being listed anywhere. The set keeps one copy of a layout used by several
// calls.
std::set<std::string> sourceLayouts() {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(ZAV_SOURCE_DIR) / "src")) {
    std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    collectLayouts(ss.str(), out);
  }
  return out;
}

// The sample holds one call for each way the scan could go wrong: a call inside a comment, a
// literal split over two lines, a comma nested in the first argument, a parenthesised text as
// third argument, and writeFree, whose name only begins like write.
TEST(OracleScan, FindsConcatenatedLayoutArguments) {
  std::set<std::string> got;
  collectLayouts(
      "void f(State& st) {\n"
      "  // write(st.listing(), \"(COMMENTED OUT)\");\n"
      "  write(st.listing(), \"(1X,\"\n   \"I5)\", n);\n"
      "  stopWith(st.listing(), \"(///,10X,'A''B')\");\n"
      "  writeFree(st.console(), \"(NOT A LAYOUT)\");\n"
      "  write(sink(a, b), \"(2X,A)\", \"(TEXT ITEM)\");\n"
      "}\n",
      got);
  EXPECT_EQ(got, (std::set<std::string>{"(1X,I5)", "(///,10X,'A''B')", "(2X,A)"}));
}

// ---- Item lists ---------------------------------------------------------------

// The edit item each of the first `count` items goes to, following the
// resumption rule when the layout is run through more than once; with
// `onePass`, stops at the end of the first pass.
std::vector<EditOp> taken(const ParsedLayout& p, std::size_t count, bool onePass) {
  std::vector<EditOp> out;
  // One counter for each group now open, outermost first, holding the passes still to make, the
  // current one included.
  std::vector<int> left;
  std::size_t pc = 0;
  while (out.size() < count) {
    const EditOp& op = p.ops[pc];
    if (op.code == EditOp::Code::Open) {
      left.push_back(op.rep);
      ++pc;
    } else if (op.code == EditOp::Code::Close) {
      if (--left.back() > 0) {
        // Continues one past the operation that link names. Running the Open again would push a
        // second counter for the same group.
        pc = static_cast<std::size_t>(op.link) + 1;
        continue;
      }
      left.pop_back();
      // Counters left on the stack mean an inner group has ended and the walk goes on behind it.
      // An empty stack means the outermost parenthesis has closed, which is the end of a pass.
      if (!left.empty()) {
        ++pc;
        continue;
      }
      // If the resumed part takes no data, further passes would never reach count and the loop
      // would not end.
      if (onePass || !p.reversionHasData) break;
      pc = static_cast<std::size_t>(p.reversion);
      // Resuming at an inner group skips the outermost Open, so its counter is pushed by hand; at
      // 0 that Open runs again and pushes its own. For "(I3,2(1X,I2),(1X,E10.3))" and 11 items,
      // the first pass takes 4 and the last group alone takes the other 7.
      if (pc != 0) left.push_back(1);
    } else {
      if (op.isData()) {
        // A repeated edit gives one entry per item, so 20I5 yields up to 20, cut off as soon as
        // count is reached.
        for (int r = 0; r < op.rep && out.size() < count; ++r) out.push_back(op);
      }
      ++pc;
    }
  }
  return out;
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The pools are addressed by position, so reordering or resizing one changes which values each
// layout receives. This one mixes widths and signs so that narrow fields overflow: 1000 does not
// fit I3.
const std::vector<int> kInts = {0, 1, -12, 1000, 99999, -99999, 123456, 7, -1, 2147483647, 42, 10, -100, 5};
// Values near a rounding or format boundary, both zeros, the extremes of double and the non-finite
// values. The order also fixes the complex pairs, since an imaginary part is the entry five places
// after its real part.
const std::vector<double> kReals = {0.0,
                                    -0.0,
                                    12.5,
                                    -12.5,
                                    9.9999996,
                                    0.99995,
                                    -0.001,
                                    1.5e-120,
                                    1e200,
                                    -3.25,
                                    0.5,
                                    0.125,
                                    2.5,
                                    1e-5,
                                    123456.789,
                                    -9.9999996e99,
                                    1e100,
                                    0.1,
                                    7.0,
                                    -0.375,
                                    5e-324,
                                    1.7976931348623157e308,
                                    99.995,
                                    0.0449999,
                                    0.99999,
                                    -1e-300,
                                    1234567.0,
                                    0.09999999,
                                    1e10,
                                    -0.6,
                                    kInf,
                                    kNaN,
                                    -kInf,
                                    1.0,
                                    0.01,
                                    1e17,
                                    1e-300,
                                    0.09999999999999999,
                                    9.9999999999999984e16,
                                    0.99999999999999994};
// The apostrophe in one text exercises the quote doubling in fortranString, and the 93-character
// text is longer than the character fields it meets.
const std::vector<std::string> kTexts = {
    "EX", "", "A", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "IT'S", "   X", std::string(90, 'Q') + "END", "GW"};

// One value of an item list: its kind and index into the pools above.
struct Value {
  Item::Kind kind;
  // For a complex value the index names the real part in kReals; the imaginary part follows from
  // it and is not stored.
  std::size_t index;
};

// With a layout, the values must match its data edits in order and kind, because the writer
// rejects a mismatch; addLayoutCases ensures this by choosing each value from the edit that will
// take it.
struct Case {
  std::string layout;  // empty: a free-form record
  std::vector<Value> values;
};

ItemList toItems(const std::vector<Value>& v) {
  ItemList l;
  for (const Value& x : v) {
    switch (x.kind) {
      case Item::Kind::Int:
        addItem(l, kInts[x.index]);
        break;
      case Item::Kind::Real:
        addItem(l, kReals[x.index]);
        break;
      case Item::Kind::Text:
        addItem(l, kTexts[x.index]);
        break;
      case Item::Kind::Complex:
        // The same (index + 5) modulo the pool size stands in describe and in runFortran. All
        // three must change together, or the two sides would write different numbers.
        addItem(l, std::complex<double>(kReals[x.index], kReals[(x.index + 5) % kReals.size()]));
        break;
    }
  }
  return l;
}

std::string describe(const Case& c) {
  std::ostringstream o;
  o << (c.layout.empty() ? std::string("free form") : c.layout) << " with " << c.values.size() << " items:";
  // 17 significant digits are enough to tell any two doubles apart, so a failure message shows
  // which of 0.09999999999999999 and 0.1 was written.
  o.precision(17);
  for (const Value& x : c.values) {
    switch (x.kind) {
      case Item::Kind::Int:
        o << ' ' << kInts[x.index];
        break;
      case Item::Kind::Real:
        o << ' ' << kReals[x.index];
        break;
      case Item::Kind::Text:
        o << " '" << kTexts[x.index] << "'";
        break;
      case Item::Kind::Complex:
        o << " (" << kReals[x.index] << ',' << kReals[(x.index + 5) % kReals.size()] << ')';
        break;
    }
  }
  return o.str();
}

void addLayoutCases(const std::string& layout, std::size_t seed, std::vector<Case>& cases) {
  ParsedLayout p = parseLayout(layout);
  // The count is only a ceiling; the walk ends with the first pass, so the size is the number of
  // items one pass takes.
  std::size_t perPass = taken(p, 1u << 20, true).size();
  std::vector<std::size_t> counts;
  if (perPass == 0) {
    counts = {0};
  } else {
    // Six full passes with different values, then lists that run out one item early, halfway and
    // at once. For 4 items per pass the counts are 4 six times, 3, 2 and 0, plus 11 if resumption
    // is possible: two passes' worth and 3 more.
    counts = {perPass, perPass, perPass, perPass, perPass, perPass, perPass - 1, perPass / 2, 0};
    if (p.reversionHasData) counts.push_back(2 * perPass + 3);
  }
  for (std::size_t v = 0; v < counts.size(); ++v) {
    Case c{layout, {}};
    std::vector<EditOp> ops = taken(p, counts[v], false);
    for (std::size_t j = 0; j < ops.size(); ++j) {
      // Shifts the starting value by layout, variant and position. The step of 3 shares no factor
      // with the pool sizes 14, 8 and 40, so a long run of one kind goes through its whole pool
      // before repeating. The step of 7 gives integers only two starting points, as 14 is a
      // multiple of it.
      std::size_t k = seed + v * 7 + j * 3;
      switch (ops[j].code) {
        case EditOp::Code::Int:
          c.values.push_back({Item::Kind::Int, k % kInts.size()});
          break;
        case EditOp::Code::Chars:
          c.values.push_back({Item::Kind::Text, k % kTexts.size()});
          break;
        // The data edits other than integer and character ones are given a real.
        default:
          c.values.push_back({Item::Kind::Real, k % kReals.size()});
          break;
      }
    }
    cases.push_back(std::move(c));
  }
}

// Layouts that push the edits to their limits: fields just wide enough or
// too narrow, general scale factors, nested groups and resumption.
const char* const kEdgeLayouts[] = {
    "(F4.3,1X,F5.3,1X,F3.1,1X,F5.0,1X,F2.0,1X,F1.0)",
    "(E11.5,1X,E10.4,1X,E9.2,1X,E8.1,1X,1P,E10.4,1X,E9.3)",
    "(2P,F10.3,1X,-1P,F10.3,1X,2P,E12.5,1X,-2P,E12.5,1X,3P,E13.5,1X,6P,E13.5)",
    "(I1,1X,I2,1X,I11,1X,I3)",
    "(A1,A3,A,A10,'|')",
    "(2(I3,2(1X,F6.2)),'|',/,3(1X,A2))",
    "(I3,2(1X,I2),(1X,E10.3))",
    "(5X,I3,5X)",
    "(1X,I2,$)",
    "(3X,//,2X,I3,4X,/)",
    "(1P,E12.5,(0P,F8.3,1X,E10.3))",
    "('<',I0,'|',F0.3,'|',F0.0,'|',I0,'>')",
};

// ---- The Fortran program --------------------------------------------------------

std::string fortranString(const std::string& s, char quote) {
  // Doubling the quote character inside the text is how Fortran writes it in a literal: IT'S
  // becomes 'IT''S'. Layouts are quoted with the other character, so their own apostrophes stay as
  // they are.
  std::string q(1, quote);
  for (char c : s) {
    q.push_back(c);
    if (c == quote) q.push_back(c);
  }
  q.push_back(quote);
  return q;
}

std::string fortranItem(const Value& x) {
  switch (x.kind) {
    case Item::Kind::Int:
      return std::to_string(kInts[x.index]);
    case Item::Kind::Real:
      // Reals are named by their place in the array r, which counts from 1, and not written as
      // decimals that the compiler would have to convert.
      return "r(" + std::to_string(x.index + 1) + ")";
    case Item::Kind::Text:
      return kTexts[x.index].empty() ? "''" : fortranString(kTexts[x.index], '\'');
    // Complex values do not pass through here; runFortran writes them from their two parts.
    default:
      return "";
  }
}

// The closing signs keep numbers apart: @@1@@ is not found inside @@12@@.
std::string marker(std::size_t i) { return "@@" + std::to_string(i) + "@@"; }

// Writes, compiles and runs the program; returns its output, or an error text
// starting with "!".
std::string runFortran(const std::vector<Case>& cases, const fs::path& dir) {
  std::ofstream bits(dir / "reals.txt");
  // The bit patterns travel as integers and transfer() turns them back, so NaN, the infinities,
  // -0.0 and the smallest values arrive unchanged.
  for (double r : kReals) bits << std::bit_cast<std::int64_t>(r) << '\n';
  // Closing flushes the file before the Fortran program opens it.
  bits.close();

  std::ofstream f(dir / "oracle.f90");
  f << "program oracle\n  implicit none\n  integer(8) :: rb(" << kReals.size() << ")\n  real(8) :: r(" << kReals.size()
    << ")\n"
    << "  open(11, file='reals.txt', status='old', action='read')\n  read(11, *) rb\n  close(11)\n"
    << "  r = transfer(rb, r)\n"
    << "  open(10, file='out.txt', form='formatted', status='replace', action='write')\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    f << "  write(10, '(A)') '" << marker(i) << "'\n";
    if (!c.layout.empty()) {
      f << "  write(10, " << fortranString(c.layout, '"') << ")";
      for (std::size_t j = 0; j < c.values.size(); ++j) f << (j ? ", " : " ") << fortranItem(c.values[j]);
      f << '\n';
    } else if (!c.values.empty() && c.values[0].kind == Item::Kind::Complex) {
      // A complex record is an opening parenthesis, the two 25-column real
      // fields and a closing parenthesis; gfortran writes complex values in
      // a compacted form of its own, so its fields are taken from the parts.
      std::size_t k = c.values[0].index;
      // Two records for one value. The test joins them into a single complex record before it
      // compares.
      f << "  write(10, *) r(" << k + 1 << ")\n  write(10, *) r(" << (k + 5) % kReals.size() + 1 << ")\n";
    } else {
      f << "  write(10, *)";
      for (std::size_t j = 0; j < c.values.size(); ++j) f << (j ? ", " : " ") << fortranItem(c.values[j]);
      f << '\n';
    }
  }
  // One marker more than there are cases, so that the last case also has an end for chunk to find.
  f << "  write(10, '(A)') '" << marker(cases.size()) << "'\n  close(10)\nend program oracle\n";
  f.close();

  // The cd makes the relative file names in the program land in dir. Legacy mode admits old edits
  // such as H literals, and the line length limit is lifted because a statement carries its whole
  // layout and item list on one line.
  std::string cmd = "cd '" + dir.string() +
                    "' && gfortran -std=legacy -w -O0 -ffree-line-length-none -o oracle oracle.f90 "
                    "> build.log 2>&1 && ./oracle > run.log 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    std::ifstream log(dir / "build.log");
    std::stringstream ss;
    ss << log.rdbuf();
    std::ifstream rlog(dir / "run.log");
    ss << rlog.rdbuf();
    // Good output begins with a marker, hence with "@", so a leading "!" cannot be mistaken for
    // it. Both logs are returned, since either the build or the run may have failed.
    return "!" + ss.str();
  }
  std::ifstream in(dir / "out.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes the same markers and cases in the same order as runFortran, so that chunk can cut both
// outputs by case number.
std::string ours(const std::vector<Case>& cases) {
  StringSink s;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    write(s, "(A)", marker(i));
    const Case& c = cases[i];
    ItemList items = toItems(c.values);
    if (!c.layout.empty()) {
      writeItems(s, c.layout, items);
    } else {
      writeFreeItems(s, items);
    }
  }
  write(s, "(A)", marker(cases.size()));
  std::string out;
  const std::string& t = s.text();
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Only a CR directly before LF is dropped; a stray CR stays and shows up as a difference.
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    out.push_back(t[i]);
  }
  return out;
}

// The text of case i: between the end of its marker line and the next marker.
std::string chunk(const std::string& all, std::size_t i) {
  std::string m = marker(i) + "\n";
  std::size_t b = all.find(m);
  if (b == std::string::npos) return "<missing>";
  b += m.size();
  // The next marker is looked for anywhere, not just at the start of a line, because a layout
  // ending in $ leaves its line open and the marker then follows on the same line.
  std::size_t e = all.find(marker(i + 1), b);
  if (e == std::string::npos) return "<missing end>";
  return all.substr(b, e - b);
}

std::vector<Case> freeFormCases() {
  auto real = [](double v) {
    for (std::size_t i = 0; i < kReals.size(); ++i) {
      // Comparing bits tells -0.0 from 0.0 and lets NaN match itself, neither of which == would
      // do.
      if (std::bit_cast<std::uint64_t>(kReals[i]) == std::bit_cast<std::uint64_t>(v)) return i;
    }
    ADD_FAILURE() << "no such real in the pool: " << v;
    return std::size_t{0};
  };
  auto R = [&](double v) { return Value{Item::Kind::Real, real(v)}; };
  auto I = [](std::size_t i) { return Value{Item::Kind::Int, i}; };
  auto T = [](std::size_t i) { return Value{Item::Kind::Text, i}; };
  std::vector<Case> c = {
      {"", {}},
      {"", {T(0), I(3)}},
      {"", {T(0), T(2), T(4)}},
      {"", {I(0), I(2), I(9), T(0), T(1), I(1), R(1.0), T(2)}},
      {"", {I(2), T(0)}},
  };
  for (double v : {0.0,
                   -0.0,
                   1.0,
                   0.01,
                   1e17,
                   -3.25,
                   1e-300,
                   -1e-300,
                   0.1,
                   0.09999999,
                   0.99999,
                   0.5,
                   -0.6,
                   0.09999999999999999,
                   9.9999999999999984e16,
                   0.99999999999999994,
                   5e-324,
                   1.7976931348623157e308,
                   1234567.0,
                   1e10,
                   12.5,
                   kInf,
                   -kInf,
                   kNaN}) {
    c.push_back({"", {R(v)}});
  }
  c.push_back({"", {R(0.1), R(-12.5), R(1e200), I(3)}});
  // The imaginary parts come from the pool order. 1.0 at place 33 is paired with place 38, and
  // 1e-300 at place 36 wraps round to place 1, which is -0.0.
  for (std::size_t k : {real(1.0), real(0.1), real(-0.375), real(1e-300)}) {
    c.push_back({"", {Value{Item::Kind::Complex, k}}});
  }
  return c;
}

TEST(Oracle, WriterMatchesGfortran) {
  if (std::system("gfortran --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "gfortran not found on PATH: the writer is not compared with a Fortran runtime";
  }
  std::set<std::string> layouts = sourceLayouts();
  // Counted before the two tables are merged in, because afterwards the set no longer tells where
  // a layout came from.
  std::size_t fromSources = layouts.size();
  for (const char* l : testdata::kListingLayouts) layouts.insert(l);
  for (const char* l : kEdgeLayouts) layouts.insert(l);

  std::vector<Case> cases;
  std::size_t seed = 0;
  for (const std::string& l : layouts) {
    try {
      // A layout that does not parse is reported and the others still run. The seed has already
      // advanced by then, so later layouts keep their values.
      addLayoutCases(l, seed++, cases);
    } catch (const std::logic_error& e) {
      ADD_FAILURE() << e.what();
    }
  }
  std::vector<Case> free = freeFormCases();
  cases.insert(cases.end(), free.begin(), free.end());

  // The process id keeps test runs going on at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("zav_oracle_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string theirs = runFortran(cases, dir);
  // Leaves the test before the directory is removed, so the generated program and its logs stay on
  // disk.
  ASSERT_FALSE(!theirs.empty() && theirs[0] == '!') << "gfortran failed:\n" << theirs.substr(1, 4000);
  std::string mine = ours(cases);

  int failures = 0;
  // Stops after 25 differences, as one wrong edit can break a great many records.
  for (std::size_t i = 0; i < cases.size() && failures < 25; ++i) {
    std::string want = chunk(theirs, i);
    const Case& c = cases[i];
    if (c.layout.empty() && !c.values.empty() && c.values[0].kind == Item::Kind::Complex) {
      std::size_t nl = want.find('\n');
      if (nl != std::string::npos && want.size() > nl + 2) {
        // Each record is a blank, a 25-column field and a newline. With nl = 26 and 54 characters
        // in all, the fields are the 25 characters from 1 and the 25 from 28; the blanks and
        // newlines around them are replaced by the punctuation of a complex record.
        want = " (" + want.substr(1, nl - 1) + "," + want.substr(nl + 2, want.size() - nl - 3) + ")\n";
      }
    }
    std::string got = chunk(mine, i);
    if (got != want) {
      ++failures;
      ADD_FAILURE() << describe(c) << "\n gfortran: [" << want << "]\n ours:     [" << got << "]";
    }
  }
  fs::remove_all(dir);
  std::printf("compared %zu records of %zu layouts (%zu from the sources) and %zu free-form records\n", cases.size(),
              layouts.size(), fromSources, free.size());
}

}  // namespace
}  // namespace zav
