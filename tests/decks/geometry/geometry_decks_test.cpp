// Geometry decks run through zav2d; the listing is read back and compared
// with values worked out by hand for each deck (given in the comments).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "decks/geometry/deck_run.hpp"

namespace zav {
namespace {

using testing::DeckResult;
using testing::geometryDeckPath;
using testing::lineIndex;
using testing::patchTable;
using testing::runDeckFile;
using testing::runDeckText;
using testing::segmentTable;

using Row = std::vector<double>;

// Compares a table row with the expected numbers (as printed, to 5 places).
void expectRow(const Row& got, const Row& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(got[k], want[k], 1.5e-5) << what << ", column " << k + 1;
  }
}

DeckResult runGood(const std::string& name) {
  DeckResult r = runDeckFile(geometryDeckPath(name), name);
  EXPECT_EQ(r.status, 0) << name;
  return r;
}

std::string at(const DeckResult& r, int i) {
  return i >= 0 && i < static_cast<int>(r.lines.size()) ? r.lines[static_cast<std::size_t>(i)] : "";
}

TEST(GeometryDecks, WiresTaperArcHelix) {
  const DeckResult r = runGood("wires.deck");
  const int gw = lineIndex(r.lines, "     1   -3.00000");
  EXPECT_EQ(at(r, gw),
            "     1   -3.00000    0.00000    0.00000    -3.00000    0.00000    1.00000    0.01000"
            "      4        1     4       1");
  const int tp = lineIndex(r.lines, "ABOVE WIRE IS TAPERED");
  EXPECT_EQ(at(r, tp), "         ABOVE WIRE IS TAPERED.  SEG. LENGTH RATIO =  2.00000");
  EXPECT_EQ(at(r, tp + 1), "                                 RADIUS FROM  0.01000 TO  0.04000");
  EXPECT_EQ(at(r, lineIndex(r.lines, "ARC RADIUS")),
            "     3  ARC RADIUS =  1.00000  FROM   0.000 TO  90.000 DEGREES               0.00200"
            "      2        8     9       3");
  const int gh = lineIndex(r.lines, "HELIX STRUCTURE-");
  EXPECT_EQ(at(r, gh), "     HELIX STRUCTURE-   AXIAL SPACING BETWEEN TURNS =   1.000 TOTAL AXIAL LENGTH =   2.000");
  EXPECT_EQ(at(r, gh + 1),
            "     4  RADIUS OF HELIX =     0.500     0.000     0.500     0.000           0.00100"
            "       8       10    17       4");
  // Circumference 6.2831852 * 0.5 = 3.1415926 and spacing 1: the pitch is
  // atan(1 / 3.1415926) = 17.65679 degrees, the wire per turn
  // sqrt(3.1415926^2 + 1) = 3.29691.
  EXPECT_EQ(at(r, gh + 2), "     THE PITCH ANGLE IS   17.6568");
  EXPECT_EQ(at(r, gh + 3), "     THE LENGTH OF WIRE/TURN IS    3.2969");

  const auto t = segmentTable(r.lines);
  ASSERT_EQ(t.size(), 17u);
  // Straight: quarters of the wire at x = -3.
  for (int i = 1; i <= 4; ++i) {
    expectRow(t[static_cast<std::size_t>(i - 1)],
              {double(i), -3, 0, 0.25 * i - 0.125, 0.25, 90, 0, 0.01, double(i - 1), double(i),
               double(i == 4 ? 0 : i + 1), 1},
              "straight " + std::to_string(i));
  }
  // Tapered: length 7 in 1, 2, 4 from x = 1; radii 0.01, 0.02, 0.04.
  expectRow(t[4], {5, 1.5, 1, 0, 1, 0, 0, 0.01, 0, 5, 6, 2}, "taper 1");
  expectRow(t[5], {6, 3.0, 1, 0, 2, 0, 0, 0.02, 5, 6, 7, 2}, "taper 2");
  expectRow(t[6], {7, 6.0, 1, 0, 4, 0, 0, 0.04, 6, 7, 0, 2}, "taper 3");
  // Arc of radius 1, two 45-degree chords: length 2 sin 22.5 = 0.765367,
  // centres ((1 + cos 45)/2, 0, sin 45/2) and its mirror, chord directions
  // at 112.5 and 157.5 degrees from x in the x-z plane.
  expectRow(t[7], {8, 0.853553, 0, 0.353553, 0.765367, 67.5, 180, 0.002, 0, 8, 9, 3}, "arc 1");
  expectRow(t[8], {9, 0.353553, 0, 0.853553, 0.765367, 22.5, 180, 0.002, 8, 9, 0, 3}, "arc 2");
  // Helix of radius 0.5, a quarter turn and 0.25 up per segment: every chord
  // is sqrt(0.5 + 0.0625) = 0.75 long and rises at asin(0.25 / 0.75).
  const double rise = std::asin(0.25 / 0.75) * 57.29577951;
  for (int k = 0; k < 8; ++k) {
    const Row& row = t[static_cast<std::size_t>(9 + k)];
    EXPECT_NEAR(row[3], 0.125 + 0.25 * k, 1.5e-5) << k;
    EXPECT_NEAR(row[4], 0.75, 1.5e-5) << k;
    EXPECT_NEAR(row[5], rise, 1.5e-5) << k;
    EXPECT_NEAR(std::hypot(row[1], row[2]), 0.5 * std::sqrt(0.5), 2e-5) << k;  // chord midpoints
    EXPECT_EQ(row[8], k == 0 ? 0 : 9 + k);
    EXPECT_EQ(row[10], k == 7 ? 0 : 11 + k);
  }
}

TEST(GeometryDecks, ScaleAndMove) {
  const DeckResult r = runGood("scale_move.deck");
  EXPECT_EQ(at(r, lineIndex(r.lines, "STRUCTURE SCALED")), "      STRUCTURE SCALED BY FACTOR   0.02540");
  const int gm = lineIndex(r.lines, "THE STRUCTURE HAS BEEN MOVED");
  EXPECT_EQ(at(r, gm), "      THE STRUCTURE HAS BEEN MOVED, MOVE DATA CARD IS -");
  EXPECT_EQ(at(r, gm + 1), "        0    0   0.00000   0.00000   0.00000   0.00000   1.00000   0.00000   3.60000");
  const auto t = segmentTable(r.lines);
  ASSERT_EQ(t.size(), 7u);
  // 10 inches in 4 segments: 0.0635 m each, radius 0.1 inch = 0.00254 m.
  expectRow(t[0], {1, 0, 0, 0.03175, 0.0635, 90, 0, 0.00254, 0, 1, 2, 1}, "scaled 1");
  expectRow(t[3], {4, 0, 0, 0.22225, 0.0635, 90, 0, 0.00254, 3, 4, 0, 1}, "scaled 4");
  // F7 = 3.6 names tag 4: the wires tagged 4 and 5 move 1 m along y; the
  // wire tagged 3 stays.
  expectRow(t[4], {5, 1, 0, 0.5, 1, 90, 0, 0.001, 0, 5, 0, 3}, "tag 3 stays");
  expectRow(t[5], {6, 2, 1, 0.5, 1, 90, 0, 0.001, 0, 6, 0, 4}, "tag 4 moved");
  expectRow(t[6], {7, 3, 1, 0.5, 1, 90, 0, 0.001, 0, 7, 0, 5}, "tag 5 moved");
  // The move started after segment 1: no symmetry.
  EXPECT_GE(
      lineIndex(r.lines, "TOTAL SEGMENTS USED=    7     NO. SEG. IN A SYMMETRIC CELL=    7     SYMMETRY FLAG=  0"), 0);
}

TEST(GeometryDecks, Reflection) {
  const DeckResult r = runGood("reflect.deck");
  EXPECT_EQ(at(r, lineIndex(r.lines, "STRUCTURE REFLECTED")),
            "      STRUCTURE REFLECTED ALONG THE AXES X Y  .  TAGS INCREMENTED BY    1");
  EXPECT_GE(
      lineIndex(r.lines, "TOTAL SEGMENTS USED=    8     NO. SEG. IN A SYMMETRIC CELL=    2     SYMMETRY FLAG=  1"), 0);
  EXPECT_GE(lineIndex(r.lines, " STRUCTURE HAS 2 PLANES OF SYMMETRY"), 0);
  const auto t = segmentTable(r.lines);
  ASSERT_EQ(t.size(), 8u);
  // y first (tags + 1), then x (tags + 2): cells at (+,+), (+,-), (-,+), (-,-).
  const double cx[] = {0.625, 0.875, 0.625, 0.875, -0.625, -0.875, -0.625, -0.875};
  const double cy[] = {0.625, 0.875, -0.625, -0.875, 0.625, 0.875, -0.625, -0.875};
  const double tag[] = {1, 1, 2, 2, 3, 3, 4, 4};
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_NEAR(t[k][1], cx[k], 1.5e-5) << k;
    EXPECT_NEAR(t[k][2], cy[k], 1.5e-5) << k;
    EXPECT_EQ(t[k][11], tag[k]) << k;
  }
}

