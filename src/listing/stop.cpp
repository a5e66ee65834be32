/*
 * Flattens a captured message of several lines so that it fits in a RunStop.
 */
#include "listing/stop.hpp"

namespace zav {

std::string oneLine(const StringSink& text) {
  std::string out;
  for (const std::string& line : text.lines()) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(' ');
    // Blanks inside a line stay: "  A  B " and " C" give "A  B C".
    if (!out.empty()) out += ' ';
    out.append(line, first, last - first + 1);
  }
  return out;
}

}  // namespace zav
