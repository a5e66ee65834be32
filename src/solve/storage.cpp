// fblock: the storage plan of the interaction matrix; cmatArea and
// matrixWorkArea: the matrix area it plans for.
//
// The stored matrix has nrow stored columns (the equations of one symmetric
// section, all equations without symmetry) of ncol entries. It is held in
// core when nrow * ncol entries fit in the part of the matrix area that is
// not reserved for a numerical Green's function file; otherwise the plan
// splits it into blocks of stored columns on the matrix files (cases 3 to 5):
// blocks of the filled matrix, and blocks of the matrices factored blockwise
// of which two share the area.
#include "solve/storage.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "listing/stop.hpp"
#include "parallel/thread_pool.hpp"
#include "solve/symmetric.hpp"
#include "state/report.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// Entries one item of a pooled copy moves: large enough that handing out an
// item costs nothing beside it, small enough to share a matrix among threads.
constexpr std::size_t kCopyChunk = std::size_t{1} << 18;

// Copies n entries from `from` to `to` in chunks on the pool: the new
// area's pages are first touched by several threads, as the fill touches
// them.
void copyOnPool(ThreadPool& pool, const cx* from, std::size_t n, cx* to) {
  const auto chunks = static_cast<int>((n + kCopyChunk - 1) / kCopyChunk);
  pool.forEach(chunks, [&](int c, int) {
    const std::size_t first = static_cast<std::size_t>(c) * kCopyChunk;
    std::copy_n(from + first, std::min(kCopyChunk, n - first), to + first);
  });
}

}  // namespace

int defaultCapacity(long long availableBytes, int workers) {
  constexpr long long kRoom = 512LL << 20;  // bytes left for the rest of the run
  const long long bytes = availableBytes / 5 * 4 - kRoom;
  const long long entries = std::max(bytes, 0LL) / static_cast<long long>(sizeof(cx)) / std::max(workers, 1);
  return static_cast<int>(std::clamp<long long>(entries, kIresrv, std::numeric_limits<int>::max()));
}

