// buildSymtab, factrs and solves: the section-by-section solution of
// symmetric structures.
//
// With nop sections the matrix of a rotationally symmetric structure is
// block-circulant and that of a structure with symmetry planes is built of
// nested symmetric halves; symtab maps section values to mode values
// (a discrete Fourier transform over the sections, or the nested +-1
// pattern), splitting the system into nop independent mode systems of order
// npeq.
#include "solve/symmetric.hpp"

#include <cmath>

#include "listing/stop.hpp"
#include "solve/distributed.hpp"
#include "solve/lu.hpp"
#include "solve/matrix_files.hpp"
#include "solve/out_of_core.hpp"
#include "solve/storage.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// Cases 4 and 5: the stored columns of the filled matrix on u1 (blocks of
// colsblk columns of nrow entries) regrouped by mode on u2: for mode 1, 2,
// ..., one record of np entries per stored column, its rows of that mode.
void regroupByMode(State& st, cx* a, int np, int nrow, int nop, int u1, int u2) {
  const Matpar& mp = st.matpar;
  const long blk = static_cast<long>(mp.colsblk) * nrow;
  rewindUnit(st, u2);
  for (int k = 1; k <= nop; ++k) {
    rewindUnit(st, u1);
    for (int l = 1; l <= mp.nblocks; ++l) {
      // A single block is read once and serves every mode.
      if (mp.nblocks > 1 || k == 1) blckin(st, a, u1, 1, 2 * blk, 1, 602);
      const int cols = l == mp.nblocks ? mp.colslast : mp.colsblk;
      for (int c = 1; c <= cols; ++c) {
        writeRecord(st, u2, a + static_cast<long>(c - 1) * nrow + static_cast<long>(k - 1) * np, np);
      }
    }
  }
  rewindUnit(st, u1);
  rewindUnit(st, u2);
}

// Reads the next n records of np entries from unit u into consecutive
// columns of a.
void readColumns(State& st, cx* a, int np, int n, int u) {
  for (int c = 1; c <= n; ++c) {
    const long at = static_cast<long>(c - 1) * np;
    blckin(st, a, u, 2 * at + 1, 2 * (at + np), 1, 602);
  }
}

// Case 4: each mode matrix read from u2 into memory, factored, and written
// to u3 as one record of np * np entries.
void factorModesInCore(State& st, cx* a, int np, int nop, int* ip, int u2, int u3) {
  rewindUnit(st, u3);
  for (int k = 1; k <= nop; ++k) {
    readColumns(st, a, np, np, u2);
    factr(st, np, a, ip + static_cast<long>(k - 1) * np, np);
    writeRecord(st, u3, a, static_cast<long>(np) * np);
  }
  rewindUnit(st, u2);
  rewindUnit(st, u3);
}

// Case 5: the mode matrices from u2 written to u1 in blocks of colssym
// columns (full-size records), mode after mode, for the blocked LU.
void blockModes(State& st, cx* a, int np, int nop, int u1, int u2) {
  const Matpar& mp = st.matpar;
  for (int k = 1; k <= nop; ++k) {
    for (int l = 1; l <= mp.nblksym; ++l) {
      readColumns(st, a, np, l == mp.nblksym ? mp.colslsym : mp.colssym, u2);
      blckot(st, a, u1, 1, 2L * mp.colssym * np);
    }
  }
  rewindUnit(st, u1);
}

}  // namespace

void buildSymtab(State& st, int nop, int symflag) {
  auto& t = st.smat.symtab;
  if (nop > kMaxSections) {
    stopWith(st.listing(), "(45H SYMMETRY ERROR - MORE THAN 16 SECTIONS, NOP=,I5)", nop);
  }
  if (symflag < 1) {
    // Rotation: exp(i phi), phi = (j-1) ((i-1) (2 pi / nop)), for i, j >= 2.
    for (int i = 2; i <= nop; ++i) {
      for (int j = i; j <= nop; ++j) {
        const double phi = static_cast<double>(j - 1) * (static_cast<double>(i - 1) * (6.2831853072 / nop));
        t[i][j] = cx(std::cos(phi), std::sin(phi));
        t[j][i] = t[i][j];
      }
    }
    return;
  }
  // Planes: [[1, 1], [1, -1]] nested once per plane.
  if (nop != 2 && nop != 4 && nop != 8) {
    stopWith(st.listing(), "(63H SYMMETRY ERROR - PLANE SYMMETRY NEEDS 2, 4 OR 8 SECTIONS, NOP=,I5)", nop);
  }
  t[1][1] = 1.0;
  for (int s = 1; s < nop; s *= 2) {
    for (int i = 1; i <= s; ++i) {
      for (int j = 1; j <= s; ++j) {
        t[i + s][j] = t[i][j];
        t[i][j + s] = t[i][j];
        t[i + s][j + s] = -t[i][j];
      }
    }
  }
}

