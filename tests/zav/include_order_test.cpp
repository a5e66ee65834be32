// The folders of src/ form layers: a file includes headers of its own folder
// and of folders below it, never of a folder above (docs/ARCHITECTURE.md);
// below run/, only the listing's own code and the reports write lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace zav {
namespace {

namespace fs = std::filesystem;

// Bottom to top.
const std::vector<std::string> kLayers = {"parallel", "listing", "state",  "report", "input",
                                          "ground",   "kernels", "solve",  "matrix", "ngf",
                                          "geometry", "results", "output", "run",    "zav"};

int layerOf(const std::string& folder) {
  const auto at = std::find(kLayers.begin(), kLayers.end(), folder);
  return at == kLayers.end() ? -1 : static_cast<int>(at - kLayers.begin());
}

TEST(IncludeOrder, EveryIncludePointsDown) {
  const fs::path src = fs::path(ZAV_SOURCE_DIR) / "src";
  const std::regex include(R"re(^\s*#\s*include\s+"([a-z_]+)/[^"]+")re");
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const std::string folder = fs::relative(e.path(), src).begin()->string();
    const int own = layerOf(folder);
    ASSERT_GE(own, 0) << "the folder src/" << folder << " has no layer";
    ++files;
    std::ifstream in(e.path());
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1].str();
      if (target == folder) continue;
      EXPECT_GE(layerOf(target), 0) << e.path() << ":" << number << " includes the unknown folder " << target;
      EXPECT_LT(layerOf(target), own) << e.path() << ":" << number << " includes " << target << "/, a layer above "
                                      << folder << "/";
    }
  }
  EXPECT_GT(files, 100);  // the walk found the sources
}

// The computing folders hand records and notes to the reports, and stop
// through stopWith; none calls the writer itself.
TEST(IncludeOrder, ComputingCodeWritesNoLine) {
  const fs::path src = fs::path(ZAV_SOURCE_DIR) / "src";
  const std::vector<std::string> computing = {"parallel", "state",  "input", "ground",   "kernels",
                                              "solve",    "matrix", "ngf",   "geometry", "results"};
  const std::regex call(R"re((^|[^:.\w])write\s*\()re");  // not ::write or a member write
  int files = 0;
  for (const std::string& folder : computing) {
    for (const auto& e : fs::recursive_directory_iterator(src / folder)) {
      if (!e.is_regular_file()) continue;
      ++files;
      std::ifstream in(e.path());
      std::string line;
      int number = 0;
      while (std::getline(in, line)) {
        ++number;
        EXPECT_FALSE(std::regex_search(line, call)) << e.path() << ":" << number << " writes a line: " << line;
      }
    }
  }
  EXPECT_GT(files, 50);  // the walk found the sources
}

}  // namespace
}  // namespace zav