TEST(GeometryDecks, PatchesAndAWireOnOne) {
  const DeckResult r = runGood("patches.deck");
  // The rectangle's corner 4 is printed as worked out: (0, 1, 0).
  const int sp = lineIndex(r.lines, "     1R   0.00000");
  EXPECT_EQ(at(r, sp), "     1R   0.00000    0.00000    0.00000     1.00000    0.00000    0.00000");
  EXPECT_EQ(at(r, sp + 1), "          1.00000    1.00000    0.00000     0.00000    1.00000    0.00000");
  // The chain: corners 1 and 2 are the previous corners 4 and 3.
  EXPECT_EQ(at(r, sp + 2), "     2R   0.00000    1.00000    0.00000     1.00000    1.00000    0.00000");
  EXPECT_EQ(at(r, sp + 4), "     3Q   0.00000    2.00000    0.00000     1.00000    2.00000    0.00000");
  EXPECT_EQ(
      at(r, sp + 6),
      "     4R   3.00000    0.00000    0.00000     4.00000    0.00000    0.00000     SURFACE -   2 BY  3 PATCHES");
  EXPECT_EQ(at(r, sp + 8), "    10P  10.00000   10.00000    1.00000    90.00000    0.00000    0.25000");

  const auto s = segmentTable(r.lines);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0][8], 10001);  // end 1 on patch 1
  EXPECT_EQ(s[0][10], 2);
  EXPECT_GE(lineIndex(r.lines, "TOTAL PATCHES USED=   13      NO. PATCHES IN A SYMMETRIC CELL=   13"), 0);

  const auto p = patchTable(r.lines);
  ASSERT_EQ(p.size(), 13u);
  // Patch 1 (unit square, centre (0.5, 0.5)) divided into four of area 0.25
  // at offsets +-0.25 along t1 = x and t2 = y, in the order ++, -+, --, +-.
  const double qx[] = {0.75, 0.25, 0.25, 0.75};
  const double qy[] = {0.75, 0.75, 0.25, 0.25};
  for (std::size_t k = 0; k < 4; ++k) {
    expectRow(p[k], {double(k + 1), qx[k], qy[k], 0, 0, 0, 1, 0.25, 1, 0, 0, 0, 1, 0},
              "piece " + std::to_string(k + 1));
  }
  expectRow(p[4], {5, 0.5, 1.5, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0}, "chain rectangle");
  expectRow(p[5], {6, 0.5, 2.5, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0}, "chain quadrilateral");
  // The 2 by 3 grid on (3..4) x (0..1): area 1/6, numbered along x first.
  expectRow(p[6], {7, 3.25, 1.0 / 6, 0, 0, 0, 1, 1.0 / 6, 1, 0, 0, 0, 1, 0}, "grid 1");
  expectRow(p[7], {8, 3.75, 1.0 / 6, 0, 0, 0, 1, 1.0 / 6, 1, 0, 0, 0, 1, 0}, "grid 2");
  expectRow(p[11], {12, 3.75, 5.0 / 6, 0, 0, 0, 1, 1.0 / 6, 1, 0, 0, 0, 1, 0}, "grid 6");
  // Normal straight up (elevation 90): t1 = x since the normal has no
  // horizontal part.
  expectRow(p[12], {13, 10, 10, 1, 0, 0, 1, 0.25, 1, 0, 0, 0, 1, 0}, "arbitrary");
}

