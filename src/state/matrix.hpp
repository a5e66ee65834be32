// Matrix storage plan, the matrix area, the symmetry transform, scratch vector.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "state/arrays.hpp"
#include "state/options.hpp"  // kIresrv

namespace zav {

inline constexpr int kMaxScratch = 60000;  // entries of the scratch vector scrvec
inline constexpr int kMaxSections = 16;    // order of the symmetry transform

// Record `matpar`: the storage plan of the interaction matrix, set by fblock
// once per structure (and by the NGF block set-up for the NGF sections).
struct Matpar {
  // 1 in core, no symmetry; 2 in core, symmetry; 3 on files, no symmetry;
  // 4 on files, symmetry, each mode matrix fits in core; 5 on files,
  // symmetry, mode matrices factored blockwise.
  int matcase = 0;
  int nblocks = 0;   // blocks of the stored matrix (1 in core)
  int colsblk = 0;   // stored columns per block
  int colslast = 0;  // stored columns in the last block
  int nblksym = 0;   // blocks of one matrix factored blockwise (cases 3 and 5)
  int colssym = 0;   // stored columns per such block
  int colslsym = 0;  // stored columns in its last block
  // Matrix entries held in core during the fill; 0 until the storage is
  // planned (the run driver calls fblock only while it is 0).
  int imat = 0;
  // Storage plan of the numerical Green's function sections.
  int icasx = 0;     // storage case of the new sections (0 without an NGF file, else 1..4)
  int nblkbx = 0;    // B by blocks of rows: number of blocks
  int rowsbx = 0;    //   rows per block
  int rowslbx = 0;   //   rows in the last block
  int nblkbl = 0;    // B by blocks of columns, C and D by blocks of rows: number of blocks
  int rcblkbl = 0;   //   rows or columns per block
  int rclastbl = 0;  //   in the last block
};

// Record `cmb`: the matrix area. cmat[e - 1] is entry e (entries counted from
// 1 as the storage plans count them). The area holds only what has been asked
// for through cmatArea (solve/storage), never more than the capacity in force
// (RunOptions::core, kIresrv by default).
struct Cmb {
  std::vector<std::complex<double>> cmat;
};

// Record `smat`: symtab[k][l] couples mode k and section l, k, l = 1..nop.
// Rotational symmetry: exp(i (k-1)(l-1) 2 pi / nop) for k, l >= 2 (row and
// column 1 unused); plane symmetry: the nested +-1 pattern, row and column 1
// included.
struct Smat {
  Arr1<Arr1<std::complex<double>, kMaxSections>, kMaxSections> symtab;
};

// Record `scratm`: scratch storage used within single operations only.
struct Scratm {
  // Work column of the factorization and solve, copy of a right-hand side
  // during the symmetry transforms: entries 1..kMaxScratch.
  Arr1<std::complex<double>, kMaxScratch> scrvec;
  // Multipliers of one panel of the in-core factorization, rows reordered
  // by the panel's later interchanges (see factr); grown on demand.
  std::vector<double> lpanel;
  // The same for the panel factored ahead while lpanel's steps are applied.
  std::vector<double> lahead;
  // true: the factorization and solve use their portable vector code even
  // where the processor offers AVX (both give the same results; the tests
  // run both).
  bool portableKernels = false;
};

}  // namespace zav
