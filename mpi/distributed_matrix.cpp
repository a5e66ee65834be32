#include "mpi/distributed_matrix.hpp"

#include <dlfcn.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "matrix/fill.hpp"
#include "state/state.hpp"

// ScaLAPACK and its BLACS (Debian's libscalapack-openmpi): the few routines
// used here, with their Fortran calling convention.
extern "C" {
void Cblacs_get(int context, int what, int* value);
void Cblacs_gridinit(int* context, const char* order, int rows, int cols);
void Cblacs_gridinfo(int context, int* rows, int* cols, int* myrow, int* mycol);
void Cblacs_gridexit(int context);
int numroc_(const int* n, const int* nb, const int* iproc, const int* isrcproc, const int* nprocs);
void descinit_(int* desc, const int* m, const int* n, const int* mb, const int* nb, const int* irsrc, const int* icsrc,
               const int* context, const int* lld, int* info);
void pzgetrf_(const int* m, const int* n, std::complex<double>* a, const int* ia, const int* ja, const int* desca,
              int* ipiv, int* info);
void pzgetrs_(const char* trans, const int* n, const int* nrhs, const std::complex<double>* a, const int* ia,
              const int* ja, const int* desca, const int* ipiv, std::complex<double>* b, const int* ib, const int* jb,
              const int* descb, int* info, std::size_t trans_len);
}

