// Surface patches.
#pragma once

namespace zav {
struct State;
// nx = 0: one patch of shape ny; nx > 0: an nx by ny grid. Corners are
// (x1,y1,z1) .. (x4,y4,z4); see the generator for the arbitrary shape.
void patch(State& st, int nx, int ny, double x1, double y1, double z1, double x2, double y2,
           double z2, double x3, double y3, double z3, double x4, double y4, double z4);
// Divide patch p into four; mode 0 a patch of this run, 1 a patch from the NGF file.
void subph(State& st, int p, int mode);
}  // namespace zav
