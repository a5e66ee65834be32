// The wire, arc and helix generators, checked against hand-computed ends.
#include "geometry/wires.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/geometry_support.hpp"

namespace zav {
namespace {

using testing::expectStop;
using testing::findLine;
using testing::lastLine;
using testing::MemoryRun;

struct Ends {
  double x1, y1, z1, x2, y2, z2;
};
Ends ends(const State& st, int i) {
  const Data& d = st.data;
  return {d.posx[i], d.posy[i], d.posz[i], d.seglen[i], d.dirx[i], d.diry[i]};
}

TEST(Wire, EqualSegmentsEndExactlyAtTheCardEnd) {
  MemoryRun run;
  State& st = *run.st;
  st.data.symflag = -1;  // left by an earlier rotation card
  wire(st, 0, 0, 0, 0, 0, 1, 0.01, 1.0, 1.0, 4, 7);
  EXPECT_EQ(st.data.nseg, 4);
  EXPECT_EQ(st.data.nsegcell, 4);
  EXPECT_EQ(st.data.symflag, 0);
  for (int i = 1; i <= 4; ++i) {
    const Ends e = ends(st, i);
    EXPECT_EQ(e.z1, 0.25 * (i - 1)) << i;  // quarters are exact in binary
    EXPECT_EQ(e.z2, 0.25 * i) << i;
    EXPECT_EQ(e.x1, 0.0);
    EXPECT_EQ(st.data.segrad[i], 0.01);
    EXPECT_EQ(st.data.itag[i], 7);
  }
}

TEST(Wire, FarEndIsTheCardEndDespiteRounding) {
  MemoryRun run;
  State& st = *run.st;
  // Tenths are not exact: the running sum misses 0.7, the last end must not.
  wire(st, 0, 0, 0, 0.7, 0.3, -0.9, 0.001, 1.0, 1.0, 7, 1);
  EXPECT_EQ(ends(st, 7).x2, 0.7);
  EXPECT_EQ(ends(st, 7).y2, 0.3);
  EXPECT_EQ(ends(st, 7).z2, -0.9);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(ends(st, i).x2, ends(st, i + 1).x1);
}

TEST(Wire, TaperedLengthsAndRadii) {
  MemoryRun run;
  State& st = *run.st;
  // Length 7 in 3 segments growing by 2: 1, 2, 4. Radii 0.01 doubling.
  wire(st, 0, 0, 0, 7, 0, 0, 0.01, 2.0, 2.0, 3, 1);
  const double lengths[] = {1.0, 2.0, 4.0};
  const double radii[] = {0.01, 0.02, 0.04};
  for (int i = 1; i <= 3; ++i) {
    const Ends e = ends(st, i);
    EXPECT_NEAR(e.x2 - e.x1, lengths[i - 1], 1e-14) << i;
    EXPECT_NEAR(st.data.segrad[i], radii[i - 1], 1e-17) << i;
  }
  EXPECT_EQ(ends(st, 3).x2, 7.0);
}

TEST(Wire, ZeroAndNegativeCounts) {
  MemoryRun run;
  State& st = *run.st;
  wire(st, 0, 0, 0, 0, 0, 1, 0.01, 1.0, 1.0, 2, 1);
  st.data.symflag = 2;
  st.data.nsegcell = 1;
  wire(st, 0, 0, 1, 0, 0, 2, 0.01, 1.0, 1.0, 0, 2);
  EXPECT_EQ(st.data.nseg, 2);
  EXPECT_EQ(st.data.symflag, 0);
  EXPECT_EQ(st.data.nsegcell, 2);
  const auto lines = expectStop(run, [&] { wire(st, 0, 0, 1, 0, 0, 2, 0.01, 1.0, 1.0, -3, 2); });
  EXPECT_EQ(lastLine(lines), " GEOMETRY DATA ERROR--NEGATIVE SEGMENT COUNT     -3");
  EXPECT_EQ(st.data.nseg, 2);
}

TEST(Wire, SlotLimitIsExactlyThirtyThousand) {
  MemoryRun run;
  State& st = *run.st;
  st.data.npat = 10;  // ten patches already in the top slots
  wire(st, 0, 0, 0, 0, 0, 1, 0.001, 1.0, 1.0, 29990, 1);
  EXPECT_EQ(st.data.nseg, 29990);
  const auto lines = expectStop(run, [&] { wire(st, 0, 0, 1, 0, 0, 2, 0.001, 1.0, 1.0, 1, 2); });
  EXPECT_EQ(lastLine(lines), " NUMBER OF WIRE SEGMENTS AND SURFACE PATCHES EXCEEDS DIMENSION LIMIT.");
  EXPECT_EQ(st.data.nseg, 29990);
}

TEST(Arc, QuarterCircleEnds) {
  MemoryRun run;
  State& st = *run.st;
  arc(st, 3, 2, 1.0, 0.0, 90.0, 0.002);
  const double h = std::sqrt(0.5);
  const Ends a = ends(st, 1), b = ends(st, 2);
  EXPECT_DOUBLE_EQ(a.x1, 1.0);
  EXPECT_NEAR(a.z1, 0.0, 1e-15);
  EXPECT_NEAR(a.x2, h, 1e-10);  // the degree factor 0.01745329252 is rounded
  EXPECT_NEAR(a.z2, h, 1e-10);
  EXPECT_EQ(b.x1, a.x2);
  EXPECT_EQ(b.z1, a.z2);
  EXPECT_NEAR(b.x2, 0.0, 1e-10);
  EXPECT_NEAR(b.z2, 1.0, 1e-15);
  EXPECT_EQ(a.y1, 0.0);
  EXPECT_EQ(b.y2, 0.0);
  EXPECT_EQ(st.data.itag[2], 3);
  EXPECT_EQ(st.data.segrad[1], 0.002);
}

TEST(Arc, FullCircleClosesAndMoreIsRefused) {
  MemoryRun run;
  State& st = *run.st;
  arc(st, 1, 12, 0.5, 0.0, 360.0, 0.001);
  EXPECT_NEAR(ends(st, 12).x2, ends(st, 1).x1, 1e-10);
  EXPECT_NEAR(ends(st, 12).z2, ends(st, 1).z1, 1e-10);
  const auto lines = expectStop(run, [&] { arc(st, 2, 4, 0.5, 0.0, 360.00001, 0.001); });
  EXPECT_EQ(lastLine(lines), " ERROR -- ARC ANGLE EXCEEDS 360. DEGREES");
  // The angle is refused before the count is set against the room left: an
  // arc that is both too long and too many stops with the arc message.
  MemoryRun both;
  const auto bothLines = expectStop(both, [&] { arc(*both.st, 2, 30001, 0.5, 0.0, 400.0, 0.001); });
  EXPECT_EQ(lastLine(bothLines), " ERROR -- ARC ANGLE EXCEEDS 360. DEGREES");
  // Clockwise: a negative difference runs from +x towards -z.
  MemoryRun cw;
  arc(*cw.st, 1, 1, 1.0, 0.0, -90.0, 0.001);
  EXPECT_NEAR(cw.st->data.diry[1], -1.0, 1e-15);
}

TEST(Helix, HandAndCircularDefault) {
  MemoryRun right, left;
  double y1 = 0.0, y2 = 0.0;
  // Radius 0.5 (yrad1 0 takes xrad2), a quarter turn per segment.
  helix(*right.st, 1.0, 2.0, 0.5, y1, 0.5, y2, 0.001, 8, 4);
  EXPECT_EQ(y1, 0.5);
  double y1l = 0.0, y2l = 0.0;
  helix(*left.st, 1.0, -2.0, 0.5, y1l, 0.5, y2l, 0.001, 8, 4);
  const State& r = *right.st;
  for (int i = 1; i <= 8; ++i) {
    const Ends e = ends(r, i);
    EXPECT_EQ(e.z1, 0.25 * (i - 1));
    EXPECT_EQ(e.z2, 0.25 * i);
    EXPECT_NEAR(std::hypot(e.x1, e.y1), 0.5, 1e-15);
    // Turning from +x towards +y while rising: a right-handed helix.
    EXPECT_GT(e.x1 * e.y2 - e.y1 * e.x2, 0.2) << i;
    const Ends m = ends(*left.st, i);
    EXPECT_EQ(m.x1, e.y1);
    EXPECT_EQ(m.y1, e.x1);
    EXPECT_EQ(m.z2, e.z2);
    EXPECT_LT(m.x1 * m.y2 - m.y1 * m.x2, -0.2) << i;
  }
  const Ends s2 = ends(r, 2);
  EXPECT_NEAR(s2.x1, 0.0, 1e-6);  // a quarter turn up: on the y axis
  EXPECT_NEAR(s2.y1, 0.5, 1e-12);
  EXPECT_EQ(r.data.nseg, 8);
  EXPECT_EQ(r.data.itag[8], 4);
}

TEST(Helix, PitchConeAndEllipseLines) {
  struct Case {
    const char* what;
    double turnsp, hlen, xr1, yr1, xr2, yr2;
    const char* line1;
    const char* line2;
  };
  // Pitch: spacing equal to the circumference 6.2831852 * 1 gives 45 degrees
  // and sqrt(2) * 6.2831852 = 8.88577 per turn. Cone: radii 1 to 2 over a
  // length 1: atan(2 / (1 + 1)) = pi/4 = 0.7854. Ellipse of semi-axes 2 and
  // 1: perimeter 9.688448 (the complete elliptic integral); with a spacing
  // of 1 the wire per turn is sqrt(9.688448^2 + 1) = 9.73992 and the pitch
  // atan(1 / 9.688448) = 5.89296 degrees.
  const Case cases[] = {
      {"circular", 6.2831852, 6.2831852, 1.0, 0.0, 1.0, 0.0, "     THE PITCH ANGLE IS   45.0000",
       "     THE LENGTH OF WIRE/TURN IS    8.8858"},
      {"spiral", 0.5, 1.0, 1.0, 1.0, 2.0, 0.0, "     THE CONE ANGLE OF THE SPIRAL IS    0.7854", nullptr},
      {"ellipse", 1.0, 2.0, 2.0, 1.0, 2.0, 0.0, "     THE PITCH ANGLE IS    5.8930",
       "     THE LENGTH OF WIRE/TURN IS    9.7399"},
  };
  for (const Case& c : cases) {
    MemoryRun run;
    double y1 = c.yr1, y2 = c.yr2;
    helix(*run.st, c.turnsp, c.hlen, c.xr1, y1, c.xr2, y2, 0.001, 10, 1);
    const auto lines = run.lines();
    ASSERT_GE(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0], c.line1) << c.what;
    if (c.line2) {
      ASSERT_EQ(lines.size(), 2u) << c.what;
      EXPECT_EQ(lines[1], c.line2) << c.what;
    } else {
      EXPECT_EQ(lines.size(), 1u) << c.what;
    }
  }
}

TEST(Helix, SpiralRadiiAndDefaults) {
  MemoryRun run;
  State& st = *run.st;
  double y1 = 1.0, y2 = 0.0;  // yrad2 0 takes xrad2 = 3
  helix(st, 1.0, 2.0, 1.0, y1, 3.0, y2, 0.001, 4, 1);
  EXPECT_EQ(y2, 3.0);
  // At z = 2 (the top, a whole number of turns) the point is (3, 0, 2).
  const Ends top = ends(st, 4);
  EXPECT_NEAR(top.x2, 3.0, 1e-6);
  EXPECT_NEAR(top.y2, 0.0, 1e-5);
  EXPECT_EQ(top.z2, 2.0);
  EXPECT_EQ(ends(st, 1).x1, 1.0);
}

TEST(Helix, ZeroSpacingIsRefused) {
  MemoryRun run;
  double y1 = 0, y2 = 0;
  const auto lines = expectStop(run, [&] { helix(*run.st, 0.0, 1.0, 1.0, y1, 1.0, y2, 0.001, 4, 1); });
  EXPECT_EQ(lastLine(lines), " GEOMETRY DATA ERROR--HELIX SPACING BETWEEN TURNS IS ZERO");
  EXPECT_EQ(run.st->data.nseg, 0);
}

}  // namespace
}  // namespace zav
