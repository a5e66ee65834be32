// Ground parameters.
#pragma once

#include <complex>

namespace zav {

// The ground methods of the GN card; the numbers are the card's.
enum class GroundMethod : int { reflection = 0, perfect = 1, sommerfeld = 2 };

// The pattern request modes of the RP card (I1); the numbers are the card's.
enum class FarFieldMode : int {
  none = -1,                  // no pattern requested
  normal = 0,                 // space wave
  ground_wave = 1,            // the field near the ground (surface wave)
  linear_cliff = 2,           // a second medium beyond a straight cliff
  circular_cliff = 3,         // a second medium beyond a circular cliff
  radial_screen = 4,          // a radial-wire ground screen
  screen_linear_cliff = 5,    // the screen and a straight cliff
  screen_circular_cliff = 6,  // the screen and a circular cliff
};

// Record `gnd`, set by the run driver and the pattern code.
struct Gnd {
  std::complex<double> zsurf{1.0, 0.0};     // 1/sqrt(eps) of the ground, 1 without ground
  std::complex<double> zsurf2{1.0, 0.0};    // the same for the second far-field medium
  std::complex<double> epsratio{1.0, 0.0};  // (eps - 1)/(eps + 1); 1 for perfect ground
  std::complex<double> scrfac{0.0, 0.0};    // radial-screen factor
  double scrrn = 0.0;                       // screen wire radius (wavelengths) times number of radials
  double cliffd = 0.0;                      // cliff distance, wavelengths
  double cliffh = 0.0;                      // cliff height, wavelengths
  double scrlen = 0.0;                      // radial wire length, wavelengths
  double scrrad = 0.0;                      // radial wire radius, wavelengths
  int nradial = 0;                          // number of radial wires
  int gndkind = 1;                          // 1 free space, 2 ground
  int farmode = -1;                         // pattern request mode, -1 none
  int gndmethod = 0;                        // 0 reflection coefficients, 1 perfect ground, 2 Sommerfeld

  GroundMethod method() const { return static_cast<GroundMethod>(gndmethod); }
  FarFieldMode mode() const { return static_cast<FarFieldMode>(farmode); }
};

// Record `gwav`: the ground-wave parameters, written by the callers before
// each ground-wave evaluation.
struct Gwav {
  std::complex<double> gw_u{1.0, 0.0};   // normalised surface impedance of the ground, 1/sqrt(eps)
  std::complex<double> gw_u2{1.0, 0.0};  // gw_u squared
  std::complex<double> gw_x1{0.0, 0.0};  // source factor of the direct path
  std::complex<double> gw_x2{0.0, 0.0};  // source factor of the image path
  double gw_r1 = 0.0;                    // direct-path distance (wavelengths)
  double gw_r2 = 0.0;                    // image-path distance (wavelengths)
  double gw_zd = 0.0;                    // height difference on the direct path (observer z minus source z)
  double gw_zi = 0.0;                    // height sum on the image path (observer z plus source z)
};

}  // namespace zav
