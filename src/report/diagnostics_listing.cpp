// The listing lines of the diagnostic notes.
#include <variant>

#include "listing/writer.hpp"
#include "report/listing_report.hpp"
#include "state/streams.hpp"

namespace zav {

namespace {

void listNote(Sink& out, const StepLimitNote& n) { write(out, "(24H STEP SIZE LIMITED AT Z=,F10.5)", n.z); }

void listNote(Sink& out, const Rom2StepLimitNote& n) {
  write(out, "(33H ROM2 -- STEP SIZE LIMITED AT Z =,1P,E12.5)", n.z);
}

void listNote(Sink& out, const Rom2ReversedNote&) { write(out, "(30H ERROR - B LESS THAN A IN ROM2)"); }

void listNote(Sink& out, const SmallPivotNote& n) {
  write(out, "(1H ,6HPIVOT(,I3,2H)=,1P,E16.8)", n.row, n.magnitude2);
}

void listNote(Sink& out, const AsymmetryNote& n) {
  write(out,
        "(///,3X,47HMAXIMUM RELATIVE ASYMMETRY OF THE DRIVING POINT,21H ADMITTANCE MATRIX IS,1P,E10.3,"
        "13H FOR SEGMENTS,I5,4H AND,I5,/,3X,25HRMS RELATIVE ASYMMETRY IS,E10.3)",
        n.max_relative, n.segment1, n.segment2, n.rms_relative);
}

}  // namespace

void listDiagnostic(Sink& out, const Diagnostic& d) {
  std::visit([&out](const auto& n) { listNote(out, n); }, d);
}

void ListingReport::diagnostic(const Diagnostic& d) { listDiagnostic(*io_.listing, d); }

}  // namespace zav
