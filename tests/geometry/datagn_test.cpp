// The geometry driver run in memory: what the listing cannot show to the
// last bit (the taper exponent, the end-card conversion), and the segment
// records of the plot option.
#include "geometry/datagn.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/geometry_support.hpp"

namespace zav {
namespace {

using testing::expectStop;
using testing::findLine;
using testing::MemoryRun;

TEST(Datagn, TaperExponentIsSinglePrecision) {
  MemoryRun run("GW 1 4 0 0 0 3 0 0 0\nGC 0 0 1 0.01 0.08\nGE 0\n");
  datagn(*run.st);
  const Data& d = run.st->data;
  // Radii 0.01 to 0.08 over 4 segments: a ratio of 8^(1/3) = 2 per segment,
  // but the exponent 1/3 is the single-precision 0.3333333432674408, so the
  // ratio is 2^(1.0000000298) = 2 * (1 + 2.0657e-8) = 2.0000000413.
  const double ratio = d.segrad[2] / d.segrad[1];
  EXPECT_NEAR(ratio, 2.0000000413, 2e-10);
  EXPECT_EQ(d.segrad[1], 0.01);
  EXPECT_NEAR(d.segrad[4] / d.segrad[3], ratio, 1e-15);
  EXPECT_EQ(d.seglen[2], 0.75);  // equal lengths (ratio 1): centre form, 3 / 4 each
}

TEST(Datagn, EndCardConversion) {
  MemoryRun run("GW 1 1 0 0 0 3 4 0 .001\nGW 2 1 5 5 0 5 5 -2 .001\nGE 0\n");
  datagn(*run.st);
  const Data& d = run.st->data;
  // (0,0,0) to (3,4,0): centre (1.5, 2, 0), length 5, directions 0.6, 0.8.
  EXPECT_EQ(d.posx[1], 1.5);
  EXPECT_EQ(d.posy[1], 2.0);
  EXPECT_EQ(d.seglen[1], 5.0);
  EXPECT_EQ(d.dirx[1], 0.6);
  EXPECT_EQ(d.diry[1], 0.8);
  EXPECT_EQ(run.st->angl.dirz[1], 0.0);
  EXPECT_EQ(run.st->angl.dirz[2], -1.0);  // straight down
  const auto lines = run.lines();
  // BETA = atan2(4, 3) = 53.13010 degrees; ALPHA of the second -90.
  EXPECT_EQ(lines[static_cast<std::size_t>(findLine(lines, "     1   1.50000"))],
            "     1   1.50000   2.00000   0.00000   5.00000    0.00000  53.13010   0.00100     0    1    0      1");
  EXPECT_GE(findLine(lines, "     2   5.00000   5.00000  -1.00000   2.00000  -90.00000"), 0);
}

TEST(Datagn, ScaleMultipliesPatchAreaByTheSquareOfTheFactor) {
  // Area 0.3 scaled by 0.3048: 0.3 * (0.3048 * 0.3048) is the double
  // 0.027870912, while (0.3 * 0.3048) * 0.3048 would be 0.027870912000000005.
  MemoryRun run("SP 0 0 1 2 3 0 0 0.3\nGS 0 0 0.3048\nGE 0\n");
  datagn(*run.st);
  Data& d = run.st->data;
  const int s = d.patchSlot(1);
  EXPECT_EQ(d.patarea(s), 0.027870912);
  EXPECT_EQ(d.posz[s], 3 * 0.3048);
}

TEST(Datagn, LargestShapeCodeIsATriangle) {
  // SP's I2 + 1 above 4 is made and listed as the triangle, up to the
  // largest integer a card can hold.
  MemoryRun run("SP 0 2147483647 0 0 0 1 0 0\nSC 0 0 1 1 0\nGE 0\n");
  datagn(*run.st);
  Data& d = run.st->data;
  ASSERT_EQ(d.npat, 1);
  EXPECT_EQ(d.patarea(d.patchSlot(1)), 0.5);
  EXPECT_GE(findLine(run.lines(), "     1T   0.00000"), 0);
}

TEST(Datagn, HeaderOnceAndMoveFromRoundedTag) {
  // F7 = 3.4 rounds to tag 3: all three wires move 1 along y.
  MemoryRun run(
      "GW 3 1 1 0 0 1 0 1 .001\nGW 4 1 2 0 0 2 0 1 .001\nGW 5 1 3 0 0 3 0 1 .001\n"
      "GM 0 0 0 0 0 0 1 0 3.4\nGE 0\n");
  datagn(*run.st);
  const Data& d = run.st->data;
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(d.posy[i], 1.0) << i;
  // The whole structure moved in place: the symmetry bookkeeping stays.
  EXPECT_EQ(d.nsegcell, 3);
  const auto lines = run.lines();
  int count = 0;
  for (const auto& l : lines) count += l.find("COORDINATES MUST BE INPUT IN") != std::string::npos;
  EXPECT_EQ(count, 1);
  EXPECT_LT(findLine(lines, "COORDINATES MUST BE INPUT IN"), findLine(lines, "     1    1.00000"));
}

std::vector<std::vector<double>> records(const std::string& text) {
  std::vector<std::vector<double>> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::vector<double> r;
    double v;
    while (s >> v) r.push_back(v);
    out.push_back(r);
  }
  return out;
}

TEST(Datagn, PlotOptionWritesOneRecordPerSegment) {
  MemoryRun run("GW 1 2 0 0 0 0 0 1 .001\nGE 0 1\n");
  auto plot = std::make_unique<StringSink>();
  StringSink* p = plot.get();
  run.st->io.plot = std::move(plot);
  datagn(*run.st);
  EXPECT_EQ(run.st->plot.plot_kind, 1);
  EXPECT_EQ(run.st->plot.plot_opt1, 1);
  const auto r = records(p->text());
  ASSERT_EQ(r.size(), 2u);
  // Centre, length, alpha, beta, radius, i-, i, i+ (no tag). Alpha is
  // asin(1) * 57.29577951 = 89.99999999516 (the factor is rounded).
  const double up = 89.99999999516;
  const std::vector<double> first = {0, 0, 0.25, 0.5, up, 0, 0.001, 0, 1, 2};
  const std::vector<double> second = {0, 0, 0.75, 0.5, up, 0, 0.001, 1, 2, 0};
  ASSERT_EQ(r[0].size(), first.size());
  for (std::size_t k = 0; k < first.size(); ++k) EXPECT_NEAR(r[0][k], first[k], 1e-11) << k;
  for (std::size_t k = 0; k < second.size(); ++k) EXPECT_NEAR(r[1][k], second[k], 1e-11) << k;

  // Without the option but with a plot request left by the previous
  // structure, the records are written too. (With the option and no open
  // plot file the end card opens PLTDAT.ZAV: a whole-run deck test checks
  // that, in a directory of its own.)
  MemoryRun again("GW 1 1 0 0 0 0 0 1 .001\nGE 0\n");
  auto plot2 = std::make_unique<StringSink>();
  StringSink* p2 = plot2.get();
  again.st->io.plot = std::move(plot2);
  again.st->plot.plot_kind = 1;
  datagn(*again.st);
  EXPECT_EQ(records(p2->text()).size(), 1u);
}

TEST(Datagn, EndOfDeckEndsTheGeometry) {
  MemoryRun run("GW 1 3 0 0 0 0 0 1 .001\n");
  datagn(*run.st);
  EXPECT_EQ(run.st->data.nseg, 3);
  EXPECT_NEAR(run.st->data.seglen[3], 1.0 / 3, 1e-15);  // converted: the end card was done
}

}  // namespace
}  // namespace zav
