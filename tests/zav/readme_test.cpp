// The README's set-up commands: exactly two, and the test command runs the
// tests in parallel on every core (a bare `ctest -j` runs them one after
// the other under Debian 12's CMake 3.25: 95 s against 14 s).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace zav {
namespace {

TEST(Readme, TwoSetUpCommandsTheTestsOnEveryCore) {
  std::istringstream text(testing::readFile(std::filesystem::path(ZAV_SOURCE_DIR) / "README.md"));
  std::vector<std::string> commands;
  for (std::string line; std::getline(text, line);) {
    if (line.rfind("    scripts/deps && ", 0) == 0) commands.push_back(line.substr(4));
  }
  ASSERT_EQ(commands.size(), 2u);
  const std::string& tests = commands[1];
  const std::size_t at = tests.find("ctest ");
  ASSERT_NE(at, std::string::npos) << tests;
  EXPECT_NE(tests.find(" -j \"$(nproc)\"", at), std::string::npos) << tests;
}

}  // namespace
}  // namespace zav
