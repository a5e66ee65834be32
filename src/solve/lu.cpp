// factr and solve: the in-place LU factorization of a dense complex block and
// its forward and backward substitution.
//
// factr gives the factors of the column procedure (column r receives the
// interchanges and eliminations of steps 1..r-1, then its pivot is chosen:
// the largest squared magnitude, ties to the later row, and its multipliers
// formed), computed in blocks so that most of the work is level-3 BLAS on the
// run's thread pool (see applySteps). The BLAS sums in its own order, with
// fused multiply-adds, so the factors agree with the column procedure's to
// rounding, and exactly where the arithmetic is exact; the pivot rule and the
// small-pivot line are the column procedure's, applied by our own code.
// solve is the column procedure's substitution for one right-hand side;
// solveMany solves many at once in level-3 BLAS. factrModes and solveModes
// handle independent blocks (the modes of a symmetric structure) side by
// side on the pool.
#include "solve/lu.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "parallel/thread_pool.hpp"
#include "solve/blas.hpp"
#include "state/diagnostics.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {
namespace {

using Idx = std::ptrdiff_t;

constexpr int kTransposeTile = 32;

// Where the tiles of one factorization or block solve run and where its
// notes go: on the run's pool, or, for one of several blocks handled side
// by side, in order on the thread of its pool item with a note list and a
// panel buffer of its own. The tiles are the same either way, so are the
// results.
struct LuRun {
  ThreadPool* pool;  // null: the tiles run in order on the calling thread
  Diagnostics& notes;
  std::vector<double>& lpanel;  // multipliers of the steps being applied (rangeMultipliers)
  std::vector<double>& lahead;  // the same inside the panel factored ahead (factorBlock)
  bool avx;

  // The run of the panel factored ahead, inside one item of a loop of this
  // run: its tiles in order on that item's thread, its notes kept in `kept`
  // (handed on by the caller after the loop), its multipliers in lahead.
  LuRun ahead(Diagnostics& kept) const { return LuRun{nullptr, kept, lahead, lahead, avx}; }

