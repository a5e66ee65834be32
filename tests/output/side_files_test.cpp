// Side files as the program writes them: each through a checked file under a
// temporary name; none may replace the deck or another output, and a failed
// write fails the run and leaves an older file of that name as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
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
  }
  EXPECT_NE(readFile(path("out.lst")).find("INPUT PARAMETERS"), std::string::npos);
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
