/*
 * Turns a layout string into the flat item list that a Sink caches, in one pass from left to right
 * without backtracking. run() takes one item per turn of its loop, and its helpers move the shared
 * position pos_ past what they accept. A stack of Open indexes pairs the parentheses, while flags
 * carried from item to item decide whether a comma is due or allowed. A fault throws from fail(),
 * so the caller gets a complete list or none.
 */
#include "listing/layout.hpp"

#include <stdexcept>

namespace zav {

namespace {

// A layout string is program text, never deck input: any fault in it is a
// programming error and is reported as such.
class LayoutParser {
 public:
  explicit LayoutParser(std::string_view s) : s_(s) {}

  ParsedLayout run() {
    skipBlanks();
    if (!take('(')) fail("no opening parenthesis");
    out_.ops.push_back({EditOp::Code::Open, 1, 0, 0, 0});
    // Open items not yet closed, innermost last. They are kept as indexes because ops may move its
    // elements when it grows; the stack running empty marks the end of the outermost group.
    std::vector<int> open{0};
    // Index of the Open item of the last group at depth one, or 0.
    int lastTopGroup = 0;
    bool needSeparator = false;  // an item was just read: a comma, / or ) must follow
    bool commaAllowed = false;   // an item or a slash was just read

    for (;;) {
      skipBlanks();
      if (pos_ >= s_.size()) fail("missing closing parenthesis");
      char c = s_[pos_];
      if (c == ',') {
        if (!commaAllowed) fail("misplaced comma");
        ++pos_;
        needSeparator = false;
        commaAllowed = false;
        lastWasScale_ = false;
        continue;
      }
      if (c == ')') {
        ++pos_;
        int o = open.back();
        open.pop_back();
        int here = static_cast<int>(out_.ops.size());
        out_.ops.push_back({EditOp::Code::Close, 1, 0, 0, o});
        // The group's end is known only now. For "(2(I5))" the ops are Open, Open, Int, Close,
        // Close, and items 1 and 3 link to each other.
        out_.ops[o].link = here;
        if (open.empty()) break;
        needSeparator = true;
        commaAllowed = true;
        lastWasScale_ = false;
        continue;
      }
      if (c == '/') {
        ++pos_;
        out_.ops.push_back({EditOp::Code::Slash, 1, 0, 0, 0});
        needSeparator = false;  // a slash separates items by itself
        commaAllowed = true;
        lastWasScale_ = false;
        continue;
      }
      if (c == '$') {
        ++pos_;
        skipBlanks();
        // The closing parenthesis is looked at but not taken, so the next turn still links the
        // outermost group.
        if (pos_ >= s_.size() || s_[pos_] != ')' || open.size() != 1) fail("$ is not the last item");
        out_.ops.push_back({EditOp::Code::Dollar, 1, 0, 0, 0});
        needSeparator = true;
        commaAllowed = true;
        continue;
      }
      // Items that may follow another item directly: a scale factor ends
      // with P and the next item may be fused to it ("1P2E12.5").
      if (needSeparator && !lastWasScale_) fail("missing comma");
      lastWasScale_ = false;
      commaAllowed = true;  // after the item read now

      if (c == '\'') {
        ++pos_;
        addLiteral(quoted());
        needSeparator = true;
        continue;
      }
      bool negative = false;
      if (c == '-' || c == '+') {
        negative = c == '-';
        ++pos_;
        skipBlanks();
        if (pos_ >= s_.size() || !isDigit(s_[pos_])) fail("sign without a scale factor");
      }
      // -1 stands for no number, which differs from a written 0: X alone is one blank, 0X none, 0P
      // is valid and 0I5 is refused.
      int n = -1;
      if (isDigit(s_[pos_])) n = number();
      skipBlanks();
      if (pos_ >= s_.size()) fail("missing closing parenthesis");
      char u = upper(s_[pos_]);
      if (negative && u != 'P') fail("sign without a scale factor");
      ++pos_;
      switch (u) {
        case 'X':
          out_.ops.push_back({EditOp::Code::Blank, 1, n < 0 ? 1 : n, 0, 0});
          needSeparator = true;
          break;
        case 'H': {
          if (n <= 0) fail("H without a count");
          if (pos_ + static_cast<std::size_t>(n) > s_.size()) fail("H literal runs past the end");
          // The n characters are taken as they stand, so 3HA,B yields the text A,B and its comma
          // separates nothing.
          addLiteral(s_.substr(pos_, static_cast<std::size_t>(n)));
          pos_ += static_cast<std::size_t>(n);
          needSeparator = true;
          break;
        }
        case 'P':
          if (n < 0) fail("P without a scale factor");
          out_.ops.push_back({EditOp::Code::Scale, 1, negative ? -n : n, 0, 0});
          needSeparator = true;
          // Lets "1P2E12.5" go on without a comma: Scale with w 1, then Exp with rep 2, w 12 and d
          // 5.
          lastWasScale_ = true;
          break;
        case '(': {
          if (n == 0) fail("zero repeat count");
          int here = static_cast<int>(out_.ops.size());
          out_.ops.push_back({EditOp::Code::Open, n < 0 ? 1 : n, 0, 0, 0});
          if (open.size() == 1) lastTopGroup = here;
          if (static_cast<int>(open.size()) == kMaxLayoutDepth) fail("groups nested too deeply");
          open.push_back(here);
          needSeparator = false;
          commaAllowed = false;
          break;
        }
        case 'I':
        case 'F':
        case 'E':
        case 'A': {
          if (n == 0) fail("zero repeat count");
          EditOp op{EditOp::Code::Chars, n < 0 ? 1 : n, 0, 0, 0};
          skipBlanks();
          bool hasWidth = pos_ < s_.size() && isDigit(s_[pos_]);
          if (hasWidth) op.w = number();
          if (u == 'A') {
            // w = 0 already means A without a width, so a written A0 could not be told apart
            // later.
            if (hasWidth && op.w == 0) fail("zero width");
          } else {
            // I0 and F0.d: the field as wide as its digits (console messages).
            if (!hasWidth || (op.w == 0 && u == 'E')) fail("missing width");
            op.code = u == 'I' ? EditOp::Code::Int : u == 'F' ? EditOp::Code::Fixed : EditOp::Code::Exp;
            if (u != 'I') {
              skipBlanks();
              if (!take('.')) fail("missing decimal digits");
              skipBlanks();
              if (pos_ >= s_.size() || !isDigit(s_[pos_])) fail("missing decimal digits");
              op.d = number();
              if (op.d > 99) fail("too many decimal digits");
            }
          }
          out_.ops.push_back(op);
          needSeparator = true;
          break;
        }
        default:
          fail("unknown edit item");
      }
    }
    skipBlanks();
    if (pos_ != s_.size()) fail("text after the closing parenthesis");

    // Still 0, the outermost Open, when there was no inner group. In "(I5,(F8.3))" it is 2, the
    // inner Open.
    out_.reversion = lastTopGroup;
    int end = lastTopGroup == 0 ? static_cast<int>(out_.ops.size()) : out_.ops[lastTopGroup].link;
    for (int i = lastTopGroup; i < end; ++i) {
      if (out_.ops[i].isData()) out_.reversionHasData = true;
    }
    return std::move(out_);
  }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

