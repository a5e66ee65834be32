// Solution of structures made of nop identical sections (rotational or plane
// symmetry) through the symmetry transform; without symmetry (nop = 1) a
// plain factorization and solve.
//
// The stored matrix holds the npeq equations of section 1 as stored columns
// (leading dimension neq = nop * npeq); after the fill's transform its stored
// rows (k-1)*npeq+1 .. k*npeq form the transposed mode-k matrix.
#pragma once

#include <complex>

namespace zav {

struct State;

// Sets symtab of record smat for nop sections: rotational symmetry when
// symflag < 1, plane symmetry (nop = 2, 4 or 8) otherwise. Stops the run for
// a plane symmetry with another section count or more than 16 sections.
void buildSymtab(State& st, int nop, int symflag);

// Factors the nop = nrow / np mode matrices of the stored matrix, by the
// storage case of matpar: in memory in a (cases 1 and 2); from the blocks of
// the fill on unit u1 (cases 3 to 5), with a the matrix area of the plan
// (matrixWorkArea) and u2..u4 the other matrix files. ip receives the pivots
// (the final permutation in cases 3 and 5) of mode k at ip[(k-1)*np ..]; ix
// the interchanges of the blocked LU.
void factrs(State& st, int np, int nrow, std::complex<double>* a, int* ip, int* ix, int u1, int u2, int u3, int u4);

// Solves nrh right-hand sides, b[(c-1)*neq .. c*neq-1] for c = 1..nrh, in
// place with the factors of factrs: forward transform, one solve per mode,
// inverse transform. np and mp are the segments and patches of one section,
// n and m those of the whole (part of the) structure. In the file storage
// cases the factors are read from units f1 and f2 into the start of the
// matrix area (record cmb) and a is not used.
void solves(State& st, const std::complex<double>* a, const int* ip, std::complex<double>* b, int neq, int nrh, int np,
            int n, int mp, int m, int f1, int f2);

}  // namespace zav
