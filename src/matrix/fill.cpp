// cmset: the interaction matrix, block by block of stored columns;
// cmww: the wire-to-wire elements (the patch blocks: patch_elements.cpp).
//
// Equation e is the tangential electric field at the centre of observation
// segment e; unknown u the amplitude of the basis function of segment u. The
// element of (u, e) sums, over the parts of basis function u, the field of
// each part's constant, sine and cosine terms (efld) projected on the
// direction of e. The fill walks source segments j: trio(j) lists every
// basis-function part lying on j, so one field evaluation per (j, e) pair
// serves all basis functions with a part on j.
#include "matrix/fill.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "kernels/basis.hpp"
#include "kernels/wire_field.hpp"
#include "listing/sink.hpp"
#include "listing/stop.hpp"
#include "matrix/element_store.hpp"
#include "matrix/patch_elements.hpp"
#include "solve/matrix_files.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

using cx = std::complex<double>;

constexpr int kColumnTile = 64;  // stored columns filled per pass over the source segments

// Replaces each part's basis-function segment by its unknown index.
void toUnknowns(const Data& d, Segj& sj) {
  const int twoPat = 2 * d.npatcell;
  for (int k = 1; k <= sj.nbf; ++k) {
    const int i = sj.bfseg[k];
    sj.bfseg[k] = i + ((i - 1) / d.nsegcell) * twoPat;
  }
}

// The symmetry transform of stored columns c1..c2 (block-local numbering):
// every group of nop rows r, r + npeq, ... becomes the mode sums.
void symmetryTransform(const State& st, cx* cm, int nrow, int npeq, int nop, int c1, int c2) {
  if (nop <= 1) return;
  const auto& symtab = st.smat.symtab;
  // The nop entries of one row group, 1-based (kept here rather than in the
  // shared scratch vector so that column ranges can be transformed side by side).
  std::array<cx, kMaxSections + 1> x{};
  if (nop > kMaxSections) indexFault(nop, kMaxSections);
  for (int e = c1; e <= c2; ++e) {
    for (int r = 1; r <= npeq; ++r) {
      for (int l = 1; l <= nop; ++l) x[static_cast<std::size_t>(l)] = at(cm, r + (l - 1) * npeq, e, nrow);
      cx sum = x[1];
      for (int l = 2; l <= nop; ++l) sum += x[static_cast<std::size_t>(l)];
      at(cm, r, e, nrow) = sum;
      for (int k = 2; k <= nop; ++k) {
        cx s = x[1];
        for (int l = 2; l <= nop; ++l) s += symtab[k][l] * x[static_cast<std::size_t>(l)];
        at(cm, r + (k - 1) * npeq, e, nrow) = s;
      }
    }
  }
}

// Whether trio walks every source segment without a stop. Run on the calling
// thread before a parallel fill, with the listing set aside, so that no fill
// thread ever writes a stop into the listing: when a walk fails, the serial
// fill runs instead and stops exactly where it always does.
bool triosWalk(State& st) {
  std::unique_ptr<Sink> aside = std::make_unique<StringSink>();
  std::swap(st.io.listing, aside);
  bool ok = true;
  try {
    Segj sj;
    for (int j = 1; j <= st.data.nseg; ++j) trio(st, sj, j);
  } catch (...) {
    ok = false;
  }
  std::swap(st.io.listing, aside);
  return ok;
}