TEST(GeometryDecks, GroundAndJunction) {
  const DeckResult r = runGood("ground_junction.deck");
  EXPECT_GE(lineIndex(r.lines, "   GROUND PLANE SPECIFIED."), 0);
  EXPECT_GE(
      lineIndex(r.lines, "   WHERE WIRE ENDS TOUCH GROUND, CURRENT WILL BE INTERPOLATED TO IMAGE IN GROUND PLANE."), 0);
  const int j = lineIndex(r.lines, " JUNCTION    SEGMENTS");
  EXPECT_EQ(at(r, j + 1), "     1         2   -3   -4");
  const auto t = segmentTable(r.lines);
  ASSERT_EQ(t.size(), 4u);
  // End 1 at z = -0.0002 is within 0.001 of the ground: snapped to 0, its
  // code is its own number and the segment runs from 0 to 1.
  expectRow(t[0], {1, 0, 0, 0.5, 1, 90, 0, 0.001, 1, 1, 0, 1}, "grounded");
  // The three ends at (3, 0, 1), (3.0003, 0, 1), (3, 0, 1.0003) move to
  // their mean (3.0001, 0, 1.0001); the free ends were put 0.0001 off so
  // that each segment is exactly 1 long afterwards.
  expectRow(t[1], {2, 2.5001, 0, 1.0001, 1, 0, 0, 0.001, 0, 2, 3, 2}, "junction 1");
  expectRow(t[2], {3, 3.0001, 0.5, 1.0001, 1, 0, 90, 0.001, -4, 3, 0, 3}, "junction 2");
  expectRow(t[3], {4, 3.0001, 0, 1.5001, 1, 90, 0, 0.001, 2, 4, 0, 4}, "junction 3");
}

