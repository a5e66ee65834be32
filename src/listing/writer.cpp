#include "listing/writer.hpp"

#include <stdexcept>

#include "listing/edits.hpp"
#include "listing/layout.hpp"

namespace zav {

namespace {

// Walks the items of a list one real at a time: a complex item gives its
// real part, then its imaginary part.
class ItemCursor {
 public:
  explicit ItemCursor(const ItemList& l) : l_(l) {}
  bool done() const { return next_ >= l_.size(); }
  const Item& peek() const { return l_[next_]; }
  // Returns the real value of the current item and advances.
  double takeReal() {
    const Item& it = l_[next_];
    if (it.kind == Item::Kind::Complex) {
      double v = imagNext_ ? it.im : it.r;
      imagNext_ = !imagNext_;
      if (!imagNext_) ++next_;
      return v;
    }
    ++next_;
    return it.r;
  }
  void skip() { ++next_; }
  std::size_t index() const { return next_; }

 private:
  const ItemList& l_;
  std::size_t next_ = 0;
  bool imagNext_ = false;
};

[[noreturn]] void mismatch(std::string_view layout, std::size_t index, const char* want) {
  throw std::logic_error("item " + std::to_string(index + 1) + " is not " + want + " under layout " +
                         std::string(layout));
}

// A working line: characters written so far and the blank columns of X
// items not yet followed by a character (dropped at the end of the line).
struct Line {
  std::string& text;
  int pendingBlanks = 0;

  std::string& at() {
    if (pendingBlanks > 0) {
      text.append(static_cast<std::size_t>(pendingBlanks), ' ');
      pendingBlanks = 0;
    }
    return text;
  }
  void end(Sink& sink) {
    text.append("\r\n");
    sink.put(text);
    text.clear();
    pendingBlanks = 0;
  }
};

}  // namespace

void writeItems(Sink& sink, std::string_view layoutText, const ItemList& list) {
  const ParsedLayout& lay = sink.layout(layoutText);
  const std::vector<EditOp>& ops = lay.ops;
  Line line{sink.lineBuffer()};
  line.text.clear();
  ItemCursor items(list);
  int scale = 0;
  bool keepOpen = false;
  // Remaining passes of each open group, innermost last.
  int counts[kMaxLayoutDepth];
  int depth = 0;
  std::size_t pc = 0;

  for (;;) {
    const EditOp& op = ops[pc];
    switch (op.code) {
      case EditOp::Code::Open:
        counts[depth++] = op.rep;
        ++pc;
        continue;
      case EditOp::Code::Close:
        if (--counts[depth - 1] > 0) {
          pc = static_cast<std::size_t>(op.link) + 1;
          continue;
        }
        --depth;
        if (depth > 0) {
          ++pc;
          continue;
        }
        // The closing parenthesis of the whole string.
        if (items.done()) goto finish;
        if (!lay.reversionHasData) {
          throw std::logic_error("items left over with no data item to take them: " + std::string(layoutText));
        }
        // The line is ended, except after a $: then the resumed items go on
        // in the same line, as in the Fortran runtime.
        if (!keepOpen) line.end(sink);
        pc = static_cast<std::size_t>(lay.reversion);
        if (pc != 0) counts[depth++] = 1;  // still inside the outer parentheses
        continue;
      case EditOp::Code::Blank:
        line.pendingBlanks += op.w;
        break;
      case EditOp::Code::Text:
        line.at().append(lay.text, static_cast<std::size_t>(op.w), static_cast<std::size_t>(op.d));
        break;
      case EditOp::Code::Slash:
        line.end(sink);
        break;
      case EditOp::Code::Scale:
        scale = op.w;
        break;
      case EditOp::Code::Dollar:
        keepOpen = true;
        break;
      case EditOp::Code::Int:
      case EditOp::Code::Fixed:
      case EditOp::Code::Exp:
      case EditOp::Code::Chars:
        for (int r = 0; r < op.rep; ++r) {
          if (items.done()) goto finish;
          const Item& it = items.peek();
          std::string& out = line.at();
          switch (op.code) {
            case EditOp::Code::Int:
              if (it.kind != Item::Kind::Int) mismatch(layoutText, items.index(), "an integer");
              editInt(out, it.i, op.w);
              items.skip();
              break;
            case EditOp::Code::Fixed:
            case EditOp::Code::Exp: {
              if (it.kind != Item::Kind::Real && it.kind != Item::Kind::Complex) {
                mismatch(layoutText, items.index(), "a real");
              }
              double v = items.takeReal();
              if (op.code == EditOp::Code::Fixed) {
                editFixed(out, v, op.w, op.d, scale);
              } else {
                editExp(out, v, op.w, op.d, scale);
              }
              break;
            }
            default:
              if (it.kind != Item::Kind::Text) mismatch(layoutText, items.index(), "a string");
              editChars(out, it.s, op.w);
              items.skip();
              break;
          }
        }
        break;
    }
    ++pc;
  }

finish:
  if (keepOpen) {
    // A line left open is a prompt: it must show before input is read.
    if (!line.text.empty()) sink.put(line.text);
    line.text.clear();
    sink.flush();
  } else {
    line.end(sink);
  }
}

void writeFreeItems(Sink& sink, const ItemList& list) {
  std::string& out = sink.lineBuffer();
  out.clear();
  bool first = true;
  bool lastText = false;
  for (const Item& it : list) {
    bool text = it.kind == Item::Kind::Text;
    // One blank opens the line; after that every item but a string that
    // follows a string is preceded by one blank.
    if (first || !(text && lastText)) out.push_back(' ');
    first = false;
    lastText = text;
    switch (it.kind) {
      case Item::Kind::Int:
        freeInt(out, it.i);
        break;
      case Item::Kind::Real:
        freeReal(out, it.r);
        break;
      case Item::Kind::Complex:
        out.push_back('(');
        freeReal(out, it.r);
        out.push_back(',');
        freeReal(out, it.im);
        out.push_back(')');
        break;
      case Item::Kind::Text:
        out.append(it.s);
        break;
    }
  }
  out.append("\r\n");
  sink.put(out);
  out.clear();
}

}  // namespace zav
