/*
 * Computes the fields of a short current element over lossy ground as sums of direct, image and
 * surface-wave terms. gwave turns the path lengths and heights into reflection coefficients and
 * numerical distances, and calls fbar once per polarization for the attenuation. Nothing is kept
 * between calls, and the State overload needs st.gwav filled beforehand.
 */
#include "ground/ground_wave.hpp"

#include <cmath>

#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

double abs2(cx z) { return z.real() * z.real() + z.imag() * z.imag(); }

}  // namespace

void gwave(const Gwav& gw, cx& erv, cx& ezv, cx& erh, cx& ezh, cx& eph) {
  const cx econ(0.0, -kGwaveEta2);
  const cx u = gw.gw_u;
  const cx u2 = gw.gw_u2;
  const cx x1 = gw.gw_x1;
  const cx x2 = gw.gw_x2;
  // Both lengths are divisors and must be nonzero. sflds drops the direct path with gw_x1 = 0 and
  // gw_r1 = 1, since each direct term carries xr1.
  const double r1 = gw.gw_r1;
  const double r2 = gw.gw_r2;

  // Elevation sines and cosines of the direct and image paths.
  const double sn1 = gw.gw_zd / r1;
  double cs1sq = 1.0 - sn1 * sn1;
  if (cs1sq < 1.0e-20) cs1sq = 1.0e-20;
  const double cs1 = std::sqrt(cs1sq);
  const double sn2 = gw.gw_zi / r2;
  // Straight above the image sn2 = 1 would give zero here, and cs2sq divides p1 and q1.
  double cs2sq = 1.0 - sn2 * sn2;
  if (cs2sq < 1.0e-20) cs2sq = 1.0e-20;
  const double cs2 = std::sqrt(cs2sq);

  // -j k R of the two paths and the near-field factors (1 - 1/K)/K.
  const cx k1(0.0, -kTwoPi * r1);
  const cx k2(0.0, -kTwoPi * r2);
  const cx t1 = 1.0 - u2 * cs2sq;
  const cx t2 = std::sqrt(t1);
  const cx t3 = (1.0 - 1.0 / k1) / k1;
  const cx t4 = (1.0 - 1.0 / k2) / k2;

  // Vertical polarization: reflection coefficient rv, attenuation F.
  const cx p1 = k2 * u2 * t1 / (2.0 * cs2sq);
  const cx rv = (sn2 - u * t2) / (sn2 + u * t2);
  const cx omr = 1.0 - rv;
  const cx f = fbar(4.0 * p1 / (omr * omr));

  // Horizontal polarization: reflection coefficient rh, attenuation G.
  const cx q1 = k2 * t1 / (2.0 * u2 * cs2sq);
  const cx rh = (t2 - u * sn2) / (t2 + u * sn2);
  const cx rhp1 = 1.0 + rh;
  const cx g = fbar(4.0 * q1 / (rhp1 * rhp1));

  const cx xr1 = x1 / r1;
  const cx xr2 = x2 / r2;

  // At grazing incidence sn2 = 0 gives rv = -1 and omr = 2, so with equal paths the first two
  // terms cancel and 2 f is left.
  ezv = econ * (cs1sq * xr1 + rv * cs2sq * xr2 + omr * cs2sq * f * xr2 - 2.0 * u * t2 * sn2 * xr2 / k2 -
                t3 * (1.0 - 3.0 * (sn1 * sn1)) * xr1 - t4 * (1.0 - 3.0 * (sn2 * sn2)) * xr2);

  const cx xx1 = sn1 * cs1 * xr1;
  const cx xx2 = rv * sn2 * cs2 * xr2;
  const cx xx3 = cs2 * omr * u * t2 * f * xr2;
  const cx xx4 = sn2 * cs2 * omr * xr2 / k2;
  const cx xx5 = 3.0 * sn1 * cs1 * t3 * xr1;
  const cx xx6 = 0.5 * cs2 * u * t2 * omr * xr2 / k2;
  const cx xx7 = 3.0 * sn2 * cs2 * t4 * xr2;
  erv = -econ * (xx1 + xx2 - xx3 + xx4 - xx5 + xx6 - xx7);
  // Same terms as erv, with the sign of each image term reversed; xx1 and xx5 belong to the direct
  // path.
  ezh = -econ * (xx1 - xx2 + xx3 - xx4 - xx5 - xx6 + xx7);

  const cx d = 1.0 - u2 * (1.0 + rv) - u2 * omr * f;
  const cx w = f * (u2 * t1 - sn2 * sn2 - 1.0 / k2) + 1.0 / k2;
  erh = econ * (sn1 * sn1 * xr1 - rv * (sn2 * sn2) * xr2 - u2 * t1 * omr * f * xr2 - t3 * (1.0 - 3.0 * cs1sq) * xr1 +
                t4 * (1.0 - 3.0 * cs2sq) * d * xr2 + u2 * cs2sq * omr * (1.0 - 1.0 / k2) * w * xr2);

  eph = -econ * (xr1 - rh * xr2 + (rh + 1.0) * g * xr2 - t3 * xr1 + t4 * d * xr2 + 0.5 * u2 * omr * w * xr2 / k2);
}

void gwave(State& st, cx& erv, cx& ezv, cx& erh, cx& ezh, cx& eph) { gwave(st.gwav, erv, ezv, erh, ezh, eph); }

cx fbar(cx p) {
  const cx j(0.0, 1.0);
  cx z = j * std::sqrt(p);
  const cx zs = z * z;

  if (abs2(z) <= 9.0) {
    // erf(z) sqrt(pi)/2 = sum (-1)^k z^(2k+1) / (k! (2k+1)).
    cx sum = z;
    cx q = z;
    for (int k = 1; k <= 100; ++k) {
      q = -q * zs / static_cast<double>(k);
      const cx term = q / static_cast<double>(2 * k + 1);
      sum = sum + term;
      // Squared magnitudes, so this stops at a relative term of 1e-6.
      if (abs2(term) / abs2(sum) < 1.0e-12) break;
    }
    return 1.0 - kFbarSqrtPi * z * (1.0 - kFbarTwoOverSqrtPi * sum) * std::exp(zs);
  }

  // sqrt(pi) z exp(z^2) erfc(z) ~ 1 + sum (-1)^k (2k-1)!! / (2 z^2)^k, Re z >= 0.
  bool minus = false;
  if (z.real() < 0.0) {
    minus = true;
    z = -z;
  }
  // The leading 1 of the series cancels the 1 in fbar, hence the return of -sum. For p = 100, z^2
  // = -100 and h = -0.005, the first term is 0.005 and the result about -0.0051.
  const cx h = 0.5 / (z * z);
  cx t = 1.0;
  cx sum = 0.0;
  for (int k = 1; k <= 6; ++k) {
    t = -t * static_cast<double>(2 * k - 1) * h;
    sum = sum + t;
  }
  if (minus) sum = sum - kFbarTwoSqrtPi * z * std::exp(z * z);
  return -sum;
}

}  // namespace zav
