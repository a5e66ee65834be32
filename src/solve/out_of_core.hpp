// The blocked LU factorization of matrices held in blocks of stored columns
// on the matrix files, and its solve.
//
// A block holds colssym stored columns of nrow entries (colslsym valid
// columns in the last of the nblksym blocks of a matrix; record matpar). The
// factorization works on the stored columns as they are, without
// transposing: it factors the stored matrix A (A = Z transposed, Z the
// system of the fill) as P A = L U with the column procedure of the
// in-memory factorization (each column receives the interchanges and
// eliminations of the columns before it in increasing order, the pivot is the
// largest squared magnitude with ties to the later row, a squared magnitude
// below 1e-10 gives a small-pivot note), computed as the in-memory
// factorization computes it: in level-3 BLAS tiles on the pool, its factors
// those of the column procedure to rounding, the same for any thread count.
// Since Z = (P^T L U)^T, a solve of
// Z x = b is a forward pass with U^T, a backward pass with L^T and the
// permutation.
//
// Two blocks are in memory at a time: the first half of the area a holds
// entries 1 .. colssym*nrow, the second half the next colssym*nrow entries.
#pragma once

#include <complex>

namespace zav {

struct State;

// Blocked LU of nop matrices of order nrow held one after another in blocks
// on unit u1. The finished blocks go to u2 in order; u3 and u4 hold the
// blocks still to be finished between passes. ix receives the interchanges
// of matrix k at ix[(k-1)*nrow ..] (rows 1..nrow of that matrix). Hands the
// processor time of lfactr to the reports. The
// area a holds two blocks.
void facio(State& st, std::complex<double>* a, int nrow, int nop, int* ix, int u1, int u2, int u3, int u4);

// One step of the blocked LU on the two blocks in memory: block ix1 (first
// half, finished in an earlier step unless ix1 = 1 and ix2 = 2) applied to
// block ix2 (second half), which is also factored when ix2 = ix1 + 1.
void lfactr(State& st, std::complex<double>* a, int nrow, int ix1, int ix2, int* ix);

// Brings the factors of facio on u2 into the order the solve reads them:
// applies to the multipliers of each block the interchanges of the later
// rows, writes the blocks in order to u3 and in reverse order to u4, mode
// after mode, and sets the final permutation ip[(k-1)*nrow ..] from ix.
void lunscr(State& st, std::complex<double>* a, int nrow, int nop, int* ip, const int* ix, int u2, int u3, int u4);

// Solves nrh right-hand sides (b[(c-1)*neq .. (c-1)*neq + n-1], c = 1..nrh)
// of one matrix of order n with its blocks read from the positions of f1
// (forward order) and f2 (reverse order) and its permutation ip[0 .. n-1].
// The area a holds one block.
void ltsolv(State& st, std::complex<double>* a, int n, const int* ip, std::complex<double>* b, int neq, int nrh, int f1,
            int f2);

}  // namespace zav
