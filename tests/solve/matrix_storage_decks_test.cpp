// Whole decks solved with the matrix in memory and, with a small capacity
// (--core), from the matrix files: the same currents and impedances, and the
// same listing apart from the storage plan, the factorization time and the
// timing figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "run/driver.hpp"
#include "state/numbers.hpp"
#include "support/state_fixture.hpp"

namespace zav {
namespace {

struct Solved {
  std::vector<std::string> lines;
  std::vector<cx> cvec;  // the solution of the last excitation
  cx zinput;
  int matcase = 0;
};

Solved runWithCore(const std::string& deck, int core) {
  testing::MemoryRun m(deck);
  m.st->options.core = core;
  m.st->options.scratch = ::testing::TempDir();
  runDeck(*m.st);
  Solved s;
  s.lines = m.lines();
  s.cvec.assign(m.st->crnt.cvec.begin(), m.st->crnt.cvec.end());
  s.zinput = m.st->netcx.zinput;
  s.matcase = m.st->matpar.matcase;
  return s;
}

bool isPlanOrTime(const std::string& l) {
  for (const char* t : {" MATRIX FILE STORAGE -", " SUBMATRIX PARTITIONING -", " SUBMATRICIES FIT IN CORE",
                        " CP TIME TAKEN FOR FACTORIZATION", "FILL=", " RUN TIME ="}) {
    if (l.find(t) != std::string::npos) return true;
  }
  return false;
}

// The listing without the plan and timing lines, and without the empty
// lines that open the plan's block ("(//...").
std::vector<std::string> solutionLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (isPlanOrTime(lines[i])) {
      while (!out.empty() && out.back().empty()) out.pop_back();
      continue;
    }
    out.push_back(lines[i]);
  }
  return out;
}

std::vector<std::string> planLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    if (l.rfind(" MATRIX FILE STORAGE -", 0) == 0 || l.rfind(" SUBMATRI", 0) == 0) out.push_back(l);
  }
  return out;
}

// The numbers of a listing line and the text around them (without blanks,
// which a sign takes the place of). Numbers may run together ("7-1.23331E-01").
struct Tokens {
  std::vector<std::string> text;
  std::vector<double> numbers;
};
Tokens tokens(const std::string& line) {
  const std::regex number(R"([-+]?[0-9]*\.?[0-9]+(E[-+][0-9]+)?)");
  auto text = [&](std::size_t from, std::size_t to) {
    std::string s = line.substr(from, to - from);
    std::erase(s, ' ');
    return s;
  };
  Tokens t;
  std::size_t from = 0;
  for (std::sregex_iterator m(line.begin(), line.end(), number), end; m != end; ++m) {
    t.text.push_back(text(from, static_cast<std::size_t>(m->position())));
    t.numbers.push_back(std::stod(m->str()));
    from = static_cast<std::size_t>(m->position() + m->length());
  }
  t.text.push_back(text(from, line.size()));
  return t;
}

// Two listing lines with the same text and numbers that agree to the digits
// printed (1e-5 relative). A quantity that is zero in exact arithmetic (the
// imaginary part of a real source voltage, the loss of a lossless network)
// prints as rounding noise of the size of the other values: it agrees to
// 1e-9 of the largest number of its line, or to 1e-12 absolutely.
bool samePrintedLine(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const Tokens ta = tokens(a), tb = tokens(b);
  if (ta.text != tb.text || ta.numbers.size() != tb.numbers.size()) return false;
  double lineMax = 0.0;
  for (double x : ta.numbers) lineMax = std::max(lineMax, std::abs(x));
  for (std::size_t i = 0; i < ta.numbers.size(); ++i) {
    const double x = ta.numbers[i], y = tb.numbers[i];
    if (std::abs(x - y) > 1e-5 * std::abs(x) + 1e-9 * lineMax + 1e-12) return false;
  }
  return true;
}

