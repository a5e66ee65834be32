// Listing lines with their processor-time figures masked: the only
// characters of a listing that differ between two runs of one deck.
#pragma once

#include <string>
#include <vector>

namespace zav::testing {

// A line that carries a processor-time figure, reduced to its labels: the
// RUN TIME line and the fill/factor line of the matrix timing. Any other
// line is returned as it is.
inline std::string untimedLine(const std::string& line) {
  if (line.rfind(" RUN TIME =", 0) == 0) return " RUN TIME =";
  if (line.find("FILL=") != std::string::npos && line.find("FACTOR=") != std::string::npos) return "FILL= FACTOR=";
  return line;
}

inline std::vector<std::string> untimed(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const std::string& l : lines) out.push_back(untimedLine(l));
  return out;
}

}  // namespace zav::testing
