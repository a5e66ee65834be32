# Finds Debian's threaded OpenBLAS (libopenblas-pthread-dev): the shared
# library ZAV_THREADED_OPENBLAS, which src/solve/blas.cpp opens at run time
# with one BLAS thread (it says why), and its cblas.h in ZAV_CBLAS_INCLUDE.
# The library is not linked: linked, it would start its threads when the
# program is loaded, before anything could set their number.
find_library(ZAV_THREADED_OPENBLAS NAMES libopenblas.so.0 openblas
             PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-pthread /usr/lib/openblas-pthread
             NO_DEFAULT_PATH)
if(NOT ZAV_THREADED_OPENBLAS)
  message(FATAL_ERROR "Debian's threaded OpenBLAS is missing: scripts/deps installs libopenblas-pthread-dev")
endif()
find_path(ZAV_CBLAS_INCLUDE cblas.h
          PATHS /usr/include/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-pthread /usr/include/openblas-pthread
          NO_DEFAULT_PATH REQUIRED)