struct DeckCase {
  const char* what;
  const char* deck;
  int core;                       // capacity that sends the matrix to the files
  int matcase;                    // the case it takes
  std::vector<std::string> plan;  // its plan lines
};

// Right-hand sides from voltage sources and networks, loads, a plane wave
// from six directions at two frequencies, two, four and eight sections of
// symmetry planes, and rotation.
const char* const kDipoleNetworks =
    "CM dipole with loads, a network and a transmission line\n"
    "CE\n"
    "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n"
    "GE 0\n"
    "LD 0 1 3 3 50 1E-6 1E-12\n"
    "LD 5 0 0 0 5.8E7\n"
    "EX 0 1 11 0 1\n"
    "EX 0 1 4 0 0.5 0.25\n"
    "NT 1 7 1 15 0 0.01 0 0 0 0.02\n"
    "TL 1 2 1 20 75 0.3\n"
    "XQ\n"
    "EN\n";
const char* const kPlaneWave =
    "CM plane wave, 3 theta by 2 phi incidence directions, at two frequencies\n"
    "CE\n"
    "GW 1 17 0 0 -0.25 0 0 0.25 0.001\n"
    "GE 0\n"
    "FR 0 2 0 0 299.8 10\n"
    "EX 1 3 2 0 10 20 30 15 45 0\n"
    "PT 0 1 5 5\n"
    "XQ\n"
    "EN\n";
const char* const kTwoSections =
    "CM two sections: a bent wire mirrored in the plane z = 0, loaded\n"
    "CE\n"
    "GW 1 5 0 0 0.05 0 0 0.3 0.001\n"
    "GW 2 3 0 0 0.3 0.1 0 0.35 0.001\n"
    "GX 10 001\n"
    "GE 0\n"
    "LD 0 2 1 1 10 0 0\n"
    "EX 0 1 1 0 1\n"
    "EX 0 11 1 0 1\n"
    "XQ\n"
    "EN\n";
const char* const kFourSections =
    "CM four sections: a tilted wire mirrored in two planes\n"
    "CE\n"
    "GW 1 6 0.05 0.05 0 0.2 0.1 0.3 0.001\n"
    "GX 10 011\n"
    "GE 0\n"
    "EX 0 1 1 0 1\n"
    "XQ\n"
    "EN\n";
const char* const kEightSections =
    "CM eight sections: a tilted wire mirrored in three planes\n"
    "CE\n"
    "GW 1 10 0.05 0.05 0.05 0.2 0.1 0.3 0.001\n"
    "GX 10 111\n"
    "GE 0\n"
    "EX 0 1 1 0 1\n"
    "XQ\n"
    "EN\n";
const char* const kRotation =
    "CM six sections of rotation about the z axis\n"
    "CE\n"
    "GW 1 8 0.1 0 -0.2 0.15 0.05 0.2 0.001\n"
    "GR 10 6\n"
    "GE 0\n"
    "EX 0 1 3 0 1\n"
    "EX 0 21 3 0 1\n"
    "XQ\n"
    "EN\n";

std::string fileLine(int blocks, int cols, int last) {
  char buf[128];
  std::snprintf(buf, sizeof buf,
                " MATRIX FILE STORAGE -  NO. BLOCKS=%5d COLUMNS PER BLOCK=%5d COLUMNS IN LAST BLOCK=%5d", blocks, cols,
                last);
  return buf;
}
std::string partLine(int blocks, int cols, int last) {
  char buf[128];
  std::snprintf(buf, sizeof buf,
                " SUBMATRIX PARTITIONING -  NO. BLOCKS=%5d COLUMNS PER BLOCK=%5d COLUMNS IN LAST BLOCK=%5d", blocks,
                cols, last);
  return buf;
}

