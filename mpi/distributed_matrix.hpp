// The matrix of an MPI run with --distribute matrix: held block-cyclically
// over a grid of the ranks, filled by each rank for the blocks it owns,
// factored and solved with ScaLAPACK (pzgetrf, pzgetrs). Only this folder
// needs MPI and ScaLAPACK.
#pragma once

#include <string>
#include <vector>

#include "solve/distributed.hpp"

namespace zav {

// The process grid: rows x cols ranks, rank r at grid row r / cols, column
// r mod cols (row-major).
struct ProcessGrid {
  int rows = 1, cols = 1;
};

// The grid as square as `ranks` allows: the largest divisor of ranks not
// above its square root as rows, the rest as columns (1x1, 1x2, 1x3, 2x2,
// 1x5, 2x3 ...).
ProcessGrid squareGrid(int ranks);

// The block size of the layout for a matrix of order n: small blocks for a
// small matrix, so that every rank owns some, larger ones for a large matrix,
// so that each block's fill and the factorization's products have work for
// every thread of a rank.
int blockSize(int n);

class DistributedMatrix final : public MatrixTeam {
 public:
  // The grid over the ranks of MPI_COMM_WORLD; grid.rows * grid.cols must be
  // their number (the caller checks).
  explicit DistributedMatrix(ProcessGrid grid);
  ~DistributedMatrix() override;
  DistributedMatrix(const DistributedMatrix&) = delete;
  DistributedMatrix& operator=(const DistributedMatrix&) = delete;

  // Where the message of a fault on this rank alone goes before the run is
  // ended (a file descriptor; the error stream unless set).
  void faultsTo(int fd) { fault_fd_ = fd; }

  void fill(State& st, int neq, int npeq, double rkh, int iexk) override;
  void factor(State& st, int neq, int npeq) override;
  void solve(State& st, int neq, int npeq, std::complex<double>* b, int ldb, int nrh) override;

 private:
  // This rank's blocks of one mode matrix (order npeq), column-major with
  // leading dimension lld, and its pivots after the factorization.
  struct Mode {
    std::vector<std::complex<double>> a;
    std::vector<int> ipiv;
  };
  void layout(int npeq);

  [[noreturn]] void abortRun(const char* step, const char* what) const;

  ProcessGrid grid_;
  int fault_fd_ = 2;
  int context_ = -1;
  int myrow_ = 0, mycol_ = 0;
  int n_ = 0, nb_ = 1, lrows_ = 0, lcols_ = 0;
  int desc_[9] = {};
  std::vector<Mode> modes_;
};

}  // namespace zav
