// zav2d with its matrix on files: the options that set the capacity and the
// scratch directory, and no matrix file left behind after a normal end, an
// error stop, a refused write or a SIGTERM in the middle of the
// factorization.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/process.hpp"

namespace zav {
namespace {

using testing::crlfLines;
using testing::readFile;
using testing::writeFile;

// A straight wire of n segments fed at its centre.
std::string wireDeck(int n, const std::string& more = "") {
  return "CM a wire of " + std::to_string(n) + " segments\nCE\nGW 1 " + std::to_string(n) +
         " 0 0 -0.5 0 0 0.5 0.001\nGE 0\nEX 0 1 " + std::to_string(n / 2 + 1) + " 0 1\nXQ\n" + more + "EN\n";
}

class MatrixFilesProcess : public testing::ZavProcess {
 protected:
  void SetUp() override {
    ZavProcess::SetUp();
    std::filesystem::create_directories(scratch());
  }
  std::filesystem::path scratch() const { return path("scratch"); }
  bool scratchEmpty() const { return std::filesystem::is_empty(scratch()); }
  std::vector<std::string> listing() const { return crlfLines(readFile(path("out.lst"))); }
  static bool has(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(MatrixFilesProcess, CoreSetsTheCapacityShownInTheLimits) {
  writeFile(path("deck.dat"), wireDeck(30));
  const auto r = run({"--core", "400", "--scratch", scratch().string(), "deck.dat", "out.lst"}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" maxMAT=          20\r\n"), std::string::npos) << r.out;  // 20 x 20 entries
  const auto l = listing();
  EXPECT_TRUE(has(l, " MATRIX FILE STORAGE -  NO. BLOCKS=    5 COLUMNS PER BLOCK=    6 COLUMNS IN LAST BLOCK=    6"));
  EXPECT_TRUE(has(l, " CP TIME TAKEN FOR FACTORIZATION = "));
  EXPECT_TRUE(has(l, " RUN TIME ="));
  EXPECT_TRUE(scratchEmpty());
  // The console says once that the matrix went to files, with what would
  // hold it (900 entries of 16 bytes), and while an NGF file is written
  // (half the area reserved for it) twice that.
  const std::string onFiles = "zav2d: the matrix of 30 by 30 entries (1 MB) is kept on matrix files; --core ";
  EXPECT_NE(r.out.find(onFiles + "900 would hold it in memory\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(onFiles), r.out.rfind(onFiles));
  writeFile(path("ngf.dat"), "CE\nGW 1 30 0 0 -0.5 0 0 0.5 0.001\nGE 0\nWG 0 W.NGF\nEN\n");
  const auto ngf = run({"--core", "1000", "--scratch", scratch().string(), "ngf.dat", "out.lst"}, "");
  EXPECT_EQ(ngf.status, 0) << ngf.err;
  EXPECT_NE(ngf.out.find(onFiles + "1800 would hold it in memory\r\n"), std::string::npos) << ngf.out;
  // A capacity above the default keeps larger matrices in memory, and the
  // matrix held in memory says nothing.
  const auto big = run({"--core", "2147483647", "deck.dat", "out.lst"}, "");
  EXPECT_EQ(big.status, 0) << big.err;
  EXPECT_NE(big.out.find(" maxMAT=       46340\r\n"), std::string::npos);
  EXPECT_EQ(big.out.find("matrix files"), std::string::npos) << big.out;
}

TEST_F(MatrixFilesProcess, BadValuesAreRefusedBeforeTheRun) {
  struct Bad {
    std::vector<std::string> args;
    std::string message;
  };
  std::filesystem::create_directories(path("dir"));
  writeFile(path("plain"), "");
  const Bad cases[] = {
      {{"--core", "0"}, "zav2d: --core needs a number of matrix entries from 1 to 2147483647, got 0"},
      {{"--core", "2147483648"}, "got 2147483648"},
      {{"--core", "-5"}, "got -5"},
      {{"--core", "1e6"}, "got 1e6"},
      {{"--core"}, "got nothing"},
      {{"--scratch", path("none").string()}, "zav2d: --scratch needs a directory, got " + path("none").string()},
      {{"--scratch", path("plain").string()}, "needs a directory"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.message);
    std::vector<std::string> args = b.args;
    if (args.size() == 2) args.insert(args.end(), {"deck.dat", "out.lst"});
    const auto r = run(args, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // A capacity that cannot hold blocks of one column: the plan's message and ours.
  writeFile(path("deck.dat"), wireDeck(30));
  const auto r = run({"--core", "50", "deck.dat", "out.lst"}, "");
  EXPECT_EQ(r.status, 1);
  const auto l = listing();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[l.size() - 2], " ERROR - INSUFFICIENT STORAGE FOR MATRIX   30   30");
  EXPECT_EQ(l.back(),
            "          THE MATRIX AREA OF         50 ENTRIES SET BY --core IS TOO SMALL FOR BLOCKS OF ONE COLUMN");
}

TEST_F(MatrixFilesProcess, NoFileIsLeftAfterAnErrorStopOrARefusedDirectory) {
  // The error comes after a solution on files: the files were in use.
  writeFile(path("deck.dat"), wireDeck(30, "ZZ\n"));
  const auto r = run({"--core", "400", "--scratch", scratch().string(), "deck.dat", "out.lst"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(listing(), " CP TIME TAKEN FOR FACTORIZATION = "));
  EXPECT_TRUE(has(listing(), "FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION"));
  EXPECT_TRUE(scratchEmpty());
  // A directory no file can be created in: one the user may not write, or,
  // for root, who may write any directory, the sysfs root.
  std::string denied = "/sys";
  if (::geteuid() != 0) {
    denied = path("readonly").string();
    std::filesystem::create_directories(denied);
    ::chmod(denied.c_str(), 0555);
  }
  writeFile(path("deck.dat"), wireDeck(30));
  const auto ro = run({"--core", "400", "--scratch", denied, "deck.dat", "out.lst"}, "");
  EXPECT_EQ(ro.status, 1);
  ASSERT_FALSE(listing().empty());
  EXPECT_EQ(listing().back(), "          ERROR - CANNOT CREATE MATRIX FILE " + denied +
                                  "/zav2d-unit11-XXXXXX FOR UNIT 11 - Permission denied");
}

TEST_F(MatrixFilesProcess, AFileSizeLimitStopsTheRunWithTheCause) {
  // 200 unknowns: 640 kB of matrix blocks against a limit of 100 kB.
  writeFile(path("deck.dat"), wireDeck(200));
  const std::string cmd = "cd '" + dir_.string() + "' && ulimit -f 200 && '" + ZAV2D_EXE + "' --core 2000 --scratch '" +
                          scratch().string() + "' deck.dat out.lst > console.out 2> console.err";
  const int w = std::system(("bash -c \"" + cmd + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(w));
  EXPECT_EQ(WEXITSTATUS(w), 1);
  const auto l = listing();
  ASSERT_FALSE(l.empty());
  EXPECT_NE(l.back().find("ERROR - CANNOT WRITE MATRIX FILE " + scratch().string() + "/zav2d-unit11-"),
            std::string::npos)
      << l.back();
  EXPECT_NE(l.back().find("(UNIT 11) - File too large"), std::string::npos) << l.back();
  EXPECT_TRUE(scratchEmpty());
}

// The number of files in dir that process pid holds open.
int filesHeld(pid_t pid, const std::filesystem::path& dir) {
  std::error_code ec;
  const std::string prefix = std::filesystem::canonical(dir).string() + "/";
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code lec;
    const auto target = std::filesystem::read_symlink(e.path(), lec).string();
    if (!lec && target.rfind(prefix, 0) == 0) ++n;
  }
  return n;
}

TEST_F(MatrixFilesProcess, SigtermDuringTheFactorizationLeavesNoFile) {
  // 1000 unknowns in 200 blocks of 5 columns: a factorization of 199 passes.
  writeFile(path("deck.dat"), wireDeck(1000));
  const std::string exe = ZAV2D_EXE;
  // Relative names: a name is taken as its first 80 characters.
  std::vector<char*> argv;
  std::vector<std::string> args = {exe, "--core", "10000", "--scratch", "scratch", "deck.dat", "out.lst"};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir_.c_str());
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  // The fill uses unit 11 only; the blocked LU opens unit 12 (the finished
  // blocks) when it starts.
  bool factoring = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!factoring && std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ADD_FAILURE() << "ended with status " << status;
      break;  // ended before we saw it
    }
    factoring = filesHeld(pid, scratch()) >= 2;
    if (!factoring) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(factoring) << "the run never reached the factorization";
  EXPECT_TRUE(scratchEmpty());  // the open files have no names
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(scratchEmpty());
}

}  // namespace
}  // namespace zav
