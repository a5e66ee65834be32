// The folders of src/ form layers: a file includes headers of its own folder
// and of folders below it, never of a folder above (docs/ARCHITECTURE.md);
// below run/, only the listing's own code and the reports write lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Hands every line of every source file under src/ to `visit`, with the
// file, its top folder and the line's number; returns the count of files.
int eachSourceLine(const std::function<void(const fs::path&, const std::string&, int, const std::string&)>& visit) {
  const fs::path src = fs::path(ZAV_SOURCE_DIR) / "src";
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    ++files;
    const std::string folder = fs::relative(e.path(), src).begin()->string();
    std::ifstream in(e.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) visit(e.path(), folder, number, line);
  }
  return files;
}

TEST(IncludeOrder, EveryIncludePointsDown) {
  const std::regex include(R"re(^\s*#\s*include\s+"([a-z_]+)/[^"]+")re");
  const int files =
      eachSourceLine([&](const fs::path& file, const std::string& folder, int number, const std::string& line) {
        const int own = layerOf(folder);
        if (number == 1) {
          EXPECT_GE(own, 0) << "the folder src/" << folder << " has no layer";
        }
        std::smatch m;
        if (!std::regex_search(line, m, include)) return;
        const std::string target = m[1].str();
        if (target == folder) return;
        EXPECT_GE(layerOf(target), 0) << file << ":" << number << " includes the unknown folder " << target;
        EXPECT_LT(layerOf(target), own) << file << ":" << number << " includes " << target << "/, a layer above "
                                        << folder << "/";
      });
  EXPECT_GT(files, 100);  // the walk found the sources
}

// The computing folders hand records and notes to the reports, and stop
// through stopWith; none calls the writer itself.
TEST(IncludeOrder, ComputingCodeWritesNoLine) {
  const std::vector<std::string> computing = {"parallel", "state",  "input", "ground",   "kernels",
                                              "solve",    "matrix", "ngf",   "geometry", "results"};
  const std::regex call(R"re((^|[^:.\w])write\s*\()re");  // not ::write or a member write
  eachSourceLine([&](const fs::path& file, const std::string& folder, int number, const std::string& line) {
    if (std::find(computing.begin(), computing.end(), folder) == computing.end()) return;
    EXPECT_FALSE(std::regex_search(line, call)) << file << ":" << number << " writes a line: " << line;
  });
}

}  // namespace
}  // namespace zav
