// facio, lfactr, lunscr, ltsolv: the blocked LU factorization on the matrix
// files and its solve.
//
// facio makes passes over the blocks of each matrix: pass p holds block p in
// the first half of the area, finished, and brings each later block through
// the second half, where lfactr applies block p's interchanges and
// eliminations to it (and, for block p + 1, factors it). A block is finished
// when every earlier block has been applied to it and it has been factored;
// finished blocks go to u2 in order. Every column therefore receives the
// steps of all earlier columns in increasing order, as in the column
// procedure; the work is that of the in-memory factorization (applyFactorSteps
// and factorColumns: level-3 BLAS tiles on the pool), so the factors are the
// column procedure's to rounding, with its pivot rule.
#include "solve/out_of_core.hpp"

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <utility>

#include "parallel/memory.hpp"
#include "solve/lu.hpp"
#include "solve/matrix_files.hpp"
#include "state/diagnostics.hpp"
#include "state/numbers.hpp"
#include "state/report.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// d / p, computed as d times the conjugate of p over |p|^2.
inline cx divide(cx d, cx p) {
  const double mag = p.real() * p.real() + p.imag() * p.imag();
  return cx((d.real() * p.real() + d.imag() * p.imag()) / mag, (d.imag() * p.real() - d.real() * p.imag()) / mag);
}

// The two halves of the area: first half entries 1 .. blk, second half
// blk+1 .. 2 blk, as bounds in halves of an entry for blckot and blckin.
struct Halves {
  long blk;
  long firstLo() const { return 1; }
  long firstHi() const { return 2 * blk; }
  long secondLo() const { return 2 * blk + 1; }
  long secondHi() const { return 4 * blk; }
};

}  // namespace

