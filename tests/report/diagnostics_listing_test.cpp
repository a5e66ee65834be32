// The listing lines of the diagnostic notes, and their order against the
// other lines of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "listing/sink.hpp"
#include "listing/writer.hpp"
#include "report/listing_report.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

TEST(DiagnosticListing, EachNoteInItsLayout) {
  struct Case {
    const char* name;
    Diagnostic note;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"kernel step limit", StepLimitNote{-0.03141592}, {" STEP SIZE LIMITED AT Z=  -0.03142"}},
      {"rom2 step limit", Rom2StepLimitNote{0.0125}, {" ROM2 -- STEP SIZE LIMITED AT Z = 1.25000E-02"}},
      {"rom2 reversed interval", Rom2ReversedNote{}, {" ERROR - B LESS THAN A IN ROM2"}},
      {"small pivot", SmallPivotNote{70, 1.5e-12}, {" PIVOT( 70)=  1.50000000E-12"}},
      {"asymmetry",
       AsymmetryNote{2.5e-3, 3, 17, 1.25e-4},
       {"", "", "",
        "   MAXIMUM RELATIVE ASYMMETRY OF THE DRIVING POINT ADMITTANCE MATRIX IS 2.500E-03 FOR SEGMENTS    3 AND   17",
        "   RMS RELATIVE ASYMMETRY IS 1.250E-04"}},
  };
  for (const Case& c : cases) {
    StringSink out;
    listDiagnostic(out, c.note);
    EXPECT_EQ(out.lines(), c.lines) << c.name;
  }
}

// A library caller's report: keeps the notes it receives.
struct Keep : Report {
  std::vector<Diagnostic>* kept;
  explicit Keep(std::vector<Diagnostic>* k) : kept(k) {}
  void diagnostic(const Diagnostic& d) override { kept->push_back(d); }
};

// The run's own receiver hands each note to the reports at once: the
// listing has it between the lines written before and after, and a library
// caller's report receives it too.
TEST(DiagnosticListing, RunNotesReachTheListingInPlace) {
  auto st = testing::newState();
  const StringSink& text = testing::listingOf(*st);
  std::vector<Diagnostic> kept;
  st->reports.add(std::make_unique<Keep>(&kept));

  write(st->listing(), "(7H BEFORE)");
  DiagnosticList tile;
  tile.note(SmallPivotNote{2, 0.0});
  tile.note(StepLimitNote{1.0});
  tile.passTo(st->diagnostics);
  write(st->listing(), "(6H AFTER)");

  EXPECT_EQ(text.lines(), (std::vector<std::string>{" BEFORE", " PIVOT(  2)=  0.00000000E+00",
                                                    " STEP SIZE LIMITED AT Z=   1.00000", " AFTER"}));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<SmallPivotNote>(kept[0]));
  EXPECT_TRUE(std::holds_alternative<StepLimitNote>(kept[1]));
}

