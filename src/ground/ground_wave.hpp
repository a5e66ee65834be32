// Ground-wave fields of a current element over a lossy ground.
//
// A short current element and its image over a ground of normalised surface
// impedance u = 1/sqrt(eps) radiate, besides the space wave that the plane-wave
// reflection coefficients describe, a surface wave whose strength falls with
// the numerical distance through the attenuation function fbar. gwave gives the
// closed-form fields of a vertical element (radial erv, vertical ezv) and of a
// horizontal element lying along the radial direction (radial erh, vertical
// ezh) or across it (azimuthal eph, see gfld for the projections).
//
// Lengths in wavelengths, k = 2 pi = 6.283185308, time factor exp(+j w t) so
// that a path of length R carries exp(-j k R). Each field is the field of a
// current moment of 1 per unit source factor: gw_x1 (direct path) and gw_x2
// (image path) carry the moment and its path phase.
#pragma once

#include <complex>

namespace zav {

struct State;
struct Gwav;

// 188.367 (single): half the free-space impedance; gwave's factor is
// econ = -j kGwaveEta2 = -j eta k / (4 pi) with k = 2 pi.
inline constexpr double kGwaveEta2 = 188.36700439453125;
// sqrt(pi), 2/sqrt(pi) and 2 sqrt(pi) of the attenuation function.
inline constexpr double kFbarSqrtPi = 1.772453851;
inline constexpr double kFbarTwoOverSqrtPi = 1.128379167;
inline constexpr double kFbarTwoSqrtPi = 3.544907702;

// Fields of the element described by gw: the direct path (gw_x1, gw_r1,
// gw_zd) and the image path over the ground (gw_x2, gw_r2, gw_zi), ground
// gw_u, gw_u2. Grazing angles are clamped (cosines squared at least 1e-20).
void gwave(const Gwav& gw, std::complex<double>& erv, std::complex<double>& ezv, std::complex<double>& erh,
           std::complex<double>& ezh, std::complex<double>& eph);
// The same, reading st.gwav.
void gwave(State& st, std::complex<double>& erv, std::complex<double>& ezv, std::complex<double>& erh,
           std::complex<double>& ezh, std::complex<double>& eph);

// Attenuation function of the numerical distance p:
//   fbar(p) = 1 - sqrt(pi) z exp(z^2) erfc(z),  z = j sqrt(p) (principal root),
// from the series of erf for |z| <= 3 and from six terms of the asymptotic
// series of erfc beyond (with the reflection erfc(-z) = 2 - erfc(z) for
// Re z < 0).
std::complex<double> fbar(std::complex<double> p);

}  // namespace zav