  void forTiles(int count, const ThreadPool::Task& task) const {
    if (pool != nullptr) {
      pool->forEach(count, task);
      return;
    }
    for (int t = 0; t < count; ++t) task(t, 0);
  }
};

// A column-major complex matrix seen as pairs of doubles, indexed from 1,
// whose first column held is column c0 (the columns of a matrix on the
// matrix files held in memory start at a later column).
struct View {
  double* p;
  Idx ld;
  Idx c0 = 1;
  double* col(Idx j) const { return p + 2 * (j - c0) * ld; }  // col(j)[2(k-1)] = Re a(k, j)
};

// c = c - l * u, the complex product formed first as (lr ur - li ui, lr ui + li ur).
inline void mulSub(double* c, double lr, double li, double ur, double ui) {
  const double pr = lr * ur - li * ui;
  const double pi = lr * ui + li * ur;
  c[0] = c[0] - pr;
  c[1] = c[1] - pi;
}

typedef double V2 __attribute__((vector_size(16)));

// c(k) = c(k) - l(k) * u for k = k1..k2 (entries counted from 1), with each
// product formed as mulSub forms it: the vector form computes
// (lr, li) * ur + (li, lr) * (-ui, ui), whose parts are exactly
// lr ur - li ui and li ur + lr ui.
void columnUpdateSse(double* c, const double* l, Idx k1, Idx k2, double ur, double ui) {
  const V2 vr = {ur, ur};
  const V2 vi = {-ui, ui};
  for (Idx k = k1; k <= k2; ++k) {
    V2 lv, cv;
    std::memcpy(&lv, l + 2 * (k - 1), sizeof lv);
    std::memcpy(&cv, c + 2 * (k - 1), sizeof cv);
    const V2 ls = {lv[1], lv[0]};
    const V2 prod = lv * vr + ls * vi;
    cv = cv - prod;
    std::memcpy(c + 2 * (k - 1), &cv, sizeof cv);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ZAV_HAVE_AVX_KERNEL 1
typedef double V4 __attribute__((vector_size(32)));

__attribute__((target("avx"))) void columnUpdateAvx(double* c, const double* l, Idx k1, Idx k2, double ur, double ui) {
  const V4 vr = {ur, ur, ur, ur};
  const V4 vi = {-ui, ui, -ui, ui};
  Idx k = k1;
  for (; k + 1 <= k2; k += 2) {
    V4 lv, cv;
    std::memcpy(&lv, l + 2 * (k - 1), sizeof lv);
    std::memcpy(&cv, c + 2 * (k - 1), sizeof cv);
    const V4 ls = {lv[1], lv[0], lv[3], lv[2]};
    const V4 prod = lv * vr + ls * vi;
    cv = cv - prod;
    std::memcpy(c + 2 * (k - 1), &cv, sizeof cv);
  }
  if (k <= k2) mulSub(c + 2 * (k - 1), l[2 * (k - 1)], l[2 * (k - 1) + 1], ur, ui);
}
#endif

bool haveAvx(const State& st) {
#ifdef ZAV_HAVE_AVX_KERNEL
  return !st.scratm.portableKernels && __builtin_cpu_supports("avx");
#else
  (void)st;
  return false;
#endif
}

inline void columnUpdate(bool avx, double* c, const double* l, Idx k1, Idx k2, double ur, double ui) {
#ifdef ZAV_HAVE_AVX_KERNEL
  if (avx) {
    columnUpdateAvx(c, l, k1, k2, ur, ui);
    return;
  }
#else
  (void)avx;
#endif
  columnUpdateSse(c, l, k1, k2, ur, ui);
}

inline void swapEntry(double* c, Idx i, Idx p) {
  if (i == p) return;
  std::swap(c[2 * (i - 1)], c[2 * (p - 1)]);
  std::swap(c[2 * (i - 1) + 1], c[2 * (p - 1) + 1]);
}

// Exchanges elements (i, j) and (j, i) for every i < j of the leading n x n
// block. Each tile owns one stripe of kTransposeTile columns j and exchanges
// it with the rows i < j: the tiles touch disjoint pairs.
void transposeBlock(const LuRun& run, View a, Idx n) {
  const Idx stripes = (n + kTransposeTile - 1) / kTransposeTile;
  run.forTiles(static_cast<int>(stripes), [&](int s, int) {
    const Idx jb = 1 + s * kTransposeTile;
    const Idx je = std::min<Idx>(jb + kTransposeTile - 1, n);
    for (Idx ib = 1; ib <= jb; ib += kTransposeTile) {
      for (Idx j = jb; j <= je; ++j) {
        const Idx ie = ib == jb ? j - 1 : ib + kTransposeTile - 1;
        double* cj = a.col(j);
        for (Idx i = ib; i <= ie; ++i) {
          double* ci = a.col(i);
          std::swap(cj[2 * (i - 1)], ci[2 * (j - 1)]);
          std::swap(cj[2 * (i - 1) + 1], ci[2 * (j - 1) + 1]);
        }
      }
    }
  });
}

// The column procedure on columns j0..j1: each column receives the steps
// j0..r-1 of the columns before it (steps before j0 have been applied to it
// already), then its pivot is chosen and its multipliers formed.
void factorLeaf(const LuRun& run, View a, Idx n, Idx j0, Idx j1, int* ip) {
  for (Idx r = j0; r <= j1; ++r) {
    double* c = a.col(r);
    for (Idx i = j0; i < r; ++i) {
      swapEntry(c, i, ip[i - 1]);
      const double ur = c[2 * (i - 1)];
      const double ui = c[2 * (i - 1) + 1];
      const double* l = a.col(i);
      columnUpdate(run.avx, c, l, i + 1, n, ur, ui);
    }
    // Pivot: the largest squared magnitude, ties to the later row.
    double dmax = c[2 * (r - 1)] * c[2 * (r - 1)] + c[2 * (r - 1) + 1] * c[2 * (r - 1) + 1];
    Idx piv = r;
    for (Idx i = r + 1; i <= n; ++i) {
      const double m = c[2 * (i - 1)] * c[2 * (i - 1)] + c[2 * (i - 1) + 1] * c[2 * (i - 1) + 1];
      if (m >= dmax) {
        dmax = m;
        piv = i;
      }
    }
    const bool small = dmax < 1e-10;
    ip[r - 1] = static_cast<int>(piv);
    swapEntry(c, r, piv);
    // Multipliers: d times the conjugate of the pivot, over its squared magnitude.
    const double ar = c[2 * (r - 1)];
    const double ai = c[2 * (r - 1) + 1];
    const double mag = ar * ar + ai * ai;
    for (Idx k = r + 1; k <= n; ++k) {
      const double dr = c[2 * (k - 1)];
      const double di = c[2 * (k - 1) + 1];
      c[2 * (k - 1)] = (dr * ar + di * ai) / mag;
      c[2 * (k - 1) + 1] = (di * ar - dr * ai) / mag;
    }
    if (small) run.notes.note(SmallPivotNote{static_cast<int>(r), dmax});
  }
}

// The factors are those of the column procedure; the work is reordered so
// that all but a thin slice of it runs in level-3 BLAS calls:
//
// - Right-looking in panels of kPanel columns. A panel is factored, then its
//   steps are applied to every column right of it at once: its interchanges,
//   a unit lower triangular solve for its rows (U) and a product update of
//   the rows below (L21 U12). Right-looking rather than left-looking so that
//   each panel's update is one large product, split into tiles for the pool.
// - With look-ahead: the update tiles that hold the next panel's columns
//   come first, then one item of the pool factors the next panel while the
//   other items do the rest of the update (stepAndFactorNext). A panel is
//   factored on one thread: its own tiles are too small to share (at 15
//   threads the pool's hand-overs cost more than they save) and, at a few
//   thousand unknowns and less, it costs about what the update of all
//   threads does, so it runs beside that update rather than between two.
// - Inside a panel the same split recursively (left half, its update of the
//   right half, right half), down to leaves of kLeaf columns factored by the
//   column procedure itself, where each pivot is chosen.
//
// The steps of a range of columns j0..j1 reach a column right of it in
// another order than the column procedure's, with the same result in exact
// arithmetic: each interchange of the range only moves values below the step
// that makes it, so a column may receive all of the range's interchanges
// first, provided each multiplier is then taken from the row its value ends
// up in. The multipliers are therefore used through a copy of the range's
// columns with the range's later interchanges applied (the stored
// multipliers are never exchanged: solve reads them as the column procedure
// leaves them). The forward pass of a block solve is the same operation
// applied to the columns of the right-hand sides.
//
// Every tile is one single-threaded BLAS call on fixed tile boundaries, so
// the factors are the same bit for bit whatever the number of threads and
// the order the tiles run in. (A product tile's bits depend on its shape
// and on where its rows and columns start: the BLAS treats the last columns
// of a call apart.)
constexpr int kPanel = 128;     // columns of one top-level panel
constexpr int kLeaf = 8;        // columns factored by the column procedure
constexpr int kTileRows = 256;  // rows of one tile of a product update
constexpr int kTileCols = 256;  // columns of one tile of an update
constexpr int kSolveCols = 32;  // right-hand sides of one tile of a block solve

// Column-major complex matrix of leading dimension ld seen from element (1, 1).
struct Block {
  cx* p;
  Idx ld;
  cx* at(Idx i, Idx j) const { return p + (j - 1) * ld + (i - 1); }
};

// Multipliers of columns j0..j1 (rows j0..n; column j0 at a, leading
// dimension lda) with the later interchanges of the range applied:
// m.at(k - j0 + 1, i - j0 + 1) = L'(k, i), k > i.
Block rangeMultipliers(std::vector<double>& buf, const cx* a, Idx lda, Idx n, Idx j0, Idx j1, const int* ip) {
  const Idx w = j1 - j0 + 1;
  const Idx rows = n - j0 + 1;
  const auto need = static_cast<std::size_t>(2 * rows * w);
  if (buf.size() < need) buf.resize(need);
  const Block m{reinterpret_cast<cx*>(buf.data()), rows};
  for (Idx i = j0; i <= j1; ++i) {
    const cx* l = a + (i - j0) * lda;
    cx* c = m.at(1, i - j0 + 1);
    std::copy(l + (j0 - 1), l + n, c);
    for (Idx t = i + 1; t <= j1; ++t) std::swap(c[t - j0], c[ip[t - 1] - j0]);
  }
  return m;
}

// Number of tiles of `size` in `extent` items.
inline Idx tilesOf(Idx extent, Idx size) { return (extent + size - 1) / size; }

inline blasint bl(Idx v) { return static_cast<blasint>(v); }

// The update of the `cols` columns of t (rows j0..n) by the steps j0..j1,
// cut into column tiles of `tileCols` and product tiles of kTileRows rows
// below j1 by tileCols columns, counted from 0.
struct StepTiles {
  Block m;  // multipliers (rangeMultipliers)
  Idx n, j0, j1;
  Block t;
  Idx cols, tileCols;
  const int* ip;

  Idx colTiles() const { return tilesOf(cols, tileCols); }
  Idx rowTiles() const { return tilesOf(n - j1, kTileRows); }
  // Column tile c: the interchanges, then rows j0..j1 (U) by the unit lower
  // triangular solve.
  void rows(Idx c) const {
    const Idx cb = 1 + c * tileCols;
    const Idx ce = std::min<Idx>(cb + tileCols - 1, cols);
    const cx one(1.0, 0.0);
    for (Idx k = cb; k <= ce; ++k)
      for (Idx s = j0; s <= j1; ++s) swapEntry(reinterpret_cast<double*>(t.at(1, k)), s, ip[s - 1]);
    blas::ztrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, bl(j1 - j0 + 1), bl(ce - cb + 1), &one,
                m.at(1, 1), bl(m.ld), t.at(j0, cb), bl(t.ld));
  }
  // Product tile (r, c), once rows(c) is done: less the multipliers times
  // the U rows, one product.
  void product(Idx r, Idx c) const {
    const Idx rb = j1 + 1 + r * kTileRows;
    const Idx re = std::min<Idx>(rb + kTileRows - 1, n);
    const Idx cb = 1 + c * tileCols;
    const Idx ce = std::min<Idx>(cb + tileCols - 1, cols);
    const cx one(1.0, 0.0);
    const cx minusOne(-1.0, 0.0);
    blas::zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, bl(re - rb + 1), bl(ce - cb + 1), bl(j1 - j0 + 1), &minusOne,
                m.at(rb - j0 + 1, 1), bl(m.ld), t.at(j0, cb), bl(t.ld), &one, t.at(rb, cb), bl(t.ld));
  }
};

// Applies the steps j0..j1 of the factors in a (column j0 at a, leading
// dimension lda), already taken in their own columns, to the `cols` columns
// of t (rows j0..n): the column tiles side by side, then the product tiles.
void applySteps(const LuRun& run, const cx* a, Idx lda, Idx n, Idx j0, Idx j1, Block t, Idx cols, Idx tileCols,
                const int* ip) {
  const StepTiles s{rangeMultipliers(run.lpanel, a, lda, n, j0, j1, ip), n, j0, j1, t, cols, tileCols, ip};
  const Idx colTiles = s.colTiles();
  run.forTiles(static_cast<int>(colTiles), [&](int q, int) { s.rows(q); });
  if (n <= j1) return;
  const Idx rowTiles = s.rowTiles();
  run.forTiles(static_cast<int>(rowTiles * colTiles), [&](int q, int) { s.product(q % rowTiles, q / rowTiles); });
}

// Factors columns j0..j1 (rows j0..n), every earlier step already applied:
// leaves by the column procedure, wider ranges as two halves with the left
// half's steps applied to the right half between them.
void factorRange(const LuRun& run, View a, Idx n, Idx j0, Idx j1, int* ip) {
  const Idx w = j1 - j0 + 1;
  if (w <= kLeaf) {
    factorLeaf(run, a, n, j0, j1, ip);
    return;
  }
  const Idx jm = j0 + (w / 2 + kLeaf - 1) / kLeaf * kLeaf - 1;  // left half: whole leaves
  const cx* steps = reinterpret_cast<const cx*>(a.col(j0));
  const Block right{reinterpret_cast<cx*>(a.col(jm + 1)), a.ld};
  factorRange(run, a, n, j0, jm, ip);
  applySteps(run, steps, a.ld, n, j0, jm, right, j1 - jm, kTileCols, ip);
  factorRange(run, a, n, jm + 1, j1, ip);
}

// Counts the items of a loop that others wait for. Items are claimed in
// increasing order, so an item waits only for lower-numbered ones: they are
// running on other threads or done (in order on one thread: done).
class Countdown {
 public:
  explicit Countdown(Idx items) : left_(static_cast<int>(items)) {}
  void wait() {
    for (int v = left_.load(); v > 0; v = left_.load()) left_.wait(v);
  }
  // One of the items ends when its Done leaves scope, thrown out of or not.
  struct Done {
    Countdown& c;
    ~Done() {
      if (c.left_.fetch_sub(1) == 1) c.left_.notify_all();
    }
  };

