// fbngf, facgf and solgf: the block plan, factorization and solution of the
// partitioned system of a structure extended from an NGF file.
#include "ngf/ngf_solve.hpp"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernels/basis.hpp"
#include "listing/stop.hpp"
#include "ngf/ngf_units.hpp"
#include "solve/lu.hpp"
#include "solve/matrix_files.hpp"
#include "solve/out_of_core.hpp"
#include "solve/symmetric.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// Element (r, c), 1-based, of a column-major array with leading dimension ld.
inline cx& at(cx* a, long r, long c, long ld) { return a[(c - 1) * ld + (r - 1)]; }

// The first local new unknown of the touched NGF segments, less one.
int touchedSegmentBase(const Data& d) { return (d.nseg - d.nsegngf) + 2 * (d.npat - d.npatngf); }

// Moves the old patch entries ahead of the new segment entries (toPartition)
// or back: the structure order is old segments, new segments, patches; the
// partitioned order old segments, old patches, new segments, new patches.
void reorder(Scratm& sc, cx* xy, int nso, int nst, int mpo, bool toPartition) {
  const int nnew = nst - nso;
  const int npo = 2 * mpo;
  if (nnew == 0 || mpo == 0) return;
  if (nnew > kMaxScratch) indexFault(nnew, kMaxScratch);
  cx* keep = sc.scrvec.data1();
  if (toPartition) {
    std::copy_n(xy + nso, nnew, keep);
    std::copy_n(xy + nst, npo, xy + nso);
    std::copy_n(keep, nnew, xy + nso + npo);
  } else {
    std::copy_n(xy + nso + npo, nnew, keep);
    std::copy_n(xy + nso, npo, xy + nst);
    std::copy_n(keep, nnew, xy + nso);
  }
}

// Columns (or rows) of block k of the new sections: rcblkbl, rclastbl in
// the last.
int blockColumns(const Matpar& mp, int k) { return k == mp.nblkbl ? mp.rclastbl : mp.rcblkbl; }

// Reads the next record of a unit, count entries, into a; the records of
// these units were all written by this run, so a missing one is a fault.
void readBlock(State& st, int unit, cx* a, long count) {
  if (!readRecord(st, unit, a, count)) {
    throw std::logic_error("matrix file unit " + std::to_string(unit) + " ends before a block of the new sections");
  }
}

void rewindUnits(State& st, std::initializer_list<int> units) {
  for (int u : units) rewindUnit(st, u);
}

// The blocked factorization and solve read their block plan from matpar:
// while S is factored or solved out of core, the plan of S (its blocks of
// new equations, as a matrix without symmetry) stands in for the old
// matrix's, which is restored at the end of the scope.
class SchurPlan {
 public:
  explicit SchurPlan(Matpar& mp) : mp_(mp), old_{mp.nblksym, mp.colssym, mp.colslsym, mp.matcase} {
    mp.nblksym = mp.nblkbl;
    mp.colssym = mp.rcblkbl;
    mp.colslsym = mp.rclastbl;
    mp.matcase = 3;
  }
  ~SchurPlan() {
    mp_.nblksym = old_[0];
    mp_.colssym = old_[1];
    mp_.colslsym = old_[2];
    mp_.matcase = old_[3];
  }
  SchurPlan(const SchurPlan&) = delete;
  SchurPlan& operator=(const SchurPlan&) = delete;

 private:
  Matpar& mp_;
  int old_[4];
};

// Without new unknowns: the symmetric solve of the whole structure (nst
// segments, mpt patches) for nrh right-hand sides neq apart. The factors of
// a matrix from an NGF file are all on unit 13.
void solveWhole(State& st, const cx* a, const int* ip, cx* xy, int nrh, int np, int nst, int mp, int mpt, int neq) {
  solves(st, a, ip, xy, neq, nrh, np, nst, mp, mpt, kUnitOldFactors, st.matpar.icasx > 0 ? kUnitOldFactors : 14);
}

}  // namespace

