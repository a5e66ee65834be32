// Current expansion: the coefficients of every segment, and one basis function.
#pragma once

#include <complex>
#include <vector>

#include "state/arrays.hpp"
#include "state/structure.hpp"

namespace zav {

inline constexpr int kMaxJunction = 361;  // parts of one basis function

// Record `crnt`. Index = segment number (1..nseg).
struct Crnt {
  Arr1<double, kMaxSlots> ca_re, ca_im;  // constant term A
  Arr1<double, kMaxSlots> cb_re, cb_im;  // sine term B
  Arr1<double, kMaxSlots> cc_re, cc_im;  // cosine term C
  // Right-hand side, solution and current vector in turn: positions
  // 1..3*kMaxSlots (slot 0 unused).
  std::vector<std::complex<double>> cvec = std::vector<std::complex<double>>(3 * kMaxSlots + 1);
};

// Record `segj`: one basis function, or the parts lying on one segment, and
// the lists of NGF segments and patches that new elements touch.
struct Segj {
  Arr1<double, kMaxJunction> bfa, bfb, bfc;  // constant, sine, cosine coefficients
  Arr1<int, kMaxJunction> bfseg;             // segment of each part
  int nbf = 0;                               // number of parts
  Arr1<int, 256> conseg;                     // NGF segments touched by new elements
  int nconseg = 0;
  Arr1<int, 10> conpat;  // NGF patches touched by new elements
  int nconpat = 0;
};

}  // namespace zav
