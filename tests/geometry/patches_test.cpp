#include "geometry/patches.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/element_fixture.hpp"

namespace zav {
namespace {

using testing::cross;
using testing::expectVec;
using testing::Vec;

using Patches = testing::ElementFixture;

const std::string kDimension = " NUMBER OF WIRE SEGMENTS AND SURFACE PATCHES EXCEEDS DIMENSION LIMIT.";

struct ShapeCase {
  const char* what;
  int ny;
  Vec c1, c2, c3, c4;
  // Expected values, worked out by hand from the corners.
  Vec centre;
  double area;
  Vec t1, t2, normal;
};

// One patch of each shape. Centres, areas and tangents by hand: s1 = c2 - c1,
// s2 = c3 - c2, n = s1 x s2 / |s1 x s2|, t1 = s1 / |s1|, t2 = n x t1.
TEST_F(Patches, EachShapeGivesCentreAreaAndTangents) {
  const double e = 1e-12;
  const std::vector<ShapeCase> cases = {
      // Unit square in the xy plane: the SP shape 1 example.
      {"square", 2, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {}, {0.5, 0.5, 0}, 1.0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      // 2 by 3 rectangle in the plane x = 0: s1 = (0,2,0), s2 = (0,0,3),
      // m = (6,0,0), so n = x, t1 = y, t2 = x cross y = z.
      {"rectangle in x = 0", 2, {0, 0, 0}, {0, 2, 0}, {0, 2, 3}, {}, {0, 1, 1.5}, 6.0, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      // Rectangle in y = 0 with t1 along z: s1 = (0,0,1), s2 = (1,0,0),
      // m = (0,1,0), t2 = y cross z = x.
      {"rectangle in y = 0",
       2,
       {1, 0, 1},
       {1, 0, 2},
       {2, 0, 2},
       {},
       {1.5, 0, 1.5},
       1.0,
       {0, 0, 1},
       {1, 0, 0},
       {0, 1, 0}},
      // Triangle of legs 2 and 1: centroid (4/3, 1/3), area 1.
      {"triangle", 3, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {}, {4.0 / 3, 1.0 / 3, 0}, 1.0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      // A shape code above 4 is made as the triangle.
      {"code 5 as triangle",
       5,
       {0, 0, 0},
       {2, 0, 0},
       {2, 1, 0},
       {},
       {4.0 / 3, 1.0 / 3, 0},
       1.0,
       {1, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
      // Triangle seen from below (clockwise in xy): normal -z, t2 = -z cross x = -y.
      {"clockwise triangle", 3, {0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {}, {1, 2, 0}, 4.5, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      // Quadrilateral of triangles (1,2,3), area 1, centroid (4/3, 1/3), and
      // (1,3,4), area 3, centroid (2/3, 4/3): area 4, centre the
      // area-weighted mean (5/6, 13/12).
      {"quadrilateral",
       4,
       {0, 0, 0},
       {2, 0, 0},
       {2, 1, 0},
       {0, 3, 0},
       {5.0 / 6, 13.0 / 12, 0},
       4.0,
       {1, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
  };
  for (const ShapeCase& c : cases) {
    st.data.npat = 0;
    patch(st, 0, c.ny, c.c1[0], c.c1[1], c.c1[2], c.c2[0], c.c2[1], c.c2[2], c.c3[0], c.c3[1], c.c3[2], c.c4[0],
          c.c4[1], c.c4[2]);
    ASSERT_EQ(st.data.npat, 1) << c.what;
    expectVec(centre(1), c.centre, e, std::string(c.what) + " centre");
    EXPECT_NEAR(area(1), c.area, e) << c.what;
    expectVec(t1(1), c.t1, e, std::string(c.what) + " t1");
    expectVec(t2(1), c.t2, e, std::string(c.what) + " t2");
    EXPECT_EQ(sign(1), 1.0) << c.what;
    expectVec(normal(1), c.normal, e, std::string(c.what) + " normal");
    // t2 = n x t1 with the normal of the listing.
    expectVec(t2(1), cross(normal(1), t1(1)), e, std::string(c.what) + " t2 = n x t1");
  }
}

// The triangle centre is the corner sum times 0.3333333333333333, not the
// sum divided by 3: for a sum of 5 the two differ in the last bit.
TEST_F(Patches, TriangleCentreUsesTheThirdConstant) {
  patch(st, 0, 3, 0, 0, 0, 2, 0, 0, 3, 7, 0, 0, 0, 0);
  EXPECT_EQ(centre(1)[0], 1.6666666666666665);
  EXPECT_EQ(centre(1)[1], 2.333333333333333);
  EXPECT_NE(centre(1)[0], 5.0 / 3.0);
}

// The arbitrary patch: normal from elevation and azimuth (radians), t1
// horizontal, or x when the normal is within 1e-6 of vertical.
TEST_F(Patches, ArbitraryShapeFromNormalAngles) {
  const double deg = 0.01745329252;
  struct Case {
    double elev, azim;
    Vec t1, normal;
  };
  const std::vector<Case> cases = {
      {90 * deg, 0, {1, 0, 0}, {0, 0, 1}},           // vertical: t1 = x
      {-90 * deg, 37 * deg, {1, 0, 0}, {0, 0, -1}},  // vertical down, any azimuth
      {0, 90 * deg, {-1, 0, 0}, {0, 1, 0}},          // normal y: t1 = (-ny, nx, 0) = -x
      {0, 0, {0, 1, 0}, {1, 0, 0}},                  // normal x: t1 = y
      // 45 degrees up towards +x: n = (c, 0, c), t1 = (0, 1, 0), t2 = n x t1 = (-c, 0, c).
      {45 * deg, 0, {0, 1, 0}, {std::sqrt(0.5), 0, std::sqrt(0.5)}},
  };
  for (const Case& c : cases) {
    st.data.npat = 0;
    patch(st, 0, 1, 1, 2, 3, c.elev, c.azim, 0.25, 9, 9, 9, 9, 9, 9);
    ASSERT_EQ(st.data.npat, 1);
    expectVec(centre(1), {1, 2, 3}, 0, "centre");
    EXPECT_EQ(area(1), 0.25);
    expectVec(t1(1), c.t1, 1e-9, "t1");
    expectVec(normal(1), c.normal, 1e-9, "normal");
    expectVec(t2(1), cross(normal(1), t1(1)), 1e-9, "t2 = n x t1");
  }
  // Shape codes below 1 are the arbitrary patch too.
  patch(st, 0, -3, 1, 2, 3, 0, 0, 0.5, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(st.data.npat, 2);
  EXPECT_EQ(area(2), 0.5);
}

// SM 2 by 3 on the unit square: six patches of area 1/6 numbered along side
// 1-2 first, each with the square's tangents.
TEST_F(Patches, GridNumberedAlongFirstSide) {
  patch(st, 2, 3, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0);
  ASSERT_EQ(st.data.npat, 6);
  const std::vector<Vec> centres = {{0.25, 1.0 / 6, 0}, {0.75, 1.0 / 6, 0}, {0.25, 0.5, 0},
                                    {0.75, 0.5, 0},     {0.25, 5.0 / 6, 0}, {0.75, 5.0 / 6, 0}};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(slot(k), 30001 - k);
    expectVec(centre(k), centres[k - 1], 1e-15, "centre " + std::to_string(k));
    EXPECT_NEAR(area(k), 1.0 / 6, 1e-15);
    expectVec(t1(k), {1, 0, 0}, 0, "t1");
    expectVec(t2(k), {0, 1, 0}, 0, "t2");
    EXPECT_EQ(sign(k), 1.0);
  }
  EXPECT_EQ(st.data.npatcell, 6);
}

// A grid on a parallelogram (side 2-3 slanted) and a second grid appended.
TEST_F(Patches, GridOnParallelogramAppends) {
  patch(st, 0, 2, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0);  // patch 1
  // Corners (0,0,1), (2,0,1), (3,1,1): s1 = (1,0,0), s2 = (0.5,0.5,0) per patch.
  patch(st, 2, 2, 0, 0, 1, 2, 0, 1, 3, 1, 1, 0, 0, 0);
  ASSERT_EQ(st.data.npat, 5);
  expectVec(centre(2), {0.75, 0.25, 1}, 1e-15, "row 1 col 1");
  expectVec(centre(3), {1.75, 0.25, 1}, 1e-15, "row 1 col 2");
  expectVec(centre(4), {1.25, 0.75, 1}, 1e-15, "row 2 col 1");
  expectVec(centre(5), {2.25, 0.75, 1}, 1e-15, "row 2 col 2");
  EXPECT_NEAR(area(5), 0.5, 1e-15);
  expectVec(t2(5), {0, 1, 0}, 1e-15, "t2 of a slanted grid is still n x t1");
  expectVec(centre(1), {0.5, 0.5, 0}, 0, "earlier patch untouched");
}

TEST_F(Patches, PatchClearsSymmetry) {
  addSeg({0, 0, 1}, {0, 0, 2});
  st.data.nsegcell = 0;
  st.data.npatcell = 0;
  st.data.symflag = -1;
  patch(st, 0, 2, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(st.data.symflag, 0);
  EXPECT_EQ(st.data.nsegcell, 1);
  EXPECT_EQ(st.data.npatcell, 1);
}

// The triangle normals of a quadrilateral must agree to a cosine above
// 0.9998: corner 4 lifted by h gives cos = 1 / sqrt(1 + 2 h^2), which is
// 0.99990 for h = 0.01 and 0.99960 for h = 0.02.
TEST_F(Patches, WarpedQuadrilateralStops) {
  patch(st, 0, 4, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0.01);
  EXPECT_EQ(st.data.npat, 1);
  const auto lines = stopLines([&] { patch(st, 0, 4, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0.02); });
  EXPECT_EQ(lines, std::vector<std::string>{" ERROR -- CORNERS OF QUADRILATERAL PATCH DO NOT LIE IN A PLANE"});
  EXPECT_EQ(st.data.npat, 1);
}

// Corners in a line leave the normal undefined: refused with our message.
TEST_F(Patches, DegenerateCornersStop) {
  const std::string want = " PATCH DATA ERROR -- CORNERS OF PATCH DO NOT SPAN AN AREA";
  EXPECT_EQ(stopLines([&] { patch(st, 0, 2, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0); }), std::vector<std::string>{want});
  EXPECT_EQ(stopLines([&] { patch(st, 0, 3, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0); }), std::vector<std::string>{want});
  EXPECT_EQ(stopLines([&] { patch(st, 3, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0); }), std::vector<std::string>{want});
  EXPECT_EQ(st.data.npat, 0);
}

// 30000 slots: with 29990 segments, ten patches fit (slots 30000 down to
// 29991) and the eleventh is refused before anything is stored.
TEST_F(Patches, CapacityAtThirtyThousandSlots) {
  st.data.nseg = 29990;
  st.data.posx[29990] = 7.0;  // the last segment's slot must not be written
  for (int k = 1; k <= 10; ++k) patch(st, 0, 2, 0, 0, k, 1, 0, k, 1, 1, k, 0, 0, 0);
  ASSERT_EQ(st.data.npat, 10);
  EXPECT_EQ(slot(10), 29991);
  EXPECT_EQ(centre(10)[2], 10.0);
  const std::vector<std::string> want{kDimension};
  EXPECT_EQ(stopLines([&] { patch(st, 0, 2, 0, 0, 11, 1, 0, 11, 1, 1, 11, 0, 0, 0); }), want);
  EXPECT_EQ(stopLines([&] { patch(st, 0, 1, 0, 0, 11, 0, 0, 1, 0, 0, 0, 0, 0, 0); }), want);
  EXPECT_EQ(stopLines([&] { patch(st, 0, 4, 0, 0, 11, 1, 0, 11, 1, 1, 11, 0, 1, 11); }), want);
  EXPECT_EQ(st.data.npat, 10);
  EXPECT_EQ(st.data.posx[29990], 7.0);
}

TEST_F(Patches, GridCapacityCountsEveryPatch) {
  st.data.nseg = 29990;
  EXPECT_EQ(stopLines([&] { patch(st, 11, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0); }),
            std::vector<std::string>{kDimension});
  EXPECT_EQ(st.data.npat, 0);
  // A grid whose count overflows 32 bits is refused as well.
  EXPECT_EQ(stopLines([&] { patch(st, 99999, 99999, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0); }),
            std::vector<std::string>{kDimension});
  patch(st, 5, 2, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(st.data.npat, 10);
}

// subph mode 0 on patch 1 of three: the pieces are patches 1..4 and the
// former patches 2 and 3, with all their values, become 5 and 6.
TEST_F(Patches, SubdivideInPlaceRenumbersLaterPatches) {
  patch(st, 0, 2, 0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 0, 0);         // centre (1,1,0), area 4
  patch(st, 0, 3, 0, 0, 1, 3, 0, 1, 3, 3, 1, 0, 0, 0);         // triangle at z = 1
  patch(st, 0, 1, 5, 6, 7, 0.3, 0.4, 0.75, 0, 0, 0, 0, 0, 0);  // arbitrary
  st.angl.dirz[slot(3)] = -1.0;                                // as a reflection would leave it
  const Vec c2 = centre(2), t12 = t1(2), c3 = centre(3), t13 = t1(3), t23 = t2(3);
  const double a2 = area(2);

  subph(st, 1, 0);
  ASSERT_EQ(st.data.npat, 6);
  EXPECT_EQ(st.data.npatcell, 6);
  // Quarter area 1, offset sqrt(1)/2 along t1 = x and t2 = y.
  const std::vector<Vec> pieces = {{1.5, 1.5, 0}, {0.5, 1.5, 0}, {0.5, 0.5, 0}, {1.5, 0.5, 0}};
  for (int k = 1; k <= 4; ++k) {
    expectVec(centre(k), pieces[k - 1], 0, "piece " + std::to_string(k));
    EXPECT_EQ(area(k), 1.0);
    expectVec(t1(k), {1, 0, 0}, 0, "t1");
    expectVec(t2(k), {0, 1, 0}, 0, "t2");
    EXPECT_EQ(sign(k), 1.0);
  }
  expectVec(centre(5), c2, 0, "old patch 2");
  expectVec(t1(5), t12, 0, "old patch 2 t1");
  EXPECT_EQ(area(5), a2);
  expectVec(centre(6), c3, 0, "old patch 3");
  expectVec(t1(6), t13, 0, "old patch 3 t1");
  expectVec(t2(6), t23, 0, "old patch 3 t2");
  EXPECT_EQ(sign(6), -1.0);
  EXPECT_EQ(area(6), 0.75);
}

// The last patch divided (nothing to move), on a tilted patch: the pieces
// sit at the centre +- d t1 +- d t2 with d = sqrt(A/4)/2, and keep normsign.
TEST_F(Patches, SubdivideLastPatchAlongItsTangents) {
  patch(st, 0, 2, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0);
  patch(st, 0, 2, 0, 0, 0, 0, 2, 0, 0, 2, 3, 0, 0, 0);  // centre (0,1,1.5), area 6, t1 y, t2 z
  st.angl.dirz[slot(2)] = -1.0;
  st.data.npatcell = 1;  // patch 2 outside the first cell: npatcell stays
  subph(st, 2, 0);
  ASSERT_EQ(st.data.npat, 5);
  EXPECT_EQ(st.data.npatcell, 1);
  const double d = std::sqrt(1.5) / 2;
  const std::vector<Vec> pieces = {{0, 1 + d, 1.5 + d}, {0, 1 - d, 1.5 + d}, {0, 1 - d, 1.5 - d}, {0, 1 + d, 1.5 - d}};
  for (int k = 2; k <= 5; ++k) {
    expectVec(centre(k), pieces[k - 2], 1e-15, "piece " + std::to_string(k));
    EXPECT_EQ(area(k), 1.5);
    EXPECT_EQ(sign(k), -1.0);
  }
  expectVec(centre(1), {0.5, 0.5, 0}, 0, "patch 1 untouched");
}

// subph mode 1 on an NGF patch: the pieces are appended, the patch keeps its
// number and moves out of reach (z = 10000).
TEST_F(Patches, SubdivideNgfPatchAppendsPieces) {
  patch(st, 0, 2, 0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 0, 0);
  patch(st, 0, 2, 0, 0, 5, 1, 0, 5, 1, 1, 5, 0, 0, 0);
  st.data.npatngf = 2;
  st.data.ipatnew = 3;
  subph(st, 1, 1);
  ASSERT_EQ(st.data.npat, 6);
  EXPECT_EQ(st.data.npatcell, 6);
  expectVec(centre(1), {1, 1, 10000}, 0, "replaced patch");
  EXPECT_EQ(area(1), 4.0);
  expectVec(centre(2), {0.5, 0.5, 5}, 0, "other NGF patch");
  const std::vector<Vec> pieces = {{1.5, 1.5, 0}, {0.5, 1.5, 0}, {0.5, 0.5, 0}, {1.5, 0.5, 0}};
  for (int k = 3; k <= 6; ++k) {
    expectVec(centre(k), pieces[k - 3], 0, "piece " + std::to_string(k));
    EXPECT_EQ(area(k), 1.0);
  }
}

// Mode 0 needs three free slots, mode 1 four.
TEST_F(Patches, SubdivideCapacity) {
  st.data.nseg = 29994;
  for (int k = 0; k < 3; ++k) patch(st, 0, 2, 0, 0, k, 1, 0, k, 1, 1, k, 0, 0, 0);
  EXPECT_EQ(stopLines([&] { subph(st, 1, 1); }), std::vector<std::string>{kDimension});
  EXPECT_EQ(st.data.npat, 3);
  EXPECT_EQ(st.data.posz[slot(1)], 0.0);
  subph(st, 1, 0);
  EXPECT_EQ(st.data.npat, 6);
  EXPECT_EQ(stopLines([&] { subph(st, 6, 0); }), std::vector<std::string>{kDimension});
  EXPECT_EQ(st.data.npat, 6);
}

TEST(PatchCards, ParallelCornerAndLetters) {
  const Corner c4 = parallelCorner({0, 0, 0}, {1, 0, 0}, {1, 1, 0});
  EXPECT_EQ(c4.x, 0.0);
  EXPECT_EQ(c4.y, 1.0);
  EXPECT_EQ(c4.z, 0.0);
  const Corner d4 = parallelCorner({1, 2, 3}, {4, 6, 8}, {5, 9, 4});
  EXPECT_EQ(d4.x, 2.0);
  EXPECT_EQ(d4.y, 5.0);
  EXPECT_EQ(d4.z, -1.0);
  const std::vector<std::pair<int, std::string>> letters = {{-1, "P"}, {0, "P"}, {1, "P"}, {2, "R"},
                                                            {3, "T"},  {4, "Q"}, {5, "T"}};
  for (const auto& [ny, letter] : letters) EXPECT_EQ(patchLetter(ny), letter) << ny;
}

}  // namespace
}  // namespace zav
