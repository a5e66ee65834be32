#include "results/zint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "state/numbers.hpp"

namespace zav {
namespace {

#if defined(__SIZEOF_FLOAT128__)
using Wide = __float128;  // about 34 decimal digits
#else
using Wide = long double;
#endif

// (ber x + j bei x) / (ber' x + j bei' x) from the defining power series
//   ber x + j bei x = sum_n j^n (x/2)^(2n) / (n!)^2,
// summed term by term in extended precision. The terms grow to about
// exp(x) / sqrt(2 pi x) while the sum is about exp(x / sqrt 2), so the
// extra precision keeps the reference good to better than 1e-12 up to x = 110.
cx kelvinRatio(double xd) {
  const Wide x = xd;
  const Wide q = (x / 2) * (x / 2);
  Wide t = 1;  // (x/2)^(2n) / (n!)^2
  Wide fr = 1, fi = 0, dr = 0, di = 0;
  for (int n = 1; n < 400; ++n) {
    t = t * q / (Wide(n) * Wide(n));
    const Wide dt = t * Wide(2 * n) / x;  // derivative of the term
    switch (n % 4) {
      case 0:
        fr += t;
        dr += dt;
        break;
      case 1:
        fi += t;
        di += dt;
        break;
      case 2:
        fr -= t;
        dr -= dt;
        break;
      default:
        fi -= t;
        di -= dt;
        break;
    }
    if (n > 10 && t < Wide(1e-40)) break;
  }
  return cx(static_cast<double>(fr), static_cast<double>(fi)) / cx(static_cast<double>(dr), static_cast<double>(di));
}

// Conductivity times wavelength that gives the argument x for radius rolam.
double siglFor(double x, double rolam) { return (x / rolam) * (x / rolam) / 2368.705; }

// The Kelvin-function ratio inside zint against the independent series, on
// both sides of the series/asymptotic switch at x = 8 and up to the switch
// to the limit at x = 110. The series and asymptotic coefficients carry
// about eight digits: the worst case, near x = 8, is about 2e-7.
TEST(Zint, KelvinRatioAgainstSeries) {
  const double rolam = 1.0e-3;
  for (double x : {0.05, 0.7, 2.0, 4.5, 7.0, 7.99, 8.0, 8.01, 9.0, 12.0, 25.0, 60.0, 109.9}) {
    const double sigl = siglFor(x, rolam);
    const cx ratio = kelvinRatio(x);
    const cx want = cx(0.0, std::sqrt(60.0 / sigl)) * ratio / rolam;
    const cx got = zint(sigl, rolam);
    EXPECT_LT(std::abs(got - want) / std::abs(want), 4.0e-7) << "x = " << x << " got " << got << " want " << want;
    // The reactive part is small for small x: check it on its own scale.
    EXPECT_LT(std::abs(got.imag() - want.imag()) / std::abs(want.imag()), 4.0e-7) << "x = " << x;
  }
}

// Beyond x = 110 the ratio is its limit (1 - j) / sqrt 2. The exact ratio
// there is e^(-j pi/4) (1 + 1 / (2 z) + ...) with z = x e^(j pi/4), so it
// differs from the limit by about 1 / (2 x).
TEST(Zint, LargeArgumentLimit) {
  const double rolam = 1.0e-3;
  for (double x : {110.01, 150.0, 1.0e4}) {
    const double sigl = siglFor(x, rolam);
    const cx got = zint(sigl, rolam);
    const double s = std::sqrt(60.0 / sigl) / rolam;
    EXPECT_DOUBLE_EQ(got.real(), s * 0.70710678) << x;
    EXPECT_DOUBLE_EQ(got.imag(), s * 0.70710678) << x;
  }
  const double x = 110.01;
  const cx ratio = kelvinRatio(x);
  const double dev = std::abs(ratio - cx(0.70710678, -0.70710678));
  EXPECT_GT(dev, 0.95 / (2.0 * x));
  EXPECT_LT(dev, 1.05 / (2.0 * x));
}

// Physical limits, computed from the wire alone in SI units and converted to
// ohms per metre. The constants 60 and 2368.705 of zint stand for a light
// speed of 3e8 m/s while the wavelength is 299.8 / MHz, which puts zint about
// 3e-4 above these formulas at high frequency (1.00033 = sqrt(300 / 299.8)).
TEST(Zint, DirectCurrentAndSkinEffectLimits) {
  const double pi = 3.14159265358979;
  const double sigma = 5.8e7;  // copper
  const double mu0 = 4.0e-7 * pi;
  {
    // 1 kHz on a 0.5 mm wire: x = a sqrt(omega mu0 sigma) = 0.34; the
    // low-frequency expansion is R = Rdc (1 + x^4 / 192), X = Rdc x^2 / 8.
    const double mhz = 0.001, a = 0.5e-3;
    const double lam = 299.8 / mhz;
    const cx z = zint(sigma * lam, a / lam) / lam;
    const double rdc = 1.0 / (pi * a * a * sigma);
    const double x = a * std::sqrt(2.0 * pi * mhz * 1e6 * mu0 * sigma);
    EXPECT_NEAR(z.real(), rdc * (1.0 + x * x * x * x / 192.0), 2e-5 * rdc);
    EXPECT_NEAR(z.imag(), rdc * x * x / 8.0, 2e-3 * rdc * x * x / 8.0);
  }
  {
    // 100 MHz on a 5 mm wire (x = 1070): R = X = Rs / (2 pi a),
    // Rs = sqrt(omega mu0 / (2 sigma)).
    const double mhz = 100.0, a = 5.0e-3;
    const double lam = 299.8 / mhz;
    const cx z = zint(sigma * lam, a / lam) / lam;
    const double rs = std::sqrt(2.0 * pi * mhz * 1e6 * mu0 / (2.0 * sigma)) / (2.0 * pi * a);
    EXPECT_NEAR(z.real(), rs * 1.00033, 2e-5 * rs);
    EXPECT_NEAR(z.imag(), rs * 1.00033, 2e-5 * rs);
  }
}

}  // namespace
}  // namespace zav
