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
#include <utility>
#include <vector>

#include "ground/ground.hpp"
#include "kernels/basis.hpp"
#include "kernels/wire_field.hpp"
#include "listing/stop.hpp"
#include "matrix/element_store.hpp"
#include "matrix/patch_elements.hpp"
#include "parallel/thread_pool.hpp"
#include "solve/matrix_files.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

constexpr int kColumnTile = 16;  // stored columns filled per pass over the source segments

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

// The basis-function parts of every source segment (trio of each, with the
// unknown indices in place of the segments), built once per fill so that the
// tiles of every block read them instead of rebuilding them: trio costs the
// square of the segments at a junction, and a block has many tiles. Chunks of
// kChunk segments are built side by side on the pool.
class PartTable {
 public:
  // Builds the table from the data alone; false when trio meets a connection
  // error for some segment. The fill then calls trio itself and stops
  // exactly where it always does.
  bool build(State& st) {
    const int nseg = st.data.nseg;
    chunks_.assign(static_cast<std::size_t>((nseg + kChunk - 1) / kChunk), Chunk{});
    std::vector<Segj> work(static_cast<std::size_t>(st.pool().threads()));
    std::vector<char> failed(chunks_.size(), 0);
    st.pool().forEach(static_cast<int>(chunks_.size()), [&](int c, int worker) {
      Segj& sj = work[static_cast<std::size_t>(worker)];
      Chunk& ch = chunks_[static_cast<std::size_t>(c)];
      // A fault of the walk (an index out of its table) must not leave a
      // worker thread either: it fails the table too.
      try {
        ConnectionFault fault;
        for (int j = c * kChunk + 1; j <= std::min((c + 1) * kChunk, nseg); ++j) {
          if (!trioParts(st.data, sj, j, fault)) {
            failed[static_cast<std::size_t>(c)] = 1;
            return;
          }
          toUnknowns(st.data, sj);
          ch.first.push_back(static_cast<int>(ch.bfseg.size()));
          for (int k = 1; k <= sj.nbf; ++k) {
            ch.bfa.push_back(sj.bfa[k]);
            ch.bfb.push_back(sj.bfb[k]);
            ch.bfc.push_back(sj.bfc[k]);
            ch.bfseg.push_back(sj.bfseg[k]);
          }
        }
        ch.first.push_back(static_cast<int>(ch.bfseg.size()));
      } catch (...) {
        failed[static_cast<std::size_t>(c)] = 1;
      }
    });
    return std::find(failed.begin(), failed.end(), 1) == failed.end();
  }

  // The parts of segment j into sj, as trio and toUnknowns leave them.
  void load(int j, Segj& sj) const {
    const Chunk& ch = chunks_[static_cast<std::size_t>((j - 1) / kChunk)];
    const auto q = static_cast<std::size_t>((j - 1) % kChunk);
    const int k0 = ch.first[q];
    sj.nbf = ch.first[q + 1] - k0;
    for (int k = 1; k <= sj.nbf; ++k) {
      const auto from = static_cast<std::size_t>(k0 + k - 1);
      sj.bfa[k] = ch.bfa[from];
      sj.bfb[k] = ch.bfb[from];
      sj.bfc[k] = ch.bfc[from];
      sj.bfseg[k] = ch.bfseg[from];
    }
  }

 private:
  static constexpr int kChunk = 64;
  struct Chunk {
    std::vector<int> first;  // parts of the chunk's q-th segment: first[q] .. first[q + 1] - 1
    std::vector<double> bfa, bfb, bfc;
    std::vector<int> bfseg;
  };
  std::vector<Chunk> chunks_;
};

// Local columns c1..c2 of the block (see cmsetColumns), the source parts
// from the table when there is one, else from trio.
void fillColumns(const State& st, KernelWork& w, const PartTable* parts, int nrow, cx* cm, int isv, int c1, int c2) {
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
      if (parts != nullptr) {
        parts->load(j, sj);
      } else {
        trio(st, sj, j);
        toUnknowns(d, sj);
      }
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

// true when every entry of stored columns c1..c2 is finite. Each tile checks
// its own columns right after filling them, while they are in its cache.
bool columnsFinite(const cx* cm, int nrow, int c1, int c2) {
  const cx* first = cm + static_cast<long>(c1 - 1) * nrow;
  const cx* last = cm + static_cast<long>(c2) * nrow;
  return std::all_of(first, last, [](const cx& v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); });
}

