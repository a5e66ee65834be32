// zav2d as a process and its files: failed writes stop the run with the
// file's name and the reason, no output replaces the deck or another output,
// names are used whole, and a failed open says why.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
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
using Files = testing::ZavProcess;

const char* const kDipole = "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nXQ\nEN\n";
const char* const kDipoleWithPlot = "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nPL 1 1 0 0\nEX 0 1 5 0 1\nXQ\nEN\n";

// The last line of a listing that holds more than blanks.
std::string lastLine(const std::string& listing) {
  const auto lines = crlfLines(listing);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->find_first_not_of(' ') != std::string::npos) return *it;
  }
  return {};
}

TEST_F(Files, ListingOnAFullDeviceStopsWithTheReason) {
  writeFile(path("d.deck"), kDipole);
  const auto r = run({"d.deck", "/dev/full"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(crlfLines(r.err), std::vector<std::string>{"zav2d: cannot write /dev/full: No space left on device"});
}

TEST_F(Files, PlotFileOnAFullDeviceStopsInTheListing) {
  writeFile(path("d.deck"), kDipoleWithPlot);
  fs::create_symlink("/dev/full", path("PLTDAT.ZAV"));
  const auto r = run({"d.deck", "out.lst"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(crlfLines(r.err), std::vector<std::string>{"zav2d: cannot write PLTDAT.ZAV: No space left on device"});
  EXPECT_EQ(lastLine(readFile(path("out.lst"))),
            "          ERROR - WRITING THE FILE PLTDAT.ZAV FAILED - No space left on device");
}

// A file-size limit stands for a full disk: the listing is cut wherever the
// limit falls, and the run says so instead of ending with status 0.
TEST_F(Files, ListingCutByAFileSizeLimitStops) {
  fs::copy_file(fs::path(ZAV_SOURCE_DIR) / "examples/fields_and_plot.deck", path("f.deck"));
  const std::string cmd = "cd '" + dir_.string() + "' && (ulimit -f 16 && trap '' XFSZ && exec '" + ZAV2D_EXE +
                          "' f.deck out.lst) </dev/null >console.out 2>console.err";
  const int w = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(w));
  EXPECT_EQ(WEXITSTATUS(w), 1);
  EXPECT_EQ(crlfLines(readFile(path("console.err"))),
            std::vector<std::string>{"zav2d: cannot write out.lst: File too large"});
  // dash counts the limit in 512-byte blocks, bash in 1024-byte ones.
  const auto size = fs::file_size(path("out.lst"));
  EXPECT_TRUE(size == 8192 || size == 16384) << size;
}

// An output with the name of the deck, or of another output, is refused
// before anything is created or truncated; symbolic links and hard links
// count as the file they lead to.
TEST_F(Files, OutputThatIsTheDeckOrAnotherOutputIsRefused) {
  struct Case {
    const char* what;
    const char* deckName;
    const char* deckText;
    std::vector<std::string> args;
    const char* link;  // a symbolic link made to the deck first, or null
    const char* hard;  // a hard link made to the deck first, or null
    int status;
    std::vector<std::string> err;  // the lines of the error stream
    std::string last;              // the last line of the listing out.lst, when there is one
  };
  const std::vector<Case> cases = {
      {"listing named as the deck",
       "d.deck",
       kDipole,
       {"d.deck", "d.deck"},
       nullptr,
       nullptr,
       1,
       {"zav2d: cannot open the listing d.deck: it is the input deck d.deck"},
       ""},
      {"listing through a symbolic link",
       "d.deck",
       kDipole,
       {"d.deck", "l.lst"},
       "l.lst",
       nullptr,
       1,
       {"zav2d: cannot open the listing l.lst: it is the input deck d.deck"},
       ""},
      {"listing through a hard link",
       "d.deck",
       kDipole,
       {"d.deck", "h.lst"},
       nullptr,
       "h.lst",
       1,
       {"zav2d: cannot open the listing h.lst: it is the input deck d.deck"},
       ""},
      {"deck named as the plot file",
       "PLTDAT.ZAV",
       kDipoleWithPlot,
       {"PLTDAT.ZAV", "out.lst"},
       nullptr,
       nullptr,
       1,
       {"zav2d: cannot write the plot file PLTDAT.ZAV of the PL card: it is the input deck PLTDAT.ZAV"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // a fresh directory for each case
    writeFile(path(c.deckName), c.deckText);
    if (c.link != nullptr) fs::create_symlink(c.deckName, path(c.link));
    if (c.hard != nullptr) fs::create_hard_link(path(c.deckName), path(c.hard));
    const auto r = run(c.args, "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(crlfLines(r.err), c.err);
    EXPECT_EQ(readFile(path(c.deckName)), c.deckText);  // the deck is untouched
    if (!c.last.empty()) {
      EXPECT_EQ(lastLine(readFile(path("out.lst"))), c.last);
    }
  }

  // A listing named PLTDAT.ZAV in a deck with a PL card: refused before
  // the run, an older file of that name untouched.
  SetUp();
  writeFile(path("d.deck"), kDipoleWithPlot);
  writeFile(path("PLTDAT.ZAV"), "OLDER");
  const auto r = run({"d.deck", "PLTDAT.ZAV"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(crlfLines(r.err),
            std::vector<std::string>{
                "zav2d: cannot write the plot file PLTDAT.ZAV of the PL card: it is the listing PLTDAT.ZAV"});
  EXPECT_EQ(readFile(path("PLTDAT.ZAV")), "OLDER");
}

// Names from the command line are used whole: a deck whose first 80
// characters name another file reads its own text, and a long listing name
// creates that file and no other.
TEST_F(Files, LongNamesAreUsedWhole) {
  fs::create_directory(path("longdir"));
  const std::string deck = "longdir/" + std::string(90, 'd');
  const std::string listing = "longdir/" + std::string(90, 'a') + ".lst";
  writeFile(path(deck), kDipole);
  writeFile(path(deck.substr(0, 80)), "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 100\nXQ\nEN\n");
  const auto r = run({deck, listing}, "");
  EXPECT_EQ(r.status, 0);
  const std::string text = readFile(path(listing));
  EXPECT_NE(text.find("FREQUENCY= 2.9980E+02 MHZ"), std::string::npos);  // the deck named, not its cut name
  std::vector<std::string> made;
  for (const auto& e : fs::directory_iterator(path("longdir"))) made.push_back(e.path().filename().string());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made,
            (std::vector<std::string>{std::string(90, 'a') + ".lst", std::string(72, 'd'), std::string(90, 'd')}));
}

// A deck that cannot be opened: the console line of the prompts, and the
// reason on the error stream.
TEST_F(Files, FailedOpenNamesTheReason) {
  fs::create_directory(path("dir.deck"));
  const auto r = run({"nosuch.deck", "x.lst"}, "dir.deck\n");
  EXPECT_EQ(r.status, 1);  // console input ends at the deck prompt
  EXPECT_EQ(crlfLines(r.err),
            (std::vector<std::string>{"zav2d: cannot open the input deck nosuch.deck: No such file or directory",
                                      "zav2d: cannot open the input deck dir.deck: Is a directory"}));
  if (::geteuid() != 0) {  // the superuser reads any file
    writeFile(path("locked.deck"), kDipole);
    fs::permissions(path("locked.deck"), fs::perms::none);
    const auto p = run({"locked.deck", "x.lst"}, "");
    EXPECT_EQ(crlfLines(p.err),
              std::vector<std::string>{"zav2d: cannot open the input deck locked.deck: Permission denied"});
  }
  EXPECT_FALSE(fs::exists(path("x.lst")));
}

// The NGF file of a WG card is an output like the others: never the deck,
// the listing, the plot file or a side file (refused before anything is
// written); through a symbolic link it replaces the file the link leads to,
// and a replaced file keeps its mode.
TEST_F(Files, WgNamesAreCheckedAgainstTheRunsOtherFiles) {
  const std::string wire = "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\n";
  struct Case {
    const char* what;
    const char* deckName;
    std::string deckText;
    std::vector<std::string> args;
    const char* err;
  };
  const Case cases[] = {
      {"the listing",
       "d.deck",
       wire + "WG 0 OUT.LST\nEN\n",
       {"d.deck", "OUT.LST"},
       "zav2d: cannot write the NGF file OUT.LST of the WG card on line 4: it is the listing OUT.LST"},
      {"the deck",
       "WGSELF.DECK",
       wire + "WG 0 WGSELF.DECK\nEN\n",
       {"WGSELF.DECK", "out.lst"},
       "zav2d: cannot write the NGF file WGSELF.DECK of the WG card on line 4: it is the input deck WGSELF.DECK"},
      {"the plot file",
       "d.deck",
       wire + "PL 1 1 0 0\nEX 0 1 5 0 1\nXQ\nWG 0 PLTDAT.ZAV\nEN\n",
       {"d.deck", "out.lst"},
       "zav2d: cannot write the plot file PLTDAT.ZAV of the PL card: it is the NGF file PLTDAT.ZAV"},
      {"the JSON file",
       "d.deck",
       wire + "WG 0 X.NGF\nEN\n",
       {"--json", "X.NGF", "d.deck", "out.lst"},
       "zav2d: cannot write X.NGF: it is the NGF file X.NGF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    writeFile(path(c.deckName), c.deckText);
    for (const char* older : {"OUT.LST", "PLTDAT.ZAV", "X.NGF"}) writeFile(path(older), "OLDER");
    const auto r = run(c.args, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(crlfLines(r.err), std::vector<std::string>{c.err});
    EXPECT_EQ(readFile(path(c.deckName)), c.deckText);
    for (const char* older : {"OUT.LST", "PLTDAT.ZAV", "X.NGF"}) EXPECT_EQ(readFile(path(older)), "OLDER") << older;
    EXPECT_FALSE(fs::exists(path("out.lst")));
  }

  SetUp();
  fs::create_directory(path("real"));
  writeFile(path("real/target.ngf"), "OLDER");
  fs::permissions(path("real/target.ngf"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/target.ngf", path("LINK.NGF"));
  writeFile(path("d.deck"), wire + "WG 0 link.ngf\nEN\n");
  const auto r = run({"d.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(path("LINK.NGF")));
  EXPECT_GT(fs::file_size(path("real/target.ngf")), 100u);
  EXPECT_EQ(fs::status(path("real/target.ngf")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A run ended by SIGTERM or SIGINT while it writes its side files and its
// plot file leaves no temporary file, and the older files of those names
// as they were.
TEST_F(Files, ASignalLeavesNoTemporaryAndTheOlderFiles) {
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    SetUp();
    writeFile(path("long.deck"),
              "CE\nGW 1 400 0 0 -5 0 0 5 0.001\nGE 0\nFR 0 400 0 0 100 0.5\nEX 0 1 200 0 1\nPL 1 0 0 0\nXQ\nEN\n");
    writeFile(path("PLTDAT.ZAV"), "OLDER");
    fs::create_directory(path("t"));
    writeFile(path("t/currents.csv"), "OLDER");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execl(ZAV2D_EXE, ZAV2D_EXE, "--csv", "t", "long.deck", "out.lst", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Stopped once it has listed a few frequencies: the CSV rows and the
    // plot data of those are being written.
    for (int wait = 0; wait < 3000; ++wait) {
      const std::string l = readFile(path("out.lst"));
      std::size_t n = 0;
      for (std::size_t at = l.find("FREQUENCY="); at != std::string::npos; at = l.find("FREQUENCY=", at + 1)) ++n;
      if (n >= 3) break;
      ::usleep(10000);
    }
    ::kill(child, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readFile(path("PLTDAT.ZAV")), "OLDER");
    EXPECT_EQ(readFile(path("t/currents.csv")), "OLDER");
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) left.push_back(e.path().lexically_relative(dir_));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"PLTDAT.ZAV", "long.deck", "out.lst", "t", "t/currents.csv"}));
  }
}

}  // namespace
}  // namespace zav
