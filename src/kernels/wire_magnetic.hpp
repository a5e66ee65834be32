// Magnetic field of a thin-wire source segment.
//
// The source in dataj carries the three current terms of the basis functions
// with unit coefficient (constant, sin(k s), cos(k s), s from the segment
// centre; wavelengths, k = 2 pi = 6.283185308). The field of a filament on
// the segment axis is azimuthal about it: hsflx gives that azimuthal
// component in the segment's local cylindrical coordinates, hsfld turns it
// into Cartesian vectors and adds the image segment over ground (perfect
// ground, or plane-wave reflection coefficients for a finite ground).
#pragma once

#include <complex>

#include "state/workspace.hpp"

namespace zav {

struct State;
class Ground;
class Diagnostics;

// Magnetic field at (xi, yi, zi) of the wire source in w.dataj into fa, fb,
// fc (constant, sine, cosine term; x, y, z). ai: observation radius, added
// in quadrature to the radial distance as in efld. Over ground the image
// segment's field is subtracted: unchanged for a perfect ground, otherwise
// through the reflection coefficients at the specular direction, with the
// radial-screen impedance where it applies (the Sommerfeld ground has no
// separate magnetic correction and is treated like the reflection ground). diag receives the integrator's step-limit
// notes, if any.
void hsfld(const Ground& ground, KernelWork& w, Diagnostics& diag, double xi, double yi, double zi, double ai);
// The same over the ground of st, the notes to w's receiver.
void hsfld(const State& st, KernelWork& w, double xi, double yi, double zi, double ai);

// Azimuthal magnetic field of a segment of length s centred at the origin of
// its local axis, at radial distance rh and axial position zpx: hpk for the
// constant current (an integral along the segment, hfk), hps for sin(k s)
// and hpc for cos(k s) (closed forms in the end values of e^(-jkr); near the
// axis beyond an end, rh / (axial distance to the nearer end) < 0.001, their
// small-rh limits). All three are zero when rh < 1e-10. Sets w.tmh.
void hsflx(KernelWork& w, Diagnostics& diag, double s, double rh, double zpx, std::complex<double>& hpk,
           std::complex<double>& hps, std::complex<double>& hpc);

}  // namespace zav