 private:
  std::atomic<int> left_;
};

// The steps of panel j0..j1 (factored, its multipliers m as
// rangeMultipliers gives them in run.lpanel) applied to every column right
// of it in applySteps' tiles, and the next panel factored meanwhile, all in
// one loop. Column tile 0 holds the next panel. The items, in order: the U
// rows of every column tile, column tile 0 first; the product tiles of
// column tile 0, once its U rows are done; the next panel, once column tile
// 0 is updated, factored and its multipliers formed in run.lahead; the
// remaining product tiles, once all U rows are done. Returns the next
// panel's multipliers, in run.lpanel (the two buffers change places); its
// notes follow those of the panels before.
Block stepAndFactorNext(const LuRun& run, View v, Idx n, Idx j0, Idx j1, Block m, int* ip) {
  const Block right{reinterpret_cast<cx*>(v.col(j1 + 1)), v.ld};
  const StepTiles s{m, n, j0, j1, right, n - j1, kTileCols, ip};
  const Idx colTiles = s.colTiles();
  const Idx rowTiles = s.rowTiles();
  const Idx k0 = j1 + 1;
  const Idx k1 = std::min<Idx>(j1 + kPanel, n);
  const Idx nextPanel = colTiles + rowTiles;  // item number
  Countdown rows0(1), rowsRest(colTiles - 1), column0(rowTiles);
  DiagnosticList kept;
  Block next{nullptr, 0};
  run.forTiles(static_cast<int>(nextPanel + 1 + rowTiles * (colTiles - 1)), [&](int q, int) {
    if (q < colTiles) {
      const Countdown::Done done{q == 0 ? rows0 : rowsRest};
      s.rows(q);
    } else if (q < nextPanel) {
      const Countdown::Done done{column0};
      rows0.wait();
      s.product(q - colTiles, 0);
    } else if (q == nextPanel) {
      column0.wait();
      factorRange(run.ahead(kept), v, n, k0, k1, ip);
      if (k1 < n) next = rangeMultipliers(run.lahead, reinterpret_cast<const cx*>(v.col(k0)), v.ld, n, k0, k1, ip);
    } else {
      rowsRest.wait();
      const Idx p = q - nextPanel - 1;
      s.product(p % rowTiles, 1 + p / rowTiles);
    }
  });
  kept.passTo(run.notes);
  std::swap(run.lpanel, run.lahead);
  return next;
}

void factorBlock(const LuRun& run, int n, cx* a, int* ip, int ndim) {
  if (n <= 0) return;
  const View v{reinterpret_cast<double*>(a), ndim};
  transposeBlock(run, v, n);
  if (n <= kPanel) {
    // One panel: the column procedure over the whole block. Blocking gains
    // nothing at this size, and the factors are the column procedure's bit
    // for bit (the network matrices and small structures).
    factorLeaf(run, v, n, 1, n, ip);
    return;
  }
  // The first panel on this thread, as the later ones are factored.
  factorRange(run.ahead(run.notes), v, n, 1, kPanel, ip);
  Block m = rangeMultipliers(run.lpanel, reinterpret_cast<const cx*>(a), ndim, n, 1, kPanel, ip);
  for (Idx j0 = 1; j0 + kPanel <= n; j0 += kPanel) m = stepAndFactorNext(run, v, n, j0, j0 + kPanel - 1, m, ip);
}

// Solves the nrh columns of b (leading dimension ldb) with the factors:
// the forward pass panel by panel as applySteps, then the backward pass
// from the last panel up: the panel's rows by an upper triangular solve,
// the rows above it by a product update. Tiles of kSolveCols right-hand
// sides (and kTileRows rows in the products) on fixed boundaries.
void solveBlock(const LuRun& run, Idx n, const cx* a, Idx lda, const int* ip, Block b, Idx nrh) {
  for (Idx j0 = 1; j0 <= n; j0 += kPanel) {
    const Idx j1 = std::min<Idx>(j0 + kPanel - 1, n);
    applySteps(run, a + (j0 - 1) * lda, lda, n, j0, j1, b, nrh, kSolveCols, ip);
  }
  const Block u{const_cast<cx*>(a), lda};  // read only: BLAS takes the operands it only reads as const
  const Idx colTiles = tilesOf(nrh, kSolveCols);
  const cx one(1.0, 0.0);
  const cx minusOne(-1.0, 0.0);
  for (Idx j1 = n; j1 >= 1; j1 -= kPanel) {
    const Idx j0 = std::max<Idx>(j1 - kPanel + 1, 1);
    const Idx w = j1 - j0 + 1;
    run.forTiles(static_cast<int>(colTiles), [&](int q, int) {
      const Idx cb = 1 + q * kSolveCols;
      const Idx ce = std::min<Idx>(cb + kSolveCols - 1, nrh);
      blas::ztrsm(CblasColMajor, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, bl(w), bl(ce - cb + 1), &one,
                  u.at(j0, j0), bl(u.ld), b.at(j0, cb), bl(b.ld));
    });
    const Idx above = j0 - 1;
    if (above <= 0) continue;
    const Idx rowTiles = tilesOf(above, kTileRows);
    run.forTiles(static_cast<int>(rowTiles * colTiles), [&](int q, int) {
      const Idx rb = 1 + (q % rowTiles) * kTileRows;
      const Idx re = std::min<Idx>(rb + kTileRows - 1, above);
      const Idx cb = 1 + (q / rowTiles) * kSolveCols;
      const Idx ce = std::min<Idx>(cb + kSolveCols - 1, nrh);
      blas::zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, bl(re - rb + 1), bl(ce - cb + 1), bl(w), &minusOne,
                  u.at(rb, j0), bl(u.ld), b.at(j0, cb), bl(b.ld), &one, b.at(rb, cb), bl(b.ld));
    });
  }
}

