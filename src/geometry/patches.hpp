// Surface patches: making them from card values, and dividing one into four.
#pragma once

#include "state/results.hpp"

namespace zav {
struct State;

// Appends patches after patch npat and resets the symmetry counts
// (nsegcell = nseg, npatcell = npat, symflag = 0). Corners are
// (x1,y1,z1) .. (x4,y4,z4), in metres.
//  nx = 0: one patch of shape ny: 1 (or below) arbitrary, 2 rectangle,
//    3 triangle, 4 quadrilateral, any other value above 2 the triangle.
//    Arbitrary: (x1,y1,z1) is the centre, x2 and y2 the elevation and the
//    azimuth of the normal in radians, z2 the area; corners 3 and 4 unused.
//    Rectangle: corners 1, 2, 3 (corner 4 unused). Triangle: corners 1, 2, 3.
//    Quadrilateral: corners 1 to 4, which must lie in one plane.
//  nx > 0: an nx by ny grid of equal rectangles on the parallelogram of
//    corners 1, 2, 3, numbered along side 1-2 first (corner 4 unused).
// Stops the run with the dimension message before storing anything when the
// patches would not fit, with the quadrilateral message for a warped
// quadrilateral, and with a message of ours when corners 1, 2, 3 span no area
// (the normal would be undefined).
void patch(State& st, int nx, int ny, double x1, double y1, double z1, double x2, double y2, double z2, double x3,
           double y3, double z3, double x4, double y4, double z4);

// Divides patch p (1..npat) into four of a quarter of its area each.
//  mode 0: a patch made in this run; the pieces are patches p..p+3 and every
//    later patch moves up by 3.
//  mode 1: a patch from the NGF file; the pieces are appended as patches
//    npat+1..npat+4, and patch p keeps its number with its centre z set to
//    10000 so that nothing touches it any more.
// Stops the run with the dimension message when the pieces would not fit.
void subph(State& st, int p, int mode);

// Helpers for the patch cards (SP, SM, SC) of the geometry driver.
// The fourth corner of the parallelogram c1, c2, c3: c1 + c3 - c2, component
// by component in that order. Used for the rectangle of SP shape 1, for SM,
// and for a rectangle continued by a chain SC card (whose corners 1 and 2
// are the previous patch's corners 4 and 3).
Corner parallelCorner(const Corner& c1, const Corner& c2, const Corner& c3);
// The listing letter of a shape code as passed to patch (SP's I2 + 1):
// "P", "R", "T", "Q" for 1 to 4; codes above 4 are listed as the triangle
// they are made as, codes below 1 as the arbitrary patch.
const char* patchLetter(int ny);

}  // namespace zav
