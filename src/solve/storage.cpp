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
#include <new>

#include "listing/stop.hpp"
#include "solve/symmetric.hpp"
#include "state/state.hpp"

namespace zav {

std::complex<double>* cmatArea(State& st, long n) {
  const long capacity = st.options.core;
  if (n < 0 || n > capacity) indexFault(n, capacity);
  std::vector<std::complex<double>>& cmat = st.cmb.cmat;
  if (static_cast<long>(cmat.size()) < n) {
    try {
      cmat.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      const int mb = static_cast<int>((n * static_cast<long>(sizeof(std::complex<double>)) + 999999) / 1000000);
      stopWith(st.listing(),
               "(///,10X,'ERROR - CANNOT ALLOCATE THE MATRIX AREA OF',I11,' COMPLEX ENTRIES (',I6,' MB)',/,10X,"
               "'A SMALLER --core VALUE KEEPS LESS OF THE MATRIX IN MEMORY AND THE REST ON FILES')",
               static_cast<int>(n), mb);
    }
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

void fblock(State& st, int nrow, int ncol, int iresrv, int irngf, int symflag) {
  Matpar& mp = st.matpar;
  const long imx1 = static_cast<long>(iresrv) - irngf;
  // The product in 64 bits: a structure of more than 46340 unknowns would
  // overflow 32-bit arithmetic and look as if it fitted.
  const long size = static_cast<long>(nrow) * ncol;
  auto insufficient = [&]() {
    write(st.listing(), "(40H ERROR - INSUFFICIENT STORAGE FOR MATRIX,2I5)", nrow, ncol);
    if (st.options.core != kIresrv) {  // the capacity came from --core
      stopWith(st.listing(),
               "(10X,'THE MATRIX AREA OF',I11,' ENTRIES SET BY --core IS TOO SMALL FOR BLOCKS OF ONE COLUMN')", iresrv);
    }
    throw RunStop{};
  };
  if (size <= imx1 || nrow <= 0) {
    mp.nblocks = 1;
    mp.colsblk = nrow;
    mp.colslast = nrow;
    mp.imat = static_cast<int>(size);
    if (nrow == ncol) {
      mp.matcase = 1;
      return;
    }
    mp.matcase = 2;
  } else if (nrow == ncol) {
    mp.matcase = 3;
    mp.colsblk = static_cast<int>(std::min<long>(iresrv / (2L * nrow), imx1 / nrow));
    if (mp.colsblk <= 0) insufficient();
    mp.colslast = (nrow - 1) % mp.colsblk + 1;
    mp.nblocks = (nrow - 1) / mp.colsblk + 1;
    mp.nblksym = mp.nblocks;
    mp.colssym = mp.colsblk;
    mp.colslsym = mp.colslast;
    mp.imat = mp.colsblk * nrow;
    write(st.listing(),
          "(//35H MATRIX FILE STORAGE -  NO. BLOCKS=,I5,19H COLUMNS PER BLOCK=,I5,23H COLUMNS IN LAST BLOCK=,I5)",
          mp.nblocks, mp.colsblk, mp.colslast);
    return;
  } else {
    mp.colsblk = ncol > 0 ? iresrv / ncol : 0;
    if (mp.colsblk <= 0) insufficient();
    mp.colsblk = std::min(mp.colsblk, nrow);
    mp.colslast = (nrow - 1) % mp.colsblk + 1;
    mp.nblocks = (nrow - 1) / mp.colsblk + 1;
    write(st.listing(),
          "(//35H MATRIX FILE STORAGE -  NO. BLOCKS=,I5,19H COLUMNS PER BLOCK=,I5,23H COLUMNS IN LAST BLOCK=,I5)",
          mp.nblocks, mp.colsblk, mp.colslast);
    if (imx1 >= static_cast<long>(nrow) * nrow) {
      mp.matcase = 4;
      mp.nblksym = 1;
      mp.colssym = nrow;
      mp.colslsym = nrow;
      mp.imat = nrow * nrow;
      write(st.listing(), "(25H SUBMATRICIES FIT IN CORE)");
    } else {
      mp.matcase = 5;
      mp.colssym = static_cast<int>(std::min<long>(iresrv / (2L * nrow), imx1 / nrow));
      if (mp.colssym <= 0) insufficient();
      mp.colslsym = (nrow - 1) % mp.colssym + 1;
      mp.nblksym = (nrow - 1) / mp.colssym + 1;
      write(st.listing(),
            "(38H SUBMATRIX PARTITIONING -  NO. BLOCKS=,I5,19H COLUMNS PER BLOCK=,I5,23H COLUMNS IN LAST BLOCK=,I5)",
            mp.nblksym, mp.colssym, mp.colslsym);
      mp.imat = nrow * mp.colssym;
    }
  }
  // Symmetry: ncol must hold a whole number of sections.
  if (nrow <= 0 || ncol % nrow != 0) {
    stopWith(st.listing(), "(28H SYMMETRY ERROR - NROW,NCOL=,2I5)", nrow, ncol);
  }
  buildSymtab(st, ncol / nrow, symflag);
}

}  // namespace zav
