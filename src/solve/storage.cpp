// fblock: the storage plan of the interaction matrix.
//
// The stored matrix has nrow stored columns (the equations of one symmetric
// section, all equations without symmetry) of ncol entries. It is held in
// core when nrow * ncol entries fit in the part of the matrix area that is
// not reserved for a numerical Green's function file; otherwise the plan
// splits it into blocks of stored columns for the file storage cases 3 to 5.
//
// The file storage cases (the blocked factorization on matrix files) are not
// built yet: their plan is computed and listed, then the run stops with
// fileStorageStop. Everything in core (cases 1 and 2) is complete.
#include "solve/storage.hpp"

#include <algorithm>

#include "listing/stop.hpp"
#include "solve/symmetric.hpp"
#include "state/state.hpp"

namespace zav {

void fileStorageStop(State& st, int nrow, int ncol) {
  stopWith(st.listing(), "(55H ERROR - MATRIX FILE STORAGE NOT AVAILABLE - NROW,NCOL=,2I5)", nrow, ncol);
}

void fblock(State& st, int nrow, int ncol, int iresrv, int irngf, int symflag) {
  Matpar& mp = st.matpar;
  const long imx1 = static_cast<long>(iresrv) - irngf;
  // The product in 64 bits: a structure of more than 46340 unknowns would
  // overflow 32-bit arithmetic and look as if it fitted.
  const long size = static_cast<long>(nrow) * ncol;
  auto insufficient = [&]() {
    stopWith(st.listing(), "(40H ERROR - INSUFFICIENT STORAGE FOR MATRIX,2I5)", nrow, ncol);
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
    fileStorageStop(st, nrow, ncol);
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
  if (mp.matcase >= 3) fileStorageStop(st, nrow, ncol);
}

}  // namespace zav