// One block of stored columns filled by `threads` threads, each taking a
// contiguous run of the block's tiles with its own workspace and its own
// sink for the kernels' diagnostic lines. The threads write disjoint columns
// of cm and only read st. Their lines go to the listing afterwards in range
// order, which is the serial order tile by tile; a range that failed adds the
// lines it wrote before its fault, and the first fault in range order is
// raised then, as the serial fill would have raised it.
void fillBlockParallel(State& st, int nrow, cx* cm, int isv, int it, int threads) {
  const int tiles = (it + kColumnTile - 1) / kColumnTile;
  const int ranges = std::min(threads, tiles);
  struct Range {
    KernelWork w;
    StringSink diag;
    std::exception_ptr fault;
  };
  std::vector<std::unique_ptr<Range>> work;
  work.reserve(static_cast<std::size_t>(ranges));
  for (int r = 0; r < ranges; ++r) {
    auto rg = std::make_unique<Range>();
    rg->w.dataj.rfar = st.work.dataj.rfar;
    rg->w.dataj.extk = st.work.dataj.extk;
    rg->w.diag = &rg->diag;
    work.push_back(std::move(rg));
  }
  {
    std::vector<std::jthread> pool;
    pool.reserve(static_cast<std::size_t>(ranges));
    for (int r = 0; r < ranges; ++r) {
      // Tiles t1 .. t2 - 1 (0-based) of this range.
      const int t1 = static_cast<int>(static_cast<long long>(r) * tiles / ranges);
      const int t2 = static_cast<int>(static_cast<long long>(r + 1) * tiles / ranges);
      Range& rg = *work[static_cast<std::size_t>(r)];
      pool.emplace_back([&st, &rg, nrow, cm, isv, it, t1, t2] {
        try {
          for (int t = t1; t < t2; ++t) {
            const int c1 = t * kColumnTile + 1;
            cmsetColumns(st, rg.w, nrow, cm, isv, c1, std::min(c1 + kColumnTile - 1, it));
          }
        } catch (...) {
          rg.fault = std::current_exception();
        }
      });
    }
  }  // joined here
  Sink& out = st.listing();
  for (const auto& rg : work) {
    if (!rg->diag.text().empty()) out.put(rg->diag.text());
    if (rg->fault) std::rethrow_exception(rg->fault);
  }
  // The last range ended on the block's last tile, where the serial fill
  // ends: the serial workspace is left as that fill leaves it.
  const KernelWork& last = work.back()->w;
  st.work.dataj = last.dataj;
  st.work.tmi = last.tmi;
  st.work.tmh = last.tmh;
  st.work.segj.bfa = last.segj.bfa;
  st.work.segj.bfb = last.segj.bfb;
  st.work.segj.bfc = last.segj.bfc;
  st.work.segj.bfseg = last.segj.bfseg;
  st.work.segj.nbf = last.segj.nbf;
}

// A filled block of it stored columns: refused when it holds a value that
// is not finite; on the matrix file, unit 11, as one record of the full
// block size (colsblk columns, also for a shorter last block) when the
// matrix does not stay in memory.
void finishBlock(State& st, int nrow, const cx* cm, int it) {
  refuseNonFiniteMatrix(st, cm, static_cast<long>(it) * nrow);
  if (st.matpar.matcase > 2) blckot(st, cm, 11, 1, 2L * st.matpar.colsblk * nrow);
}

}  // namespace

void cmww(State& st, KernelWork& w, int j, int is1, int isf, cx* cm, int nr, cx* cw, int nw, int itrp) {
  const Data& d = st.data;
  const Angl& a = st.angl;
  const Segj& sj = w.segj;
  loadWireSource(st, w, j);
  const Dataj& dj = w.dataj;
  Sink& diag = w.diag != nullptr ? *w.diag : st.listing();
  for (int i = is1; i <= isf; ++i) {
    const int e = i - is1 + 1;
    efld(st.gnd, st.ggrid, st.gwav, w, diag, d.posx[i], d.posy[i], d.posz[i], d.segrad[i], i - j);
    const double tx = d.dirx[i], ty = d.diry[i], tz = a.dirz[i];
    const cx etk = tx * dj.fa[0] + ty * dj.fa[1] + tz * dj.fa[2];
    const cx ets = tx * dj.fb[0] + ty * dj.fb[1] + tz * dj.fb[2];
    const cx etc = tx * dj.fc[0] + ty * dj.fc[1] + tz * dj.fc[2];
    addPartSums(sj, cm, nr, cw, nw, itrp, e, etk, ets, etc);
  }
}