// One block of stored columns filled tile by tile on the pool, the tiles
// handed out one at a time to whichever thread is free. Each thread has its
// own workspace, each tile its own list of the kernels' diagnostic notes;
// tiles write disjoint columns of cm and only read st. The notes go to the
// run's diagnostics afterwards in tile order, which is the serial order; a
// tile that failed hands on the notes it made before its fault, and the
// first fault in tile order is raised then, as the serial fill would have
// raised it. Returns whether every entry of the block is finite.
bool fillBlockParallel(State& st, const PartTable& parts, int nrow, cx* cm, int isv, int it) {
  ThreadPool& pool = st.pool();
  const int tiles = (it + kColumnTile - 1) / kColumnTile;
  std::vector<KernelWork> work(static_cast<std::size_t>(pool.threads()));
  for (KernelWork& w : work) {
    w.dataj.rfar = st.work.dataj.rfar;
    w.dataj.extk = st.work.dataj.extk;
  }
  struct Tile {
    DiagnosticList diag;
    std::exception_ptr fault;
    bool finite = true;
  };
  std::vector<Tile> out(static_cast<std::size_t>(tiles));
  int lastWorker = 0;  // the thread that filled the last tile
  pool.forEach(tiles, [&](int t, int worker) {
    KernelWork& w = work[static_cast<std::size_t>(worker)];
    Tile& tile = out[static_cast<std::size_t>(t)];
    w.diag = &tile.diag;
    try {
      const int c1 = t * kColumnTile + 1;
      const int c2 = std::min(c1 + kColumnTile - 1, it);
      fillColumns(st, w, &parts, nrow, cm, isv, c1, c2);
      tile.finite = columnsFinite(cm, nrow, c1, c2);
    } catch (...) {
      tile.fault = std::current_exception();
    }
    if (t == tiles - 1) lastWorker = worker;
  });
  bool finite = true;
  for (const Tile& tile : out) {
    tile.diag.passTo(st.diagnostics);
    if (tile.fault) std::rethrow_exception(tile.fault);
    finite = finite && tile.finite;
  }
  // The serial workspace is left as the serial fill leaves it, after the
  // block's last tile.
  const KernelWork& last = work[static_cast<std::size_t>(lastWorker)];
  st.work.dataj = last.dataj;
  st.work.tmi = last.tmi;
  st.work.tmh = last.tmh;
  st.work.segj.bfa = last.segj.bfa;
  st.work.segj.bfb = last.segj.bfb;
  st.work.segj.bfc = last.segj.bfc;
  st.work.segj.bfseg = last.segj.bfseg;
  st.work.segj.nbf = last.segj.nbf;
  return finite;
}

// A filled block, `finite` when its tiles found every entry finite: else
// refused (a matrix of such values would be factored into tables of NaN);
// on the matrix file, unit 11, as one record of the full block size
// (colsblk columns, also for a shorter last block) when the matrix does not
// stay in memory.
void finishBlock(State& st, int nrow, const cx* cm, bool finite) {
  st.diagnostics.endRow();  // the count of the fill's repeated notes comes before its stop
  if (!finite) {
    stopWith(st.listing(),
             "(///,10X,'ERROR - THE INTERACTION MATRIX HOLDS VALUES THAT ARE NOT FINITE -',"
             "/,10X,'CHECK THE FREQUENCY, THE GROUND AND THE SIZES OF THE STRUCTURE')");
  }
  if (st.matpar.matcase > 2) blckot(st, cm, 11, 1, 2L * st.matpar.colsblk * nrow);
}

}  // namespace

void cmww(const State& st, KernelWork& w, int j, int is1, int isf, cx* cm, int nr, cx* cw, int nw, int itrp) {
  const Data& d = st.data;
  const Angl& a = st.angl;
  const Segj& sj = w.segj;
  loadWireSource(st, w, j);
  const Dataj& dj = w.dataj;
  Diagnostics& diag = diagnosticsOf(w);
  const Ground ground = groundOf(st);
  for (int i = is1; i <= isf; ++i) {
    const int e = i - is1 + 1;
    efld(ground, w, diag, d.posx[i], d.posy[i], d.posz[i], d.segrad[i], i - j);
    const double tx = d.dirx[i], ty = d.diry[i], tz = a.dirz[i];
    const cx etk = tx * dj.fa[0] + ty * dj.fa[1] + tz * dj.fa[2];
    const cx ets = tx * dj.fb[0] + ty * dj.fb[1] + tz * dj.fb[2];
    const cx etc = tx * dj.fc[0] + ty * dj.fc[1] + tz * dj.fc[2];
    addPartSums(sj, cm, nr, cw, nw, itrp, e, etk, ets, etc);
  }
}

void cmsetColumns(const State& st, KernelWork& w, int nrow, cx* cm, int isv, int c1, int c2) {
  fillColumns(st, w, nullptr, nrow, cm, isv, c1, c2);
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
  PartTable table;
  const PartTable* parts = table.build(st) ? &table : nullptr;
  const bool parallel = st.pool().threads() > 1 && parts != nullptr;
  for (int b = 1; b <= mp.nblocks; ++b) {
    const int isv = (b - 1) * mp.colsblk;
    const int it = b == mp.nblocks ? mp.colslast : mp.colsblk;
    // Tiles of stored columns: a source segment's writes go to one short row
    // stretch of each column of the tile, so the tile's columns stay in cache
    // and in the address translation buffers while every source segment
    // passes over them. Each element still receives its source segments in
    // ascending order, so the sums are those of one pass over the block.
    if (parallel && it > kColumnTile) {  // one tile: nothing to share out
      finishBlock(st, nrow, cm, fillBlockParallel(st, *parts, nrow, cm, isv, it));
      continue;
    }
    bool finite = true;
    for (int c1 = 1; c1 <= it; c1 += kColumnTile) {
      const int c2 = std::min(c1 + kColumnTile - 1, it);
      fillColumns(st, w, parts, nrow, cm, isv, c1, c2);
      finite = finite && columnsFinite(cm, nrow, c1, c2);
    }
    finishBlock(st, nrow, cm, finite);
  }
  if (onFiles) rewindUnit(st, 11);
}

}  // namespace zav
