// zav2d as a process: start-up text, prompts, file errors, exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace zav {
namespace {

using testing::crlfLines;
using testing::readFile;
using testing::writeFile;
using Program = testing::ZavProcess;

// Runs zav2d as a child process in a scratch directory and checks what a user sees: the console
// text, the error stream, the exit status and the files it leaves. Each test writes a deck if it
// needs one, calls run with the arguments and the text for standard input, then compares the
// results. The first tests follow the dialogue that asks for file names. Two parameterized suites
// then take their cases from tables, one for how a deck ends and one for command lines. Statuses
// seen here are 0 for a normal end, 1 for a run that failed or never started, and 2 for a refused
// command line.
constexpr std::size_t kStartupLines = 18;

// Gives a name exactly the width the console and listing use for it: resize fills short text with
// blanks up to 80 and would also cut longer text to 80.
std::string pad80(std::string s) {
  s.resize(80, ' ');
  return s;
}

// The smallest deck these tests run to a normal end; it asks for no frequency, so the end line
// reports 0 frequencies.
const char* const kDeck = "CE\nGE\nEN\n";

// The console lines after the start-up text, without the end line.
std::vector<std::string> afterStartup(const std::string& out) {
  const std::vector<std::string> l = crlfLines(testing::withoutEndLine(out));
  // With fewer than 18 lines the iterator below would pass the end. The marker makes the caller's
  // comparison fail with a readable text instead. Exactly 18 lines give an empty vector.
  if (l.size() < kStartupLines) return {"(start-up text missing)"};
  return {l.begin() + kStartupLines, l.end()};
}

TEST_F(Program, StartupTextThenOneEmptyRecord) {
  writeFile(path("deck.dat"), kDeck);
  const auto r = run({"deck.dat", "out.lst"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> l = crlfLines(r.out);
  // The 18 start-up lines, one empty record and the end line make 20; the indices used below rely
  // on this count.
  ASSERT_EQ(l.size(), kStartupLines + 2) << r.out;
  // The first 67 characters end at the word "time"; the figure after it changes from run to run.
  EXPECT_EQ(l.back().substr(0, 67), "zav2d: listing out.lst written; 0 frequencies, 0 warnings, run time");
  // Empty records around three, one and three credits lines, then the limits.
  for (std::size_t k : {0, 4, 6, 10, 17, 18}) EXPECT_EQ(l[k], "") << k;
  for (std::size_t k : {1, 2, 3, 5, 7, 8, 9}) {
    EXPECT_EQ(l[k].substr(0, 1), " ") << k;
    EXPECT_GT(l[k].size(), 1u) << k;
  }
  // Indices 11 to 16 are the six limits, between the empty records 10 and 17.
  const std::vector<std::string> limits(l.begin() + 11, l.begin() + 17);
  EXPECT_EQ(limits, (std::vector<std::string>{" maxMAT=        7500", " maxSEG=       30000", " maxLD=         3000",
                                              " maxEX=          256", " maxTL=          256", " maxJ=           361"}));
  // The credits lines are joined so that a word may stand on any of them; the newline keeps a
  // match from running across two lines.
  std::string credits;
  for (std::size_t k = 1; k < 10; ++k) credits += l[k] + "\n";
  for (const char* word : {"ZAVORAN", "ZAV-2D", "double precision", ZAV_VERSION, ZAV_COMPILER}) {
    EXPECT_NE(credits.find(word), std::string::npos) << word;
  }
  EXPECT_TRUE(std::filesystem::exists(path("out.lst")));
}

TEST_F(Program, OneArgumentAsksForTheListing) {
  writeFile(path("deck.dat"), kDeck);
  const auto r = run({"deck.dat"}, "out.lst\n");
  EXPECT_EQ(r.status, 0);
  // A listing name that was not given is reported as 80 blanks, and then the prompt follows.
  EXPECT_EQ(afterStartup(r.out), (std::vector<std::string>{" Error opening output-file:" + std::string(80, ' '),
                                                           " ENTER NAME OF OUTPUT FILE >"}));
  EXPECT_NE(readFile(path("out.lst")).find(" RUN TIME ="), std::string::npos);
}

TEST_F(Program, MissingDeckOnTheCommandLineAsksForTheDeck) {
  writeFile(path("deck.dat"), kDeck);
  // The first console line is a second bad name, so the deck prompt must repeat; only then is
  // deck.dat accepted.
  const auto r = run({"nosuch.deck", "x.lst"}, "nosuch.too\ndeck.dat\nout.lst\n");
  EXPECT_EQ(r.status, 0);
  // A prompt ends without a line break and piped answers are not echoed, so the next message
  // continues on the prompt's line.
  EXPECT_EQ(afterStartup(r.out),
            (std::vector<std::string>{" Error opening input-file:" + pad80("nosuch.deck"),
                                      " ENTER NAME OF INPUT FILE > Error opening input-file:" + pad80("nosuch.too"),
                                      " ENTER NAME OF INPUT FILE > ENTER NAME OF OUTPUT FILE >"}));
  // Once the deck named beside it fails, the listing name from the command line is dropped: x.lst
  // must not appear, and the name typed at the prompt is used.
  EXPECT_FALSE(std::filesystem::exists(path("x.lst")));
  EXPECT_TRUE(std::filesystem::exists(path("out.lst")));
}

TEST_F(Program, ListingThatCannotBeCreatedIsAskedForAgain) {
  writeFile(path("deck.dat"), kDeck);
  std::filesystem::create_directory(path("sub"));
  // A name is used whole, however long; the console line and the error
  // stream name the file and the reason.
  const std::string longName = std::string(80, 'L') + "TAIL";
  // The directory sub is refused twice, once from the command line and once from the console,
  // before the 84-character name is accepted.
  const auto r = run({"deck.dat", "sub"}, "sub\n" + longName + "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(afterStartup(r.out),
            (std::vector<std::string>{" Error opening output-file:" + pad80("sub"),
                                      " ENTER NAME OF OUTPUT FILE > Error opening output-file:" + pad80("sub"),
                                      " ENTER NAME OF OUTPUT FILE >"}));
  EXPECT_EQ(crlfLines(r.err), (std::vector<std::string>{"zav2d: cannot open the listing sub: Is a directory",
                                                        "zav2d: cannot open the listing sub: Is a directory"}));
  EXPECT_TRUE(std::filesystem::exists(path(longName)));
  // A name cut at 80 characters would have created this file instead.
  EXPECT_FALSE(std::filesystem::exists(path(std::string(80, 'L'))));
}

TEST_F(Program, EndOfConsoleInputAtTheDeckPromptEndsSilently) {
  const auto r = run({}, "");
  EXPECT_EQ(r.status, 1);  // nothing was run
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(afterStartup(r.out), (std::vector<std::string>{" ENTER NAME OF INPUT FILE >"}));
}

TEST_F(Program, EndOfConsoleInputAtTheListingPromptAsksForTheDeckAgain) {
  writeFile(path("deck.dat"), kDeck);
  const auto r = run({}, "deck.dat\n");
  EXPECT_EQ(r.status, 1);
  // Input ends at the listing prompt, which leads back to the deck prompt; input ends there too,
  // and the program stops. All three prompts share one line.
  EXPECT_EQ(
      afterStartup(r.out),
      (std::vector<std::string>{" ENTER NAME OF INPUT FILE > ENTER NAME OF OUTPUT FILE > ENTER NAME OF INPUT FILE >"}));
  // No listing was created.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    // Files whose names begin with "console." are allowed beside the deck; any other name would be
    // output of the run.
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "deck.dat" || name.rfind("console.", 0) == 0) << name;
  }
}

TEST_F(Program, CrLfConsoleAnswers) {
  writeFile(path("deck.dat"), kDeck);
  // A carriage return kept in the answer would make the names "deck.dat\r" and "out.lst\r", and
  // out.lst would not be found below.
  const auto r = run({}, "deck.dat\r\nout.lst\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::filesystem::exists(path("out.lst")));
}

struct StatusCase {
  const char* name;
  std::string deck;
  int status;
  // Compared with the whole error stream, so "" demands that nothing was written there.
  std::string err;
  std::vector<std::string> listingTail;  // last lines of the listing
};

// The fixture already derives from the GoogleTest test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second test base.
class ExitStatus : public Program, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExitStatus, OfTheRun) {
  const StatusCase& c = GetParam();
  writeFile(path("deck.dat"), c.deck);
  const auto r = run({"deck.dat", "out.lst"}, "");
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  std::vector<std::string> l = crlfLines(readFile(path("out.lst")));
  ASSERT_GE(l.size(), c.listingTail.size());
  // Keeps only as many last lines as the case lists. The size check above must come first, or the
  // end of the erased range would lie before the beginning.
  l.erase(l.begin(), l.end() - static_cast<long>(c.listingTail.size()));
  // Cuts the run time line to its 11 fixed characters, " RUN TIME =", because the time itself
  // varies.
  if (!l.empty() && l.back().rfind(" RUN TIME =", 0) == 0) l.back() = l.back().substr(0, 11);
  EXPECT_EQ(l, c.listingTail);
}

const StatusCase kStatus[] = {
    {"normal_end", "CE\nGE\nFR 0 1 0 0 10\nEN\n", 0, "", {"", " RUN TIME ="}},
    {"end_of_deck_is_EN", "CE\nGE\nFR 0 1 0 0 10\n", 0, "", {"", " RUN TIME ="}},
    {"empty_deck", "", 0, "", {"", " RUN TIME ="}},
    {"crlf_deck",
     "CE\r\nGE\r\nFR 0 1 0 0 10\r\nEN\r\n",
     0,
     "",
     {" ***** DATA CARD NO.  2   EN   0     0     0     0  0.00000E+00  0.00000E+00  0.00000E+00  "
      "0.00000E+00  0.00000E+00  0.00000E+00",
      "", " RUN TIME ="}},
    {"card_error",
     "CE\nGE\nFR 0 1 0 0 1E999\n",
     1,
     "STOP CARD ERROR\r\nzav2d: deck.dat:3: ***** CARD ERROR - INVALID NUMBER AT REAL POSITION 1\r\n"
     "zav2d: deck.dat:3: the card: FR 0 1 0 0 1E999\r\n",
     {"", "", " ***** CARD ERROR - INVALID NUMBER AT REAL POSITION 1",
      " ***** TEXT -->  " + pad80("FR 0 1 0 0 1E999")}},
    {"error_stop",
     "CE\nGE\nZZ\n",
     1,
     "zav2d: deck.dat:3: FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION\r\nzav2d: deck.dat:3: the card: ZZ\r\n"
     "zav2d: deck.dat:3: hint: 'ZZ' is not a control card; the control cards are CP EK EN EX FR GD GN KH LD NE NH NT "
     "NX PL PQ PT RP TL WG XQ\r\n",
     {"", "", "", "          FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION"}},
    {"one_blank_line",
     "\n",
     1,
     "zav2d: deck.dat:1: INCORRECT LABEL FOR A COMMENT CARD\r\nzav2d: deck.dat:1: the card: (a blank line)\r\n"
     "zav2d: deck.dat:1: hint: the card is a blank line, which reads as a comment card with every field 0; remove "
     "it\r\n",
     {std::string(101, ' '), "", "", "", "          INCORRECT LABEL FOR A COMMENT CARD"}},
    {"binary_deck",
     std::string("CE\0\x80\xff\nGE\n\0\0 1\n", 14),
     1,
     "zav2d: deck.dat:3: FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION\r\nzav2d: deck.dat:3: the card: \\x00\\x00 1\r\n"
     "zav2d: deck.dat:3: hint: '\\x00\\x00' is not a control card; the control cards are CP EK EN EX FR GD GN KH LD "
     "NE NH NT NX PL PQ PT RP TL WG XQ\r\n",
     {"", "", "", "          FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION"}},
};

// The case name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Program, ExitStatus, ::testing::ValuesIn(kStatus),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Program, EmptyDeckListsOnlyTheRunTime) {
  writeFile(path("deck.dat"), "");
  EXPECT_EQ(run({"deck.dat", "out.lst"}, "").status, 0);
  const std::vector<std::string> l = crlfLines(readFile(path("out.lst")));
  // The table case for an empty deck compares just the last two lines; this count shows that
  // nothing precedes them.
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1].substr(0, 11), " RUN TIME =");
}

