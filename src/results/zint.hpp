// Internal impedance of a round wire of finite conductivity (skin effect).
#pragma once

#include <complex>

namespace zav {

// Internal impedance per unit length, in ohms per wavelength, of a wire of
// circular cross-section:
//   zint = j sqrt(60 / sigl) (ber x + j bei x) / (ber' x + j bei' x) / rolam,
//   x = sqrt(2368.705 sigl) rolam,
// sigl: conductivity (S/m) times the wavelength (m), so in siemens;
// rolam: wire radius in wavelengths. The Kelvin-function ratio comes from a
// power series for x <= 8, an asymptotic form for 8 < x <= 110 and its limit
// (1 - j) / sqrt(2) beyond.
std::complex<double> zint(double sigl, double rolam);

}  // namespace zav
