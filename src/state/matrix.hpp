// Matrix storage plan, the matrix area, the symmetry transform, scratch vector.
#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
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

// Entries of the matrix area, allocated and never initialized here: the
// matrix runs to hundreds of megabytes, and zeroing it on one thread before
// the fill threads write it was the largest serial part of the fill. Each
// writer (the fill threads, the file readers) initializes the entries it
// uses, so the pages are first touched by the thread that fills them.
// std::complex<double> is trivially copyable and destructible, so its
// objects live in the allocated storage without a constructor call.
class AreaEntries {
 public:
  AreaEntries() = default;
  // n uninitialized entries, aligned as operator new aligns (16 bytes, as a
  // vector of them was); throws std::bad_alloc when they cannot be had.
  // Fresh pages of the system read as zeros, so a reader that wrongly relies
  // on zeros would pass the tests: the sanitizer build fills the new entries
  // with NaN instead, which such a reader carries into a result or into the
  // fill's refusal of a matrix that is not finite.
  explicit AreaEntries(std::size_t n)
      : p_(n == 0 ? nullptr : static_cast<std::complex<double>*>(::operator new(n * sizeof(std::complex<double>)))),
        n_(n) {
#ifdef ZAV_POISON_MATRIX_AREA
    std::fill_n(p_.get(), n, std::complex<double>(std::numeric_limits<double>::quiet_NaN(), 0.0));
#endif
  }

  std::complex<double>* data() { return p_.get(); }
  const std::complex<double>* data() const { return p_.get(); }
  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  std::complex<double>& operator[](std::size_t i) { return p_[i]; }
  const std::complex<double>& operator[](std::size_t i) const { return p_[i]; }
  std::complex<double>* begin() { return data(); }
  std::complex<double>* end() { return data() + n_; }
  const std::complex<double>* begin() const { return data(); }
  const std::complex<double>* end() const { return data() + n_; }

 private:
  struct Release {
    void operator()(std::complex<double>* p) const { ::operator delete(p); }
  };
  std::unique_ptr<std::complex<double>[], Release> p_;
  std::size_t n_ = 0;
};

// Record `cmb`: the matrix area. cmat[e - 1] is entry e (entries counted from
// 1 as the storage plans count them). The area holds only what has been asked
// for through cmatArea (solve/storage), never more than the capacity in force
// (RunOptions::core, kIresrv by default).
struct Cmb {
  AreaEntries cmat;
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