namespace {

// The step of lfactr on block ix1 (finished unless ix1 = 1 and ix2 = 2, at
// `first`) and block ix2 (at `second`), its notes handed to `notes`. Two
// blocks from scratch are factored as the first, its steps applied to the
// second, the second factored: every column receives the steps before it in
// order, as the pair would.
void factorPair(State& st, Diagnostics& notes, cx* first, cx* second, int nrow, int ix1, int ix2, int* ix) {
  const Matpar& mp = st.matpar;
  const int cs = mp.colssym;
  const int cols = ix2 == mp.nblksym ? mp.colslsym : cs;  // columns of block ix2
  const int j1 = (ix1 - 1) * cs + 1;                      // global column of the first block's first
  if (ix1 == 1 && ix2 == 2) factorColumns(st, notes, nrow, first, nrow, 1, cs, ix);
  applyFactorSteps(st, nrow, first, nrow, j1, j1 + cs - 1, second, cols, ix);
  if (ix2 == ix1 + 1) factorColumns(st, notes, nrow, second, nrow, j1 + cs, j1 + cs + cols - 1, ix);
}

// A block of `entries` beside the matrix area, for reading the next block
// while one is factored; null (the transfers then wait for the computing)
// when the memory this process may still take would not hold it twice over
// or it cannot be allocated.
std::unique_ptr<cx[]> spareBlock(long entries) {
  const long long bytes = static_cast<long long>(entries) * static_cast<long long>(sizeof(cx));
  if (availableMemory() < 2 * bytes) return nullptr;
  try {
    return std::unique_ptr<cx[]>(new cx[static_cast<std::size_t>(entries)]);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// File transfers of the blocked LU: on a thread of their own while the
// factorization computes (with a spare block), or after it on this thread.
// A transfer that fails stops the run from its own thread (the listing
// has no other writer then: the computing's notes are held until wait()),
// and wait() passes the stop on.
class Transfers {
 public:
  explicit Transfers(bool overlapped) : overlapped_(overlapped) {}
  bool overlapped() const { return overlapped_; }
  void start(std::function<void()> job) {
    if (overlapped_) {
      pending_ = std::async(std::launch::async, std::move(job));
    } else {
      job();
    }
  }
  void wait() {
    if (pending_.valid()) pending_.get();
  }
  ~Transfers() {
    if (pending_.valid()) pending_.wait();  // never leave a transfer running on a block being freed
  }

 private:
  bool overlapped_;
  std::future<void> pending_;
};

}  // namespace

void lfactr(State& st, cx* a, int nrow, int ix1, int ix2, int* ix) {
  factorPair(st, st.diagnostics, a, a + static_cast<long>(st.matpar.colssym) * nrow, nrow, ix1, ix2, ix);
}

// Pass p holds block p at `a` and brings blocks p + 1 .. nblksym through the
// second half of the area and, when a spare block could be had, through that
// in turn: while block q is factored, the results of block q - 1 are written
// from the other and block q + 1 is read into it.
void facio(State& st, cx* a, int nrow, int nop, int* ix, int u1, int u2, int u3, int u4) {
  const Matpar& mp = st.matpar;
  const int nbm = mp.nblksym - 1;
  const long blk = static_cast<long>(mp.colssym) * nrow;
  const std::unique_ptr<cx[]> spare = nbm >= 2 ? spareBlock(blk) : nullptr;
  cx* const slot[2] = {a + blk, spare ? spare.get() : a + blk};
  double time = 0.0;
  rewindUnit(st, u1);
  rewindUnit(st, u2);
  for (int k = 1; k <= nop; ++k) {
    int* ixk = ix + static_cast<long>(k - 1) * nrow;
    int source = u1;
    int target = u3;
    for (int p = 1; p <= nbm; ++p) {
      rewindUnit(st, u3);
      rewindUnit(st, u4);
      blckin(st, a, source, 1, 2 * blk, 1, 17);
      // Block q in buffer b: read it; write what the step on it finished.
      auto fetch = [&st, source, blk](int, cx* b) { blckin(st, b, source, 1, 2 * blk, 1, 18); };
      auto results = [&st, &mp, a, p, nbm, u2, target, blk](int q, const cx* b) {
        if (q == p + 1) blckot(st, a, u2, 1, 2 * blk);      // block p is finished
        const bool lastPair = p == nbm && q == mp.nblksym;  // so is the last block
        blckot(st, b, lastPair ? u2 : target, 1, 2 * blk);
      };
      Transfers transfers(spare != nullptr);
      fetch(p + 1, slot[0]);
      for (int q = p + 1; q <= mp.nblksym; ++q) {
        cx* cur = slot[(q - p - 1) % 2];
        cx* other = slot[(q - p) % 2];
        if (transfers.overlapped()) {
          transfers.start([&, q, other] {
            if (q > p + 1) results(q - 1, other);
            if (q < mp.nblksym) fetch(q + 1, other);
          });
        }
        DiagnosticList notes;
        const double t0 = cpuSeconds();
        factorPair(st, notes, a, cur, nrow, p, q, ixk);
        time += cpuSeconds() - t0;
        transfers.wait();
        notes.passTo(st.diagnostics);
        if (!transfers.overlapped()) {
          results(q, cur);
          if (q < mp.nblksym) fetch(q + 1, cur);
        }
      }
      if (transfers.overlapped()) results(mp.nblksym, slot[(mp.nblksym - p - 1) % 2]);
      source = p % 2 == 1 ? u3 : u4;
      target = p % 2 == 1 ? u4 : u3;
    }
  }
  rewindUnit(st, u1);
  rewindUnit(st, u2);
  rewindUnit(st, u3);
  rewindUnit(st, u4);
  st.reports.publish(&Report::fileFactorTime, FileFactorTimeRecord{time});
}

void lunscr(State& st, cx* a, int nrow, int nop, int* ip, const int* ix, int u2, int u3, int u4) {
  const Matpar& mp = st.matpar;
  const int cs = mp.colssym;
  const Halves h{static_cast<long>(cs) * nrow};
  rewindUnit(st, u2);
  rewindUnit(st, u3);
  rewindUnit(st, u4);
  for (int k = 1; k <= nop; ++k) {
    const long ka = static_cast<long>(k - 1) * nrow;
    // The later interchanges, applied to the multipliers of each block.
    for (int b = 1; b <= mp.nblksym; ++b) {
      blckin(st, a, u2, h.firstLo(), h.firstHi(), 1, 121);
      int j = 0;
      for (int g = (b - 1) * cs + 2; g <= nrow - 1; ++g) {
        if (j < cs) ++j;
        const int p = ix[ka + g - 1];
        for (int c = 1; c <= j; ++c) {
          cx* col = a + static_cast<long>(c - 1) * nrow - 1;
          std::swap(col[g], col[p]);
        }
      }
      blckot(st, a, u3, h.firstLo(), h.firstHi());
    }
    // The same blocks in reverse order on u4.
    for (int b = 1; b <= mp.nblksym; ++b) {
      backspaceUnit(st, u3);
      if (b > 1) backspaceUnit(st, u3);
      blckin(st, a, u3, h.firstLo(), h.firstHi(), 1, 123);
      blckot(st, a, u4, h.firstLo(), h.firstHi());
    }
    // The final permutation: the interchanges composed in order.
    for (int i = 1; i <= nrow; ++i) ip[ka + i - 1] = i;
    for (int i = 1; i <= nrow; ++i) std::swap(ip[ka + i - 1], ip[ka + ix[ka + i - 1] - 1]);
    // u3 is after this mode's first block: move it past the others.
    if (nop > 1) blckin(st, a, u3, h.firstLo(), h.firstHi(), mp.nblksym - 1, 125);
  }
  rewindUnit(st, u2);
  rewindUnit(st, u3);
  rewindUnit(st, u4);
}

void ltsolv(State& st, cx* a, int n, const int* ip, cx* b, int neq, int nrh, int f1, int f2) {
  const Matpar& mp = st.matpar;
  const int cs = mp.colssym;
  const Halves h{static_cast<long>(cs) * n};
  auto rhs = [&](int c) { return b + static_cast<long>(c - 1) * neq - 1; };  // rhs(c)[j]: entry j
  auto col = [&](int k) { return a + static_cast<long>(k - 1) * n - 1; };    // col(k)[l]: row l
  // Forward pass with U transposed: the upper part of each stored column.
  for (int t = 1; t <= mp.nblksym; ++t) {
    blckin(st, a, f1, h.firstLo(), h.firstHi(), 1, 121);
    const int cols = t == mp.nblksym ? mp.colslsym : cs;
    const int jst = (t - 1) * cs;
    for (int c = 1; c <= nrh; ++c) {
      cx* x = rhs(c);
      for (int k = 1; k <= cols; ++k) {
        const int j = jst + k;
        const cx* ak = col(k);
        cx s = 0.0;
        for (int l = 1; l <= j - 1; ++l) {
          const double pr = ak[l].real() * x[l].real() - ak[l].imag() * x[l].imag();
          const double pi = ak[l].real() * x[l].imag() + ak[l].imag() * x[l].real();
          s = cx(s.real() + pr, s.imag() + pi);
        }
        x[j] = divide(cx(x[j].real() - s.real(), x[j].imag() - s.imag()), ak[j]);
      }
    }
  }
  // Backward pass with L transposed: the multipliers below the diagonal.
  int jst = n + 1;
  for (int t = 1; t <= mp.nblksym; ++t) {
    blckin(st, a, f2, h.firstLo(), h.firstHi(), 1, 122);
    const int cols = t == 1 ? mp.colslsym : cs;
    for (int c = 1; c <= nrh; ++c) {
      cx* x = rhs(c);
      for (int k = cols, j = jst - 1; k >= 1; --k, --j) {
        const cx* ak = col(k);
        cx s = 0.0;
        for (int l = j + 1; l <= n; ++l) {
          const double pr = ak[l].real() * x[l].real() - ak[l].imag() * x[l].imag();
          const double pi = ak[l].real() * x[l].imag() + ak[l].imag() * x[l].real();
          s = cx(s.real() + pr, s.imag() + pi);
        }
        x[j] = cx(x[j].real() - s.real(), x[j].imag() - s.imag());
      }
    }
    jst -= cols;
  }
  // The permutation.
  cx* y = st.scratm.scrvec.data1() - 1;  // y[i]: entry i
  if (n > kMaxScratch) indexFault(n, kMaxScratch);
  for (int c = 1; c <= nrh; ++c) {
    cx* x = rhs(c);
    for (int i = 1; i <= n; ++i) y[ip[i - 1]] = x[i];
    for (int i = 1; i <= n; ++i) x[i] = y[i];
  }
}

}  // namespace zav