// The substitution of the column procedure for one right-hand side.
void solveColumn(bool avx, int n, const cx* a, const int* ip, cx* b, int ndim) {
  if (n <= 0) return;
  const double* ap = reinterpret_cast<const double*>(a);
  double* x = reinterpret_cast<double*>(b);
  const Idx ld = ndim;
  auto col = [&](Idx j) { return ap + 2 * (j - 1) * ld; };
  // Forward pass: y(i) = b(p) is kept in b(i), which no later step touches.
  for (Idx i = 1; i <= n; ++i) {
    swapEntry(x, i, ip[i - 1]);
    const double yr = x[2 * (i - 1)];
    const double yi = x[2 * (i - 1) + 1];
    const double* l = col(i);
    columnUpdate(avx, x, l, i + 1, n, yr, yi);
  }
  // Backward pass along the rows of U.
  for (Idx l = n; l >= 1; --l) {
    double sr = 0.0;
    double si = 0.0;
    for (Idx j = l + 1; j <= n; ++j) {
      const double* e = col(j) + 2 * (l - 1);
      const double br = x[2 * (j - 1)];
      const double bi = x[2 * (j - 1) + 1];
      const double pr = e[0] * br - e[1] * bi;
      const double pi = e[0] * bi + e[1] * br;
      sr = sr + pr;
      si = si + pi;
    }
    const double* d = col(l) + 2 * (l - 1);
    const double ar = d[0];
    const double ai = d[1];
    const double mag = ar * ar + ai * ai;
    const double tr = x[2 * (l - 1)] - sr;
    const double ti = x[2 * (l - 1) + 1] - si;
    x[2 * (l - 1)] = (tr * ar + ti * ai) / mag;
    x[2 * (l - 1) + 1] = (ti * ar - tr * ai) / mag;
  }
}

