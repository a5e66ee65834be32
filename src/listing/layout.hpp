// The parsed form of a layout string: a flat list of edit items.
//
// Groups are an Open item and a Close item that point at each other; the whole
// string is itself the outermost group (ops.front() and ops.back()).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zav {

struct EditOp {
  enum class Code : std::uint8_t {
    Blank,   // nX: w blank columns
    Text,    // literal: d characters of ParsedLayout::text from offset w
    Slash,   // /: ends the current line
    Scale,   // kP: scale factor w
    Int,     // Iw
    Fixed,   // Fw.d
    Exp,     // Ew.d
    Chars,   // A (w = 0) or Aw
    Open,    // r( : rep = r, link = index of the Close
    Close,   // )  : link = index of the Open
    Dollar,  // $ : the statement leaves its last line open
  };
  Code code;
  int rep = 1;  // repeat count of a data item or a group
  int w = 0;
  int d = 0;
  int link = 0;

  bool isData() const { return code == Code::Int || code == Code::Fixed || code == Code::Exp || code == Code::Chars; }
};

// Deepest nesting of parentheses, the outermost pair included.
inline constexpr int kMaxLayoutDepth = 16;

struct ParsedLayout {
  std::string text;               // the characters of all literals, end to end
  std::vector<EditOp> ops;        // ops.front() opens and ops.back() closes the whole string
  int reversion = 0;              // index of the Open item where writing resumes
  bool reversionHasData = false;  // whether the part resumed at holds a data item
};

// Parses a layout string; a malformed one throws std::logic_error naming it.
ParsedLayout parseLayout(std::string_view layout);

}  // namespace zav
