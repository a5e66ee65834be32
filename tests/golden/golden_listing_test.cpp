// Every deck of tests/decks (bad decks included) and examples/ gives the
// listing and plot file kept beside this test, byte for byte apart from the
// processor-time figures. A guard against unintended change only: the
// references are our own output, never the evidence that a result is right.
//
// The library's in-memory run of each deck is compared with the executable's.
//
// ZAV_GOLDEN_WRITE=1 rewrites the references from the current build
// instead of comparing (tests/golden/rebaseline; see README.md here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/timing_mask.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

const fs::path kSource(ZAV_SOURCE_DIR);

// A deck and the names of its references: the deck's path below the
// source tree, without "tests/" and ".deck", under tests/golden.
struct GoldenDeck {
  fs::path deck;     // relative to the source tree
  fs::path listing;  // reference listing, relative to the source tree
  fs::path plot;     // reference plot file (kept only when the run writes one)
  std::string name;  // test name: the reference path with '_' for '/'
};

void PrintTo(const GoldenDeck& g, std::ostream* os) { *os << g.deck.string(); }

GoldenDeck goldenDeck(const fs::path& deck) {
  fs::path stem = deck;
  stem.replace_extension();
  const std::string s = stem.generic_string();
  const std::string rel = s.rfind("tests/", 0) == 0 ? s.substr(6) : s;
  GoldenDeck g;
  g.deck = deck;
  g.listing = fs::path("tests/golden") / (rel + ".lst");
  g.plot = fs::path("tests/golden") / (rel + ".plt");
  g.name = rel;
  std::replace_if(
      g.name.begin(), g.name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return g;
}

std::vector<GoldenDeck> goldenDecks() {
  std::vector<GoldenDeck> out;
  for (const char* dir : {"tests/decks", "examples"}) {
    for (const auto& e : fs::recursive_directory_iterator(kSource / dir)) {
      if (e.is_regular_file() && e.path().extension() == ".deck") {
        out.push_back(goldenDeck(fs::relative(e.path(), kSource)));
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const GoldenDeck& a, const GoldenDeck& b) { return a.deck < b.deck; });
  return out;
}

// The heading line of the geometry table, exactly as the listing writes it
// (two adjacent literals, as in the listing-layout table), and the token the
// references keep in its place. The line must match to the byte to become
// the token, so a change of the heading still fails the comparison.
const std::string kGeometryHeading = std::string(33, ' ') +
                                     "- - - STRUCTURE SPECIFI"
                                     "CATION - - -";
const std::string kGeometryHeadingToken = "<geometry heading>";

// A listing line as the references keep it: timing figures masked, the
// geometry heading as its token.
std::string referenceLine(const std::string& line) {
  return line == kGeometryHeading ? kGeometryHeadingToken : testing::untimedLine(line);
}

// The text in the form of the references, line by line; line ends are kept,
// and so is an unterminated last line.
std::string referenceText(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    const bool terminated = end != std::string::npos;
    if (!terminated) end = text.size();
    out += referenceLine(text.substr(start, end - start));
    if (terminated) out += "\r\n";
    start = terminated ? end + 2 : end;
  }
  return out;
}

bool rewriting() {
  const char* w = std::getenv("ZAV_GOLDEN_WRITE");
  return w != nullptr && std::string(w) == "1";
}

// The first line where two texts differ, for the failure message.
std::string firstDifference(const std::string& want, const std::string& got) {
  const auto a = testing::crlfLines(want);
  const auto b = testing::crlfLines(got);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string la = i < a.size() ? a[i] : "<end of listing>";
    const std::string lb = i < b.size() ? b[i] : "<end of listing>";
    if (la != lb) return "line " + std::to_string(i + 1) + ":\n  reference: [" + la + "]\n  now:       [" + lb + "]";
  }
  return "the line ends differ";
}

class Golden : public testing::ZavProcess, public ::testing::WithParamInterface<GoldenDeck> {};

TEST_P(Golden, ListingAndPlotFileAreTheReference) {
  const GoldenDeck& g = GetParam();
  run({(kSource / g.deck).string(), "out.lst"}, "");
  const std::string listing = referenceText(readFile(path("out.lst")));
  const bool plotted = fs::exists(path("PLTDAT.ZAV"));
  const std::string plot = plotted ? readFile(path("PLTDAT.ZAV")) : std::string();

  if (rewriting()) {
    fs::create_directories((kSource / g.listing).parent_path());
    writeFile(kSource / g.listing, listing);
    if (plotted) {
      writeFile(kSource / g.plot, plot);
    } else {
      fs::remove(kSource / g.plot);
    }
    return;
  }

  ASSERT_TRUE(fs::exists(kSource / g.listing))
      << g.deck << " has no reference listing " << g.listing << " (tests/golden/rebaseline writes it)";
  const std::string want = readFile(kSource / g.listing);
  EXPECT_TRUE(listing == want) << g.deck << " listing differs from " << g.listing << ", "
                               << firstDifference(want, listing);
  ASSERT_EQ(plotted, fs::exists(kSource / g.plot))
      << g.deck << (plotted ? " writes a plot file that has no reference " : " no longer writes its plot file ")
      << g.plot;
  if (plotted) {
    EXPECT_TRUE(plot == readFile(kSource / g.plot))
        << g.deck << " plot file differs from " << g.plot << ", " << firstDifference(readFile(kSource / g.plot), plot);
  }
}

// The same deck run in memory through the library gives the same listing,
// plot data and status as the executable.
TEST_P(Golden, LibraryRunIsTheExecutableRun) {
  const GoldenDeck& g = GetParam();
  const auto exe = run({(kSource / g.deck).string(), "out.lst"}, "");
  const auto deck = loadDeck((kSource / g.deck).string());
  ASSERT_TRUE(deck.has_value()) << g.deck;
  const RunResult lib = zav::run(*deck);
  EXPECT_EQ(lib.status, exe.status) << g.deck;
  const std::string want = referenceText(readFile(path("out.lst")));
  const std::string got = referenceText(lib.listing);
  EXPECT_TRUE(got == want) << g.deck << " library listing differs, " << firstDifference(want, got);
  ASSERT_EQ(lib.plotted, fs::exists(path("PLTDAT.ZAV"))) << g.deck;
  if (lib.plotted) {
    EXPECT_TRUE(lib.plot == readFile(path("PLTDAT.ZAV"))) << g.deck;
  }
}

INSTANTIATE_TEST_SUITE_P(Decks, Golden, ::testing::ValuesIn(goldenDecks()),
                         [](const auto& info) { return info.param.name; });

// A reference whose deck is gone is stale: it would hide a deck's removal.
TEST(GoldenReferences, EveryReferenceHasItsDeck) {
  std::vector<fs::path> wanted;
  for (const GoldenDeck& g : goldenDecks()) {
    wanted.push_back(g.listing);
    wanted.push_back(g.plot);
  }
  for (const auto& e : fs::recursive_directory_iterator(kSource / "tests/golden")) {
    const auto ext = e.path().extension();
    if (ext != ".lst" && ext != ".plt") continue;
    const fs::path rel = fs::relative(e.path(), kSource);
    EXPECT_NE(std::find(wanted.begin(), wanted.end(), rel), wanted.end()) << rel << " has no deck";
  }
}

}  // namespace
}  // namespace zav
