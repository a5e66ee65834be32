// Where the element operations of the fill put their elements.
//
// The arrays are column-major and 1-based; a caller passes each array
// already offset to its first row and column. The orientation argument
// itrp says where the element of unknown u and local equation e goes:
//   0  cm(e, u), equation first;
//   1  cm(u, e), unknown first (the stored, transposed matrix);
//   2  as 1, but unknowns beyond nr go to the second array: cw(u - nr, e).
#pragma once

#include <complex>
#include <cstddef>

#include "state/currents.hpp"

namespace zav {

// Element (r, c), 1-based, of a column-major array with leading dimension ld.
inline std::complex<double>& at(std::complex<double>* a, int r, int c, int ld) {
  return a[static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(ld) + static_cast<std::size_t>(r - 1)];
}

// The element of unknown u and local equation e, by itrp as above.
inline std::complex<double>& element(std::complex<double>* cm, int nr, std::complex<double>* cw, int nw, int itrp,
                                     int u, int e) {
  if (itrp == 0) return at(cm, e, u, nr);
  if (itrp == 2 && u > nr) return at(cw, u - nr, e, nw);
  return at(cm, u, e, nr);
}

// Adds to local equation e the field of every part of the source segment's
// basis functions (sj as trio left it, bfseg holding unknown indices): etk,
// ets, etc are the tangential fields of the segment's constant, sine and
// cosine current terms at the observation point.
inline void addPartSums(const Segj& sj, std::complex<double>* cm, int nr, std::complex<double>* cw, int nw, int itrp,
                        int e, std::complex<double> etk, std::complex<double> ets, std::complex<double> etc) {
  for (int k = 1; k <= sj.nbf; ++k) {
    element(cm, nr, cw, nw, itrp, sj.bfseg[k], e) += sj.bfa[k] * etk + sj.bfb[k] * ets + sj.bfc[k] * etc;
  }
}

}  // namespace zav
