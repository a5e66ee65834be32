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

class Diagnostics;
struct State;

// Factors the leading n x n block of a in place and fills ip[0 .. n-1].
// Notes a SmallPivotNote for every pivot of squared magnitude below 1e-10 and
// goes on. n <= 0 does nothing.
void factr(State& st, int n, std::complex<double>* a, int* ip, int ndim);

// Solves Z x = b with a and ip as factr left them; b[0 .. n-1] is replaced by
// x. n <= 0 does nothing.
void solve(State& st, int n, const std::complex<double>* a, const int* ip, std::complex<double>* b, int ndim);

// Solves Z X = B for the nrh columns of b, column c at b[c * ldb ..], in
// place. Above one panel (128) as a block: the row interchanges applied to
// the block, then the two triangular solves in BLAS tiles on the pool (the
// same bits for any thread count, equal to solve's to rounding); up to it
// solve for each column, bit for bit.
void solveMany(State& st, int n, const std::complex<double>* a, const int* ip, std::complex<double>* b, int ldb,
               int nrh, int ndim);

// The two operations of the factorization of a matrix of n rows held a few
// columns at a time (on the matrix files), with factr's factors to rounding
// and its pivot rule, in level-3 BLAS tiles on the pool (the same bits for
// any thread count). The columns are column-major with leading dimension ld,
// the matrix untransposed (the factors of the columns themselves).
//
// applyFactorSteps: to the `cols` columns at t, the interchanges and
// eliminations of steps j0..j1, whose factored columns are at `steps`
// (column j0 first); every step before j0 has reached those columns.
void applyFactorSteps(State& st, int n, const std::complex<double>* steps, int ld, int j0, int j1,
                      std::complex<double>* t, int cols, const int* ip);
// factorColumns: factors columns j0..j1 (column j0 at c), every step before
// j0 applied to them; fills ip[j0 - 1 .. j1 - 1] and hands its small-pivot
// notes to `notes`.
void factorColumns(State& st, Diagnostics& notes, int n, std::complex<double>* c, int ld, int j0, int j1, int* ip);

// count independent blocks of order n stacked down the rows of one array
// (block k starts at row k * n + 1, its pivots at ip[k * n ..]), factored
// as factr factors each: side by side on the pool when that keeps it
// busier than tiling each block in turn. The factors and the small-pivot
// notes (block after block) are those of factr on each block in turn.
void factrModes(State& st, int count, int n, std::complex<double>* a, int* ip, int ndim);

// Solves the blocks of factrModes: block k's right-hand sides are rows
// k * n + 1 .. (k + 1) * n of the nrh columns of b (leading dimension ldb),
// as solveMany solves each, side by side where factrModes would be.
void solveModes(State& st, int count, int n, const std::complex<double>* a, const int* ip, std::complex<double>* b,
                int ldb, int nrh, int ndim);

}  // namespace zav