namespace zav {

namespace {

using cx = std::complex<double>;

// Local index (0-based) of global index g (0-based) in a block-cyclic
// distribution of blocks of nb over `procs` processes, and its owner.
int ownerOf(int g, int nb, int procs) { return g / nb % procs; }
int localOf(int g, int nb, int procs) { return g / (nb * procs) * nb + g % nb; }

int localCount(int n, int nb, int me, int procs) {
  const int zero = 0;
  return numroc_(&n, &nb, &me, &zero, &procs);
}

void describe(int* desc, int m, int n, int nb, int context, int lld) {
  const int zero = 0;
  int info = 0;
  descinit_(desc, &m, &n, &nb, &nb, &zero, &zero, &context, &lld, &info);
  if (info != 0) {
    std::fprintf(stderr, "zav2d: ScaLAPACK refused the layout of a %d by %d matrix (descinit info %d)\n", m, n, info);
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
}

// The BLAS threads of the ScaLAPACK calls: the BLAS that ScaLAPACK is linked
// to (OpenBLAS here) starts with one thread per core of the machine; a rank
// takes the threads of its --threads share, and gives them back after, so
// that the program's own single-threaded BLAS tiles stay single-threaded.
class BlasThreads {
 public:
  explicit BlasThreads(int threads) {
    set_ = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
    if (set_ != nullptr) set_(threads);
  }
  ~BlasThreads() {
    if (set_ != nullptr) set_(1);
  }
  BlasThreads(const BlasThreads&) = delete;
  BlasThreads& operator=(const BlasThreads&) = delete;

 private:
  void (*set_)(int) = nullptr;
};

void sumOverRanks(double* v, long n) {
  // In pieces of at most 2^30 entries: MPI counts are ints.
  constexpr long kPiece = 1L << 30;
  for (long at = 0; at < n; at += kPiece) {
    MPI_Allreduce(MPI_IN_PLACE, v + at, static_cast<int>(std::min(kPiece, n - at)), MPI_DOUBLE, MPI_SUM,
                  MPI_COMM_WORLD);
  }
}

}  // namespace

// A fault on one rank only (the fill of its own blocks) cannot be listed by
// rank 0, which waits for it in the next collective: the run ends here, with
// the fault on the error stream, rather than hang.
void DistributedMatrix::abortRun(const char* step, const char* what) const {
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  dprintf(fault_fd_, "zav2d: rank %d stopped in the %s: %s; the run is ended\n", rank, step, what);
  MPI_Abort(MPI_COMM_WORLD, 1);
  std::terminate();
}

ProcessGrid squareGrid(int ranks) {
  int rows = 1;
  for (int r = 1; r * r <= ranks; ++r) {
    if (ranks % r == 0) rows = r;
  }
  return {rows, ranks / rows};
}

int blockSize(int n) {
  if (n <= 1000) return 32;
  if (n <= 6000) return 64;
  return 128;
}

DistributedMatrix::DistributedMatrix(ProcessGrid grid) : grid_(grid) {
  Cblacs_get(-1, 0, &context_);
  Cblacs_gridinit(&context_, "Row", grid_.rows, grid_.cols);
  int rows = 0, cols = 0;
  Cblacs_gridinfo(context_, &rows, &cols, &myrow_, &mycol_);
}

DistributedMatrix::~DistributedMatrix() {
  if (context_ >= 0) Cblacs_gridexit(context_);
}

void DistributedMatrix::layout(int npeq) {
  n_ = npeq;
  nb_ = blockSize(npeq);
  lrows_ = localCount(npeq, nb_, myrow_, grid_.rows);
  lcols_ = localCount(npeq, nb_, mycol_, grid_.cols);
  describe(desc_, npeq, npeq, nb_, context_, std::max(1, lrows_));
}

void DistributedMatrix::fill(State& st, int neq, int npeq, double rkh, int iexk) {
  layout(npeq);
  const int nop = npeq > 0 ? neq / npeq : 0;
  const long lld = std::max(1, lrows_);
  modes_.assign(static_cast<std::size_t>(nop), Mode{});
  for (Mode& m : modes_) m.a.assign(static_cast<std::size_t>(lld * std::max(1, lcols_)), cx(0.0, 0.0));
  // The column blocks of this rank's grid column, each filled whole (all
  // stored rows, with the symmetry transform that mixes them) and this
  // rank's rows of each mode kept.
  std::vector<ColumnRange> ranges;
  for (int isv = mycol_ * nb_; isv < npeq; isv += nb_ * grid_.cols) ranges.push_back({isv, std::min(nb_, npeq - isv)});
  std::vector<cx> block(static_cast<std::size_t>(neq) * nb_);
  bool finite = true;
  try {
    finite = cmsetRanges(st, neq, block.data(), rkh, iexk, ranges, [&](const ColumnRange& r) {
      for (int c = 0; c < r.it; ++c) {
        const long jl = localOf(r.isv + c, nb_, grid_.cols);
        const cx* column = block.data() + static_cast<long>(c) * neq;
        for (int k = 0; k < nop; ++k) {
          cx* local = modes_[static_cast<std::size_t>(k)].a.data() + jl * lld;
          for (int i = myrow_ * nb_; i < npeq; i += nb_ * grid_.rows) {
            const int rows = std::min(nb_, npeq - i);
            std::copy_n(column + static_cast<long>(k) * npeq + i, rows, local + localOf(i, nb_, grid_.rows));
          }
        }
      }
    });
  } catch (const std::exception& e) {
    abortRun("fill", e.what());
  } catch (...) {
    abortRun("fill", "an error stop in the fill of its blocks");
  }
  int all = finite ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
  if (all == 0) refuseNonFiniteMatrix(st);
}

void DistributedMatrix::factor(State& st, int neq, int npeq) {
  if (npeq <= 0) return;
  (void)neq;
  const BlasThreads threads(st.options.threads);
  const int one = 1;
  for (Mode& m : modes_) {
    m.ipiv.assign(static_cast<std::size_t>(lrows_ + nb_), 0);
    int info = 0;
    pzgetrf_(&n_, &n_, m.a.data(), &one, &one, desc_, m.ipiv.data(), &info);
    if (info < 0) abortRun("factorization", "ScaLAPACK pzgetrf refused an argument");
    // The squared magnitudes of the pivots, on every rank, for the notes of
    // the pivots below 1e-10 in step order, as the serial factorization
    // notes them.
    std::vector<double> pivot2(static_cast<std::size_t>(n_), 0.0);
    for (int i = 0; i < n_; ++i) {
      if (ownerOf(i, nb_, grid_.rows) != myrow_ || ownerOf(i, nb_, grid_.cols) != mycol_) continue;
      const cx u = m.a[static_cast<std::size_t>(localOf(i, nb_, grid_.cols)) * std::max(1, lrows_) +
                       static_cast<std::size_t>(localOf(i, nb_, grid_.rows))];
      pivot2[static_cast<std::size_t>(i)] = u.real() * u.real() + u.imag() * u.imag();
    }
    sumOverRanks(pivot2.data(), n_);
    for (int i = 0; i < n_; ++i) {
      if (pivot2[static_cast<std::size_t>(i)] < 1e-10) st.diagnostics.note(SmallPivotNote{i + 1, pivot2[i]});
    }
    st.diagnostics.endRow();
  }
}

void DistributedMatrix::solve(State& st, int neq, int npeq, cx* b, int ldb, int nrh) {
  if (npeq <= 0 || nrh <= 0) return;
  (void)neq;
  const BlasThreads threads(st.options.threads);
  const int one = 1;
  const int bcols = localCount(nrh, nb_, mycol_, grid_.cols);
  const long lld = std::max(1, lrows_);
  int descb[9];
  describe(descb, n_, nrh, nb_, context_, static_cast<int>(lld));
  std::vector<cx> local(static_cast<std::size_t>(lld * std::max(1, bcols)));
  std::vector<cx> whole(static_cast<std::size_t>(n_) * nrh);
  for (std::size_t k = 0; k < modes_.size(); ++k) {
    cx* bk = b + static_cast<long>(k) * npeq;
    auto owned = [&](auto&& each) {  // each(row, column, local entry) of this rank's part of B
      for (int c = 0; c < nrh; ++c) {
        if (ownerOf(c, nb_, grid_.cols) != mycol_) continue;
        const long cl = localOf(c, nb_, grid_.cols);
        for (int i = 0; i < n_; ++i) {
          if (ownerOf(i, nb_, grid_.rows) == myrow_) each(i, c, local[cl * lld + localOf(i, nb_, grid_.rows)]);
        }
      }
    };
    owned([&](int i, int c, cx& v) { v = bk[static_cast<long>(c) * ldb + i]; });
    int info = 0;
    // The stored matrix is the transpose of the equations' matrix: solve
    // with its transpose.
    pzgetrs_("T", &n_, &nrh, modes_[k].a.data(), &one, &one, desc_, modes_[k].ipiv.data(), local.data(), &one, &one,
             descb, &info, 1);
    if (info < 0) abortRun("solve", "ScaLAPACK pzgetrs refused an argument");
    // The solution on every rank: each entry is on one rank, zero on the
    // others, and the sum puts it everywhere unchanged.
    std::fill(whole.begin(), whole.end(), cx(0.0, 0.0));
    owned([&](int i, int c, cx& v) { whole[static_cast<std::size_t>(c) * n_ + i] = v; });
    sumOverRanks(reinterpret_cast<double*>(whole.data()), 2L * n_ * nrh);
    for (int c = 0; c < nrh; ++c)
      std::copy_n(whole.data() + static_cast<long>(c) * n_, n_, bk + static_cast<long>(c) * ldb);
  }
}

}  // namespace zav