// Several right-hand sides: the block solve above one panel, where the
// factors came from BLAS too; up to one panel the column procedure's
// substitution for each, so that small systems solve bit for bit as one by
// one.
void solveColumns(const LuRun& run, int n, const cx* a, const int* ip, cx* b, int ldb, int nrh, int ndim) {
  if (n <= 0 || nrh <= 0) return;
  if (nrh == 1 || n <= kPanel) {
    for (int c = 0; c < nrh; ++c) solveColumn(run.avx, n, a, ip, b + static_cast<Idx>(c) * ldb, ndim);
    return;
  }
  solveBlock(run, n, a, ndim, ip, Block{b, ldb}, nrh);
}

// Blocks handled side by side run one per pool item, each with its tiles in
// order: worthwhile when each block alone keeps one thread busy and there
// are enough of them to share, or when a block is too small to be tiled.
bool sideBySide(const ThreadPool& pool, int count, int n, int nrh) {
  if (count < 2 || pool.threads() < 2) return false;
  const bool tiled = n > kPanel && nrh > 1;
  return !tiled || count >= pool.threads();
}

LuRun poolRun(State& st) { return LuRun{&st.pool(), st.diagnostics, st.scratm.lpanel, st.scratm.lahead, haveAvx(st)}; }

// The multiplier buffers of one pool worker handling blocks side by side.
struct WorkerBuffers {
  std::vector<double> lpanel, lahead;
};

}  // namespace

