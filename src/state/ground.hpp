// Ground parameters.
#pragma once

#include <complex>

namespace zav {

// Record `gnd`, set by the run driver and the pattern code.
struct Gnd {
  std::complex<double> zsurf{1.0, 0.0};     // 1/sqrt(eps) of the ground, 1 without ground
  std::complex<double> zsurf2{1.0, 0.0};    // the same for the second far-field medium
  std::complex<double> epsratio{1.0, 0.0};  // (eps - 1)/(eps + 1); 1 for perfect ground
  std::complex<double> scrfac{0.0, 0.0};    // radial-screen factor
  double scrrn = 0.0;   // screen wire radius (wavelengths) times number of radials
  double cliffd = 0.0;  // cliff distance, wavelengths
  double cliffh = 0.0;  // cliff height, wavelengths
  double scrlen = 0.0;  // radial wire length, wavelengths
  double scrrad = 0.0;  // radial wire radius, wavelengths
  int nradial = 0;      // number of radial wires
  int gndkind = 1;      // 1 free space, 2 ground
  int farmode = -1;     // pattern request mode, -1 none
  int gndmethod = 0;    // 0 reflection coefficients, 1 perfect ground, 2 Sommerfeld
};

}  // namespace zav
