// Diagnostics of the computing code: the notes a step leaves when it
// completes with a warning (an integration that met its step limit, a small
// pivot, an asymmetric admittance matrix). The computing code never writes
// them itself; it hands each note to a `Diagnostics` receiver, and the
// reports list them (the run listing in its fixed layouts).
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zav {

// The wire or patch kernel's adaptive integration (intx, hfk) took its
// smallest step at a point and still did not converge there.
struct StepLimitNote {
  double z = 0.0;  // k-scaled axial position of the step
};

// The same for the integration of the Sommerfeld correction along a
// segment (rom2).
struct Rom2StepLimitNote {
  double z = 0.0;  // axial position of the step (wavelengths)
};

// The integration of the Sommerfeld correction was given a reversed
// interval (a segment of negative length): the note of the error that stops
// the run, listed before the stop unwinds.
struct Rom2ReversedNote {};

// A pivot of the LU factorization whose squared magnitude is below 1e-10.
struct SmallPivotNote {
  int row = 0;              // pivot row (1-based)
  double magnitude2 = 0.0;  // its squared magnitude
};

// The asymmetry of the driving-point admittance matrix of the network
// solution (the matrix of a reciprocal structure is symmetric).
struct AsymmetryNote {
  double max_relative = 0.0;  // largest |(Y(p,q) - Y(q,p)) / Y(p,q)|
  int segment1 = 0;           // the segments of that entry
  int segment2 = 0;
  double rms_relative = 0.0;  // root mean square of the relative asymmetries
};

// The notes of the Sommerfeld integration that builds the ground tables:
// the console shows them, not the listing (the evaluation goes on; the run
// counts them for its closing warning).
//
// rom1 took its smallest step on a contour piece and accepted the sums
// there: the step's lambda, its position z and size dz in t, the ends of the
// piece, and for each integrand the five Romberg values g1..g5.
struct Rom1StepLimitNote {
  std::complex<double> lambda;
  double z = 0.0, dz = 0.0;
  std::complex<double> cont_a, cont_b;
  std::vector<std::array<std::complex<double>, 5>> rows;
};

// gshank reached its last Shanks level without convergence and accepted the
// mean of the last two: those two (q1, q2) for each integrand.
struct GshankNoConvergenceNote {
  std::vector<std::array<std::complex<double>, 2>> rows;
};

// hankel was asked for z = 0: the note of the error that stops the run.
struct HankelAtZeroNote {};

// Notes of one kind that came in a row after the first kShownInARow of
// that kind and were counted instead of kept: a kernel that meets its step
// limit at every point of a fill would otherwise write millions of equal
// lines (and hold them all while a parallel fill keeps its tiles' notes).
struct NotesNotListedNote {
  std::size_t kind = 0;  // the index in Diagnostic of the notes counted
  long long count = 0;
};

// A model the formulation handles badly or not at all (a segment long
// against the wavelength, a wire ending on a patch without a junction, an
// open patch surface, ...), found before the solution. It goes to the error
// stream, never to the listing. Every field is plain data, so that a
// library caller reads the note without knowing the check that made it.
struct ModelNote {
  std::string kind{};     // what was found: a stable name such as "segment_long" or "open_patch_surface"
  bool severe = false;    // the result is most likely wrong, not only less accurate
  std::string text{};     // the whole line the error stream shows ("zav2d: warning: ...")
  int segment = 0;        // the segment named (1-based), 0 none
  int tag = 0;            // its tag
  int segment2 = 0;       // the second segment of a pair, 0 none
  int tag2 = 0;           // its tag
  int patch = 0;          // the patch named (1-based), 0 none
  int card_line = 0;      // line of the deck of the card named, 0 none
  double value = 0.0;     // the quantity measured (its unit in `text`)
  double limit = 0.0;     // the threshold it passed
  double freq_mhz = 0.0;  // the frequency the check used, 0 none
  bool shown = true;      // on the error stream: false beyond the first ten of a kind, or under --quiet
};

// The count of model notes of one kind beyond the ten the error stream
// shows (each of them is a ModelNote of its own all the same).
struct NotesNotShownNote {
  std::string kind;
  int count = 0;
  bool shown = true;  // false under --quiet
};

using Diagnostic =
    std::variant<StepLimitNote, Rom2StepLimitNote, Rom2ReversedNote, SmallPivotNote, AsymmetryNote, Rom1StepLimitNote,
                 GshankNoConvergenceNote, HankelAtZeroNote, NotesNotListedNote, ModelNote, NotesNotShownNote>;

// Notes of one kind in a row that are kept; the rest of the row is counted.
inline constexpr int kShownInARow = 10;

// The kind of a note: its index in Diagnostic, or for a count of notes not
// listed the kind it counts.
inline std::size_t noteKind(const Diagnostic& d) {
  if (const auto* n = std::get_if<NotesNotListedNote>(&d)) return n->kind;
  return d.index();
}

// Where a note is shown: the listing, the console (the notes of the
// Sommerfeld integration), the error stream (the notes on the model). A
// count of notes not listed goes where its notes went.
enum class NoteStream { listing, console, errors };
inline NoteStream streamOf(const Diagnostic& d) {
  const std::size_t k = noteKind(d);
  if (k == Diagnostic(std::in_place_type<Rom1StepLimitNote>).index() ||
      k == Diagnostic(std::in_place_type<GshankNoConvergenceNote>).index() ||
      k == Diagnostic(std::in_place_type<HankelAtZeroNote>).index()) {
    return NoteStream::console;
  }
  if (k == Diagnostic(std::in_place_type<ModelNote>).index() ||
      k == Diagnostic(std::in_place_type<NotesNotShownNote>).index()) {
    return NoteStream::errors;
  }
  return NoteStream::listing;
}

// Whether the note goes to the console rather than the listing.
inline bool onConsole(const Diagnostic& d) { return streamOf(d) == NoteStream::console; }

// The row of notes of one kind being received: which of them are kept.
class NoteRow {
 public:
  // True when d is among the first kShownInARow notes of its kind in a row
  // (a note of another kind starts a new row); false when it is to be
  // counted. A count of notes not listed is always counted, and what follows
  // it of its kind too (the notes kept before it were the row's first).
  bool keeps(const Diagnostic& d) {
    const std::size_t k = noteKind(d);
    if (k != kind_) {
      kind_ = k;
      kept_ = 0;
    }
    if (std::holds_alternative<NotesNotListedNote>(d)) {
      kept_ = kShownInARow;
      return false;
    }
    if (kept_ >= kShownInARow) return false;
    ++kept_;
    return true;
  }
  std::size_t kind() const { return kind_; }
  void restart() { kind_ = kNone; }

 private:
  static constexpr std::size_t kNone = std::variant_npos;
  std::size_t kind_ = kNone;
  int kept_ = 0;
};

// A note of the given kind with its values zero (for the name of a kind).
template <std::size_t... I>
Diagnostic noteOfKind(std::size_t kind, std::index_sequence<I...>) {
  Diagnostic d;
  static_cast<void>(((kind == I ? (d = Diagnostic(std::in_place_index<I>), true) : false) || ...));
  return d;
}
inline Diagnostic noteOfKind(std::size_t kind) {
  return noteOfKind(kind, std::make_index_sequence<std::variant_size_v<Diagnostic>>{});
}

// How many notes d stands for: its count for a count of notes not listed.
inline long long notesIn(const Diagnostic& d) {
  if (const auto* n = std::get_if<NotesNotListedNote>(&d)) return n->count;
  return 1;
}

// Receives the notes of a computation in the order they arise.
class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  virtual void note(const Diagnostic& d) = 0;
};

// Keeps the notes of one task (a tile of a parallel fill, a near-field
// point) so that they are handed on later in the serial order. Of a row of
// notes of one kind the first kShownInARow are kept and the rest counted,
// in one NotesNotListedNote after them: handed on tile after tile, the kept
// notes include the first of every row in the serial order, so the receiver
// lists what a serial run lists.
class DiagnosticList final : public Diagnostics {
 public:
  void note(const Diagnostic& d) override {
    if (row_.keeps(d)) {
      entries.push_back(d);
      return;
    }
    auto* last = entries.empty() ? nullptr : std::get_if<NotesNotListedNote>(&entries.back());
    if (last != nullptr && last->kind == noteKind(d)) {
      last->count += notesIn(d);
    } else {
      entries.push_back(NotesNotListedNote{noteKind(d), notesIn(d)});
    }
  }
  // Hands every kept note to `to`, in order.
  void passTo(Diagnostics& to) const {
    for (const Diagnostic& d : entries) to.note(d);
  }
  std::vector<Diagnostic> entries;

 private:
  NoteRow row_;
};

}  // namespace zav
