// The storage plan of the interaction matrix and the matrix area.
#pragma once

#include <complex>

namespace zav {

struct Matpar;
struct State;

// Plans the storage of a matrix of nrow stored columns of ncol entries in a
// matrix area of iresrv entries of which irngf are reserved (record matpar),
// writes the plan's listing lines and, with symmetry (nrow < ncol), builds
// the symmetry transform.
void fblock(State& st, int nrow, int ncol, int iresrv, int irngf, int symflag);

// Entries of the matrix area the plan of mp works in, for nrow stored
// columns of ncol entries: the in-memory matrix, or the largest of one block
// of the fill, the mode matrix held in memory and the two blocks of the
// blocked factorization.
long matrixWorkArea(const Matpar& mp, int nrow, int ncol);

// Grows the matrix area (record cmb) to at least n entries, content kept
// (copied on the run's pool) and the new entries uninitialized: their
// writers set them. n is at most the capacity in force (a larger request is
// a fault of the caller: the plan never makes one); an area the machine
// cannot allocate stops the run with a message saying how much was asked.
// Returns entry 1.
std::complex<double>* cmatArea(State& st, long n);

}  // namespace zav