void fbngf(State& st, int neq, int neq2, int iresrv, int& ib, int& ic, int& id, int& ibx) {
  Matpar& mp = st.matpar;
  const long long free = static_cast<long long>(iresrv) - mp.imat;
  const long long full = static_cast<long long>(neq2) * neq2 + 2LL * neq * neq2;
  long long nbln = static_cast<long long>(neq) * neq2;
  const bool single = free >= full || (free >= nbln && mp.matcase > 2 && iresrv >= full);
  if (single) {
    mp.icasx = free >= full ? 1 : 2;
    ib = mp.icasx == 1 ? mp.imat + 1 : 1;
    mp.nblkbx = 1;
    mp.rowsbx = neq;
    mp.rowslbx = neq;
    mp.nblkbl = 1;
    mp.rcblkbl = neq2;
    mp.rclastbl = neq2;
  } else {
    long long r = mp.matcase < 3 ? free : iresrv;
    mp.icasx = static_cast<long long>(neq2) * neq2 > r ? 4 : 3;
    long long rc = std::min(r / (neq2 + 2LL * neq), r / (2LL * neq2));
    if (mp.matcase > 2) rc = std::min(rc, free / neq);
    if (rc <= 0) {
      stopWith(st.listing(),
               "(55H ERROR - INSUFFICIENT STORAGE FOR INTERACTION MATRICIES,24H  IRESRV,IMAT,NEQ,NEQ2 =,4I5)", iresrv,
               mp.imat, neq, neq2);
    }
    mp.rcblkbl = static_cast<int>(rc);
    mp.nblkbl = (neq2 - 1) / mp.rcblkbl + 1;
    mp.rclastbl = neq2 - (mp.nblkbl - 1) * mp.rcblkbl;
    nbln = static_cast<long long>(neq) * mp.rcblkbl;
    r -= nbln;
    mp.rowsbx = static_cast<int>(std::min<long long>(neq, r / neq2));
    mp.nblkbx = (neq - 1) / mp.rowsbx + 1;
    mp.rowslbx = neq - (mp.nblkbx - 1) * mp.rowsbx;
    ib = mp.matcase <= 2 ? mp.imat + 1 : 1;
  }
  ic = static_cast<int>(ib + nbln);
  id = static_cast<int>(ib + 2 * nbln);
  ibx = mp.imat + 1;

  st.reports.publish(&Report::ngfPlan, NgfPlanRecord{.new_unknowns = neq2,
                                                     .icasx = mp.icasx,
                                                     .nblkbx = mp.nblkbx,
                                                     .rowsbx = mp.rowsbx,
                                                     .rowslbx = mp.rowslbx,
                                                     .nblkbl = mp.nblkbl,
                                                     .rcblkbl = mp.rcblkbl,
                                                     .rclastbl = mp.rclastbl,
                                                     .structure = st.tally.structures});
}

long ngfAreaEntries(const Matpar& mp, int neq, int neq2, int ib, int ic, int id, int ibx) {
  const long rc = mp.rcblkbl;
  const long rowBlock = static_cast<long>(mp.rowsbx) * neq2;   // a block of B by rows
  long end = std::max<long>(mp.imat, ib - 1 + rowBlock);       // the old matrix (or its block)
  end = std::max(end, ic - 1 + static_cast<long>(neq) * rc);   // a block of C
  end = std::max(end, id - 1 + static_cast<long>(neq2) * rc);  // a block of D
  end = std::max(end, ibx - 1 + static_cast<long>(neq) * rc);  // a block of A^-1 B
  if (mp.icasx >= 3) end = std::max(end, ic - 1 + rowBlock);   // reblk's block of B by rows
  if (mp.icasx == 2 || mp.icasx == 3) end = std::max(end, ib - 1 + static_cast<long>(neq2) * neq2);  // S
  if (mp.icasx == 4) end = std::max(end, ib - 1 + 2 * rc * neq2);  // the two blocks of S's blocked LU
  return end;
}

void reblk(State& st, cx* b, cx* bx, int nb, int nx) {
  const Matpar& mp = st.matpar;
  rewindUnit(st, kUnitBColumns);
  for (int cb = 1; cb <= mp.nblkbl; ++cb) {
    const int npb = blockColumns(mp, cb);
    const int t = (cb - 1) * mp.rcblkbl;
    rewindUnit(st, kUnitB);
    for (int rb = 1; rb <= mp.nblkbx; ++rb) {
      const int nr = rb == mp.nblkbx ? mp.rowslbx : mp.rowsbx;
      const int o = (rb - 1) * mp.rowsbx;
      // The record holds nr rows: its leading dimension.
      readBlock(st, kUnitB, bx, static_cast<long>(nr) * nx);
      for (int j = 1; j <= npb; ++j) std::copy_n(&at(bx, 1, t + j, nr), nr, &at(b, o + 1, j, nb));
    }
    writeRecord(st, kUnitBColumns, b, static_cast<long>(nb) * npb);
  }
  rewindUnits(st, {kUnitB, kUnitBColumns});
}