// Command lines and what they give: exit status, a text the console or the
// error stream must hold, and whether the deck ran (out.lst written).
struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;  // a text the console must hold ("" for an empty console)
  std::string err;  // a text the error stream must hold ("" for an empty one)
  bool ran;
};

class CommandLine : public Program, public ::testing::WithParamInterface<CommandCase> {};

// The deck is written for every case, so a missing out.lst means the command line kept the run
// from happening, not that the deck was absent.
TEST_P(CommandLine, Gives) {
  const CommandCase& c = GetParam();
  writeFile(path("deck.dat"), kDeck);
  const auto r = run(c.args, "");
  EXPECT_EQ(r.status, c.status);
  if (c.out.empty()) {
    EXPECT_EQ(r.out, "");
  } else {
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
  if (c.err.empty()) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_EQ(std::filesystem::exists(path("out.lst")), c.ran);
}

// Stops before the run time, which varies. The quiet cases expect this text as well: the end line
// stays under -q. Must be defined above kCommands, which copies it during start-up initialization.
const std::string kEnd = "zav2d: listing out.lst written; 0 frequencies, 0 warnings, run time ";

// The version and compiler macros are string literals joined to their neighbours at compile time.
// An empty value after "--threads=" leaves two blanks after "got", unlike a missing value, which
// is reported as "nothing".
const CommandCase kCommands[] = {
    {"help", {"--help"}, 0, "usage: zav2d [OPTIONS] [DECK [LISTING]]", "", false},
    {"help_short", {"-h"}, 0, "      --threads N   run the fill, the factorization, the patterns and", "", false},
    {"version", {"--version"}, 0, "zav2d (ZAVORAN) " ZAV_VERSION ", built with " ZAV_COMPILER, "", false},
    {"version_short", {"-V"}, 0, "zav2d (ZAVORAN) " ZAV_VERSION, "", false},
    {"threads_separate", {"--threads", "2", "deck.dat", "out.lst"}, 0, kEnd, "", true},
    {"threads_equals", {"--threads=2", "deck.dat", "out.lst"}, 0, kEnd, "", true},
    {"quiet", {"-q", "deck.dat", "out.lst"}, 0, kEnd, "", true},
    {"options_after_files", {"deck.dat", "out.lst", "--quiet"}, 0, kEnd, "", true},
    {"unknown", {"--frobnicate", "deck.dat", "out.lst"}, 2, "", "zav2d: unknown option --frobnicate", false},
    {"unknown_short", {"-x"}, 2, "", "zav2d: unknown option -x", false},
    {"short_options_not_bundled", {"-hV"}, 2, "", "zav2d: unknown option -hV", false},
    {"flag_with_value", {"--quiet=yes", "deck.dat", "out.lst"}, 2, "", "zav2d: --quiet takes no value", false},
    {"value_missing",
     {"--threads"},
     2,
     "",
     "zav2d: --threads needs a number of threads from 1 to 256, got nothing",
     false},
    {"value_empty", {"--threads=", "deck.dat", "out.lst"}, 2, "", "from 1 to 256, got  (zav2d --help", false},
    {"surplus_argument",
     {"deck.dat", "out.lst", "extra"},
     2,
     "",
     "zav2d: too many arguments: extra (a deck and a listing at most)",
     false},
    {"dash_dash_ends_options", {"--", "deck.dat", "out.lst"}, 0, kEnd, "", true},
};

INSTANTIATE_TEST_SUITE_P(Program, CommandLine, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// A thread count must be a whole number 1..256 right after --threads; any
// other is refused like an unknown option, before a deck is asked for.
TEST_F(Program, ThreadCountMustBeAWholeNumberFromOneTo256) {
  for (const char* n : {"0", "257", "-2", "4x", "", "1.5", "99999999999", "--help"}) {
    SCOPED_TRACE(n);
    const auto bad = run({"--threads", n, "deck.dat", "out.lst"}, "");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("zav2d: --threads needs a number of threads from 1 to 256, got " + std::string(n)),
              std::string::npos)
        << bad.err;
    EXPECT_EQ(bad.out, "");
    EXPECT_FALSE(std::filesystem::exists(path("out.lst")));
  }
  writeFile(path("deck.dat"), "");
  for (const char* n : {"1", "256"}) {
    EXPECT_EQ(run({"--threads", n, "deck.dat", "out.lst"}, "").status, 0) << n;
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // (their shadow memory needs terabytes)
// Under a limit of 1 GB of address space a solve runs and the process ends:
// the BLAS starts no threads of its own (a threaded build fails to create
// them there, or leaves them spinning so that the process never exits).
TEST_F(Program, RunsToTheEndUnderALimitOfAddressSpace) {
  writeFile(path("deck.dat"), readFile(std::filesystem::path(ZAV_SOURCE_DIR) / "examples" / "dipole.deck"));
  const auto r = run({"deck.dat", "out.lst"}, "", "ulimit -v 1000000 && timeout 60");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(readFile(path("out.lst")).find("INPUT PARAMETERS"), std::string::npos);
}

// Under a limit of address space too small for the run, what cannot be
// held ends the run with status 1 and its name on the error stream, never
// with an abort (the run's state and the thread stacks used to end in
// std::bad_alloc or std::system_error, status 134). The limits lie well
// inside each case's range on this system: the program loads in less than
// 12 MB, its state takes 8 MiB more, 63 thread stacks 504 MiB.
TEST_F(Program, WhatCannotBeHeldIsNamedUnderALimitOfAddressSpace) {
  struct Case {
    const char* name;
    const char* limit_kb;
    std::vector<std::string> args;
    const char* deck;
    const char* said;
  };
  const std::string dipole = "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nXQ\nEN\n";
  // A pattern of many directions: its loop runs on the pool.
  const std::string pattern = "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nRP 0 91 120 1000 0 0 2 3\nEN\n";
  const std::string wire = "CE\nGW 1 2000 0 0 -50 0 0 50 0.001\nGE 0\nEX 0 1 1000 0 1\nXQ\nEN\n";
  const Case cases[] = {
      {"the state", "14000", {"--threads", "1"}, dipole.c_str(), "zav2d: out of memory: cannot hold the run's state"},
      {"the thread stacks",
       "200000",
       {"--threads", "64"},
       pattern.c_str(),
       "zav2d: out of memory: cannot hold the stacks of 63 threads (--threads 64"},
      {"the matrix area",
       "80000",
       {"--threads", "1", "--core", "4000000"},
       wire.c_str(),
       "CANNOT ALLOCATE THE MATRIX AREA OF    4000000 COMPLEX ENTRIES"},
  };
  for (const Case& c : cases) {
    writeFile(path("deck.dat"), c.deck);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"deck.dat", "out.lst"});
    const auto r = run(args, "", std::string("ulimit -v ") + c.limit_kb + " && timeout 60");
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << c.name;
  }
}

// A pattern of 1e8 directions cannot fit under 2 GB: refused at its card
// with the memory it needs, at once.
TEST_F(Program, APatternBeyondTheMemoryIsRefusedAtItsCard) {
  writeFile(path("deck.dat"), "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nRP 0 10000 10000\nEN\n");
  const auto r = run({"deck.dat", "out.lst"}, "", "ulimit -v 2000000 && timeout 60");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR - THE RP CARD ASKS FOR 1.00000E+08 DIRECTIONS - THEIR TABLE NEEDS 2.40000E+10 BYTES,"
                       " MORE THAN THE"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(readFile(path("out.lst")).find("RADIATION PATTERNS"), std::string::npos);
}
#endif

}  // namespace
}  // namespace zav

