// Networks, transmission lines and the input parameters of the last solution.
#pragma once

#include <complex>
#include <vector>

#include "state/arrays.hpp"
#include "state/structure.hpp"

namespace zav {

inline constexpr int kMaxNetworks = 256;  // NT and TL cards
inline constexpr int kNetDim = 256;       // rows of the reduced network matrix

// Record `netcx`.
struct Netcx {
  std::complex<double> zinput{0.0, 0.0};  // impedance of the last input-parameter row (ohms)
  double pinput = 0.0;                    // total input power of the voltage sources (W)
  double pnetloss = 0.0;                  // power dissipated in the networks (W)
  // Six parameters per network: NT the Y11, Y12, Y22 real/imaginary parts
  // (mhos); TL the impedance, length (m) and the end shunt admittances.
  Arr1<double, kMaxNetworks> netprm1, netprm2, netprm3, netprm4, netprm5, netprm6;
  Arr1<int, kMaxNetworks> nettype;           // 1 NT, 2 straight line, 3 crossed line
  Arr1<int, kMaxNetworks> netseg1, netseg2;  // port one and port two segments
  int neq = 0;                               // structure unknowns
  int npeq = 0;                              // unknowns in one symmetric section
  int neq2 = 0;                              // unknowns added to an NGF structure
  int nnet = 0;                              // number of networks
  int netfact = 0;                           // 1 while the reduced network matrix is factored and valid
  int netquiet = 0;                          // 1 suppresses the excitation data at network connection points
  int asymprint = 0;                         // nonzero requests the admittance-asymmetry report
};

// Working state of netwk, kept from one call to the next: while netfact is 1
// a call reuses the factored reduced matrix, the port lists and the source
// voltages captured when they were built.
struct NetSolve {
  // Reduced network matrix, kNetDim x kNetDim, column-major, leading
  // dimension kNetDim: element (i, j), 1-based, at cmn[(j - 1) * kNetDim + i - 1].
  // Rows and columns 1..nteq belong to the non-source ports; row and column
  // kNetDim + 1 - k to the k-th source port. Stored transposed for factr:
  // row p holds the response to a field on port p. During the asymmetry
  // report it holds the driving-point admittances Y(p, q).
  std::vector<std::complex<double>> cmn = std::vector<std::complex<double>>(kNetDim * kNetDim);
  Arr1<std::complex<double>, kNetDim> rhnx;  // network right-hand side, indexed like the rows of cmn
  Arr1<int, kNetDim> nteqa;                  // segment of each non-source port (1..nteq)
  Arr1<int, kNetDim> ntsca;                  // segment of each source port (1..ntsc)
  Arr1<std::complex<double>, kNetDim> vsrc;  // voltage of each source port, captured at the build (V)
  Arr1<int, kNetDim> ipnt;                   // pivots of cmn; during the asymmetry report the list of segments
  Arr1<std::complex<double>, kNetDim> rhnt;  // reduced solution: fields on the non-source ports
  // Structure solutions, as long as crnt.cvec (positions 1.., slot 0 unused).
  std::vector<std::complex<double>> rhs = std::vector<std::complex<double>>(3 * kMaxSlots + 1);
  int nteq = 0;  // non-source ports
  int ntsc = 0;  // source ports
};

}  // namespace zav