void cmsetColumns(State& st, KernelWork& w, int nrow, cx* cm, int isv, int c1, int c2) {
  const Data& d = st.data;
  Segj& sj = w.segj;
  const int npeq = d.nsegcell + 2 * d.npatcell;
  if (npeq <= 0) return;  // an empty structure has no equations
  const int nop = (d.nseg + 2 * d.npat) / npeq;

  for (int c = c1; c <= c2; ++c) std::fill_n(&at(cm, 1, c, nrow), nrow, cx(0.0, 0.0));

  // Wire equations of these columns: isv + c1 .. min(isv + c2, nsegcell);
  // patch equations (counted from the first patch equation) im1 .. im2, the
  // first of them in local column ist (relative to c1).
  const int i1 = isv + c1;
  const int in2 = std::min(isv + c2, d.nsegcell);
  const int im1 = std::max(i1 - d.nsegcell, 1);
  const int im2 = isv + c2 - d.nsegcell;
  const int ist = i1 > d.nsegcell ? 1 : d.nsegcell - i1 + 2;
  const bool wires = in2 >= i1;
  const bool patches = im2 >= im1;
  const bool loaded = st.zload.load_count != 0;
  cx* cmc = &at(cm, 1, c1, nrow);                                // local column c1 holds equation i1
  cx* cmp = patches ? &at(cm, 1, c1 + ist - 1, nrow) : nullptr;  // the column of patch equation im1
  if (wires || patches) {
    for (int j = 1; j <= d.nseg; ++j) {
      trio(st, sj, j);
      toUnknowns(d, sj);
      if (wires) cmww(st, w, j, i1, in2, cmc, nrow, cmc, nrow, 1);
      if (patches) cmws(st, w, j, im1, im2, cmp, nrow, cmp, nrow, 1);
      const int e = j - isv;
      if (loaded && j <= d.nsegcell && e >= c1 && e <= c2) {
        // Load voltage of each part's current at the centre of j.
        const cx zl = st.zload.seg_load_z[j];
        for (int k = 1; k <= sj.nbf; ++k) at(cm, sj.bfseg[k], e, nrow) -= (sj.bfa[k] + sj.bfc[k]) * zl;
      }
    }
  }

  // Patch sources, section by section: the rows of section c's patches.
  for (int c = 1; c <= nop && d.npat > 0; ++c) {
    const int m1 = (c - 1) * d.npatcell + 1;
    const int m2 = c * d.npatcell;
    const int jst = (c - 1) * npeq + d.nsegcell + 1;
    if (wires) cmsw(st, w, m1, m2, i1, in2, &at(cmc, jst, 1, nrow), cmc, 0, nrow, 1);
    if (patches) cmss(st, w, m1, m2, im1, im2, &at(cmp, jst, 1, nrow), nrow, 1);
  }

  symmetryTransform(st, cm, nrow, npeq, nop, c1, c2);
}

void refuseNonFiniteMatrix(State& st, const cx* cm, long entries) {
  for (long e = 0; e < entries; ++e) {
    if (!std::isfinite(cm[e].real()) || !std::isfinite(cm[e].imag())) {
      stopWith(st.listing(),
               "(///,10X,'ERROR - THE INTERACTION MATRIX HOLDS VALUES THAT ARE NOT FINITE -',"
               "/,10X,'CHECK THE FREQUENCY, THE GROUND AND THE SIZES OF THE STRUCTURE')");
    }
  }
}

void cmset(State& st, int nrow, cx* cm, double rkhx, int iexkx) {
  const Matpar& mp = st.matpar;
  const Data& d = st.data;
  const int neq = d.nseg + 2 * d.npat;
  if (nrow < neq) indexFault(neq, nrow);
  const bool onFiles = mp.matcase > 2;
  if (onFiles) rewindUnit(st, 11);
  KernelWork& w = st.work;
  w.dataj.rfar = rkhx;
  w.dataj.extk = iexkx;
  const bool parallel = st.options.threads > 1 && triosWalk(st);
  for (int b = 1; b <= mp.nblocks; ++b) {
    const int isv = (b - 1) * mp.colsblk;
    const int it = b == mp.nblocks ? mp.colslast : mp.colsblk;
    // Tiles of stored columns: a source segment's writes go to one short row
    // stretch of each column of the tile, so the tile's columns stay in cache
    // and in the address translation buffers while every source segment
    // passes over them. Each element still receives its source segments in
    // ascending order, so the sums are those of one pass over the block.
    if (parallel && it > kColumnTile) {  // one tile: nothing to share out
      fillBlockParallel(st, nrow, cm, isv, it, st.options.threads);
      finishBlock(st, nrow, cm, it);
      continue;
    }
    for (int c1 = 1; c1 <= it; c1 += kColumnTile) {
      cmsetColumns(st, w, nrow, cm, isv, c1, std::min(c1 + kColumnTile - 1, it));
    }
    finishBlock(st, nrow, cm, it);
  }
  if (onFiles) rewindUnit(st, 11);
}

}  // namespace zav
