// Constants shared by every subsystem and the small numeric helpers.
//
// Several constants are single-precision literals widened to double; they
// are written here with the exact widened value and used nowhere else.
#pragma once

#include <cmath>
#include <complex>

namespace zav {

using cx = std::complex<double>;  // the complex type of every computation

// Whether both parts of z are finite.
inline bool finite(const cx& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

inline constexpr double kCvel = 299.79998779296875;        // 299.8 (single): wavelength = kCvel / MHz
inline constexpr double kCondFactor = 59.959999084472656;  // 59.96 (single): sigma to Im(eps)
inline constexpr double kEta0 = 376.7300109863281;         // 376.73 (single): free-space impedance
inline constexpr double kTwoPi = 6.283185308;
inline constexpr double kFourPi = 12.566370616;
inline constexpr double kPi = 3.141592654;
inline constexpr double kHalfPi = 1.570796327;
inline constexpr double kSixth = 0.1666666667;
inline constexpr double kThird = 0.3333333333333333;  // 1/3 in double precision
inline constexpr double kDegToRad = 0.01745329252;
inline constexpr double kRadToDeg = 57.29577951;
inline constexpr double kDbFloor = -999.989990234375;  // -999.99 (single)

// Arc tangent of y/x in radians, in the right quadrant; 0 for y = x = 0.
double atgn2(double y, double x);
// Phase of z in degrees.
double cang(std::complex<double> z);
// 10 log10 x and 20 log10 x; kDbFloor when x < 1e-20.
double db10(double x);
double db20(double x);

// Convergence test of the step-doubling integrations: the relative
// difference of two complex estimates (f2 the more refined). den = max(|f2r|,
// |f2i|, dmin); tr = |(f1r - f2r) / den|, ti likewise; both 0 when den < 1e-37.
void test(double f1r, double f2r, double& tr, double f1i, double f2i, double& ti, double dmin);

// Processor time of the process in seconds.
double cpuSeconds();

}  // namespace zav
