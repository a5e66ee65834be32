#include "progress_line.hpp"

#include <cstdio>
#include <string>

namespace {

// "frequency 3 of 50 (1.5200E+02 MHz): filling the matrix (5000 unknowns)"
std::string describe(const zav::Progress& p) {
  const char* what = p.step == zav::Progress::Step::fill     ? "filling the matrix"
                     : p.step == zav::Progress::Step::factor ? "factoring the matrix"
                                                             : "matrix factored";
  char text[160];
  std::snprintf(text, sizeof text, "frequency %d of %d (%.4E MHz): %s (%d unknowns)", p.frequency, p.frequencies,
                p.freq_mhz, what, p.unknowns);
  return text;
}

}  // namespace

zav::ProgressFunction progressOnErrors(bool lines) {
  if (lines) {
    return [](const zav::Progress& p) {
      if (p.step != zav::Progress::Step::factored)
        std::fprintf(stderr, "zav2d: %s\r\n", describe(p).c_str());  // the error stream's line end
      return true;
    };
  }
  return [](const zav::Progress& p) {
    // Carriage return and erase to the end of the line (ECMA-48 EL).
    if (p.step == zav::Progress::Step::factored) {
      std::fputs("\r\033[K", stderr);
    } else {
      std::fprintf(stderr, "\r\033[Kzav2d: %s", describe(p).c_str());
    }
    std::fflush(stderr);
    return true;
  };
}
