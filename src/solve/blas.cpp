#include "solve/blas.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zav::blas {
namespace {

struct Library {
  decltype(&cblas_zgemm) zgemm;
  decltype(&cblas_ztrsm) ztrsm;
};

void* symbol(void* handle, const char* name) {
  void* p = dlsym(handle, name);
  if (p == nullptr) throw std::runtime_error(std::string("the BLAS ") + ZAV_OPENBLAS_PATH + " has no " + name);
  return p;
}

// Opens the library with one BLAS thread. A process that has it loaded
// already (NumPy loads the same OpenBLAS into a Python process, with its own
// thread count) gets a copy of its own in a new link namespace, which reads
// the one thread when it starts: a threaded BLAS under the pool's tiles
// gives other last bits.
void* openLibrary() {
  setenv("OPENBLAS_NUM_THREADS", "1", 1);
  if (void* loaded = dlopen(ZAV_OPENBLAS_PATH, RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(loaded);
    void* own = dlmopen(LM_ID_NEWLM, ZAV_OPENBLAS_PATH, RTLD_NOW | RTLD_LOCAL);
    if (own == nullptr) throw std::runtime_error(std::string("cannot open a copy of the BLAS: ") + dlerror());
    return own;
  }
  return dlopen(ZAV_OPENBLAS_PATH, RTLD_NOW | RTLD_LOCAL);
}

// The library, opened once for the process (a read-only table of two
// functions once made; the first caller makes it, the others wait).
const Library& library() {
  static const Library lib = [] {
    void* h = openLibrary();
    if (h == nullptr) throw std::runtime_error(std::string("cannot open the BLAS: ") + dlerror());
    return Library{reinterpret_cast<decltype(&cblas_zgemm)>(symbol(h, "cblas_zgemm")),
                   reinterpret_cast<decltype(&cblas_ztrsm)>(symbol(h, "cblas_ztrsm"))};
  }();
  return lib;
}

}  // namespace

void zgemm(CBLAS_ORDER order, CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, blasint m, blasint n, blasint k,
           const void* alpha, const void* a, blasint lda, const void* b, blasint ldb, const void* beta, void* c,
           blasint ldc) {
  library().zgemm(order, ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void ztrsm(CBLAS_ORDER order, CBLAS_SIDE side, CBLAS_UPLO uplo, CBLAS_TRANSPOSE ta, CBLAS_DIAG diag, blasint m,
           blasint n, const void* alpha, const void* a, blasint lda, void* b, blasint ldb) {
  library().ztrsm(order, side, uplo, ta, diag, m, n, alpha, a, lda, b, ldb);
}

}  // namespace zav::blas
