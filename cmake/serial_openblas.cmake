# Finds Debian's serial OpenBLAS (libopenblas-serial-dev) as
# ZAV_OPENBLAS_LIBRARY, its cblas.h in ZAV_CBLAS_INCLUDE. Its folder is not on the loader's default path, so
# the programs built here carry it as their run path (CMake adds it to the
# build tree's; CMAKE_INSTALL_RPATH to the installed program's).
find_library(ZAV_OPENBLAS_LIBRARY NAMES openblas
             PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-serial /usr/lib/openblas-serial
             NO_DEFAULT_PATH)
if(NOT ZAV_OPENBLAS_LIBRARY)
  message(FATAL_ERROR "Debian's serial OpenBLAS is missing: scripts/deps installs libopenblas-serial-dev")
endif()
find_path(ZAV_CBLAS_INCLUDE cblas.h
          PATHS /usr/include/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-serial /usr/include/openblas-serial
          NO_DEFAULT_PATH REQUIRED)
get_filename_component(ZAV_OPENBLAS_DIR ${ZAV_OPENBLAS_LIBRARY} DIRECTORY)
list(APPEND CMAKE_INSTALL_RPATH ${ZAV_OPENBLAS_DIR})