// The notes of the Sommerfeld integration go to the console, in place among
// its lines, and never to the listing; a library caller's report gets them
// like every other note.
TEST(DiagnosticListing, SommerfeldNotesReachTheConsole) {
  auto st = testing::newState();
  const StringSink& listing = testing::listingOf(*st);
  auto console = std::make_unique<StringSink>();
  const StringSink& shown = *console;
  st->io.console = std::move(console);
  std::vector<Diagnostic> kept;
  st->reports.add(std::make_unique<Keep>(&kept));

  write(st->console(), "(7H BEFORE)");
  st->diagnostics.note(GshankNoConvergenceNote{{{cx(1.0, -2.0), cx(0.5, 0.25)}}});
  st->diagnostics.note(SmallPivotNote{2, 0.0});
  st->diagnostics.note(
      Rom1StepLimitNote{cx(1.0, 0.0), 0.0, 7.62939453125e-6, cx(1.0, 0.0), cx(1.0, 1.0), {{1.0, 2.0, 3.0, 4.0, 5.0}}});
  st->diagnostics.note(HankelAtZeroNote{});
  write(st->console(), "(6H AFTER)");

  EXPECT_EQ(shown.lines(),
            (std::vector<std::string>{
                " BEFORE", " **** NO CONVERGENCE IN SUBROUTINE GSHANK ****",
                "  1.00000E+00-2.00000E+00 5.00000E-01 2.50000E-01",
                " ROM1 -- STEP SIZE LIMITED AT LAMBDA = 1.00000E+00 0.00000E+00",
                "  0.00000E+00 7.62939E-06 1.00000E+00 0.00000E+00 1.00000E+00 1.00000E+00",
                "  1.00000E+00 0.00000E+00 2.00000E+00 0.00000E+00 3.00000E+00 0.00000E+00 4.00000E+00 0.00000E+00 "
                "5.00000E+00 0.00000E+00",
                " ERROR - HANKEL NOT VALID FOR Z=0.", " AFTER"}));
  EXPECT_EQ(listing.lines(), (std::vector<std::string>{" PIVOT(  2)=  0.00000000E+00"}));
  EXPECT_EQ(kept.size(), 4u);
}

// Of a row of notes of one kind the first ten are listed and the rest
// counted in one line, whether the notes come one by one (a serial fill) or
// in tiles kept and handed on in order (a parallel fill): the listing is the
// same. The tiles keep no more than the notes listed, so a fill that notes
// every entry neither floods the listing nor fills the memory.
TEST(DiagnosticListing, RepeatedNotesAreCountedAfterTheFirstTen) {
  // 25 step limits, a pivot, 3 step limits, 12 pivots, then the step ends.
  std::vector<Diagnostic> notes;
  for (int i = 0; i < 25; ++i) notes.emplace_back(StepLimitNote{0.5});
  notes.emplace_back(SmallPivotNote{1, 0.0});
  for (int i = 0; i < 3; ++i) notes.emplace_back(StepLimitNote{0.5});
  for (int i = 0; i < 12; ++i) notes.emplace_back(SmallPivotNote{2, 0.0});
  std::vector<std::string> want(10, " STEP SIZE LIMITED AT Z=   0.50000");
  want.push_back(" 15 MORE STEP SIZE LIMITED NOTES NOT LISTED");
  want.push_back(" PIVOT(  1)=  0.00000000E+00");
  want.insert(want.end(), 3, " STEP SIZE LIMITED AT Z=   0.50000");
  want.insert(want.end(), 10, " PIVOT(  2)=  0.00000000E+00");
  want.push_back(" 2 MORE SMALL PIVOT NOTES NOT LISTED");

  for (const std::size_t tileSize : {notes.size(), std::size_t{1}, std::size_t{4}, std::size_t{13}}) {
    auto st = testing::newState();
    const StringSink& text = testing::listingOf(*st);
    std::vector<Diagnostic> kept;
    st->reports.add(std::make_unique<Keep>(&kept));
    for (std::size_t at = 0; at < notes.size(); at += tileSize) {
      DiagnosticList tile;
      for (std::size_t k = at; k < std::min(notes.size(), at + tileSize); ++k) tile.note(notes[k]);
      tile.passTo(st->diagnostics);
    }
    st->diagnostics.endRow();
    EXPECT_EQ(text.lines(), want) << "tiles of " << tileSize;
    // A library caller receives the same: the counts as notes of their own.
    ASSERT_EQ(kept.size(), want.size()) << tileSize;
    const auto* count = std::get_if<NotesNotListedNote>(&kept[10]);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->count, 15);
    EXPECT_TRUE(std::holds_alternative<StepLimitNote>(noteOfKind(count->kind)));
  }

  // A million notes in one tile: eleven entries.
  DiagnosticList flood;
  for (int i = 0; i < 1000000; ++i) flood.note(StepLimitNote{0.0});
  EXPECT_EQ(flood.entries.size(), static_cast<std::size_t>(kShownInARow) + 1);
}

}  // namespace
}  // namespace zav
