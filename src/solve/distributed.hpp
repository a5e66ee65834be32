// The interaction matrix held by a team of processes (the ranks of an MPI
// run with --distribute matrix) instead of in this process's matrix area.
//
// Every process of the team runs the same deck with the same state; at the
// fill, the factorization and the solves they work together through the
// team, each on the blocks of the matrix it owns. The matrix area of the
// process then stays empty: whatever reads it (the solves) goes through the
// team. Implemented in the MPI build (mpi/distributed_matrix.cpp).
#pragma once

#include <complex>

namespace zav {

struct State;

class MatrixTeam {
 public:
  virtual ~MatrixTeam() = default;
  // Fills the stored matrix of npeq stored columns of neq entries (the
  // equations of section 1, transformed into the symmetry modes), each
  // process its own blocks with the serial kernels. rkh and iexk as for
  // cmset. A value that is not finite on any process stops the run on all.
  virtual void fill(State& st, int neq, int npeq, double rkh, int iexk) = 0;
  // Factors the nop = neq / npeq mode matrices of the filled matrix, one
  // after the other over the whole team; small-pivot notes on every process.
  virtual void factor(State& st, int neq, int npeq) = 0;
  // Solves the nrh right-hand sides b (column c at b[c * ldb ..], rows of
  // mode k at k * npeq ..) in place, as solveModes solves them; b is whole
  // on every process before and after.
  virtual void solve(State& st, int neq, int npeq, std::complex<double>* b, int ldb, int nrh) = 0;
};

// The team that holds the run's matrix, or null when this process holds it:
// a team is given (RunOptions::matrix_team) and no numerical Green's function
// file is in use.
MatrixTeam* matrixTeam(const State& st);

}  // namespace zav