TEST(MatrixStorageDecks, FilesGiveTheCurrentsOfTheMatrixInMemory) {
  const std::vector<DeckCase> cases = {
      // 21 unknowns, capacity 100: blocks of min(100/42, 100/21) = 2 columns, the last of 1.
      {"case 3, many blocks", kDipoleNetworks, 100, 3, {fileLine(11, 2, 1)}},
      {"case 3, three blocks", kDipoleNetworks, 440, 3, {fileLine(3, 10, 1)}},
      {"case 3, plane-wave sweep", kPlaneWave, 200, 3, {fileLine(4, 5, 2)}},
      // 16 unknowns, 8 per section: 128 entries, each mode matrix 64.
      {"case 4, two sections", kTwoSections, 100, 4, {fileLine(2, 6, 2), " SUBMATRICIES FIT IN CORE"}},
      {"case 5, two sections", kTwoSections, 40, 5, {fileLine(4, 2, 2), partLine(4, 2, 2)}},
      // 24 unknowns, 6 per section.
      {"case 4, four sections", kFourSections, 100, 4, {fileLine(2, 4, 2), " SUBMATRICIES FIT IN CORE"}},
      {"case 5, four sections", kFourSections, 30, 5, {fileLine(6, 1, 1), partLine(3, 2, 2)}},
      // 80 unknowns, 10 per section.
      {"case 4, eight sections", kEightSections, 400, 4, {fileLine(2, 5, 5), " SUBMATRICIES FIT IN CORE"}},
      {"case 5, eight sections", kEightSections, 90, 5, {fileLine(10, 1, 1), partLine(3, 4, 2)}},
      // 48 unknowns, 8 per section.
      {"case 4, rotation", kRotation, 200, 4, {fileLine(2, 4, 4), " SUBMATRICIES FIT IN CORE"}},
      {"case 5, rotation", kRotation, 60, 5, {fileLine(8, 1, 1), partLine(3, 3, 2)}},
  };
  for (const DeckCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Solved mem = runWithCore(c.deck, kIresrv);
    const Solved files = runWithCore(c.deck, c.core);
    EXPECT_LE(mem.matcase, 2);
    EXPECT_EQ(files.matcase, c.matcase);
    EXPECT_EQ(planLines(files.lines), c.plan);
    EXPECT_TRUE(planLines(mem.lines).empty());
    ASSERT_EQ(files.cvec.size(), mem.cvec.size());
    double size = 0.0, err = 0.0;
    for (std::size_t q = 0; q < mem.cvec.size(); ++q) {
      size = std::max(size, std::abs(mem.cvec[q]));
      err = std::max(err, std::abs(files.cvec[q] - mem.cvec[q]));
    }
    EXPECT_GT(size, 0.0);
    EXPECT_LE(err, 1e-10 * size);
    EXPECT_LE(std::abs(files.zinput - mem.zinput), 1e-10 * std::abs(mem.zinput));
    // The listings agree line by line, every number to its printed digits.
    const auto fl = solutionLines(files.lines);
    const auto ml = solutionLines(mem.lines);
    ASSERT_EQ(fl.size(), ml.size());
    for (std::size_t i = 0; i < fl.size(); ++i) EXPECT_TRUE(samePrintedLine(fl[i], ml[i])) << fl[i] << "\n" << ml[i];
    // The blocked LU reports its time once per factorization.
    auto count = [&](const char* head) {
      return std::count_if(files.lines.begin(), files.lines.end(),
                           [&](const std::string& l) { return l.find(head) != std::string::npos; });
    };
    EXPECT_EQ(count(" CP TIME TAKEN FOR FACTORIZATION = "), c.matcase == 4 ? 0 : count("FILL="));
  }
}

TEST(MatrixStorageDecks, AMatrixThatJustFitsStaysInMemory) {
  const Solved mem = runWithCore(kDipoleNetworks, kIresrv);
  const Solved fits = runWithCore(kDipoleNetworks, 21 * 21);
  EXPECT_EQ(fits.matcase, 1);
  EXPECT_EQ(fits.lines.size(), mem.lines.size());
  EXPECT_EQ(solutionLines(fits.lines), solutionLines(mem.lines));
}

}  // namespace
}  // namespace zav
