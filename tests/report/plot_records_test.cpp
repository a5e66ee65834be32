// The record writers of the plot-data file, called directly with a plot
// file held in memory: which request writes which record, in which form.
// (The whole-run decks of tests/decks/results check the records against
// their listing lines; patch structures are refused before the fill, so
// the patch records are checked here only.)
#include "report/plot_records.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "listing/writer.hpp"
#include "state/numbers.hpp"
#include "support/state_fixture.hpp"

namespace zav {
namespace {

using testing::MemoryRun;

// A run whose plot file is a StringSink in memory. The state owns the sink; plot is a plain
// pointer taken before the move, valid as long as the state keeps that sink. In the tests below
// kind 1 lets the current records through, 2 the near field and 3 the pattern, while o1 to o3
// choose the form and the content within a kind.
struct PlotRun {
  MemoryRun run;
  StringSink* plot = nullptr;
  PlotRun(int kind, int o1, int o2, int o3) {
    auto p = std::make_unique<StringSink>();
    plot = p.get();
    run.st->io.plot = std::move(p);
    run.st->plot = {kind, o1, o2, o3};
  }
  State& st() { return *run.st; }
  std::vector<std::string> lines() const { return plot->lines(); }
};

// The free-form image of the items: what writeFree makes of them.
template <class... A>
std::string freeForm(const A&... a) {
  // Returns the first line only, and at(0) throws if nothing was written, so the items must fit on
  // one line.
  StringSink s;
  writeFree(s, a...);
  return s.lines().at(0);
}

TEST(PlotRecords, PatchCurrentsByComponentOption) {
  const cx ex(1.5, -2.0), ey(0.25, 0.5), ez(-3.0, 1e-3);
  struct Case {
    int opt2;
    std::string expect;
  };
  // Options 1, 2 and 3 pick one component and 4 writes all three on one line; 0 and 5, just
  // outside that range, write no record.
  const Case cases[] = {{1, freeForm(ex)},         {2, freeForm(ey)}, {3, freeForm(ez)},
                        {4, freeForm(ex, ey, ez)}, {0, ""},           {5, ""}};
  for (const Case& c : cases) {
    PlotRun r(1, 0, c.opt2, 0);
    patchPlotRecord(plotFile(r.st()), ex, ey, ez);
    const auto l = r.lines();
    if (c.expect.empty()) {
      EXPECT_TRUE(l.empty()) << c.opt2;
    } else {
      ASSERT_EQ(l.size(), 1u) << c.opt2;
      EXPECT_EQ(l[0], c.expect) << c.opt2;
      EXPECT_EQ(l[0].find('('), 1u);  // one blank, then the first complex value
    }
  }
  // Patch records are current records: plot kinds 2 and 3 write none.
  for (int kind : {0, 2, 3}) {
    // Option 4 writes all components under kind 1, so here the kind alone holds the record back.
    PlotRun r(kind, 0, 4, 0);
    patchPlotRecord(plotFile(r.st()), ex, ey, ez);
    EXPECT_TRUE(r.lines().empty()) << kind;
  }
}

TEST(PlotRecords, SegmentCurrentAsComplexOrMagnitudeAndPhase) {
  const cx i(3e-3, -4e-3);
  PlotRun complexForm(1, 1, 0, 0);
  // The magnitude and phase are passed in beside the complex value and belong to it: |3e-3 -
  // 4e-3j| = 5e-3, and atan2(-4, 3) is -53.13 degrees. The first option picks the form, 1 for
  // complex and 2 for the pair; 3 writes nothing.
  currentPlotRecord(plotFile(complexForm.st()), i, 5e-3, -53.13);
  EXPECT_EQ(complexForm.lines(), std::vector<std::string>{freeForm(i)});
  PlotRun polar(1, 2, 0, 0);
  currentPlotRecord(plotFile(polar.st()), i, 5e-3, -53.13);
  EXPECT_EQ(polar.lines(), std::vector<std::string>{freeForm(5e-3, -53.13)});
  PlotRun none(1, 3, 0, 0);
  currentPlotRecord(plotFile(none.st()), i, 5e-3, -53.13);
  EXPECT_TRUE(none.lines().empty());
}

TEST(PlotRecords, PatternAbscissaAndSelection) {
  const double th = 30.0, ph = 45.0, em = 2.5, ea = -10.0, fm = 0.5, fa = 20.0;
  const double g1 = 1.25, g2 = -3.5, gt = 2.0;
  struct Case {
    int o1, o2, o3;
    std::vector<std::string> expect;
  };
  // The first option picks the abscissa, 1 for th and 2 for ph. The second picks the field pair, 1
  // for em and ea, 2 for fm and fa; the third picks the gain, 1 to 3 for g1, g2 and gt.
  const Case cases[] = {
      {1, 1, 0, {freeForm(th, em, ea)}},
      {2, 2, 0, {freeForm(ph, fm, fa)}},
      {1, 0, 1, {freeForm(th, g1)}},
      {2, 0, 2, {freeForm(ph, g2)}},
      {1, 2, 3, {freeForm(th, fm, fa), freeForm(th, gt)}},  // field record first
      {0, 1, 3, {}},                                        // no abscissa, no record
      {3, 1, 3, {}},
      {1, 3, 4, {}},
  };
  for (const Case& c : cases) {
    PlotRun r(3, c.o1, c.o2, c.o3);
    // Both writers are called for each case and append to the same sink. Each obeys its own
    // selection, so {1, 0, 1} gives a gain record without a field record.
    patternFieldPlotRecord(plotFile(r.st()), th, ph, em, ea, fm, fa);
    patternGainPlotRecord(plotFile(r.st()), th, ph, g1, g2, gt);
    EXPECT_EQ(r.lines(), c.expect) << c.o1 << c.o2 << c.o3;
  }
  // Under kind 3 these options would give a field record and a gain record; kind 1 must silence
  // both writers.
  PlotRun currents(1, 1, 1, 3);
  patternFieldPlotRecord(plotFile(currents.st()), th, ph, em, ea, fm, fa);
  patternGainPlotRecord(plotFile(currents.st()), th, ph, g1, g2, gt);
  EXPECT_TRUE(currents.lines().empty());
}

TEST(PlotRecords, NearFieldAbscissaAndComponents) {
  const cx ex(1, 0), ey(0, -2), ez(-3, 0);
  // For the near field the first option is the form (1 complex, 2 magnitude and phase), the second
  // the component (4 for all) and the third the coordinate used as abscissa. Here 3 selects z =
  // 0.3, and ex = 1 gives magnitude 1 and phase 0.
  PlotRun zPolar(2, 2, 1, 3);
  nearFieldPlotRecord(plotFile(zPolar.st()), 0.1, 0.2, 0.3, ex, ey, ez);
  EXPECT_EQ(zPolar.lines(), std::vector<std::string>{freeForm(0.3, 1.0, 0.0)});
  PlotRun yAll(2, 2, 4, 2);
  nearFieldPlotRecord(plotFile(yAll.st()), 0.1, 0.2, 0.3, ex, ey, ez);
  // Each magnitude is followed by its own phase, in the order x, y, z: |ey| = 2 and |ez| = 3.
  EXPECT_EQ(yAll.lines(), std::vector<std::string>{freeForm(0.2, 1.0, 0.0, 2.0, cang(ey), 3.0, cang(ez))});
  // A third option of 0 gives the x coordinate, just as 1 does in the next case.
  PlotRun xComplex(2, 1, 2, 0);
  nearFieldPlotRecord(plotFile(xComplex.st()), 0.1, 0.2, 0.3, ex, ey, ez);
  EXPECT_EQ(xComplex.lines(), std::vector<std::string>{freeForm(0.1, ey)});
  PlotRun xAll(2, 1, 4, 1);
  nearFieldPlotRecord(plotFile(xAll.st()), 0.1, 0.2, 0.3, ex, ey, ez);
  EXPECT_EQ(xAll.lines(), std::vector<std::string>{freeForm(0.1, ex, ey, ez)});
  PlotRun pattern(3, 1, 4, 1);
  nearFieldPlotRecord(plotFile(pattern.st()), 0.1, 0.2, 0.3, ex, ey, ez);
  EXPECT_TRUE(pattern.lines().empty());
}

TEST(PlotRecords, NothingWithoutAnOpenFile) {
  MemoryRun run;
  // With a file open, these options would produce the complex current record and the full patch
  // record, so the silence checked below comes from the absent sink.
  run.st->plot = {1, 1, 4, 0};
  segmentPlotRecord(plotFile(*run.st), 0, 0, 0, 1, 90, 0, 1e-3, 0, 1, 0);
  currentPlotRecord(plotFile(*run.st), cx(1, 0), 1, 0);
  patchPlotRecord(plotFile(*run.st), cx(1, 0), cx(0, 0), cx(0, 0));
  // The calls must neither create a plot file on demand nor divert their records to the listing.
  EXPECT_FALSE(run.st->io.plot);
  EXPECT_TRUE(run.lines().empty());
}

}  // namespace
}  // namespace zav
