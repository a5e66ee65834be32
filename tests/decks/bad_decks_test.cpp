// The catalogue of bad decks: each ends with its message and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

std::string lastNonEmpty(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!it->empty()) return *it;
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
  ASSERT_EQ(want.size(), 2u) << name << ".expect must hold the status and the last line";
  fs::copy_file(dir / (name + ".deck"), path("in.deck"));
  const auto r = run({"in.deck", "out.lst"}, "");
  EXPECT_EQ(r.status, std::stoi(want[0])) << name;
  EXPECT_EQ(lastNonEmpty(crlfLines(readFile(path("out.lst")))), want[1]) << name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BadDeck, ::testing::ValuesIn(badDecks()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zav