TEST(GeometryDecks, EveryOneOfThirtyThousandSlots) {
  const DeckResult r = runGood("slots30000.deck");
  const auto t = segmentTable(r.lines);
  ASSERT_EQ(t.size(), 30000u);
  expectRow(t[0], {1, 0, 0, 0.0005, 0.001, 90, 0, 0.0001, 0, 1, 2, 1}, "first");
  expectRow(t[29999], {30000, 0, 0, 29.9995, 0.001, 90, 0, 0.0001, 29999, 30000, 0, 1}, "last");
  EXPECT_GE(lineIndex(r.lines, "TOTAL SEGMENTS USED=30000"), 0);
}

TEST(GeometryDecks, TwelveThousandConnectedSegmentsOnAPatch) {
  const DeckResult r = runGood("connected12000.deck");
  const auto t = segmentTable(r.lines);
  ASSERT_EQ(t.size(), 12000u);
  for (std::size_t i = 1; i + 1 < 12000; ++i) {
    ASSERT_EQ(t[i][8], double(i)) << i;  // segment numbers above 10000 are segments
    ASSERT_EQ(t[i][10], double(i + 2)) << i;
  }
  EXPECT_EQ(t[11999][8], 11999);
  EXPECT_EQ(t[11999][10], 10001);  // end 2 on patch 1
  EXPECT_GE(lineIndex(r.lines, "TOTAL PATCHES USED=    4"), 0);
  const int j = lineIndex(r.lines, " JUNCTION    SEGMENTS");
  EXPECT_EQ(at(r, j + 1), "  NONE");
}

TEST(GeometryDecks, OnlyGe) {
  const DeckResult r = runDeckText("CM nothing\nCE\nGE 0\nEN\n", "only_ge");
  EXPECT_EQ(r.status, 0);
  EXPECT_GE(lineIndex(r.lines, "COORDINATES MUST BE INPUT IN"), 0);
  EXPECT_GE(lineIndex(r.lines, "TOTAL SEGMENTS USED=    0"), 0);
  EXPECT_EQ(lineIndex(r.lines, "SEGMENTATION DATA"), -1);
  EXPECT_EQ(lineIndex(r.lines, "SURFACE PATCH DATA"), -1);
}