namespace zav {
namespace {

using Console = testing::ZavProcess;

// The end line counts the frequencies of each structure: two structures
// of 3 and 4 frequencies, three of them the same, solved 7 (it said 4),
// serially and with the frequencies shared out.
TEST_F(Console, CountsTheFrequenciesOfEveryStructure) {
  const std::string structure = "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\n";
  testing::writeFile(path("two.deck"),
                     structure + "FR 0 3 0 0 100 10\nXQ\nNX\n" + structure + "FR 0 4 0 0 100 10\nXQ\nEN\n");
  for (const char* jobs : {"1", "3"}) {
    const auto r = run({"--jobs", jobs, "two.deck", "out.lst"}, "");
    EXPECT_EQ(r.status, 0) << jobs;
    EXPECT_NE(r.out.find("written; 7 frequencies, 0 warnings"), std::string::npos) << jobs << ": " << r.out;
  }
}

// A console that cannot be written (standard output on a full device) is
// an output lost: the run ends with status 1 and says why on the error
// stream, as for any other file; the listing is still written.
TEST_F(Console, LostConsoleTextFailsTheRun) {
  testing::writeFile(path("in.deck"), "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nXQ\nEN\n");
  for (const char* jobs : {"1", "2"}) {
    const std::string cmd = "cd '" + path("").string() + "' && '" + ZAV2D_EXE + "' --jobs " + jobs +
                            " in.deck out.lst </dev/null >/dev/full 2>err.txt";
    const int w = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(w));
    EXPECT_EQ(WEXITSTATUS(w), 1) << jobs;
    EXPECT_NE(testing::readFile(path("err.txt")).find("zav2d: cannot write the console (standard output): No space"),
              std::string::npos)
        << jobs;
    EXPECT_NE(testing::readFile(path("out.lst")).find("RUN TIME"), std::string::npos) << jobs;
  }
}

}  // namespace
}  // namespace zav
