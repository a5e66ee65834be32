// The reference factorization of the benchmarks: zgetrf of Debian's
// threaded OpenBLAS, the library the solver opens (src/solve/blas.cpp),
// opened again here for the LAPACK routines and the thread count (dlopen
// gives the same library). Each timed zgetrf gets its thread count and
// gives it back with set_num_threads(1), so that the solver's own calls
// stay on one BLAS thread.
#pragma once

#include <dlfcn.h>

#include <complex>
#include <cstdio>
#include <cstdlib>

namespace zav::bench {

struct ReferenceLapack {
  using cx = std::complex<double>;
  void (*zgetrf)(const int* m, const int* n, cx* a, const int* lda, int* ipiv, int* info);
  void (*zgetrs)(const char* trans, const int* n, const int* nrhs, const cx* a, const int* lda, const int* ipiv, cx* b,
                 const int* ldb, int* info, std::size_t trans_len);
  void (*zgecon)(const char* norm, const int* n, const cx* a, const int* lda, const double* anorm, double* rcond,
                 cx* work, double* rwork, int* info, std::size_t norm_len);
  void (*ztrmm)(const char* side, const char* uplo, const char* transa, const char* diag, const int* m, const int* n,
                const cx* alpha, const cx* a, const int* lda, cx* b, const int* ldb, std::size_t, std::size_t,
                std::size_t, std::size_t);
  int (*get_num_threads)();
  void (*set_num_threads)(int);
  char* (*get_corename)();
  char* (*get_config)();
};

// The threaded OpenBLAS (ZAV_REFERENCE_OPENBLAS, the path CMake found), opened
// on the first call; a library that cannot be opened ends the benchmark.
inline const ReferenceLapack& referenceLapack() {
  static const ReferenceLapack lapack = [] {
    void* h = dlopen(ZAV_REFERENCE_OPENBLAS, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      std::fprintf(stderr, "cannot open the reference OpenBLAS %s: %s\n", ZAV_REFERENCE_OPENBLAS, dlerror());
      std::exit(2);
    }
    auto sym = [h](const char* name) {
      void* p = dlsym(h, name);
      if (!p) {
        std::fprintf(stderr, "the reference OpenBLAS has no %s\n", name);
        std::exit(2);
      }
      return p;
    };
    ReferenceLapack l;
    l.zgetrf = reinterpret_cast<decltype(l.zgetrf)>(sym("zgetrf_"));
    l.zgetrs = reinterpret_cast<decltype(l.zgetrs)>(sym("zgetrs_"));
    l.zgecon = reinterpret_cast<decltype(l.zgecon)>(sym("zgecon_"));
    l.ztrmm = reinterpret_cast<decltype(l.ztrmm)>(sym("ztrmm_"));
    l.get_num_threads = reinterpret_cast<decltype(l.get_num_threads)>(sym("openblas_get_num_threads"));
    l.set_num_threads = reinterpret_cast<decltype(l.set_num_threads)>(sym("openblas_set_num_threads"));
    l.get_corename = reinterpret_cast<decltype(l.get_corename)>(sym("openblas_get_corename"));
    l.get_config = reinterpret_cast<decltype(l.get_config)>(sym("openblas_get_config"));
    return l;
  }();
  return lapack;
}

}  // namespace zav::bench
