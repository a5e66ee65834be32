// The lines of the diagnostic notes: in the listing, on the console for the
// notes of the Sommerfeld integration, on the error stream for the notes on
// the model.
#include <iterator>
#include <string>
#include <variant>

#include "listing/writer.hpp"
#include "report/listing_report.hpp"
#include "state/streams.hpp"

namespace zav {

namespace {

// The listNote overloads hold one layout per kind of note, and listDiagnostic picks among them by
// type. In a layout, nH takes the next n characters as they stand, so a change of wording needs a
// new count: the 24 here covers the leading blank up to the equals sign.
void listNote(Sink& out, const StepLimitNote& n) { write(out, "(24H STEP SIZE LIMITED AT Z=,F10.5)", n.z); }

void listNote(Sink& out, const Rom2StepLimitNote& n) {
  write(out, "(33H ROM2 -- STEP SIZE LIMITED AT Z =,1P,E12.5)", n.z);
}

void listNote(Sink& out, const Rom2ReversedNote&) { write(out, "(30H ERROR - B LESS THAN A IN ROM2)"); }

void listNote(Sink& out, const SmallPivotNote& n) {
  write(out, "(1H ,6HPIVOT(,I3,2H)=,1P,E16.8)", n.row, n.magnitude2);
}

void listNote(Sink& out, const AsymmetryNote& n) {
  // The 1P before the first E10.3 stays in force for the second, so both asymmetries have one
  // digit before the decimal point.
  write(out,
        "(///,3X,47HMAXIMUM RELATIVE ASYMMETRY OF THE DRIVING POINT,21H ADMITTANCE MATRIX IS,1P,E10.3,"
        "13H FOR SEGMENTS,I5,4H AND,I5,/,3X,25HRMS RELATIVE ASYMMETRY IS,E10.3)",
        n.max_relative, n.segment1, n.segment2, n.rms_relative);
}

void listNote(Sink& out, const Rom1StepLimitNote& n) {
  write(out, "(38H ROM1 -- STEP SIZE LIMITED AT LAMBDA =,1P2E12.5)", n.lambda);
  // The layout has room for ten numbers; output ends where the values run out, so a shorter list
  // needs no layout of its own.
  write(out, "(1X,1P10E12.5)", n.z, n.dz, n.cont_a, n.cont_b);
  for (const auto& g : n.rows) write(out, "(1X,1P10E12.5)", g[0], g[1], g[2], g[3], g[4]);
}

void listNote(Sink& out, const GshankNoConvergenceNote& n) {
  write(out, "(46H **** NO CONVERGENCE IN SUBROUTINE GSHANK ****)");
  for (const auto& q : n.rows) write(out, "(1X,1P10E12.5)", q[0], q[1]);
}

void listNote(Sink& out, const HankelAtZeroNote&) { write(out, "(34H ERROR - HANKEL NOT VALID FOR Z=0.)"); }

// The line was made by the check from its layout (the note keeps it whole).
void listNote(Sink& out, const ModelNote& n) { write(out, "(A)", n.text); }

void listNote(Sink& out, const NotesNotShownNote& n) {
  write(out, "('zav2d: warning: ',I0,' more of the kind above not shown')", n.count);
}

// Two kinds of note carry a flag of their own; the others count as shown.
// ListingReport::diagnostic asks this for the error stream alone, so the flag does not keep a note
// out of the listing or the console.
bool shown(const Diagnostic& d) {
  if (const auto* m = std::get_if<ModelNote>(&d)) return m->shown;
  if (const auto* h = std::get_if<NotesNotShownNote>(&d)) return h->shown;
  return true;
}

// The name of a kind of note in the line that counts those not listed.
const char* listedKind(std::size_t kind) {
  // The position in this table is the variant index of the kind, so the names must stand in the
  // order of Diagnostic's alternatives. The assertion below compares the number of names, not
  // their order.
  static constexpr const char* kNames[] = {"STEP SIZE LIMITED",        "ROM2 STEP SIZE LIMITED",
                                           "ROM2 B LESS THAN A",       "SMALL PIVOT",
                                           "ADMITTANCE ASYMMETRY",     "ROM1 STEP SIZE LIMITED",
                                           "NO CONVERGENCE IN GSHANK", "HANKEL AT Z=0",
                                           "NOTES NOT LISTED",         "MODEL",
                                           "MODEL NOTES NOT SHOWN"};
  static_assert(std::size(kNames) == std::variant_size_v<Diagnostic>, "a name for every kind of note");
  return kind < std::size(kNames) ? kNames[kind] : "DIAGNOSTIC";
}

void listNote(Sink& out, const NotesNotListedNote& n) {
  write(out, "(1X,A,' MORE ',A,' NOTES NOT LISTED')", std::to_string(n.count), listedKind(n.kind));
}

}  // namespace

void listSommerfeldReportCount(Sink& out, long reports) {
  if (reports == 0) return;
  // Caps the number so that it fits the I9 field: 250000000 reports are listed as 99999999.
  const int n = reports > 99999999 ? 99999999 : static_cast<int>(reports);
  write(out, "(/,' WARNING -',I9,' SOMMERFELD INTEGRATION REPORT(S) ABOVE: STEP SIZE LIMITED OR NO CONVERGENCE')", n);
}

void listDiagnostic(Sink& out, const Diagnostic& d) {
  // The overload is chosen at compile time for each alternative, so a new kind of note needs its
  // listNote above this point.
  std::visit([&out](const auto& n) { listNote(out, n); }, d);
}

// The listing must be present, as it is used without a test. The console and the error stream may
// be null, and their notes are then dropped.
void ListingReport::diagnostic(const Diagnostic& d) {
  switch (streamOf(d)) {
    case NoteStream::listing:
      listDiagnostic(*io_.listing, d);
      break;
    case NoteStream::console:
      if (io_.console) listDiagnostic(*io_.console, d);
      break;
    case NoteStream::errors:
      if (io_.errors && shown(d)) listDiagnostic(*io_.errors, d);
      break;
  }
}

}  // namespace zav
