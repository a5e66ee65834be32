// factr and solve: the in-place LU factorization of a dense complex block and
// its forward and backward substitution.
//
// factr is the column procedure: column r receives the interchanges and the
// eliminations of steps 1..r-1 in increasing order, then its pivot is chosen
// and its multipliers formed. Every element therefore sees
//   x = x - L(k, i) * U(i, r)   for i = 1, 2, ... in increasing order,
// each product formed first and subtracted on its own, never summed apart.
//
// So that large blocks are worked on from cache, the eliminations are applied
// panel by panel (kPanel columns): the panel is factored by the column procedure;
// the columns right of it then receive the panel's interchanges and its
// eliminations as one update, row block by row block. This changes when an
// element is updated, not what: the interchanges of a panel only exchange
// values below the step that makes them, so applying them first and taking
// each multiplier from the row its value ends up in (the multiplier columns
// are copied with the later interchanges of the panel applied) gives every
// element the same subtractions, in the same order, with the same operands.
#include "solve/lu.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "listing/writer.hpp"
#include "state/state.hpp"

namespace zav {
namespace {

using Idx = std::ptrdiff_t;

constexpr int kPanel = 64;       // columns of one panel
constexpr int kTileRows = 8;     // rows of one register tile of the update (even)
constexpr int kBlockRows = 256;  // rows of the update kept in cache (multiple of kTileRows)
constexpr int kTransposeTile = 32;

// A column-major complex matrix seen as pairs of doubles, indexed from 1.
struct View {
  double* p;
  Idx ld;
  double* col(Idx j) const { return p + 2 * (j - 1) * ld; }  // col(j)[2(k-1)] = Re a(k, j)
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

// Exchanges elements (i, j) and (j, i) for every i < j of the leading n x n block.
void transposeBlock(View a, Idx n) {
  for (Idx jb = 1; jb <= n; jb += kTransposeTile) {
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
  }
}

// Factors columns j0..j1 of the block, each after the steps j0..r-1 of the
// columns before it in the panel (steps before j0 have been applied by the
// earlier panels' updates).
void factorPanel(State& st, View a, Idx n, Idx j0, Idx j1, int* ip, bool avx) {
  for (Idx r = j0; r <= j1; ++r) {
    double* c = a.col(r);
    for (Idx i = j0; i < r; ++i) {
      swapEntry(c, i, ip[i - 1]);
      const double ur = c[2 * (i - 1)];
      const double ui = c[2 * (i - 1) + 1];
      const double* l = a.col(i);
      columnUpdate(avx, c, l, i + 1, n, ur, ui);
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
    if (small) write(st.listing(), "(1H ,6HPIVOT(,I3,2H)=,1P,E16.8)", static_cast<int>(r), dmax);
  }
}

// Multipliers of the panel j0..j1 with the panel's later interchanges
// applied, as the update reads them:
//  - tri: rows j0..j1, tri[2 * ((i - j0) * w + (k - j0))] = L'(k, i) for k > i;
//  - packed: rows j1+1..n in tiles of kTileRows rows; for each tile and step
//    i, each pair of rows as (lr0, li0, lr1, li1, -li0, lr0, -li1, lr1), so
//    that the product of two rows with u is one vector expression
//    (lr, li) * ur + (-li, lr) * ui; rows past n are zero.
// Offset of row rr of a tile within the tile's entries of one step.
constexpr Idx packedRow(Idx rr) { return 8 * (rr / 2) + 2 * (rr % 2); }

struct PanelMultipliers {
  double* tri;
  double* packed;
};

PanelMultipliers packPanel(State& st, View a, Idx n, Idx j0, Idx j1, const int* ip) {
  const Idx w = j1 - j0 + 1;
  const Idx m = n - j1;
  const Idx tiles = (m + kTileRows - 1) / kTileRows;
  const Idx triSize = 2 * w * w;
  const Idx packedSize = tiles * w * kTileRows * 4;
  const Idx tmpSize = 2 * (n - j0 + 1);
  std::vector<double>& buf = st.scratm.lpanel;
  const auto need = static_cast<std::size_t>(triSize + packedSize + tmpSize);
  if (buf.size() < need) buf.resize(need);
  PanelMultipliers pm{buf.data(), buf.data() + triSize};
  double* tmp = buf.data() + triSize + packedSize;  // tmp[2 * (k - j0)]: row k
  std::fill(pm.packed, pm.packed + packedSize, 0.0);
  for (Idx i = j0; i <= j1; ++i) {
    const double* l = a.col(i);
    for (Idx k = i + 1; k <= n; ++k) {
      tmp[2 * (k - j0)] = l[2 * (k - 1)];
      tmp[2 * (k - j0) + 1] = l[2 * (k - 1) + 1];
    }
    for (Idx t = i + 1; t <= j1; ++t) {
      const Idx p = ip[t - 1];
      std::swap(tmp[2 * (t - j0)], tmp[2 * (p - j0)]);
      std::swap(tmp[2 * (t - j0) + 1], tmp[2 * (p - j0) + 1]);
    }
    double* tcol = pm.tri + 2 * (i - j0) * w;
    for (Idx k = i + 1; k <= j1; ++k) {
      tcol[2 * (k - j0)] = tmp[2 * (k - j0)];
      tcol[2 * (k - j0) + 1] = tmp[2 * (k - j0) + 1];
    }
    for (Idx k = j1 + 1; k <= n; ++k) {
      const Idx q = k - j1 - 1;
      double* e = pm.packed + (q / kTileRows * w + (i - j0)) * kTileRows * 4 + packedRow(q % kTileRows);
      const double lr = tmp[2 * (k - j0)];
      const double li = tmp[2 * (k - j0) + 1];
      e[0] = lr;
      e[1] = li;
      e[4] = -li;
      e[5] = lr;
    }
  }
  return pm;
}

// The tile kernels: a tile of kTileRows rows of NC columns (c[q] points at
// the tile's first row in column q, u[q] at U(j0, column q)) receives the w
// steps of the panel. Both kernels perform the same IEEE operations in the
// same order (no fused multiply-add anywhere), on two complex entries per
// 256-bit vector where the processor has AVX, on one per 128-bit vector
// otherwise, so their results agree bit for bit.
template <int NC>
void updateTileSse(double* const* c, const double* const* u, const double* pk, Idx w) {
  constexpr int kRows = 4;  // rows per pass: 4 x NC accumulators
  for (int r0 = 0; r0 < kTileRows; r0 += kRows) {
    V2 acc[NC][kRows];
    for (int q = 0; q < NC; ++q)
      for (int r = 0; r < kRows; ++r) std::memcpy(&acc[q][r], c[q] + 2 * (r0 + r), sizeof(V2));
    for (Idx i = 0; i < w; ++i) {
      const double* l = pk + i * kTileRows * 4;
      for (int q = 0; q < NC; ++q) {
        const V2 ur = {u[q][2 * i], u[q][2 * i]};
        const V2 ui = {u[q][2 * i + 1], u[q][2 * i + 1]};
        for (int r = 0; r < kRows; ++r) {
          V2 lv, ls;
          std::memcpy(&lv, l + packedRow(r0 + r), sizeof lv);
          std::memcpy(&ls, l + packedRow(r0 + r) + 4, sizeof ls);
          const V2 prod = lv * ur + ls * ui;
          acc[q][r] = acc[q][r] - prod;
        }
      }
    }
    for (int q = 0; q < NC; ++q)
      for (int r = 0; r < kRows; ++r) std::memcpy(c[q] + 2 * (r0 + r), &acc[q][r], sizeof(V2));
  }
}

#ifdef ZAV_HAVE_AVX_KERNEL
template <int NC>
__attribute__((target("avx"))) void updateTileAvx(double* const* c, const double* const* u, const double* pk, Idx w) {
  constexpr int kPairs = kTileRows / 2;
  V4 acc[NC][kPairs];
  for (int q = 0; q < NC; ++q)
    for (int r = 0; r < kPairs; ++r) std::memcpy(&acc[q][r], c[q] + 4 * r, sizeof(V4));
  for (Idx i = 0; i < w; ++i) {
    const double* l = pk + i * kTileRows * 4;
    V4 ur[NC], ui[NC];
    for (int q = 0; q < NC; ++q) {
      const double xr = u[q][2 * i];
      const double xi = u[q][2 * i + 1];
      ur[q] = V4{xr, xr, xr, xr};
      ui[q] = V4{xi, xi, xi, xi};
    }
    for (int r = 0; r < kPairs; ++r) {
      V4 lv, ls;
      std::memcpy(&lv, l + 8 * r, sizeof lv);
      std::memcpy(&ls, l + 8 * r + 4, sizeof ls);
      for (int q = 0; q < NC; ++q) {
        const V4 prod = lv * ur[q] + ls * ui[q];
        acc[q][r] = acc[q][r] - prod;
      }
    }
  }
  for (int q = 0; q < NC; ++q)
    for (int r = 0; r < kPairs; ++r) std::memcpy(c[q] + 4 * r, &acc[q][r], sizeof(V4));
}
#endif

void updateTile(bool avx, int nc, double* const* c, const double* const* u, const double* pk, Idx w) {
#ifdef ZAV_HAVE_AVX_KERNEL
  if (avx) {
    if (nc == 2)
      updateTileAvx<2>(c, u, pk, w);
    else
      updateTileAvx<1>(c, u, pk, w);
    return;
  }
#else
  (void)avx;
#endif
  if (nc == 2)
    updateTileSse<2>(c, u, pk, w);
  else
    updateTileSse<1>(c, u, pk, w);
}

// The same for a last tile of rows < kTileRows rows, one column.
void updateTail(double* c, const double* u, const double* pk, Idx w, int rows) {
  for (Idx i = 0; i < w; ++i) {
    const double* l = pk + i * kTileRows * 4;
    for (int r = 0; r < rows; ++r) {
      const double* e = l + packedRow(r);
      mulSub(c + 2 * r, e[0], e[1], u[2 * i], u[2 * i + 1]);
    }
  }
}

// Applies the steps j0..j1 of a factored panel to columns j1+1..n.
void updateTrailing(State& st, View a, Idx n, Idx j0, Idx j1, const int* ip) {
  const Idx w = j1 - j0 + 1;
  const PanelMultipliers pm = packPanel(st, a, n, j0, j1, ip);
  const bool avx = haveAvx(st);
  // Interchanges, then the rows of the panel itself (the U part).
  for (Idx r = j1 + 1; r <= n; ++r) {
    double* c = a.col(r);
    for (Idx t = j0; t <= j1; ++t) swapEntry(c, t, ip[t - 1]);
    for (Idx i = j0; i < j1; ++i) {
      const double ur = c[2 * (i - 1)];
      const double ui = c[2 * (i - 1) + 1];
      const double* l = pm.tri + 2 * (i - j0) * w;
      for (Idx k = i + 1; k <= j1; ++k) mulSub(c + 2 * (k - 1), l[2 * (k - j0)], l[2 * (k - j0) + 1], ur, ui);
    }
  }
  // Rows below the panel: all w steps, in order, tile by tile.
  for (Idx rb = j1 + 1; rb <= n; rb += kBlockRows) {
    const Idx re = std::min<Idx>(rb + kBlockRows - 1, n);
    Idx r = j1 + 1;
    for (; r <= n; r += 2) {
      const int nc = r < n ? 2 : 1;
      double* c[2] = {a.col(r), nc == 2 ? a.col(r + 1) : nullptr};
      const double* u[2] = {c[0] + 2 * (j0 - 1), nc == 2 ? c[1] + 2 * (j0 - 1) : nullptr};
      for (Idx t0 = rb; t0 <= re; t0 += kTileRows) {
        const double* pk = pm.packed + (t0 - j1 - 1) / kTileRows * w * kTileRows * 4;
        const Idx rows = std::min<Idx>(kTileRows, re - t0 + 1);
        double* ct[2] = {c[0] + 2 * (t0 - 1), nc == 2 ? c[1] + 2 * (t0 - 1) : nullptr};
        if (rows == kTileRows) {
          updateTile(avx, nc, ct, u, pk, w);
        } else {
          for (int q = 0; q < nc; ++q) updateTail(ct[q], u[q], pk, w, static_cast<int>(rows));
        }
      }
    }
  }
}

}  // namespace

void factr(State& st, int n, std::complex<double>* a, int* ip, int ndim) {
  if (n <= 0) return;
  const View v{reinterpret_cast<double*>(a), ndim};
  transposeBlock(v, n);
  const bool avx = haveAvx(st);
  for (Idx j0 = 1; j0 <= n; j0 += kPanel) {
    const Idx j1 = std::min<Idx>(j0 + kPanel - 1, n);
    factorPanel(st, v, n, j0, j1, ip, avx);
    if (j1 < n) updateTrailing(st, v, n, j0, j1, ip);
  }
}

void solve(State& st, int n, const std::complex<double>* a, const int* ip, std::complex<double>* b, int ndim) {
  if (n <= 0) return;
  const double* ap = reinterpret_cast<const double*>(a);
  double* x = reinterpret_cast<double*>(b);
  const Idx ld = ndim;
  auto col = [&](Idx j) { return ap + 2 * (j - 1) * ld; };
  const bool avx = haveAvx(st);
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

}  // namespace zav
