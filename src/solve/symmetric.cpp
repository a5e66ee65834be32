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
#include "solve/lu.hpp"
#include "solve/storage.hpp"
#include "state/state.hpp"

namespace zav {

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
        t[i][j] = std::complex<double>(std::cos(phi), std::sin(phi));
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

void factrs(State& st, int np, int nrow, std::complex<double>* a, int* ip, int*, int, int, int, int) {
  if (np <= 0) return;
  if (st.matpar.matcase >= 3) fileStorageStop(st, np, nrow);
  const int nop = nrow / np;
  for (int k = 1; k <= nop; ++k) {
    const long off = static_cast<long>(k - 1) * np;
    factr(st, np, a + off, ip + off, nrow);
  }
}

namespace {

// Forward (to modes) or inverse (to sections) transform of one vector in the
// section-grouped order. The forward transform uses the conjugate of symtab
// and scales by fnorm = 1/nop; the inverse neither.
void transform(const Smat& sm, std::complex<double>* b, int npeq, int nop, bool forward) {
  const auto& t = sm.symtab;
  const double fnorm = 1.0 / nop;
  std::complex<double> v[kMaxSections + 1];
  for (int i = 1; i <= npeq; ++i) {
    for (int k = 1; k <= nop; ++k) v[k] = b[i - 1 + static_cast<long>(k - 1) * npeq];
    std::complex<double> s = v[1];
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
void regroup(Scratm& sc, std::complex<double>* b, int neq, int nop, int np, int n, int mp, bool toSections) {
  if (neq > kMaxScratch) indexFault(neq, kMaxScratch);
  std::complex<double>* y = sc.scrvec.data1();  // y[q - 1] = y(q)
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

void solves(State& st, const std::complex<double>* a, const int* ip, std::complex<double>* b, int neq, int nrh, int np,
            int n, int mp, int m, int, int) {
  const int npeq = np + 2 * mp;
  if (npeq <= 0 || neq <= 0) return;
  const int nop = neq / npeq;
  if (st.matpar.matcase >= 3) fileStorageStop(st, npeq, neq);
  const int nrow = neq;  // leading dimension of the in-core stored matrix
  if (nop > 1) {
    for (int c = 0; c < nrh; ++c) {
      std::complex<double>* bc = b + static_cast<long>(c) * neq;
      if (n != 0 && m != 0) regroup(st.scratm, bc, neq, nop, np, n, mp, true);
      transform(st.smat, bc, npeq, nop, true);
    }
  }
  for (int k = 1; k <= nop; ++k) {
    const long ia = static_cast<long>(k - 1) * npeq;  // offset of the mode's first entry
    for (int c = 0; c < nrh; ++c) {
      solve(st, npeq, a + ia, ip + ia, b + static_cast<long>(c) * neq + ia, nrow);
    }
  }
  if (nop > 1) {
    for (int c = 0; c < nrh; ++c) {
      std::complex<double>* bc = b + static_cast<long>(c) * neq;
      transform(st.smat, bc, npeq, nop, false);
      if (n != 0 && m != 0) regroup(st.scratm, bc, neq, nop, np, n, mp, false);
    }
  }
}

}  // namespace zav
