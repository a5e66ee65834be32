// The BLAS of the dense factorization and solves: Debian's threaded
// OpenBLAS, opened at the first call with one BLAS thread.
//
// The program's own pool calls it, one call per tile from several threads
// at once, each call on the calling thread. OpenBLAS reads its thread count
// from the environment when it is loaded and, in its threaded build, starts
// that many threads then, which spin for a while, cost processor time in
// every run and cannot be started under a limit of address space; its
// serial build does not lock its buffers, so calls from several threads at
// once corrupt each other. So the threaded build (which locks them) is
// opened by the library itself, after OPENBLAS_NUM_THREADS is set to 1:
// it then starts no thread at all. Its path is the one the build found.
#pragma once

#include <cblas.h>

namespace zav::blas {

// cblas_zgemm and cblas_ztrsm of that library. A library that cannot be
// opened is a fault of the installation: std::runtime_error naming it.
void zgemm(CBLAS_ORDER order, CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, blasint m, blasint n, blasint k,
           const void* alpha, const void* a, blasint lda, const void* b, blasint ldb, const void* beta, void* c,
           blasint ldc);
void ztrsm(CBLAS_ORDER order, CBLAS_SIDE side, CBLAS_UPLO uplo, CBLAS_TRANSPOSE ta, CBLAS_DIAG diag, blasint m,
           blasint n, const void* alpha, const void* a, blasint lda, void* b, blasint ldb);

}  // namespace zav::blas