void factr(State& st, int n, cx* a, int* ip, int ndim) {
  if (n <= 0) return;
  factorBlock(poolRun(st), n, a, ip, ndim);
  st.diagnostics.endRow();
}

// Both take the steps kPanel at a time, so that the copy of the multipliers
// (rangeMultipliers) is one panel, whatever the columns held.
void applyFactorSteps(State& st, int n, const cx* steps, int ld, int j0, int j1, cx* t, int cols, const int* ip) {
  if (cols <= 0) return;
  const LuRun run = poolRun(st);
  for (Idx p0 = j0; p0 <= j1; p0 += kPanel) {
    const Idx p1 = std::min<Idx>(p0 + kPanel - 1, j1);
    applySteps(run, steps + (p0 - j0) * ld, ld, n, p0, p1, Block{t, ld}, cols, kTileCols, ip);
  }
}

void factorColumns(State& st, Diagnostics& notes, int n, cx* c, int ld, int j0, int j1, int* ip) {
  const LuRun run{&st.pool(), notes, st.scratm.lpanel, st.scratm.lahead, haveAvx(st)};
  const View v{reinterpret_cast<double*>(c), ld, j0};
  for (Idx p0 = j0; p0 <= j1; p0 += kPanel) {
    const Idx p1 = std::min<Idx>(p0 + kPanel - 1, j1);
    factorRange(run, v, n, p0, p1, ip);
    if (p1 < j1) {
      const Block right{reinterpret_cast<cx*>(v.col(p1 + 1)), ld};
      applySteps(run, reinterpret_cast<const cx*>(v.col(p0)), ld, n, p0, p1, right, j1 - p1, kTileCols, ip);
    }
  }
}

