// Networks, transmission lines and the input parameters of the last solution.
#pragma once

#include <complex>

#include "state/arrays.hpp"

namespace zav {

inline constexpr int kMaxNetworks = 256;  // NT and TL cards

// Record `netcx`.
struct Netcx {
  std::complex<double> zinput{0.0, 0.0};  // impedance of the last input-parameter row (ohms)
  double pinput = 0.0;                    // total input power of the voltage sources (W)
  double pnetloss = 0.0;                  // power dissipated in the networks (W)
  // Six parameters per network: NT the Y11, Y12, Y22 real/imaginary parts
  // (mhos); TL the impedance, length (m) and the end shunt admittances.
  Arr1<double, kMaxNetworks> netprm1, netprm2, netprm3, netprm4, netprm5, netprm6;
  Arr1<int, kMaxNetworks> nettype;  // 1 NT, 2 straight line, 3 crossed line
  Arr1<int, kMaxNetworks> netseg1, netseg2;  // port one and port two segments
  int neq = 0;        // structure unknowns
  int npeq = 0;       // unknowns in one symmetric section
  int neq2 = 0;       // unknowns added to an NGF structure
  int nnet = 0;       // number of networks
  int netfact = 0;    // 1 while the reduced network matrix is factored and valid
  int netquiet = 0;   // 1 suppresses the excitation data at network connection points
  int asymprint = 0;  // nonzero requests the admittance-asymmetry report
};

}  // namespace zav