void facgf(State& st, const cx* a, cx* b, cx* c, cx* d, cx* bx, int* ip, int* ix, int np, int nso, int mp, int mpo,
           int neq, int neq2) {
  if (neq2 == 0) return;
  Matpar& pl = st.matpar;
  const int icasx = pl.icasx;
  const bool onFiles = icasx > 1;

  // A^-1 B, a block of columns at a time. In core (case 1) bx is the B area
  // itself: A^-1 B overwrites B.
  int source = kUnitB;
  if (icasx >= 3) {
    reblk(st, b, c, neq, neq2);
    source = kUnitBColumns;
  }
  if (icasx == 2) rewindUnit(st, kUnitB);
  for (int k = 1; k <= pl.nblkbl; ++k) {
    const int npb = blockColumns(pl, k);
    if (onFiles) readBlock(st, source, bx, static_cast<long>(neq) * npb);
    solves(st, a, ip, bx, neq, npb, np, nso, mp, mpo, kUnitOldFactors, kUnitOldFactors);
    if (icasx == 2) rewindUnit(st, kUnitB);
    if (onFiles) writeRecord(st, kUnitB, bx, static_cast<long>(neq) * npb);
  }
  if (onFiles) rewindUnits(st, {kUnitSchur, kUnitD, kUnitC, source});

  // S = D - C A^-1 B, a block of new equations at a time, stored as the
  // fill stores D: d(i, j) is the coefficient of new unknown i in new
  // equation j. In core the one block of A^-1 B is at b.
  for (int ke = 1; ke <= pl.nblkbl; ++ke) {
    const int npc = blockColumns(pl, ke);
    if (onFiles) {
      readBlock(st, kUnitC, c, static_cast<long>(neq) * npc);
      readBlock(st, kUnitD, d, static_cast<long>(neq2) * npc);
      rewindUnit(st, kUnitB);
    }
    int ic0 = 0;
    for (int kb = 1; kb <= pl.nblkbl; ++kb) {
      const int npb = blockColumns(pl, kb);
      if (onFiles) readBlock(st, kUnitB, b, static_cast<long>(neq) * npb);
      for (int i = 1; i <= npb; ++i) {
        for (int j = 1; j <= npc; ++j) {
          cx sum(0.0, 0.0);
          for (int k = 1; k <= neq; ++k) sum += at(b, k, i, neq) * at(c, k, j, neq);
          at(d, ic0 + i, j, neq2) -= sum;
        }
      }
      ic0 += pl.rcblkbl;
    }
    // Each block of S as a whole block of the blocked factorization (the
    // last one's columns beyond npc are never read).
    if (onFiles) writeRecord(st, kUnitSchur, d, static_cast<long>(neq2) * pl.rcblkbl);
  }
  if (onFiles) rewindUnits(st, {kUnitSchur, kUnitD, kUnitB, kUnitC});

  // The LU factors of S, pivots from ip(neq + 1).
  if (icasx == 1) {
    factr(st, neq2, d, ip + neq, neq2);
  } else if (icasx <= 3) {
    // S gathered into one array at b, factored and kept as one record.
    int ic0 = 0;
    for (int k = 1; k <= pl.nblkbl; ++k) {
      const int npc = blockColumns(pl, k);
      readBlock(st, kUnitSchur, b + static_cast<long>(ic0) * neq2, static_cast<long>(neq2) * npc);
      ic0 += pl.rcblkbl;
    }
    rewindUnit(st, kUnitSchur);
    factr(st, neq2, b, ip + neq, neq2);
    writeRecord(st, kUnitSchur, b, static_cast<long>(neq2) * neq2);
    rewindUnit(st, kUnitSchur);
  } else {
    const SchurPlan plan(pl);
    facio(st, b, neq2, 1, ix + neq, kUnitSchur, kUnitD, kUnitBColumns, kUnitSchur);
    lunscr(st, b, neq2, 1, ip + neq, ix + neq, kUnitD, kUnitSchur, kUnitBColumns);
  }
}