void factrModes(State& st, int count, int n, cx* a, int* ip, int ndim) {
  if (n <= 0 || count <= 0) return;
  ThreadPool& pool = st.pool();
  // A factorization is tiled from one panel up (nrh stands for its columns).
  if (!sideBySide(pool, count, n, n)) {
    for (int k = 0; k < count; ++k) factr(st, n, a + static_cast<Idx>(k) * n, ip + static_cast<Idx>(k) * n, ndim);
    return;
  }
  // Each block's small-pivot notes are kept and handed on in block order.
  std::vector<DiagnosticList> notes(static_cast<std::size_t>(count));
  std::vector<WorkerBuffers> buffers(static_cast<std::size_t>(pool.threads()));
  const bool avx = haveAvx(st);
  pool.forEach(count, [&](int k, int worker) {
    WorkerBuffers& own = buffers[static_cast<std::size_t>(worker)];
    const LuRun run{nullptr, notes[static_cast<std::size_t>(k)], own.lpanel, own.lahead, avx};
    factorBlock(run, n, a + static_cast<Idx>(k) * n, ip + static_cast<Idx>(k) * n, ndim);
  });
  for (const DiagnosticList& l : notes) l.passTo(st.diagnostics);
  st.diagnostics.endRow();
}

void solve(State& st, int n, const cx* a, const int* ip, cx* b, int ndim) {
  solveColumn(haveAvx(st), n, a, ip, b, ndim);
}

void solveMany(State& st, int n, const cx* a, const int* ip, cx* b, int ldb, int nrh, int ndim) {
  solveColumns(poolRun(st), n, a, ip, b, ldb, nrh, ndim);
}

void solveModes(State& st, int count, int n, const cx* a, const int* ip, cx* b, int ldb, int nrh, int ndim) {
  if (n <= 0 || count <= 0) return;
  ThreadPool& pool = st.pool();
  if (!sideBySide(pool, count, n, nrh)) {
    for (int k = 0; k < count; ++k) {
      const Idx off = static_cast<Idx>(k) * n;
      solveMany(st, n, a + off, ip + off, b + off, ldb, nrh, ndim);
    }
    return;
  }
  std::vector<WorkerBuffers> buffers(static_cast<std::size_t>(pool.threads()));
  const bool avx = haveAvx(st);
  pool.forEach(count, [&](int k, int worker) {
    const Idx off = static_cast<Idx>(k) * n;
    // A solve leaves no notes.
    DiagnosticList none;
    WorkerBuffers& own = buffers[static_cast<std::size_t>(worker)];
    const LuRun run{nullptr, none, own.lpanel, own.lahead, avx};
    solveColumns(run, n, a + off, ip + off, b + off, ldb, nrh, ndim);
  });
}

}  // namespace zav
