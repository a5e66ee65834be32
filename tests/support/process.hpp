// Runs zav2d as a process in a temporary directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zav::testing {

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

// Lines of a text whose lines end with CR LF; an unterminated last line is kept.
inline std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    out.emplace_back(text, start, end - start);
    start = end + 2;
  }
  if (start < text.size()) out.emplace_back(text, start);
  return out;
}

// The console text of a run without its end line (which names the listing
// and the run time, and so differs between runs of the same deck).
inline std::string withoutEndLine(const std::string& out) {
  const std::size_t at = out.rfind("zav2d: listing ");
  if (at == std::string::npos || (at > 0 && out[at - 1] != '\n')) return out;
  return out.substr(0, at);
}

struct ProcessResult {
  int status = -1;
  std::string out, err;
};

// A fresh directory, removed at the end of the test.
class ZavProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("zav2d_") + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

  // Runs zav2d with the arguments (each quoted) and the console input, in
  // dir_, after the shell commands `before` (limits of the process, say).
  ProcessResult run(const std::vector<std::string>& args, const std::string& input, const std::string& before = "") {
    writeFile(path("console.in"), input);
    std::string cmd = "cd '" + dir_.string() + "' && " + before + " '" + ZAV2D_EXE + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " < console.in > console.out 2> console.err";
    const int w = std::system(cmd.c_str());
    ProcessResult r;
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    r.out = readFile(path("console.out"));
    r.err = readFile(path("console.err"));
    return r;
  }

  std::filesystem::path dir_;
};

}  // namespace zav::testing
