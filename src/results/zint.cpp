#include "results/zint.hpp"

#include <cmath>

#include "state/numbers.hpp"

namespace zav {

namespace {

// Phase polynomial of the asymptotic Kelvin functions, argument u = +-8/x.
cx theta(double u) {
  return cx(u * (0.0110486 + u * (0.0 + u * (-9.06e-5 + u * (-2.52e-5 + u * (-3.4e-6 + 6e-7 * u))))),
            -0.3926991 + u * (-0.0110485 + u * (-9.765e-4 + u * (-9.01e-5 + u * (0.0 + u * (5.1e-6 + 1.9e-6 * u))))));
}

// Derivative factor of the asymptotic Kelvin functions, argument u = +-8/x.
cx phi(double u) {
  return cx(0.7071068 + u * (-0.0625001 + u * (-0.0013813 + u * (5e-7 + u * (3.46e-5 + u * (1.17e-5 + 1.6e-6 * u))))),
            0.7071068 + u * (-1e-7 + u * (0.0013811 + u * (2.452e-4 + u * (3.38e-5 + u * (-2.4e-6 - 3.2e-6 * u))))));
}

}  // namespace

cx zint(double sigl, double rolam) {
  const double x = std::sqrt(2368.705 * sigl) * rolam;
  cx br2;
  if (x > 110.0) {
    br2 = cx(0.70710678, -0.70710678);
  } else if (x <= 8.0) {
    // Power series of ber, bei and their derivatives in b = (x/8)^2, c = b^2.
    const double b = (x / 8.0) * (x / 8.0);
    const double c = b * b;
    const double ber =
        1.0 + c * (-64.0 + c * (113.77778 + c * (-32.363456 +
                                                 c * (2.641914 + c * (-0.08349609 + c * (0.00122552 - 9.01e-6 * c))))));
    const double bei =
        b * (16.0 + c * (-113.77778 +
                         c * (72.817777 + c * (-10.567658 + c * (0.52185615 + c * (-0.01103667 + 1.1346e-4 * c))))));
    const double berp =
        x * b *
        (-4.0 +
         c * (14.222222 + c * (-6.0681481 + c * (0.66047849 + c * (-0.02609253 + c * (4.5957e-4 - 3.94e-6 * c))))));
    const double beip =
        x * (0.5 + c * (-10.666667 +
                        c * (11.377778 + c * (-2.3116751 + c * (0.14677204 + c * (-0.00379386 + 4.609e-5 * c))))));
    br2 = cx(ber, bei) / cx(berp, beip);
  } else {
    // Asymptotic form: f is the ber + j bei part, g the ker-related part.
    const double y = 8.0 / x;
    const double d = 0.70710678 * x;
    const cx f = std::exp(theta(y) + d + cx(0.0, d)) / std::sqrt(6.2831853 * x);
    const cx g = cx(0.0, std::sqrt(1.5707963 / x)) * std::exp(theta(-y) - d - cx(0.0, d)) *
                 0.31830989161357204;  // 1 / 3.1415926
    br2 = (f + g) / (f * phi(y) - g * phi(-y));
  }
  return cx(0.0, std::sqrt(60.0 / sigl)) * br2 / rolam;
}

}  // namespace zav