// Each bad deck stops the run with exit status 1; its message is the last
// line of the listing, and `before` (when given) the line just above it.
TEST(GeometryDecks, ErrorsStopWithTheirMessage) {
  struct Bad {
    const char* name;
    const char* cards;  // geometry cards, between CE and the end
    const char* last;
    const char* before;
  };
  const std::string dim = " NUMBER OF WIRE SEGMENTS AND SURFACE PATCHES EXCEEDS DIMENSION LIMIT.";
  const Bad cases[] = {
      {"sc_first", "SC 0 1 1 1 0\nGE 0\n", " PATCH DATA ERROR", nullptr},
      {"sc_after_sm", "SM 1 1 0 0 0 1 0 0\nSC 0 0 1 1 0\nSC 0 1 1 2 0\nGE 0\n", " PATCH DATA ERROR", nullptr},
      {"sc_after_triangle", "SP 0 2 0 0 0 1 0 0\nSC 0 0 1 1 0\nSC 0 1 1 2 0\nGE 0\n", " PATCH DATA ERROR", nullptr},
      {"sp_i1", "SP 1 1 0 0 0 1 0 0\nSC 0 0 1 1 0\nGE 0\n", " PATCH DATA ERROR", nullptr},
      {"sp_without_sc", "SP 0 1 0 0 0 1 0 0\nGW 1 1 0 0 0 0 0 1 .001\nGE 0\n", " PATCH DATA ERROR",
       "          0.00000    0.00000    0.00000    -1.00000    0.00000    0.00000"},
      {"sm_zero", "SM 0 3 0 0 0 1 0 0\nSC 0 0 1 1 0\nGE 0\n", " PATCH DATA ERROR", nullptr},
      {"chain_bad_shape", "SP 0 1 0 0 0 1 0 0\nSC 0 0 1 1 0\nSC 0 2 1 2 0\nGE 0\n", " PATCH DATA ERROR", nullptr},
      {"gc_alone", "GC 0 0 1 .01 .02\nGE 0\n",
       " GC  0    0   1.00000   0.01000   0.02000   0.00000   0.00000   0.00000   0.00000",
       " GEOMETRY DATA CARD ERROR"},
      {"unknown_card", "XX 3 4 1.5\nGE 0\n",
       " XX  3    4   1.50000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
       " GEOMETRY DATA CARD ERROR"},
      {"taper_without_gc", "GW 1 3 0 0 0 0 0 1 0\nGE 0\n", " GEOMETRY DATA CARD ERROR", nullptr},
      {"taper_zero_radius", "GW 1 3 0 0 0 0 0 1 0\nGC 0 0 1 0 .01\nGE 0\n", " GEOMETRY DATA CARD ERROR",
       "                                 RADIUS FROM  0.00000 TO  0.01000"},
      {"arc_over_360", "GA 1 4 1 0 360.00001 .001\nGE 0\n", " ERROR -- ARC ANGLE EXCEEDS 360. DEGREES", nullptr},
      {"negative_count", "GW 1 -2 0 0 0 0 0 1 .001\nGE 0\n", " GEOMETRY DATA ERROR--NEGATIVE SEGMENT COUNT     -2",
       nullptr},
      {"negative_arc_count", "GA 1 -1 1 0 90 .001\nGE 0\n", " GEOMETRY DATA ERROR--NEGATIVE SEGMENT COUNT     -1",
       nullptr},
      {"helix_zero_spacing", "GH 1 4 0 1 .1 0 .1 0 .001\nGE 0\n",
       " GEOMETRY DATA ERROR--HELIX SPACING BETWEEN TURNS IS ZERO", nullptr},
      {"rotation_zero_cells", "GW 1 1 1 0 0 2 0 0 .001\nGR 1 0\nGE 0\n",
       " GEOMETRY DATA ERROR--NUMBER OF ROTATED CELLS MUST BE POSITIVE, NOT    0", nullptr},
      {"reflect_crossing", "GW 1 1 -1 0 1 1 0 1 .001\nGX 1 100\nGE 0\n",
       " GEOMETRY DATA ERROR--SEGMENT    1 LIES IN PLANE OF SYMMETRY", nullptr},
      {"move_unknown_tag", "GW 1 1 0 0 0 0 0 1 .001\nGM 0 0 0 0 0 1 0 0 7\nGE 0\n",
       "          NO SEGMENT HAS AN ITAG OF     7", nullptr},
      {"gf_not_first", "GW 1 1 0 0 0 0 0 1 .001\nGF 0\nGE 0\n", " ERROR - GF MUST BE FIRST GEOMETRY DATA CARD",
       nullptr},
      {"zero_radius", "GW 1 2 0 0 0 0 0 1 .001\nGW 2 1 1 0 0 1 0 1 -1\nGE 0\n", " SEGMENT DATA ERROR",
       "     3   1.00000   0.00000   0.50000   1.00000   90.00000   0.00000  -1.00000     0    3    0      2"},
      {"zero_length", "GW 1 1 1 1 1 1 1 1 .001\nGE 0\n", " SEGMENT DATA ERROR", nullptr},
      {"helix_of_no_length", "GH 1 4 1 0 .1 0 .1 0 .001\nGE 0\n", " SEGMENT DATA ERROR", nullptr},
      // A spiral of no length has coordinates that are not numbers (its
      // radius slope divides by the length): refused like a zero length.
      {"spiral_of_no_length", "GH 1 4 1 0 .1 0 .2 0 .001\nGE 0\n", " SEGMENT DATA ERROR", nullptr},
      {"below_ground", "GW 1 1 0 0 -0.0011 0 0 1 .001\nGE 1\n",
       " GEOMETRY DATA ERROR-- SEGMENT    1 EXTENDS BELOW GROUND", nullptr},
      {"in_ground", "GW 1 1 0 0 0 1 0 0 .001\nGE 1\n", " GEOMETRY DATA ERROR--SEGMENT    1 LIES IN GROUND PLANE.",
       nullptr},
      {"one_way_link", "GW 1 1 0 0 0 10 0 0 .001\nGW 2 1 10.005 0 0 10.505 0 0 .001\nGE 0\n",
       " CONNECT - SEGMENT CONNECTION ERROR FOR SEGMENT    2", nullptr},
      {"warped_quadrilateral", "SP 0 3 0 0 0 1 0 0\nSC 0 0 1 1 0 0 1 0.1\nGE 0\n",
       " ERROR -- CORNERS OF QUADRILATERAL PATCH DO NOT LIE IN A PLANE", nullptr},
      {"segments_30001", "GW 1 30001 0 0 0 0 0 30 .0001\nGE 0\n", dim.c_str(), nullptr},
      {"full_then_patch", "GW 1 30000 0 0 0 0 0 30 .0001\nSP 0 0 5 5 5 0 0 1\nGE 0\n", dim.c_str(), nullptr},
      {"full_then_copy", "GW 1 15000 1 0 0 1 0 30 .0001\nGW 2 1 2 0 0 2 0 1 .001\nGM 1 1 0 0 0 0 1 0 0\nGE 0\n",
       dim.c_str(), nullptr},
      {"division_beyond_slots",
       "GW 1 29998 0 0 1 0 0 30 .0001\nSP 0 1 -1 -1 0 1 -1 0\nSC 0 0 1 1 0\nGW 2 1 0 0 0 0 0 1 .0001\nGE 0\n",
       dim.c_str(), nullptr},
  };
  for (const Bad& b : cases) {
    const DeckResult r = runDeckText(std::string("CM bad deck\nCE\n") + b.cards + "EN\n", b.name);
    EXPECT_EQ(r.status, 1) << b.name;
    ASSERT_GE(r.lines.size(), 2u) << b.name;
    std::size_t n = r.lines.size();
    while (n > 0 && r.lines[n - 1].find_first_not_of(' ') == std::string::npos) --n;
    ASSERT_GE(n, 2u) << b.name;
    EXPECT_EQ(r.lines[n - 1], b.last) << b.name;
    if (b.before) {
      EXPECT_EQ(r.lines[n - 2], b.before) << b.name;
    }
  }
}

}  // namespace
}  // namespace zav