void solgf(State& st, const cx* a, cx* b, cx* c, const cx* d, cx* xy, const int* ip, int np, int nso, int nst, int mp,
           int mpo, int mpt, int neq, int neq2) {
  Matpar& pl = st.matpar;
  if (neq2 == 0) {
    solveWhole(st, a, ip, xy, 1, np, nst, mp, mpt, neq);
    return;
  }
  const bool onFiles = pl.icasx > 1;
  const Segj& sj = st.segj;
  reorder(st.scratm, xy, nso, nst, mpo, true);
  // The equations of the touched NGF elements state that their old
  // amplitudes are zero.
  const int touched = sj.nconseg + 2 * sj.nconpat;
  std::fill(xy + (neq + neq2 - touched), xy + (neq + neq2), cx(0.0, 0.0));

  solves(st, a, ip, xy, neq, 1, np, nso, mp, mpo, kUnitOldFactors, kUnitOldFactors);  // A^-1 e_old
  cx* x2 = xy + neq;                                                                  // the new unknowns
  // e_new - C A^-1 e_old, a block of new equations at a time.
  int ic0 = 0;
  for (int k = 1; k <= pl.nblkbl; ++k) {
    const int npc = blockColumns(pl, k);
    if (onFiles) readBlock(st, kUnitC, c, static_cast<long>(neq) * npc);
    for (int j = 1; j <= npc; ++j) {
      cx sum(0.0, 0.0);
      for (int i = 1; i <= neq; ++i) sum += at(c, i, j, neq) * xy[i - 1];
      x2[ic0 + j - 1] -= sum;
    }
    ic0 += pl.rcblkbl;
  }
  if (onFiles) rewindUnit(st, kUnitC);
  // S x_new = that.
  if (pl.icasx == 1) {
    solve(st, neq2, d, ip + neq, x2, neq2);
  } else if (pl.icasx <= 3) {
    readBlock(st, kUnitSchur, b, static_cast<long>(neq2) * neq2);
    rewindUnit(st, kUnitSchur);
    solve(st, neq2, b, ip + neq, x2, neq2);
  } else {
    const SchurPlan plan(pl);
    rewindUnits(st, {kUnitSchur, kUnitBColumns});
    ltsolv(st, b, neq2, ip + neq, x2, neq2, 1, kUnitSchur, kUnitBColumns);
    rewindUnits(st, {kUnitSchur, kUnitBColumns});
  }
  // x_old = A^-1 e_old - A^-1 B x_new, a block of columns at a time.
  ic0 = 0;
  for (int k = 1; k <= pl.nblkbl; ++k) {
    const int npb = blockColumns(pl, k);
    if (onFiles) readBlock(st, kUnitB, b, static_cast<long>(neq) * npb);
    for (int j = 1; j <= neq; ++j) {
      cx sum(0.0, 0.0);
      for (int i = 1; i <= npb; ++i) sum += at(b, j, i, neq) * x2[ic0 + i - 1];
      xy[j - 1] -= sum;
    }
    ic0 += pl.rcblkbl;
  }
  if (onFiles) rewindUnit(st, kUnitB);
  reorder(st.scratm, xy, nso, nst, mpo, false);
  const int kc = touchedSegmentBase(st.data);
  for (int k = 1; k <= sj.nconseg; ++k) xy[sj.conseg[k] - 1] = x2[kc + k - 1];
}

void PartitionedSolve::operator()(State& st, std::span<cx> v) {
  solveOnly(st, v, 1, v.size());
  cabc(st, v);
}

void PartitionedSolve::solveOnly(State& st, std::span<cx> vs, int count, std::size_t stride) {
  const Data& d = st.data;
  const Netcx& n = st.netcx;
  if (n.neq2 != 0 || count < 2) {
    for (std::size_t q = 0; q < static_cast<std::size_t>(count); ++q) {
      solgf(st, a_, b_, c_, d_, vs.data() + q * stride + 1, ip_, d.nsegcell, d.nsegngf, d.nseg, d.npatcell, d.npatngf,
            d.npat, n.neq, n.neq2);
    }
    return;
  }
  // solves takes its right-hand sides neq apart.
  const auto neq = static_cast<std::size_t>(n.neq);
  std::vector<cx> block(neq * static_cast<std::size_t>(count));
  for (std::size_t q = 0; q < static_cast<std::size_t>(count); ++q)
    std::copy_n(vs.begin() + static_cast<std::ptrdiff_t>(q * stride + 1), neq,
                block.begin() + static_cast<std::ptrdiff_t>(q * neq));
  solveWhole(st, a_, ip_, block.data(), count, d.nsegcell, d.nseg, d.npatcell, d.npat, n.neq);
  for (std::size_t q = 0; q < static_cast<std::size_t>(count); ++q)
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(q * neq), neq,
                vs.begin() + static_cast<std::ptrdiff_t>(q * stride + 1));
}

void PartitionedSolve::many(State& st, std::span<cx> vs, int count, std::size_t stride) {
  solveOnly(st, vs, count, stride);
  for (std::size_t q = 0; q < static_cast<std::size_t>(count); ++q) cabc(st, vs.subspan(q * stride, stride));
}

void PartitionedSolve::convert(State& st, std::span<cx> v) { cabc(st, v); }

}  // namespace zav
