// Moves, copies, reflections and rotations of the structure. They act on the
// segments (input form: end points, metres) from isegnew and the patches
// from ipatnew, that is on everything not read from an NGF file.
#pragma once

namespace zav {
struct State;
// GM. Rotations (radians) about x, then y, then z, then the translation
// (xs, ys, zs). its: tag of the first segment to move (0 from the first new
// segment); every segment from there to nseg moves, and all new patches.
// nrpt: 0 moves in place, > 0 appends nrpt successive copies (each the
// previous one moved once more), < 0 moves nothing. itgi: added to every
// non-zero tag of a moved or copied segment. Clears the symmetry unless the
// whole structure moves in place; a whole-structure rotation about x or y
// multiplies symflag by 3. Stops with the isegno message when no segment
// carries its, and with the dimension message before any copy that would
// not fit is stored.
void move(State& st, double rox, double roy, double roz, double xs, double ys, double zs, int its, int nrpt, int itgi);
// GX (ix >= 0): reflection in the planes x = 0 (ix = 1), y = 0 (iy = 1),
// z = 0 (iz = 1), done in the order z, y, x, each doubling the structure;
// nop is GX's raw I2 (0 reflects nothing). GR (ix = -1): nop cells rotated
// about the z axis by 360/nop degrees. itx: tag increment of each new cell.
// Sets nsegcell, npatcell (the counts before the card) and symflag (-1
// rotation, 1 planes, 2 planes including z = 0). Stops when a new segment
// lies in or crosses a plane of reflection or a new patch centre lies in
// one, when GR's nop is 0 or below, and with the dimension message before
// any copy that would not fit is stored.
void reflc(State& st, int ix, int iy, int iz, int itx, int nop);
}  // namespace zav
