// The notes on a model that the formulation handles badly: each finding is
// one ModelNote handed to the run's diagnostics, which the error stream, the
// JSON document and the library's records all receive. The first ten of a
// kind are shown on the error stream (none under --quiet); the rest are
// counted in one closing note of their kind.
#pragma once

#include <string_view>
#include <utility>

#include "listing/stop.hpp"
#include "state/diagnostics.hpp"
#include "state/state.hpp"

namespace zav {

// Notes shown of one kind; the rest are counted and summed in one line.
inline constexpr int kShownPerKind = 10;

// The findings of one kind of check.
class NoteKind {
 public:
  NoteKind(State& st, std::string_view kind) : st_(st), kind_(kind) {}
  NoteKind(const NoteKind&) = delete;
  NoteKind& operator=(const NoteKind&) = delete;
  ~NoteKind() = default;

  // One finding: `n` names its elements and figures; its line is the
  // layout's, with the items given.
  template <class... A>
  void note(ModelNote n, std::string_view layout, const A&... a) {
    ++count_;
    ++st_.tally.warnings;
    n.kind = std::string(kind_);
    n.text = stopMessage(layout, a...);
    n.shown = !st_.options.quiet && count_ <= kShownPerKind;
    publish(Diagnostic(std::move(n)));
  }

  // The count of the findings not shown, when there were more than ten.
  void finish() {
    if (count_ > kShownPerKind) {
      publish(Diagnostic(NotesNotShownNote{std::string(kind_), count_ - kShownPerKind, !st_.options.quiet}));
    }
  }

  int count() const { return count_; }

 private:
  // Every note goes to the reports: the rows of kernel notes, of which only
  // the first few are passed on, do not apply (the error stream shows the
  // first ten of a kind, the records keep all). A row in progress ends first.
  void publish(const Diagnostic& d) {
    st_.diagnostics.endRow();
    st_.reports.publish(&Report::diagnostic, d);
  }

  State& st_;
  std::string_view kind_;
  int count_ = 0;
};

}  // namespace zav
