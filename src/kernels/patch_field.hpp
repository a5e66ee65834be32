// Fields of a surface-patch source.
//
// A patch is a point current element at its centre whose moment is its area
// times the surface current. The source in dataj is loaded as srclen = the
// patch area, (srcx, srcy, srcz) = the centre, (srcdx, srcdy, srcdz) = the
// first unit tangent t1 and (pt2x, pt2y, pt2z) = the second t2; fa receives
// the field of a unit surface current along t1, fb along t2 (x, y, z).
// Wavelengths, k = 2 pi = 6.283185308.
#pragma once

#include <complex>

#include "state/workspace.hpp"

namespace zav {

struct State;
class Ground;

// Loads patch p (1-based) of the structure into w.dataj as a patch source.
void loadPatchSource(const State& st, KernelWork& w, int p);

// Magnetic field at (xi, yi, zi) of the patch in w.dataj into fa, fb, with
// the image pass over ground: the image field subtracted for a perfect
// ground, otherwise reflected with the plane-wave coefficients of the
// ground's zsurf at the specular direction. A pass whose point
// coincides with the (image) centre (|r|^2 < 1e-20) adds nothing.
//   H = -A (1 + jkr) e^(-jkr) / (4 pi r^3) (r x t),  4 pi = 12.56637062.
void hintg(const Ground& ground, KernelWork& w, double xi, double yi, double zi);

// Electric field at (xob, yob, zob) of the patch in w.dataj for the pass in
// dataj.ppass (1 the patch itself, 2 its image over ground) into fa, fb;
// zero when the point coincides with the (image) centre (|r|^2 <= 1e-20).
//   E = C [(k^2 r^2 - 1 - jkr) / r^3] t + C [((3 - k^2 r^2) + 3jkr) / r^5] (r . t) r,
//   C = -j 4.771341188 A e^(-jkr).
// The image pass mirrors the source in z = 0 and then negates the field
// (perfect ground) or reflects it with the coefficients of the ground's zsurf.
void unere(const Ground& ground, KernelWork& w, double xob, double yob, double zob);

// The direct pass of unere (the patch's own field, as in free space)
// whatever dataj.ppass holds.
void unereDirect(Dataj& dj, double xob, double yob, double zob);

}  // namespace zav
