// Moves, copies, reflections and rotations of the structure.
#pragma once

namespace zav {
struct State;
// Rotations (radians) about x, y, z, then translation; its: tag of the first
// segment to move (0 from the first new one); nrpt copies (0 move in place);
// itgi tag increment.
void move(State& st, double rox, double roy, double roz, double xs, double ys, double zs, int its,
          int nrpt, int itgi);
// ix >= 0: reflection along the axes with ix, iy, iz = 1; ix = -1: rotation
// into nop cells about z. itx: tag increment.
void reflc(State& st, int ix, int iy, int iz, int itx, int nop);
}  // namespace zav