std::complex<double>* cmatArea(State& st, long n) {
  const long capacity = st.options.core;
  if (n < 0 || n > capacity) indexFault(n, capacity);
  AreaEntries& cmat = st.cmb.cmat;
  if (static_cast<long>(cmat.size()) < n) {
    AreaEntries grown;
    try {
      grown = AreaEntries(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      const int mb = static_cast<int>((n * static_cast<long>(sizeof(std::complex<double>)) + 999999) / 1000000);
      stopWith(st.listing(),
               "(///,10X,'ERROR - CANNOT ALLOCATE THE MATRIX AREA OF',I11,' COMPLEX ENTRIES (',I6,' MB)',/,10X,"
               "'A SMALLER --core VALUE KEEPS LESS OF THE MATRIX IN MEMORY AND THE REST ON FILES')",
               static_cast<int>(n), mb);
    }
    copyOnPool(st.pool(), cmat.data(), cmat.size(), grown.data());
    cmat = std::move(grown);
  }
  return cmat.data();
}

long matrixWorkArea(const Matpar& mp, int nrow, int ncol) {
  long n = mp.imat;
  if (mp.matcase >= 3) {
    n = std::max(n, static_cast<long>(mp.colsblk) * ncol);  // one block of the fill
  }
  if (mp.matcase == 3 || mp.matcase == 5) {
    n = std::max(n, 2L * mp.colssym * nrow);  // the two blocks of the blocked LU
  }
  return n;
}

namespace {

// Hands the plan to the reports; when the area cannot hold one block, stops
// the run after it (the plan is listed up to the block that failed).
void publishPlan(State& st, const StoragePlanRecord& plan) {
  st.reports.publish(&Report::storagePlan, plan);
  if (!plan.insufficient) return;
  if (st.options.core_given) {
    stopWith(st.listing(),
             "(10X,'THE MATRIX AREA OF',I11,' ENTRIES SET BY --core IS TOO SMALL FOR BLOCKS OF ONE COLUMN')",
             plan.area);
  }
  throw RunStop{};
}

// What a matrix of `size` entries kept on matrix files would need in
// memory: its megabytes, and the capacity that would hold it (twice its size
// while half the area is reserved for an NGF file; 0 beyond any capacity).
void sayWhatHoldsIt(StoragePlanRecord& plan, long size, int irngf) {
  const long need = irngf > 0 ? 2 * size : size;
  plan.memory_mb = static_cast<int>((size * static_cast<long>(sizeof(cx)) + 999999) / 1000000);
  plan.core_to_hold = need > std::numeric_limits<int>::max() ? 0 : static_cast<int>(need);
}

// Blocks of `cols` columns covering nrow columns: their number and the
// columns of the last.
void splitColumns(int nrow, int cols, int& nblocks, int& last) {
  last = (nrow - 1) % cols + 1;
  nblocks = (nrow - 1) / cols + 1;
}

}  // namespace

void fblock(State& st, int nrow, int ncol, int iresrv, int irngf, int symflag) {
  Matpar& mp = st.matpar;
  const long imx1 = static_cast<long>(iresrv) - irngf;
  // The product in 64 bits: a structure of more than 46340 unknowns would
  // overflow 32-bit arithmetic and look as if it fitted.
  const long size = static_cast<long>(nrow) * ncol;
  StoragePlanRecord plan;
  plan.nrow = nrow;
  plan.ncol = ncol;
  plan.area = iresrv;
  plan.structure = st.tally.structures;
  auto insufficient = [&]() {
    plan.insufficient = true;
    publishPlan(st, plan);
  };
  if (size > imx1 && nrow > 0) sayWhatHoldsIt(plan, size, irngf);
  if (size <= imx1 || nrow <= 0) {
    mp.nblocks = 1;
    mp.colsblk = nrow;
    mp.colslast = nrow;
    mp.imat = static_cast<int>(size);
    mp.matcase = nrow == ncol ? 1 : 2;
    plan.plan = mp.matcase;
    publishPlan(st, plan);
    if (mp.matcase == 1) return;
  } else if (nrow == ncol) {
    plan.plan = 3;
    plan.colsblk = static_cast<int>(std::min<long>(iresrv / (2L * nrow), imx1 / nrow));
    if (plan.colsblk <= 0) insufficient();
    mp.matcase = 3;
    mp.colsblk = plan.colsblk;
    splitColumns(nrow, mp.colsblk, mp.nblocks, mp.colslast);
    mp.nblksym = mp.nblocks;
    mp.colssym = mp.colsblk;
    mp.colslsym = mp.colslast;
    mp.imat = mp.colsblk * nrow;
    plan.nblocks = mp.nblocks;
    plan.colslast = mp.colslast;
    publishPlan(st, plan);
    return;
  } else {
    mp.colsblk = ncol > 0 ? iresrv / ncol : 0;
    if (mp.colsblk <= 0) insufficient();
    mp.colsblk = std::min(mp.colsblk, nrow);
    splitColumns(nrow, mp.colsblk, mp.nblocks, mp.colslast);
    plan.nblocks = mp.nblocks;
    plan.colsblk = mp.colsblk;
    plan.colslast = mp.colslast;
    if (imx1 >= static_cast<long>(nrow) * nrow) {
      mp.matcase = 4;
      mp.nblksym = 1;
      mp.colssym = nrow;
      mp.colslsym = nrow;
      mp.imat = nrow * nrow;
    } else {
      mp.matcase = 5;
      mp.colssym = static_cast<int>(std::min<long>(iresrv / (2L * nrow), imx1 / nrow));
      plan.plan = 5;
      plan.colssym = mp.colssym;
      if (mp.colssym <= 0) insufficient();
      splitColumns(nrow, mp.colssym, mp.nblksym, mp.colslsym);
      mp.imat = nrow * mp.colssym;
    }
    plan.plan = mp.matcase;
    plan.nblksym = mp.nblksym;
    plan.colssym = mp.colssym;
    plan.colslsym = mp.colslsym;
    publishPlan(st, plan);
  }
  // Symmetry: ncol must hold a whole number of sections.
  if (nrow <= 0 || ncol % nrow != 0) {
    stopWith(st.listing(), "(28H SYMMETRY ERROR - NROW,NCOL=,2I5)", nrow, ncol);
  }
  buildSymtab(st, ncol / nrow, symflag);
}

}  // namespace zav
