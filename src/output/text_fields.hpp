// Numbers and words of the side files as text.
#pragma once

#include <charconv>
#include <string>

namespace zav {

// The shortest text that reads back as the same double.
inline std::string exactText(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A listed word without its trailing blanks ("LEFT  " is "LEFT").
inline std::string withoutTrailingBlanks(const std::string& word) {
  return word.substr(0, word.find_last_not_of(' ') + 1);  // npos + 1 is 0: all blanks give ""
}

}  // namespace zav
