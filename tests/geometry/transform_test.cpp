#include "geometry/transform.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/element_fixture.hpp"
#include "geometry/patches.hpp"

namespace zav {
namespace {

using testing::cross;
using testing::expectVec;
using testing::Vec;

using Reflection = testing::ElementFixture;
using Rotation = testing::ElementFixture;
using Move = testing::ElementFixture;

const double kDeg = 0.01745329252;
const std::string kDimension = " NUMBER OF WIRE SEGMENTS AND SURFACE PATCHES EXCEEDS DIMENSION LIMIT.";

Vec mirror(Vec v, int axis) {
  v[static_cast<std::size_t>(axis)] = -v[static_cast<std::size_t>(axis)];
  return v;
}

// GX with I2 = 1 on a wire from (0,0,0.1) to (0,0,1) in three segments:
// images from (0,0,-0.1) downwards, tags raised, symflag 2, first cell the
// original wire.
TEST_F(Reflection, AlongZMirrorsWireBelow) {
  addSeg({0, 0, 0.1}, {0, 0, 0.4}, 0.01, 3);
  addSeg({0, 0, 0.4}, {0, 0, 0.7}, 0.01, 3);
  addSeg({0, 0, 0.7}, {0, 0, 1.0}, 0.01, 0);
  reflc(st, 0, 0, 1, 5, 1);
  ASSERT_EQ(st.data.nseg, 6);
  EXPECT_EQ(st.data.nsegcell, 3);
  EXPECT_EQ(st.data.symflag, 2);
  expectVec(end1(4), {0, 0, -0.1}, 0, "image end 1");
  expectVec(end2(4), {0, 0, -0.4}, 0, "image end 2");
  expectVec(end2(6), {0, 0, -1.0}, 0, "last image end 2");
  EXPECT_EQ(st.data.itag[4], 8);
  EXPECT_EQ(st.data.itag[5], 8);
  EXPECT_EQ(st.data.itag[6], 0);  // untagged stays untagged
  EXPECT_EQ(st.data.segrad[6], 0.01);
  expectVec(end1(1), {0, 0, 0.1}, 0, "original kept");
}

// Three planes: cells made z first, then y, then x; the tag offsets are
// 0, itx, ..., 7 itx in cell order.
TEST_F(Reflection, ThreePlanesInOrderZYX) {
  addSeg({1, 2, 3}, {2, 3, 4}, 0.001, 10);
  reflc(st, 1, 1, 1, 1, 111);
  ASSERT_EQ(st.data.nseg, 8);
  EXPECT_EQ(st.data.nsegcell, 1);
  EXPECT_EQ(st.data.symflag, 2);
  const std::vector<Vec> want1 = {{1, 2, 3},  {1, 2, -3},  {1, -2, 3},  {1, -2, -3},
                                  {-1, 2, 3}, {-1, 2, -3}, {-1, -2, 3}, {-1, -2, -3}};
  for (int i = 1; i <= 8; ++i) {
    expectVec(end1(i), want1[static_cast<std::size_t>(i - 1)], 0, "cell " + std::to_string(i));
    EXPECT_EQ(st.data.itag[i], 10 + (i - 1)) << i;
  }
  expectVec(end2(8), {-2, -3, -4}, 0, "last cell end 2");
}

// Without z the flag is 1; GX with I2 = 0 makes nothing and clears symmetry.
TEST_F(Reflection, FlagsAndNoOperation) {
  addSeg({1, 1, 0}, {2, 1, 0});
  reflc(st, 1, 1, 0, 0, 110);
  EXPECT_EQ(st.data.nseg, 4);
  EXPECT_EQ(st.data.symflag, 1);
  st.data.symflag = -1;
  st.data.nsegcell = 1;
  reflc(st, 0, 0, 0, 0, 0);
  EXPECT_EQ(st.data.nseg, 4);
  EXPECT_EQ(st.data.nsegcell, 4);
  EXPECT_EQ(st.data.symflag, 0);
}

// A segment may touch the plane (x1 x2 = 0) but not lie in it or cross it.
TEST_F(Reflection, SegmentInPlaneStops) {
  addSeg({0, 0, 0}, {1, 0, 0});
  reflc(st, 1, 0, 0, 0, 100);
  EXPECT_EQ(st.data.nseg, 2);
  expectVec(end2(2), {-1, 0, 0}, 0, "image of a touching segment");
  st.data.nseg = 0;
  addSeg({-1e-7, 0, 0}, {1, 0, 0});  // x1 x2 = -1e-7, within the -1e-6 allowance
  reflc(st, 1, 0, 0, 0, 100);
  EXPECT_EQ(st.data.nseg, 2);

  struct Case {
    Vec e1, e2;
  };
  const std::vector<Case> bad = {{{-1, 0, 0}, {1, 0, 0}},       // crosses x = 0
                                 {{0, 0, 0}, {0, 1, 0}},        // lies in x = 0
                                 {{4e-6, 0, 0}, {5e-6, 1, 0}},  // |x1| + |x2| below 1e-5
                                 {{-0.001, 0, 0}, {1, 0, 0}}};  // x1 x2 = -1e-3 below -1e-6
  for (const Case& c : bad) {
    st.data.nseg = 2;
    addSeg(c.e1, c.e2);
    EXPECT_EQ(stopLines([&] { reflc(st, 1, 0, 0, 0, 100); }),
              std::vector<std::string>{" GEOMETRY DATA ERROR--SEGMENT    3 LIES IN PLANE OF SYMMETRY"});
    EXPECT_EQ(st.data.nseg, 3);
  }
}

// A patch image has the centre, t1 and t2 mirrored and normsign negated, so
// that its normal normsign (t1 x t2) is the mirror image of the original's.
TEST_F(Reflection, PatchImagesMirrorTheNormal) {
  patch(st, 0, 2, 1, 0, 1, 1, 0, 2, 2, 0, 2, 0, 0, 0);  // centre (1.5,0,1.5), t1 z, t2 x, n y
  patch(st, 0, 3, 1, 1, 1, 3, 2, 2, 2, 4, 3, 0, 0, 0);  // a tilted triangle
  for (int axis = 2; axis >= 0; --axis) {
    State& s = st;
    s.data.npat = 2;
    s.data.nseg = 0;
    const Vec n1 = normal(1), n2 = normal(2), c2 = centre(2);
    if (axis == 1) {
      // The first patch lies in y = 0: refused, with its number.
      EXPECT_EQ(stopLines([&] { reflc(st, 0, 1, 0, 0, 10); }),
                std::vector<std::string>{" GEOMETRY DATA ERROR--PATCH   1 LIES IN PLANE OF SYMMETRY"});
      continue;
    }
    reflc(st, axis == 0 ? 1 : 0, 0, axis == 2 ? 1 : 0, 0, axis == 0 ? 100 : 1);
    ASSERT_EQ(st.data.npat, 4);
    EXPECT_EQ(st.data.npatcell, 2);
    expectVec(normal(3), mirror(n1, axis), 1e-15, "normal of image 1");
    expectVec(normal(4), mirror(n2, axis), 1e-15, "normal of image 2");
    expectVec(centre(4), mirror(c2, axis), 0, "centre of image 2");
    EXPECT_EQ(sign(4), -1.0);
    EXPECT_EQ(area(4), area(2));
    expectVec(t1(4), mirror(t1(2), axis), 0, "t1 of image 2");
    expectVec(t2(4), mirror(t2(2), axis), 0, "t2 of image 2");
  }
}

// Only elements after the NGF ones are reflected; the image of new segment
// i is segment i + (nseg - nsegngf).
TEST_F(Reflection, NgfElementsStayOutOfTheCells) {
  addSeg({5, 5, 0}, {6, 5, 0}, 0.001, 1);  // NGF segments may lie anywhere
  addSeg({6, 5, 0}, {7, 5, 0}, 0.001, 1);
  addSeg({1, 1, 1}, {1, 1, 2}, 0.001, 2);
  addSeg({1, 1, 2}, {1, 1, 3}, 0.001, 2);
  st.data.nsegngf = 2;
  st.data.isegnew = 3;
  reflc(st, 0, 0, 1, 4, 1);
  ASSERT_EQ(st.data.nseg, 6);
  expectVec(end1(5), {1, 1, -1}, 0, "image of 3");
  expectVec(end1(6), {1, 1, -2}, 0, "image of 4");
  EXPECT_EQ(st.data.itag[5], 6);
  expectVec(end1(1), {5, 5, 0}, 0, "NGF segment untouched");
}

TEST_F(Reflection, CapacityBeforeAnyImage) {
  for (int i = 0; i < 15000; ++i) addSeg({1, 0, 1.0 + i}, {1, 0, 2.0 + i});
  reflc(st, 0, 0, 1, 0, 1);
  EXPECT_EQ(st.data.nseg, 30000);
  st.data.nseg = 15000;
  patch(st, 0, 2, 1, 0, 1, 2, 0, 1, 2, 1, 1, 0, 0, 0);
  st.data.posx[30000 - 1] = 0.0;
  EXPECT_EQ(stopLines([&] { reflc(st, 0, 0, 1, 0, 1); }), std::vector<std::string>{kDimension});
  EXPECT_EQ(st.data.nseg, 15000);
  EXPECT_EQ(st.data.npat, 1);
}

// Every plane of the card is checked before the room for the images: with
// 15001 segments the z images would not fit, but segment 1 crosses y = 0
// (as its z image would, at the same y), and that is the message.
TEST_F(Reflection, PlanesCheckedBeforeTheRoom) {
  addSeg({1, -1, 1}, {1, 1, 2});
  for (int i = 0; i < 15000; ++i) addSeg({1, 1, 1.0 + i}, {1, 1, 2.0 + i});
  EXPECT_EQ(stopLines([&] { reflc(st, 0, 1, 1, 0, 11); }),
            std::vector<std::string>{" GEOMETRY DATA ERROR--SEGMENT    1 LIES IN PLANE OF SYMMETRY"});
  EXPECT_EQ(st.data.nseg, 15001);
}

// GR with I2 = 4 and I1 = 10 on one wire tagged 1: four wires tagged 1, 11,
// 21, 31, each the previous one turned by 90 degrees about z. The cell angle
// is 6.283185308 / 4 (2 pi to ten digits), so the turned points are off by
// about 1e-9 after three cells: compared to 1e-8.
TEST_F(Rotation, FourCellsWithRisingTags) {
  addSeg({1, 0, 0}, {1, 0, 1}, 0.002, 1);
  addSeg({1, 0, 1}, {2, 0, 1}, 0.002, 0);
  reflc(st, -1, 0, 0, 10, 4);
  ASSERT_EQ(st.data.nseg, 8);
  EXPECT_EQ(st.data.nsegcell, 2);
  EXPECT_EQ(st.data.symflag, -1);
  const std::vector<Vec> ends = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  const std::vector<Vec> far = {{2, 0, 1}, {0, 2, 1}, {-2, 0, 1}, {0, -2, 1}};
  for (int cell = 0; cell < 4; ++cell) {
    const int i = 1 + 2 * cell;
    expectVec(end1(i), ends[static_cast<std::size_t>(cell)], 1e-8, "cell end 1");
    EXPECT_EQ(end2(i)[2], 1.0);
    expectVec(end2(i + 1), far[static_cast<std::size_t>(cell)], 1e-8, "cell far end");
    EXPECT_EQ(st.data.itag[i], 1 + 10 * cell);
    EXPECT_EQ(st.data.itag[i + 1], 0);
    EXPECT_EQ(st.data.segrad[i + 1], 0.002);
  }
}

// Three cells, 120 degrees apart, on a wire off both axes.
TEST_F(Rotation, ThreeCellsAt120Degrees) {
  addSeg({1, 0, 0.5}, {1, 1, 0.5});
  reflc(st, -1, 0, 0, 0, 3);
  ASSERT_EQ(st.data.nseg, 3);
  const double h = std::sqrt(3.0) / 2;
  expectVec(end1(2), {-0.5, h, 0.5}, 1e-8, "cell 2 end 1");
  expectVec(end2(2), {-0.5 - h, h - 0.5, 0.5}, 1e-8, "cell 2 end 2");
  expectVec(end1(3), {-0.5, -h, 0.5}, 1e-8, "cell 3 end 1");
  expectVec(end2(3), {-0.5 + h, -h - 0.5, 0.5}, 1e-8, "cell 3 end 2");
}

// 4 cells of 6 segments and 2 patches: 24 segments, 8 patches, and cells =
// (24 + 16) / (6 + 4) = 4. Patch centres, t1 and t2 turn with the cells.
TEST_F(Rotation, PatchesTurnWithTheCells) {
  for (int i = 0; i < 6; ++i) addSeg({1, 0, 0.1 * i}, {1, 0, 0.1 * (i + 1)});
  patch(st, 0, 2, 2, 0, 0, 3, 0, 0, 3, 0, 1, 0, 0, 0);            // in y = 0: t1 x, n -y
  patch(st, 0, 1, 2, 1, 0, 90 * kDeg, 0, 0.5, 0, 0, 0, 0, 0, 0);  // normal z, t1 x, t2 y
  reflc(st, -1, 0, 0, 0, 4);
  const Data& d = st.data;
  ASSERT_EQ(d.nseg, 24);
  ASSERT_EQ(d.npat, 8);
  EXPECT_EQ(d.nsegcell, 6);
  EXPECT_EQ(d.npatcell, 2);
  EXPECT_EQ((d.nseg + 2 * d.npat) / (d.nsegcell + 2 * d.npatcell), 4);
  // Patch 3 is patch 1 turned by 90 degrees: centre (2.5,0,0.5) -> (0,2.5,0.5).
  expectVec(centre(3), {0, 2.5, 0.5}, 1e-9, "turned centre");
  expectVec(t1(3), {0, 1, 0}, 1e-9, "turned t1");
  expectVec(normal(3), {1, 0, 0}, 1e-9, "turned normal");
  expectVec(centre(8), {1, -2, 0}, 1e-8, "patch 2 turned three times");
  expectVec(t1(8), {0, -1, 0}, 1e-8, "t1 turned three times");
  expectVec(t2(8), {1, 0, 0}, 1e-8, "t2 turned three times");
  expectVec(normal(8), {0, 0, 1}, 1e-8, "normal kept");
  EXPECT_EQ(area(8), 0.5);
  EXPECT_EQ(sign(8), 1.0);
}

// With an NGF structure only the new elements form the cells: one NGF
// segment and patch, one new of each, two cells.
TEST_F(Rotation, NgfElementsStayOutOfTheCells) {
  addSeg({3, 3, 3}, {3, 3, 4}, 0.001, 1);
  addSeg({1, 0, 0}, {2, 0, 0}, 0.001, 2);
  patch(st, 0, 1, 5, 5, 5, 0, 0, 1.0, 0, 0, 0, 0, 0, 0);
  patch(st, 0, 1, 1, 2, 3, 0, 0, 1.0, 0, 0, 0, 0, 0, 0);
  st.data.nsegngf = 1;
  st.data.isegnew = 2;
  st.data.npatngf = 1;
  st.data.ipatnew = 2;
  reflc(st, -1, 0, 0, 10, 2);
  ASSERT_EQ(st.data.nseg, 3);
  ASSERT_EQ(st.data.npat, 3);
  EXPECT_EQ(st.data.nsegcell, 2);
  EXPECT_EQ(st.data.npatcell, 2);
  expectVec(end1(3), {-1, 0, 0}, 1e-8, "new segment turned");
  expectVec(end2(3), {-2, 0, 0}, 1e-8, "new segment turned");
  EXPECT_EQ(st.data.itag[3], 12);
  expectVec(end1(1), {3, 3, 3}, 0, "NGF segment untouched");
  expectVec(centre(3), {-1, -2, 3}, 1e-8, "new patch turned");
  expectVec(centre(1), {5, 5, 5}, 0, "NGF patch untouched");
}

// A cell count of 0 or below is refused (the cell angle would divide by
// zero); one cell makes no copies.
TEST_F(Rotation, CellCountZeroOrBelowRefusedOneCellCopiesNothing) {
  addSeg({1, 0, 0}, {1, 0, 1}, 0.001, 1);
  for (int nop : {0, -3}) {
    const std::string want = " GEOMETRY DATA ERROR--NUMBER OF ROTATED CELLS MUST BE POSITIVE, NOT" +
                             std::string(nop == 0 ? "    0" : "   -3");
    EXPECT_EQ(stopLines([&] { reflc(st, -1, 0, 0, 1, nop); }), std::vector<std::string>{want});
    EXPECT_EQ(st.data.nseg, 1);
  }
  reflc(st, -1, 0, 0, 1, 1);
  EXPECT_EQ(st.data.nseg, 1);
  EXPECT_EQ(st.data.nsegcell, 1);
  EXPECT_EQ(st.data.symflag, -1);
}

TEST_F(Rotation, Capacity) {
  for (int i = 0; i < 7500; ++i) addSeg({1, 0, 1.0 * i}, {1, 0, 1.0 + i});
  reflc(st, -1, 0, 0, 0, 4);
  EXPECT_EQ(st.data.nseg, 30000);
  st.data.nseg = 7501;
  EXPECT_EQ(stopLines([&] { reflc(st, -1, 0, 0, 0, 4); }), std::vector<std::string>{kDimension});
  EXPECT_EQ(st.data.nseg, 7501);
  // A cell count whose element count overflows 32 bits is refused too.
  EXPECT_EQ(stopLines([&] { reflc(st, -1, 0, 0, 0, INT_MAX); }), std::vector<std::string>{kDimension});
}

// GM with no copies and F7 = 0, a translation only: every new segment and
// patch moves, tags are raised, and the symmetry stays in force.
TEST_F(Move, InPlaceTranslationKeepsSymmetry) {
  addSeg({1, 0, 0}, {1, 0, 1}, 0.001, 4);
  addSeg({1, 0, 1}, {1, 0, 2}, 0.001, 0);
  reflc(st, -1, 0, 0, 0, 2);
  patch(st, 0, 1, 1, 1, 1, 0, 0, 0.5, 0, 0, 0, 0, 0, 0);
  st.data.symflag = -1;  // as if the patch had come before the rotation
  st.data.nsegcell = 2;
  st.data.npatcell = 1;
  move(st, 0, 0, 0, 0.5, -1, 2, 0, 0, 3);
  ASSERT_EQ(st.data.nseg, 4);
  EXPECT_EQ(st.data.npat, 1);
  expectVec(end1(1), {1.5, -1, 2}, 1e-15, "segment 1 moved");
  expectVec(end2(4), {-0.5, -1, 4}, 1e-9, "segment 4 moved");
  expectVec(centre(1), {1.5, 0, 3}, 0, "patch moved");
  expectVec(t1(1), {0, 1, 0}, 0, "tangent of a translation kept");
  expectVec(t2(1), {0, 0, 1}, 0, "tangent of a translation kept");
  EXPECT_EQ(st.data.itag[1], 7);
  EXPECT_EQ(st.data.itag[2], 0);
  EXPECT_EQ(st.data.symflag, -1);
  EXPECT_EQ(st.data.nsegcell, 2);
  EXPECT_EQ(st.data.npatcell, 1);
}

// GM with I2 = 2 on a wire tagged 5, increment 1: copies tagged 6 and 7,
// each shifted once more than the one before; the symmetry is cleared.
TEST_F(Move, CopiesRaiseTagsAndShiftSuccessively) {
  addSeg({0, 0, 0}, {0, 0, 1}, 0.003, 5);
  addSeg({0, 0, 1}, {0, 0, 2}, 0.003, 5);
  patch(st, 0, 2, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0);
  move(st, 0, 0, 0, 1, 0, 0, 0, 2, 1);
  ASSERT_EQ(st.data.nseg, 6);
  ASSERT_EQ(st.data.npat, 3);
  for (int copy = 0; copy <= 2; ++copy) {
    const double x = copy;
    expectVec(end1(1 + 2 * copy), {x, 0, 0}, 0, "copy end 1");
    expectVec(end2(2 + 2 * copy), {x, 0, 2}, 0, "copy end 2");
    EXPECT_EQ(st.data.itag[1 + 2 * copy], 5 + copy);
    EXPECT_EQ(st.data.segrad[2 + 2 * copy], 0.003);
    expectVec(centre(1 + copy), {0.5 + x, 0.5, 0}, 0, "patch copy");
    EXPECT_EQ(area(1 + copy), 1.0);
  }
  EXPECT_EQ(st.data.symflag, 0);
  EXPECT_EQ(st.data.nsegcell, 6);
  EXPECT_EQ(st.data.npatcell, 3);
}

// The rotation about x is applied first, then y, then z: with 90 degrees
// about x and about z, x goes to y and y to z (the reverse order would send
// x to z). Patch tangents turn as directions, without the translation.
TEST_F(Move, RotationOrderXThenYThenZ) {
  addSeg({1, 0, 0}, {0, 1, 0});
  patch(st, 0, 1, 1, 0, 0, 0, 0, 2.0, 0, 0, 0, 0, 0, 0);  // normal x, t1 y
  move(st, 90 * kDeg, 0, 90 * kDeg, 0, 0, 10, 0, 0, 0);
  expectVec(end1(1), {0, 1, 10}, 1e-9, "x to y");
  expectVec(end2(1), {0, 0, 11}, 1e-9, "y to z");
  expectVec(centre(1), {0, 1, 10}, 1e-9, "patch centre");
  expectVec(t1(1), {0, 0, 1}, 1e-9, "t1 turned, not translated");
  expectVec(normal(1), {0, 1, 0}, 1e-9, "normal turned with the patch");
  EXPECT_EQ(area(1), 2.0);

  // Rotation about y alone: x goes to -z.
  move(st, 0, 90 * kDeg, 0, 0, 0, 0, 0, 0, 0);
  expectVec(end2(1), {11, 0, 0}, 1e-9, "z to x");
}

// A general move against the three elementary rotations applied one after
// the other (x, then y, then z), then the translation.
TEST_F(Move, GeneralRotationMatchesElementaryRotations) {
  const double ax = 30 * kDeg, ay = 50 * kDeg, az = 70 * kDeg;
  const Vec shift = {0.5, -1, 2};
  auto turn = [&](Vec v, bool translate) {
    v = {v[0], std::cos(ax) * v[1] - std::sin(ax) * v[2], std::sin(ax) * v[1] + std::cos(ax) * v[2]};
    v = {std::cos(ay) * v[0] + std::sin(ay) * v[2], v[1], -std::sin(ay) * v[0] + std::cos(ay) * v[2]};
    v = {std::cos(az) * v[0] - std::sin(az) * v[1], std::sin(az) * v[0] + std::cos(az) * v[1], v[2]};
    if (translate) v = {v[0] + shift[0], v[1] + shift[1], v[2] + shift[2]};
    return v;
  };
  const Vec a = {1, 2, 3}, b = {-2, 0.5, 1};
  addSeg(a, b, 0.001, 1);
  patch(st, 0, 3, 0, 0, 1, 2, 1, 0, 1, 3, 2, 0, 0, 0);  // tilted triangle
  const Vec c0 = centre(1), t10 = t1(1), t20 = t2(1), n0 = normal(1);
  move(st, ax, ay, az, shift[0], shift[1], shift[2], 0, 1, 0);
  ASSERT_EQ(st.data.nseg, 2);
  ASSERT_EQ(st.data.npat, 2);
  expectVec(end1(2), turn(a, true), 1e-12, "end 1");
  expectVec(end2(2), turn(b, true), 1e-12, "end 2");
  expectVec(centre(2), turn(c0, true), 1e-12, "centre");
  expectVec(t1(2), turn(t10, false), 1e-12, "t1");
  expectVec(t2(2), turn(t20, false), 1e-12, "t2");
  expectVec(normal(2), turn(n0, false), 1e-12, "normal");
  expectVec(end1(1), a, 0, "source kept");
}

// A whole-structure rotation about x or y multiplies the flag by 3 (a
// symmetry valid in free space only); about z it leaves the flag.
TEST_F(Move, WholeStructureRotationTriplesFlag) {
  addSeg({1, 1, 1}, {1, 1, 2});
  reflc(st, 1, 0, 0, 0, 100);
  EXPECT_EQ(st.data.symflag, 1);
  move(st, 0, 0, 30 * kDeg, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(st.data.symflag, 1);
  move(st, 0, 10 * kDeg, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(st.data.symflag, 3);
  EXPECT_EQ(st.data.nsegcell, 1);
  move(st, -5 * kDeg, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(st.data.symflag, 9);  // multiplied again (the end card clears it with a ground)
}

// F7 naming the tag of the second of three wires moves the second and
// every later wire, whatever their tags, and clears the symmetry.
TEST_F(Move, FromTaggedSegmentMovesItAndAllAfter) {
  addSeg({0, 0, 1}, {0, 0, 2}, 0.001, 1);
  addSeg({1, 0, 1}, {1, 0, 2}, 0.001, 2);
  addSeg({2, 0, 1}, {2, 0, 2}, 0.001, 9);
  reflc(st, 0, 0, 1, 0, 1);
  move(st, 0, 0, 0, 0, 5, 0, 2, 0, 0);
  expectVec(end1(1), {0, 0, 1}, 0, "before the tag");
  expectVec(end1(2), {1, 5, 1}, 0, "the tag");
  expectVec(end1(3), {2, 5, 1}, 0, "after it");
  expectVec(end1(6), {2, 5, -1}, 0, "images too");
  EXPECT_EQ(st.data.symflag, 0);
  EXPECT_EQ(st.data.nsegcell, 6);
  // A tag no segment carries stops the run with the lookup message.
  const auto lines = stopLines([&] { move(st, 0, 0, 0, 1, 0, 0, 77, 1, 0); });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "          NO SEGMENT HAS AN ITAG OF    77");
  EXPECT_EQ(st.data.nseg, 6);
}

// With an NGF structure the range starts at the first new segment, and the
// NGF segments stay where they are; the symmetry is then cleared.
TEST_F(Move, NgfSegmentsAreNotMoved) {
  addSeg({0, 0, 0}, {0, 0, 1}, 0.001, 3);
  addSeg({0, 0, 1}, {0, 0, 2}, 0.001, 3);
  st.data.nsegngf = 1;
  st.data.isegnew = 2;
  move(st, 0, 0, 0, 1, 0, 0, 3, 1, 0);
  ASSERT_EQ(st.data.nseg, 3);
  expectVec(end1(1), {0, 0, 0}, 0, "NGF segment");
  expectVec(end1(2), {0, 0, 1}, 0, "source of the copy");
  expectVec(end1(3), {1, 0, 1}, 0, "copy");
}

// A negative number of copies moves nothing and clears the symmetry.
TEST_F(Move, NegativeCopyCountMovesNothing) {
  addSeg({1, 1, 1}, {1, 1, 2});
  reflc(st, 0, 0, 1, 0, 1);
  move(st, 0, 0, 0, 3, 3, 3, 0, -2, 0);
  EXPECT_EQ(st.data.nseg, 2);
  expectVec(end1(1), {1, 1, 1}, 0, "not moved");
  EXPECT_EQ(st.data.symflag, 0);
  EXPECT_EQ(st.data.nsegcell, 2);
}

TEST_F(Move, CapacityBeforeAnyCopy) {
  for (int i = 0; i < 15000; ++i) addSeg({0, 0, 1.0 * i}, {0, 0, 1.0 + i});
  move(st, 0, 0, 0, 1, 0, 0, 0, 1, 0);
  EXPECT_EQ(st.data.nseg, 30000);
  st.data.nseg = 14999;
  patch(st, 0, 2, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0);  // 14999 + 1, doubled: 30000
  move(st, 0, 0, 0, 1, 0, 0, 0, 1, 0);
  EXPECT_EQ(st.data.nseg, 29998);
  EXPECT_EQ(st.data.npat, 2);
  st.data.nseg = 15000;
  st.data.npat = 1;
  st.data.posx[30000 - 1] = -4.0;  // slot of patch 2
  EXPECT_EQ(stopLines([&] { move(st, 0, 0, 0, 1, 0, 0, 0, 1, 0); }), std::vector<std::string>{kDimension});
  EXPECT_EQ(st.data.nseg, 15000);
  EXPECT_EQ(st.data.npat, 1);
  EXPECT_EQ(st.data.posx[30000 - 1], -4.0);
}

// A tag raised beyond the 32-bit range is refused.
TEST_F(Move, TagOverflowRefused) {
  addSeg({0, 0, 0}, {0, 0, 1}, 0.001, INT_MAX - 1);
  EXPECT_EQ(stopLines([&] { move(st, 0, 0, 0, 0, 0, 1, 0, 1, 5); }),
            std::vector<std::string>{" GEOMETRY DATA ERROR--TAG NUMBER EXCEEDS THE INTEGER RANGE, TAG 2147483646"});
}

}  // namespace
}  // namespace zav
