// The catalogue of bad decks: each ends with its message and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace zav {
namespace {

namespace fs = std::filesystem;
using testing::crlfLines;
using testing::readFile;

std::vector<std::string> badDecks() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(ZAV_SOURCE_DIR) / "tests/decks/bad")) {
    if (e.path().extension() == ".deck") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The last line that holds more than blanks. A run that ends normally ends
// with its RUN TIME line, whose figure varies: it is kept as " RUN TIME =".
std::string lastNonEmpty(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->find_first_not_of(' ') == std::string::npos) continue;
    const std::string runTime = " RUN TIME =";
    if (it->rfind(runTime, 0) == 0) return runTime;
    return *it;
  }
  return {};
}

class BadDeck : public testing::ZavProcess, public ::testing::WithParamInterface<std::string> {};

TEST_P(BadDeck, EndsWithItsMessageAndStatus) {
  const fs::path dir = fs::path(ZAV_SOURCE_DIR) / "tests/decks/bad";
  const std::string name = GetParam();
  // The .expect file is plain text with LF line ends.
  std::vector<std::string> want;
  {
    const std::string t = readFile(dir / (name + ".expect"));
    std::size_t s = 0;
    while (s < t.size()) {
      std::size_t e = t.find('\n', s);
      if (e == std::string::npos) e = t.size();
      want.emplace_back(t, s, e - s);
      s = e + 1;
    }
  }
  ASSERT_TRUE(want.size() == 2u || want.size() == 3u)
      << name << ".expect must hold the status, the last line and at most one line of the error stream";
  fs::copy_file(dir / (name + ".deck"), path("in.deck"));
  const auto r = run({"in.deck", "out.lst"}, "");
  EXPECT_EQ(r.status, std::stoi(want[0])) << name;
  EXPECT_EQ(lastNonEmpty(crlfLines(readFile(path("out.lst")))), want[1]) << name;
  // A deck whose fault the listing cannot show (it lists as specified) says
  // so on the error stream: the third line is one line that stream holds.
  if (want.size() == 3u) {
    std::string err = "\n" + r.err;
    std::erase(err, '\r');
    EXPECT_NE(err.find("\n" + want[2] + "\n"), std::string::npos) << name << ":" << err;
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BadDeck, ::testing::ValuesIn(badDecks()),
                         [](const auto& info) { return info.param; });

// Decks too large to keep as files: the capacities of the control cards, of
// the structure and of one junction, each at its limit (accepted) and one
// beyond (refused).
struct GeneratedDeck {
  const char* name;
  std::string deck;
  int status;
  const char* last;
};

void PrintTo(const GeneratedDeck& g, std::ostream* os) { *os << g.name; }

std::string repeat(const std::string& card, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += card;
  return s;
}

const std::string kDipole = "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\n";

std::vector<GeneratedDeck> generatedDecks() {
  // One GW card per segment, each a wire of its own along x.
  auto wires = [](int n) {
    std::string s = "CE\n";
    for (int i = 0; i < n; ++i) {
      s += "GW 1 1 " + std::to_string(i) + " 0 0 " + std::to_string(i) + " 0 1 .001\n";
    }
    return s;
  };
  // n one-segment wires from the origin, spread round the z axis: all n
  // meet at one junction.
  auto junction = [](int n) {
    std::string s = "CE\n";
    for (int i = 0; i < n; ++i) {
      const double a = 6.283185307179586 * i / n;
      char card[96];
      std::snprintf(card, sizeof card, "GW %d 1 0 0 0 %.6f %.6f 1 .0001\n", i + 1, std::cos(a), std::sin(a));
      s += card;
    }
    return s + "GE 0\nEN\n";
  };
  return {
      {"Junction361", junction(361), 0, " RUN TIME ="},
      {"Junction362", junction(362), 1, " CONNECT - SEGMENT CONNECTION ERROR FOR SEGMENT  362"},
      {"Loads3000", kDipole + repeat("LD 0 1 1 9 10\n", 3000) + "EN\n", 0, " RUN TIME ="},
      {"Loads3001", kDipole + repeat("LD 0 1 1 9 10\n", 3001) + "EN\n", 1,
       "          NUMBER OF LOADING CARDS EXCEEDS STORAGE ALLOTTED"},
      {"AppliedFieldSources256", kDipole + repeat("EX 0 1 5 0 1\n", 256) + "EN\n", 0, " RUN TIME ="},
      {"AppliedFieldSources257", kDipole + repeat("EX 0 1 5 0 1\n", 257) + "EN\n", 1,
       "          NUMBER OF EXCITATION CARDS EXCEEDS STORAGE ALLOTTED"},
      {"SlopeSources257", kDipole + repeat("EX 5 1 5 0 1\n", 257) + "EN\n", 1,
       "          NUMBER OF EXCITATION CARDS EXCEEDS STORAGE ALLOTTED"},
      {"Networks256", kDipole + repeat("NT 1 1 1 9 0 1 0 0 0 1\n", 256) + "EN\n", 0, " RUN TIME ="},
      {"Networks257", kDipole + repeat("TL 1 1 1 9 50 1\n", 257) + "EN\n", 1,
       "          NUMBER OF NETWORK CARDS EXCEEDS STORAGE ALLOTTED"},
      {"Coupling5", kDipole + "CP 1 1 1 2\nCP 1 3 1 4\nCP 1 5\nEN\n", 0, " RUN TIME ="},
      {"Coupling6", kDipole + "CP 1 1 1 2\nCP 1 3 1 4\nCP 1 5 1 6\nEN\n", 1,
       " NUMBER OF SEGMENTS IN COUPLING CALCULATION (CP) EXCEEDS LIMIT"},
      {"Slots30001OneCardEach", wires(30001) + "GE 0\nEN\n", 1,
       " NUMBER OF WIRE SEGMENTS AND SURFACE PATCHES EXCEEDS DIMENSION LIMIT."},
      {"Slots30000ThenPatch", wires(30000) + "SP 0 0 0 0 5 0 0 .01\nGE 0\nEN\n", 1,
       " NUMBER OF WIRE SEGMENTS AND SURFACE PATCHES EXCEEDS DIMENSION LIMIT."},
  };
}

class GeneratedBadDeck : public testing::ZavProcess, public ::testing::WithParamInterface<GeneratedDeck> {};

TEST_P(GeneratedBadDeck, EndsWithItsMessageAndStatus) {
  const GeneratedDeck& g = GetParam();
  testing::writeFile(path("in.deck"), g.deck);
  const auto r = run({"in.deck", "out.lst"}, "");
  EXPECT_EQ(r.status, g.status) << g.name;
  EXPECT_EQ(lastNonEmpty(crlfLines(readFile(path("out.lst")))), g.last) << g.name;
}

INSTANTIATE_TEST_SUITE_P(Capacities, GeneratedBadDeck, ::testing::ValuesIn(generatedDecks()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav
