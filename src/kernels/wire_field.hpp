// Electric field of a thin-wire source segment.
//
// The source in dataj carries each of the three current terms of the basis
// functions with unit coefficient: constant, sin(k s) and cos(k s), s the
// distance from its centre (wavelengths, k = 2 pi = 6.283185308). efld gives
// their fields at a point: inside dataj.rfar from the exact thin-wire kernel
// (eksc) or the extended kernel (ekscx, dataj.extk = 1), at and beyond it
// from a lumped current element; over ground a second pass adds the image
// segment, with plane-wave reflection coefficients for a finite ground.
#pragma once

#include <complex>

#include "state/numbers.hpp"
#include "state/workspace.hpp"

namespace zav {

struct State;
class Ground;
struct Data;
struct Angl;
class Diagnostics;

// Field at (xi, yi, zi) of the source in w.dataj into fa, fb, fc. ai: radius
// of the observation segment (0 for a bare point); ij = 0 when the point is
// the centre of the source segment itself. diag receives the
// integrators' step-limit notes, if any. Over ground the image pass
// subtracts the image's field: as it stands over a perfect ground, through
// the reflection coefficients over a reflection-coefficient ground, times
// epsratio over the Sommerfeld ground, which then adds its correction
// interpolated in the tables (Ground::addSommerfeldCorrection).
void efld(const Ground& ground, KernelWork& w, Diagnostics& diag, double xi, double yi, double zi, double ai, int ij);
// The same over the ground of st, the notes to w's receiver.
void efld(const State& st, KernelWork& w, double xi, double yi, double zi, double ai, int ij);

// Thin-wire kernel: source of length s on the local axis with its ends at
// -s/2 and +s/2, point at axial z and radial distance rho, wavenumber k.
// Axial (ez) and radial (er) fields of the sine (s), cosine (c) and constant
// (k) current terms: the sine and cosine fields come in closed form from the
// end values of e^(-jkr)/r (gx), the constant term adds k^2 times the
// integral of e^(-jkr)/r along the source (intx; ij = 0 at the source
// centre, where the singular part is integrated analytically). Sets w.tmi.
void eksc(KernelWork& w, Diagnostics& diag, double s, double z, double rho, double k, int ij, cx& ezs, cx& ers, cx& ezc,
          cx& erc, cx& ezk, cx& erk);

// Extended thin-wire kernel: the source current lies on a tube of radius b
// (for rho < b the two radii swap roles), with the radius corrections of
// gxx at each end whose code (inx1, inx2) is 0 (smooth continuation) or 1
// (free end), and the plain thin-wire end terms at code 2 (other junction).
void ekscx(KernelWork& w, Diagnostics& diag, double b, double s, double z, double rho, double k, int ij, int inx1,
           int inx2, cx& ezs, cx& ers, cx& ezc, cx& erc, cx& ezk, cx& erk);

// gz = e^(-j xk r) / r, gzp = -(1 + j xk r) e^(-j xk r) / r^3, r^2 = zz^2 + rh^2.
void gx(double zz, double rh, double xk, cx& gz, cx& gzp);

// End terms of the extended kernel at axial zz, radial rh, with a the inner
// radius, a2 = a^2; ira = 1 when the point lies inside the source radius.
void gxx(double zz, double rh, double a, double a2, double xk, int ira, cx& g1, cx& g1p, cx& g2, cx& g2p, cx& g3,
         cx& gzp);

// Extended-kernel end code of end `end` (1 or 2) of source segment j, for
// the source direction already in dj.
int extEndCode(const Data& data, const Angl& angl, const Dataj& dj, int j, int end);

// Loads segment j of the structure into w.dataj as a wire source (length,
// radius, centre, direction) and, when dataj.extk = 1, its end codes.
void loadWireSource(const State& st, KernelWork& w, int j);

}  // namespace zav
