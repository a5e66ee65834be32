// The radiated field of the solved structure in one far-field direction.
#pragma once

#include <complex>
#include <span>

namespace zav {
struct State;

// Far field of the whole structure in the direction (thet, phi), radians,
// measured from +z and from +x. The result is the field times the distance,
// per wavelength of the structure (lengths in wavelengths, k = 2 pi): the
// pattern multiplies it by the wavelength in metres to get volts.
//
// Segments radiate through their coefficients A, B, C (crnt.ca_re..cc_im),
// patches through their Cartesian surface currents (crnt.cvec after the
// segments). Over ground the image of the structure is added
// with the reflection coefficients of the ground: rrv = rrh = -1 for the
// perfect ground, else the Fresnel coefficients of the surface impedance
// gnd.zsurf; with the far-field ground options of gnd.farmode (2 linear cliff,
// 3 circular cliff, 4 radial-wire screen, 5 and 6 screen with a cliff) each
// segment's image takes the coefficients of the point where its ray meets the
// ground. eth, eph: the theta and phi components.
void ffld(const State& st, double thet, double phi, std::complex<double>& eth, std::complex<double>& eph);

// Field of the patch currents in the direction r = (rox, roy, roz), a unit
// vector: scur holds three Cartesian components (x, y, z) per patch, patch p
// at scur[3p - 3 .. 3p - 1] (surface current density), patch centres and
// areas from the patch slots. The returned (ex, ey, ez) is the radiated
// field in the units of ffld: -j (eta k / 4 pi) times the part of the summed
// area-weighted currents transverse to r.
void fflds(const State& st, double rox, double roy, double roz, std::span<const std::complex<double>> scur,
           std::complex<double>& ex, std::complex<double>& ey, std::complex<double>& ez);

}  // namespace zav
