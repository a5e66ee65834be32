// fbngf, facgf and solgf: the block plan, factorization and solution of the
// partitioned system of a structure extended from an NGF file.
#include "ngf/ngf_solve.hpp"

#include <algorithm>
#include <cstddef>

#include "kernels/basis.hpp"
#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "solve/lu.hpp"
#include "solve/symmetric.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

using cx = std::complex<double>;

// Element (r, c), 1-based, of a column-major array with leading dimension ld.
inline cx& at(cx* a, long r, long c, long ld) { return a[(c - 1) * ld + (r - 1)]; }
inline const cx& at(const cx* a, long r, long c, long ld) { return a[(c - 1) * ld + (r - 1)]; }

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

  write(st.listing(), "(//,35H N.G.F. - NUMBER OF NEW UNKNOWNS IS,I4)", neq2);
  if (mp.icasx == 1) return;
  write(st.listing(), "(48H FILE STORAGE FOR NEW MATRIX SECTIONS -  ICASX =,I2)", mp.icasx);
  write(st.listing(),
        "(19H B FILLED BY ROWS -,15X,12HNO. BLOCKS =,I3,3X,16HROWS PER BLOCK =,I3,3X,20HROWS IN LAST BLOCK =,I3)",
        mp.nblkbx, mp.rowsbx, mp.rowslbx);
  write(
      st.listing(),
      "(32H B BY COLUMNS, C AND D BY ROWS -,2X,12HNO. BLOCKS =,I3,4X,15HR/C PER BLOCK =,I3,4X,19HR/C IN LAST BLOCK =,I3)",
      mp.nblkbl, mp.rcblkbl, mp.rclastbl);
  stopWith(st.listing(),
           "(' ERROR - FILE STORAGE FOR THE NEW N.G.F. MATRIX SECTIONS IS NOT AVAILABLE IN THIS VERSION')");
}

long ngfAreaEntries(const Matpar& mp, int neq, int neq2, int ib, int id, int ibx) {
  const long rc = mp.rcblkbl;
  long end = std::max<long>(mp.imat, id - 1 + static_cast<long>(neq2) * rc);  // the last D block
  end = std::max(end, ibx - 1 + static_cast<long>(neq) * rc);                 // one block of A^-1 B
  if (mp.icasx == 2 || mp.icasx == 3) end = std::max(end, ib - 1 + static_cast<long>(neq2) * neq2);  // S
  return end;
}

void facgf(State& st, const cx* a, cx* /*b*/, cx* c, cx* d, cx* bx, int* ip, int*, int np, int nso, int mp, int mpo,
           int neq, int neq2) {
  if (neq2 == 0) return;
  // In core (case 1) bx is the B area itself: A^-1 B overwrites B.
  solves(st, a, ip, bx, neq, neq2, np, nso, mp, mpo, 13, 13);
  // S = D - C A^-1 B, stored transposed as the fill stores D: d(i, j) is the
  // coefficient of new unknown i in new equation j.
  for (int j = 1; j <= neq2; ++j) {
    for (int i = 1; i <= neq2; ++i) {
      cx sum(0.0, 0.0);
      for (int k = 1; k <= neq; ++k) sum += at(bx, k, i, neq) * at(c, k, j, neq);
      at(d, i, j, neq2) -= sum;
    }
  }
  factr(st, neq2, d, ip + neq, neq2);
}

namespace {

// Without new unknowns: the symmetric solve of the whole structure (nst
// segments, mpt patches) for nrh right-hand sides neq apart.
void solveWhole(State& st, const cx* a, const int* ip, cx* xy, int nrh, int np, int nst, int mp, int mpt, int neq) {
  solves(st, a, ip, xy, neq, nrh, np, nst, mp, mpt, 13, st.matpar.icasx > 0 ? 13 : 14);
}

}  // namespace

void solgf(State& st, const cx* a, const cx* b, const cx* c, const cx* d, cx* xy, const int* ip, int np, int nso,
           int nst, int mp, int mpo, int mpt, int neq, int neq2) {
  if (neq2 == 0) {
    solveWhole(st, a, ip, xy, 1, np, nst, mp, mpt, neq);
    return;
  }
  const Segj& sj = st.segj;
  reorder(st.scratm, xy, nso, nst, mpo, true);
  // The equations of the touched NGF elements state that their old
  // amplitudes are zero.
  const int touched = sj.nconseg + 2 * sj.nconpat;
  std::fill(xy + (neq + neq2 - touched), xy + (neq + neq2), cx(0.0, 0.0));

  solves(st, a, ip, xy, neq, 1, np, nso, mp, mpo, 13, 13);  // A^-1 e_old
  cx* x2 = xy + neq;                                        // the new unknowns
  for (int j = 1; j <= neq2; ++j) {
    cx sum(0.0, 0.0);
    for (int k = 1; k <= neq; ++k) sum += at(c, k, j, neq) * xy[k - 1];
    x2[j - 1] -= sum;
  }
  solve(st, neq2, d, ip + neq, x2, neq2);
  for (int j = 1; j <= neq; ++j) {
    cx sum(0.0, 0.0);
    for (int k = 1; k <= neq2; ++k) sum += at(b, j, k, neq) * x2[k - 1];
    xy[j - 1] -= sum;
  }
  reorder(st.scratm, xy, nso, nst, mpo, false);
  const int kc = touchedSegmentBase(st.data);
  for (int k = 1; k <= sj.nconseg; ++k) xy[sj.conseg[k] - 1] = x2[kc + k - 1];
}

void PartitionedSolve::operator()(State& st, std::span<cx> v) {
  const Data& d = st.data;
  const Netcx& n = st.netcx;
  solgf(st, a_, b_, c_, d_, v.data() + 1, ip_, d.nsegcell, d.nsegngf, d.nseg, d.npatcell, d.npatngf, d.npat, n.neq,
        n.neq2);
  cabc(st, v);
}

void PartitionedSolve::many(State& st, std::span<cx> vs, int count, std::size_t stride) {
  const Data& d = st.data;
  const Netcx& n = st.netcx;
  if (n.neq2 != 0 || count < 2) {
    StructureSolve::many(st, vs, count, stride);
    return;
  }
  // solves takes its right-hand sides neq apart.
  const auto neq = static_cast<std::size_t>(n.neq);
  std::vector<cx> block(neq * static_cast<std::size_t>(count));
  for (std::size_t q = 0; q < static_cast<std::size_t>(count); ++q)
    std::copy_n(vs.begin() + static_cast<std::ptrdiff_t>(q * stride + 1), neq,
                block.begin() + static_cast<std::ptrdiff_t>(q * neq));
  solveWhole(st, a_, ip_, block.data(), count, d.nsegcell, d.nseg, d.npatcell, d.npat, n.neq);
  for (std::size_t q = 0; q < static_cast<std::size_t>(count); ++q) {
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(q * neq), neq,
                vs.begin() + static_cast<std::ptrdiff_t>(q * stride + 1));
    cabc(st, vs.subspan(q * stride, stride));
  }
}

}  // namespace zav
