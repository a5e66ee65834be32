// Field of the currents at a wire-to-patch junction.
#pragma once

#include <array>
#include <complex>

#include "state/workspace.hpp"

namespace zav {

// Field values of a wire-to-patch junction: the wire's observation point
// (xi, yi, zi) with direction (cabi, sabi, salpi), and in w.dataj the first
// of the four sub-patches that the connection step made of the joined patch
// (loaded as a patch source). The square of the four is integrated on
// 10 x 10 cells, a point source per cell through the direct field of unere.
// e[1..4] and e[5..8] are the tangential fields of the t1 and t2 currents of
// the four sub-patches, in their order, each spread with its bilinear
// weight; e[9] that of the current flowing from the wire into the patch
// (radial from the junction, less its share on the four sub-patches).
// dataj's centre and area are restored afterwards; e[0] is unused.
void pcint(KernelWork& w, double xi, double yi, double zi, double cabi, double sabi, double salpi,
           std::array<std::complex<double>, 10>& e);

}  // namespace zav