  // The column is where scanning stands, counted from 1; it can lie past the item at fault, whose
  // letter is already taken.
  [[noreturn]] void fail(const char* why) const {
    throw std::logic_error(std::string("malformed layout (") + why + ", at column " + std::to_string(pos_ + 1) +
                           "): " + std::string(s_));
  }

  void skipBlanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }

  bool take(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Stops at the first character that is not a digit, a blank included. The limit is tested after
  // each digit, so v cannot overflow. Callers check for a digit first, as none would give 0.
  int number() {
    long v = 0;
    while (pos_ < s_.size() && isDigit(s_[pos_])) {
      v = v * 10 + (s_[pos_] - '0');
      if (v > 100000) fail("number too large");
      ++pos_;
    }
    return static_cast<int>(v);
  }

  // The text of an apostrophe-quoted literal (opening apostrophe already
  // taken); a doubled apostrophe stands for one.
  std::string quoted() {
    std::string t;
    for (;;) {
      if (pos_ >= s_.size()) fail("unterminated literal");
      char c = s_[pos_++];
      if (c == '\'') {
        // Looks one character ahead: in 'IT''S' the doubled apostrophe adds one and reading goes
        // on, and the last one ends the text IT'S.
        if (pos_ < s_.size() && s_[pos_] == '\'') {
          t.push_back('\'');
          ++pos_;
          continue;
        }
        return t;
      }
      t.push_back(c);
    }
  }

  void addLiteral(std::string_view t) {
    // The offset is the text's length before the append, so this line must come first: 'AB' then
    // 3HXYZ give (0, 2) and (2, 3) in ABXYZ.
    out_.ops.push_back({EditOp::Code::Text, 1, static_cast<int>(out_.text.size()), static_cast<int>(t.size()), 0});
    out_.text.append(t);
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  bool lastWasScale_ = false;
  ParsedLayout out_;
};

}  // namespace

ParsedLayout parseLayout(std::string_view layout) { return LayoutParser(layout).run(); }

}  // namespace zav