void factrs(State& st, int np, int nrow, cx* a, int* ip, int* ix, int u1, int u2, int u3, int u4) {
  if (np <= 0) return;
  const Matpar& mp = st.matpar;
  const int nop = nrow / np;
  switch (mp.matcase) {
    case 3:
      facio(st, a, nrow, 1, ix, u1, u2, u3, u4);
      lunscr(st, a, nrow, 1, ip, ix, u2, u3, u4);
      return;
    case 4:
    case 5:
      regroupByMode(st, a, np, nrow, nop, u1, u2);
      if (mp.matcase == 4) {
        factorModesInCore(st, a, np, nop, ip, u2, u3);
      } else {
        blockModes(st, a, np, nop, u1, u2);
        facio(st, a, np, nop, ix, u1, u2, u3, u4);
        lunscr(st, a, np, nop, ip, ix, u2, u3, u4);
      }
      return;
    default:
      factrModes(st, nop, np, a, ip, nrow);
  }
}

namespace {

// Forward (to modes) or inverse (to sections) transform of one vector in the
// section-grouped order. The forward transform uses the conjugate of symtab
// and scales by fnorm = 1/nop; the inverse neither.
void transform(const Smat& sm, cx* b, int npeq, int nop, bool forward) {
  const auto& t = sm.symtab;
  const double fnorm = 1.0 / nop;
  cx v[kMaxSections + 1];
  for (int i = 1; i <= npeq; ++i) {
    for (int k = 1; k <= nop; ++k) v[k] = b[i - 1 + static_cast<long>(k - 1) * npeq];
    cx s = v[1];
    for (int l = 2; l <= nop; ++l) s = s + v[l];
    b[i - 1] = forward ? fnorm * s : s;
    for (int k = 2; k <= nop; ++k) {
      s = v[1];
      for (int l = 2; l <= nop; ++l) s = s + v[l] * (forward ? std::conj(t[k][l]) : t[k][l]);
      b[i - 1 + static_cast<long>(k - 1) * npeq] = forward ? fnorm * s : s;
    }
  }
}

// Regroups b from the structure order (all segments, then all patches) to
// sections of np segment entries and 2 mp patch entries each, or back.
void regroup(Scratm& sc, cx* b, int neq, int nop, int np, int n, int mp, bool toSections) {
  if (neq > kMaxScratch) indexFault(neq, kMaxScratch);
  cx* y = sc.scrvec.data1();  // y[q - 1] = y(q)
  for (int q = 0; q < neq; ++q) y[q] = b[q];
  int j = np;
  int ia = np;
  int ib = n;
  for (int k = 1; k <= nop; ++k) {
    if (k > 1) {
      for (int q = 0; q < np; ++q) {
        ++ia;
        ++j;
        if (toSections)
          b[j - 1] = y[ia - 1];
        else
          b[ia - 1] = y[j - 1];
      }
    }
    if (k < nop) {
      for (int q = 0; q < 2 * mp; ++q) {
        ++ib;
        ++j;
        if (toSections)
          b[j - 1] = y[ib - 1];
        else
          b[ib - 1] = y[j - 1];
      }
    }
  }
}

}  // namespace

void solves(State& st, const cx* a, const int* ip, cx* b, int neq, int nrh, int np, int n, int mp, int m, int f1,
            int f2) {
  const int npeq = np + 2 * mp;
  if (npeq <= 0 || neq <= 0) return;
  const int nop = neq / npeq;
  const int matcase = st.matpar.matcase;
  const bool onFiles = matcase >= 3;
  const bool blocked = matcase == 3 || matcase == 5;
  // Leading dimension of the mode matrix solved in memory.
  const int nrow = matcase == 4 ? npeq : neq;
  if (nop > 1) {
    for (int c = 0; c < nrh; ++c) {
      cx* bc = b + static_cast<long>(c) * neq;
      if (n != 0 && m != 0) regroup(st.scratm, bc, neq, nop, np, n, mp, true);
      transform(st.smat, bc, npeq, nop, true);
    }
  }
  if (onFiles) {
    rewindUnit(st, f1);
    rewindUnit(st, f2);
  }
  // On files the factors are read into the start of the matrix area, which
  // the plan sized for a block (cases 3 and 5) or a mode matrix (case 4).
  cx* area = nullptr;
  if (blocked) area = cmatArea(st, static_cast<long>(st.matpar.colssym) * npeq);
  if (matcase == 4) area = cmatArea(st, static_cast<long>(npeq) * npeq);
  if (!onFiles) {
    // The mode matrices are the stored rows of mode k, one below the other.
    if (MatrixTeam* team = matrixTeam(st)) {
      team->solve(st, neq, npeq, b, neq, nrh);
    } else {
      solveModes(st, nop, npeq, a, ip, b, neq, nrh, nrow);
    }
  } else {
    for (int k = 1; k <= nop; ++k) {
      const long ia = static_cast<long>(k - 1) * npeq;  // offset of the mode's first entry
      if (blocked) {
        ltsolv(st, area, npeq, ip + ia, b + ia, neq, nrh, f1, f2);
        continue;
      }
      blckin(st, area, f1, 1, 2L * npeq * npeq, 1, 121);  // the factored mode matrix (case 4)
      solveMany(st, npeq, area, ip + ia, b + ia, neq, nrh, nrow);
    }
  }
  if (nop > 1) {
    for (int c = 0; c < nrh; ++c) {
      cx* bc = b + static_cast<long>(c) * neq;
      transform(st.smat, bc, npeq, nop, false);
      if (n != 0 && m != 0) regroup(st.scratm, bc, neq, nop, np, n, mp, false);
    }
  }
}

}  // namespace zav
