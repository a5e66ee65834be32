// Runs a deck through zav2d and reads its listing back: the exit status,
// the lines, and the segment and patch tables as numbers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zav::testing {

struct DeckResult {
  int status = -1;
  std::vector<std::string> lines;  // without their CR LF
};

inline std::string geometryDeckPath(const std::string& name) {
  return std::string(ZAV_SOURCE_DIR) + "/tests/decks/geometry/" + name;
}

// Runs the deck file `deck`; the listing goes to a scratch file named `tag`.
inline DeckResult runDeckFile(const std::string& deck, const std::string& tag) {
  // The process id keeps runs of the suite that overlap apart.
  const std::string listing = ::testing::TempDir() + "zav_geometry_" + tag + "_" + std::to_string(::getpid()) + ".lst";
  const std::string cmd = std::string("\"") + ZAV2D_EXE + "\" \"" + deck + "\" \"" + listing + "\" > /dev/null 2>&1";
  DeckResult r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(listing, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    r.lines.push_back(line);
  }
  return r;
}

// Writes `text` as a deck file and runs it.
inline DeckResult runDeckText(const std::string& text, const std::string& tag) {
  const std::string deck = ::testing::TempDir() + "zav_geometry_" + tag + "_" + std::to_string(::getpid()) + ".deck";
  std::ofstream(deck, std::ios::binary) << text;
  return runDeckFile(deck, tag);
}

// The rows of the table that follows the header line containing `header`,
// each row split into numbers, up to the first blank line.
inline std::vector<std::vector<double>> tableAfter(const std::vector<std::string>& lines, const std::string& header) {
  std::vector<std::vector<double>> rows;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find(header) == std::string::npos) ++i;
  for (++i; i < lines.size(); ++i) {
    std::istringstream s(lines[i]);
    std::vector<double> row;
    double v;
    while (s >> v) row.push_back(v);
    if (row.empty()) break;
    rows.push_back(row);
  }
  return rows;
}

// Segment table: i, x, y, z, length, alpha, beta, radius, i-, i, i+, tag.
// Read by columns, since neighbouring five-digit numbers run together.
inline std::vector<std::vector<double>> segmentTable(const std::vector<std::string>& lines) {
  static constexpr int start[] = {1, 6, 16, 26, 36, 47, 57, 67, 78, 83, 88, 95};
  static constexpr int width[] = {5, 10, 10, 10, 10, 10, 10, 10, 5, 5, 5, 5};
  std::vector<std::vector<double>> rows;
  std::size_t i = 0;
  const std::string header = "NO.       X         Y         Z       LENGTH";
  while (i < lines.size() && lines[i].find(header) == std::string::npos) ++i;
  for (++i; i < lines.size() && lines[i].size() >= 100; ++i) {
    std::vector<double> row;
    for (int k = 0; k < 12; ++k) {
      row.push_back(std::stod(lines[i].substr(static_cast<std::size_t>(start[k]), static_cast<std::size_t>(width[k]))));
    }
    rows.push_back(row);
  }
  return rows;
}

// Patch table: j, centre x y z, normal x y z, area, t1 x y z, t2 x y z.
inline std::vector<std::vector<double>> patchTable(const std::vector<std::string>& lines) {
  return tableAfter(lines, "NO.      X         Y         Z         X       Y       Z       AREA");
}

inline int lineIndex(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace zav::testing
