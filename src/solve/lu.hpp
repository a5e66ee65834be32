// Dense complex LU factorization with partial pivoting, and its solve.
//
// The matrix is column-major with leading dimension ndim; element (i, j),
// 1-based, is a[(j - 1) * ndim + i - 1]. Only the leading n x n block is read
// or written. The block is handed over transposed (element (j, i) holds the
// coefficient of unknown j in equation i, as the fill stores it); factr
// transposes it and factors Z = P L U in place:
//   i < j: U(i, j);  i = j: the pivot U(j, j);  i > j: the multiplier L(i, j)
// of the unit lower factor. ip[r - 1] is the row exchanged with row r at step
// r. The multipliers of earlier columns are never exchanged afterwards, so
// factr and solve are consistent only with each other.
#pragma once

#include <complex>

namespace zav {

struct State;

// Factors the leading n x n block of a in place and fills ip[0 .. n-1].
// Notes a SmallPivotNote for every pivot of squared magnitude below 1e-10 and
// goes on. n <= 0 does nothing.
void factr(State& st, int n, std::complex<double>* a, int* ip, int ndim);

// Solves Z x = b with a and ip as factr left them; b[0 .. n-1] is replaced by
// x. n <= 0 does nothing.
void solve(State& st, int n, const std::complex<double>* a, const int* ip, std::complex<double>* b, int ndim);

}  // namespace zav
