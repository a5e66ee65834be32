// The radiated field of the solved wire structure at a point near the ground.
#pragma once

#include <complex>

namespace zav {

struct State;

// Field at horizontal distance rho, azimuth phi (radians, from +x) and height
// z (lengths in wavelengths) of the segment currents (crnt.ca_re .. cc_im),
// including the phase exp(-j k r) and the distance dependence, r the distance
// from the origin: eth, epi and erd are the theta, phi and radial components.
//
// In free space (ksymp 1), over a poor conductor (|ux|^2 > 0.25) or beyond
// r = 100000 only the space wave is formed, from the far field (ffld) in the
// direction of the point, with no radial component. Otherwise each segment
// is lumped into a current element with the phase of its centre, and its
// direct and image fields including the ground wave over the surface
// impedance ux (gwave) are summed, with the ground-wave parameters of each
// segment in a copy of st.gwav whose gw_u and gw_u2 are set from ux (st is
// only read, so points may be evaluated side by side).
void gfld(const State& st, double rho, double phi, double z, std::complex<double>& eth, std::complex<double>& epi,
          std::complex<double>& erd, std::complex<double> ux, int ksymp);

}  // namespace zav
