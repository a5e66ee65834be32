// Side files as the program writes them: each through a checked file under a
// temporary name; none may replace the deck or another output, and a failed
// write fails the run and leaves an older file of that name as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/process.hpp"

namespace zav {
namespace {

namespace fs = std::filesystem;
using testing::crlfLines;
using testing::readFile;
using testing::writeFile;
using SideFiles = testing::ZavProcess;

const char* const kDipole = "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nXQ\nEN\n";

// Refused before the run: nothing is written, not even the listing.
TEST_F(SideFiles, NeverReplaceTheDeckOrTheListing) {
  writeFile(path("d.deck"), kDipole);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--json", "d.deck", "d.deck", "out.lst"}, "zav2d: cannot write d.deck: it is the input deck d.deck"},
      {{"--touchstone", "out.lst", "d.deck", "out.lst"}, "zav2d: cannot write out.lst: it is the listing out.lst"},
      {{"--csv", ".", "--json", "impedance.csv", "d.deck", "out.lst"},
       "zav2d: cannot write ./impedance.csv: it is the JSON file impedance.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    const auto r = run(c.args, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(crlfLines(r.err), std::vector<std::string>{c.err});
    EXPECT_EQ(readFile(path("d.deck")), kDipole);
    EXPECT_FALSE(fs::exists(path("out.lst")));
  }
}

// A file-size limit stands for a full disk: the listing of a long wire
// whose currents are not listed fits under it, its JSON document does not.
TEST_F(SideFiles, AFailedWriteKeepsTheOlderFileAndNoTemporary) {
  writeFile(path("w.deck"), "CE\nGW 1 199 0 0 -2 0 0 2 0.001\nGE 0\nEX 0 1 100 0 1\nPT -1\nXQ\nEN\n");
  writeFile(path("out.json"), "OLDER");
  const std::string cmd = "cd '" + dir_.string() + "' && (ulimit -f 64 && trap '' XFSZ && exec '" + ZAV2D_EXE +
                          "' --json out.json w.deck out.lst) </dev/null >console.out 2>console.err";
  const int w = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(w));
  EXPECT_EQ(WEXITSTATUS(w), 1);
  EXPECT_EQ(crlfLines(readFile(path("console.err"))),
            std::vector<std::string>{"zav2d: cannot write out.json: File too large"});
  EXPECT_EQ(readFile(path("out.json")), "OLDER");
  EXPECT_NE(readFile(path("out.lst")).find("INPUT PARAMETERS"), std::string::npos);
  for (const auto& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();
  }
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// The lines of a text whose lines end with LF.
std::vector<std::string> lfLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The rows of a CSV text split at their commas (an empty last field kept).
std::vector<std::vector<std::string>> csvCells(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lfLines(text)) {
    std::vector<std::string> cells(1);
    for (const char c : line) {
      if (c == ',') {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

// The data lines of a Touchstone file (no comment, no option line).
std::vector<std::string> touchstoneData(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : lfLines(text)) {
    if (!line.empty() && line[0] != '!' && line[0] != '#') out.push_back(line);
  }
  return out;
}

// A sweep, then a load and XQ at the sweep's last frequency: the Touchstone
// file and the impedance picture hold the sweep alone; the impedance table
// holds every solution, each with its execution card and sweep.
TEST_F(SideFiles, OneSweepPerFileNeverMixedWithAnotherExecutionCard) {
  writeFile(
      path("mixed.deck"),
      "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 3 0 0 290 10\nEX 0 1 5 0 1\nXQ\nLD 4 1 5 5 50 0\nXQ\nEN\n");
  const auto r = run({"--touchstone", "m.s1p", "--csv", "t", "--plot", "p", "mixed.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto z = csvCells(readFile(path("t/impedance.csv")));
  ASSERT_EQ(z.size(), 5u);
  EXPECT_EQ(z[0][13], "execution");
  EXPECT_EQ(z[0][14], "sweep");
  const std::vector<std::pair<std::string, std::string>> labels = {{"1", "1"}, {"1", "1"}, {"1", "1"}, {"2", ""}};
  for (std::size_t k = 0; k < labels.size(); ++k) {
    EXPECT_EQ(std::make_pair(z[k + 1][13], z[k + 1][14]), labels[k]) << k;
  }
  EXPECT_EQ(z[3][0], z[4][0]);  // the loaded solution is at the sweep's last frequency
  const auto data = touchstoneData(readFile(path("m.s1p")));
  ASSERT_EQ(data.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const std::complex<double> zin(std::stod(z[k + 1][8]), std::stod(z[k + 1][9]));
    const std::complex<double> s = (zin - 50.0) / (zin + 50.0);
    std::istringstream in(data[k]);
    double f = 0, re = 0, im = 0;
    in >> f >> re >> im;
    EXPECT_EQ(f, std::stod(z[k + 1][0])) << k;
    EXPECT_NEAR(re, s.real(), 1e-12) << k;
    EXPECT_NEAR(im, s.imag(), 1e-12) << k;
  }
  EXPECT_TRUE(fs::exists(path("p/impedance.svg")));
  EXPECT_FALSE(fs::exists(path("p/impedance_2.svg")));

  // Two sweeps: the file holds the first and the error stream says so; each
  // sweep has its own pictures.
  writeFile(
      path("two.deck"),
      "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 2 0 0 290 10\nEX 0 1 5 0 1\nXQ\nFR 0 3 0 0 400 10\nXQ\nEN\n");
  const auto two = run({"--touchstone", "two.s1p", "--plot", "q", "two.deck", "out.lst"}, "");
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(touchstoneData(readFile(path("two.s1p"))).size(), 2u);
  EXPECT_EQ(crlfLines(two.err),
            std::vector<std::string>{"zav2d: --touchstone two.s1p holds sweep 1 (the 2 frequencies "
                                     "of the XQ on data card no. 3); the 1 later sweep is not in it"});
  for (const char* picture : {"q/impedance_1.svg", "q/swr_1.svg", "q/impedance_2.svg", "q/swr_2.svg"}) {
    EXPECT_TRUE(fs::exists(path(picture))) << picture;
  }
}

// A run that stops at its second frequency: every side file holds what was
// solved, marked incomplete; the status is the stop's.
TEST_F(SideFiles, ARunThatStopsWritesWhatWasSolvedMarkedIncomplete) {
  const std::string deck = std::string(ZAV_SOURCE_DIR) + "/tests/decks/jobs/failing_mid_sweep.deck";
  const auto r = run({"--json", "f.json", "--csv", "t", "--touchstone", "f.s1p", deck, "out.lst"}, "");
  EXPECT_EQ(r.status, 1);
  const std::string json = readFile(path("f.json"));
  EXPECT_NE(json.find("\"complete\":false"), std::string::npos);
  EXPECT_NE(json.find("\"freq_mhz\":299.8"), std::string::npos);
  const auto z = lfLines(readFile(path("t/impedance.csv")));
  ASSERT_EQ(z.size(), 3u);  // header, the first frequency, the mark
  EXPECT_EQ(z[1].rfind("299.8,", 0), 0u);
  EXPECT_EQ(z[2].rfind("# incomplete: the run stopped: ERROR - THE SOLUTION FOR THE CURRENTS IS NOT FINITE", 0), 0u);
  const std::string s1p = readFile(path("f.s1p"));
  EXPECT_NE(s1p.find("\n! incomplete: the run stopped: ERROR"), std::string::npos) << s1p;
  EXPECT_EQ(touchstoneData(s1p).size(), 1u);
}

// Every output is tried before the run: one that cannot be written stops
// it at once, before the listing is made.
TEST_F(SideFiles, AnOutputThatCannotBeWrittenIsFoundBeforeTheRun) {
  writeFile(path("d.deck"), kDipole);
  const auto r = run({"--json", "/nonexistent_zav/y.json", "d.deck", "out.lst"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(crlfLines(r.err),
            std::vector<std::string>{"zav2d: cannot write /nonexistent_zav/y.json: No such file or directory"});
  EXPECT_FALSE(fs::exists(path("out.lst")));
}

// Only the tables the run has rows for are written; each pattern's rows
// carry its number.
TEST_F(SideFiles, CsvTablesOnlyWhenAskedForEachPatternNumbered) {
  writeFile(path("cuts.deck"),
            "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nRP 0 3 1 0 0 0 45\nRP 0 1 2 0 90 0 0 90\nEN\n");
  const auto r = run({"--csv", "t", "cuts.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> tables;
  for (const auto& e : fs::directory_iterator(path("t"))) tables.push_back(e.path().filename().string());
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables, (std::vector<std::string>{"currents.csv", "impedance.csv", "patterns.csv", "power_budget.csv"}));
  const auto p = csvCells(readFile(path("t/patterns.csv")));
  std::vector<std::string> numbers;
  for (std::size_t k = 1; k < p.size(); ++k) numbers.push_back(p[k].back());
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "1", "1", "2", "2"}));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // (their shadow memory needs terabytes)
// The JSON document and the CSV tables are written as the records arrive:
// a pattern of 251001 directions (about 1 GB as a document built whole)
// runs under a limit of 700 MB of address space.
TEST_F(SideFiles, ALargePatternIsWrittenWithoutHoldingItsDocument) {
  writeFile(path("big.deck"),
            "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nRP 0 501 501 0 0 0 0.36 0.72\nEN\n");
  const std::string cmd = "cd '" + dir_.string() + "' && (ulimit -v 700000 && exec '" + ZAV2D_EXE +
                          "' --json big.json --csv t big.deck out.lst) </dev/null >console.out 2>console.err";
  const int w = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(w));
  EXPECT_EQ(WEXITSTATUS(w), 0) << readFile(path("console.err"));
  const std::string json = readFile(path("big.json"));
  std::size_t directions = 0;
  for (std::size_t at = json.find("\"total_db\""); at != std::string::npos; at = json.find("\"total_db\"", at + 1)) {
    ++directions;
  }
  EXPECT_EQ(directions, 501u * 501u);
  EXPECT_EQ(json.substr(json.size() - 2), "}\n");
  EXPECT_EQ(lfLines(readFile(path("t/patterns.csv"))).size(), 1u + 501u * 501u);
}
#endif

}  // namespace
}  // namespace zav
