// A slow, independent evaluation of the Sommerfeld integrals of evlua, for
// tests only: the Bessel-function form of the six integrands in long double,
// with J0 and J1 from their integral representations (trapezoid rule over a
// full period, exact to rounding for an entire periodic integrand), summed by
// adaptive Gauss-Kronrod quadrature along a contour of its own: from 0 down
// into the fourth quadrant, past the branch point k0, and parallel to the
// real axis out to where exp(-lambda z) has fallen below 1e-20. Needs z > 0.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <functional>

namespace zav::testing {

using ld = long double;
using cld = std::complex<long double>;
using Vec6 = std::array<cld, 6>;

// J0(w) and J1(w): (1/2 pi) times the integrals over a period of cos(w sin t)
// and cos(t - w sin t).
inline void besselJ01(cld w, cld& j0, cld& j1) {
  const int n = 48 + 2 * static_cast<int>(std::abs(w));
  j0 = 0.0L;
  j1 = 0.0L;
  for (int k = 0; k < n; ++k) {
    const ld t = 2.0L * 3.14159265358979323846264338327950288L * k / n;
    j0 += std::cos(w * std::sin(t));
    j1 += std::cos(t - w * std::sin(t));
  }
  j0 /= static_cast<ld>(n);
  j1 /= static_cast<ld>(n);
}

// The ground: kg^2 = k0^2 conj(eps) (the integrals are taken for the
// opposite time convention), k0 = 2 pi.
struct RefGround {
  ld k0 = 2.0L * 3.14159265358979323846264338327950288L;
  cld kgsq;
  cld kg;
  explicit RefGround(std::complex<double> eps) {
    kgsq = k0 * k0 * std::conj(cld(eps.real(), eps.imag()));
    kg = std::sqrt(kgsq);
  }
};

// The six integrands at lambda, Bessel form (2 J0, derivative -2 J1),
// gamma = sqrt(lambda^2 - k^2) on the principal branch.
inline Vec6 integrands(const RefGround& g, ld rho, ld z, cld lam) {
  cld j0, j1;
  besselJ01(lam * rho, j0, j1);
  const cld b0 = 2.0L * j0;
  const cld b0p = -2.0L * j1;
  const ld k0sq = g.k0 * g.k0;
  const cld g1 = std::sqrt(lam * lam - g.kgsq);
  const cld g2 = std::sqrt(lam * lam - k0sq);
  const cld kratio = k0sq / (g.kgsq + k0sq);
  const cld den2 = kratio * (g2 - g1) / (g2 * (g.kgsq * g2 + k0sq * g1));
  const cld den1 = 1.0L / (g1 + g2) - kratio / g2;
  cld c = lam * std::exp(-g2 * z);
  Vec6 a;
  a[5] = c * b0 * den1 / g.kg;
  c *= den2;
  a[0] = -c * lam * (b0p / rho + b0 * lam);
  a[3] = c * lam * b0p / rho;
  a[1] = c * g2 * g2 * b0;
  a[2] = -a[3] * g2 * rho;
  a[4] = c * b0;
  return a;
}

// Nodes and weights of the 7-point Gauss and 15-point Kronrod rules.
inline constexpr ld kKronrodNodes[8] = {0.991455371120812639206854697526329L, 0.949107912342758524526189684047851L,
                                        0.864864423359769072789712788640926L, 0.741531185599394439863864773280788L,
                                        0.586087235467691130294144845693013L, 0.405845151377397166906606412076961L,
                                        0.207784955007898467600689403773245L, 0.0L};
inline constexpr ld kKronrodWeights[8] = {0.022935322010529224963732008058970L, 0.063092092629978553290700663189204L,
                                          0.104790010322250183839876322541518L, 0.140653259715525918745189590510238L,
                                          0.169004726639267902826583426598550L, 0.190350578064785409913256402421014L,
                                          0.204432940075298892414161999234649L, 0.209482141084727828012999174891714L};
inline constexpr ld kGaussWeights[4] = {0.129484966168869693270611432679082L, 0.279705391489276667901467771423780L,
                                        0.381830050505118944950369775488975L, 0.417959183673469387755102040816327L};

// Adaptive 7-15 Gauss-Kronrod integration of f over t in [a, b], to an
// absolute error tol per interval.
inline Vec6 gaussKronrod(const std::function<Vec6(ld)>& f, ld a, ld b, ld tol, int depth = 0) {
  const ld c = 0.5L * (a + b);
  const ld h = 0.5L * (b - a);
  Vec6 k{}, g{};
  for (int i = 0; i < 8; ++i) {
    const int nodes = i == 7 ? 1 : 2;
    for (int s = 0; s < nodes; ++s) {
      const Vec6 v = f(c + (s == 0 ? 1 : -1) * h * kKronrodNodes[i]);
      for (int m = 0; m < 6; ++m) {
        k[m] += kKronrodWeights[i] * v[m];
        if (i % 2 == 1) g[m] += kGaussWeights[i / 2] * v[m];
      }
    }
  }
  ld err = 0.0L;
  for (int m = 0; m < 6; ++m) {
    k[m] *= h;
    g[m] *= h;
    err = std::max(err, std::abs(k[m] - g[m]));
  }
  if (err <= tol || depth > 40) return k;
  const Vec6 l = gaussKronrod(f, a, c, tol / 1.5L, depth + 1);
  const Vec6 r = gaussKronrod(f, c, b, tol / 1.5L, depth + 1);
  for (int m = 0; m < 6; ++m) k[m] = l[m] + r[m];
  return k;
}

// The four results of evlua at (rho, z), z > 0, for the ground eps:
// erv, ezv, erh, eph.
inline std::array<std::complex<double>, 4> referenceEvlua(std::complex<double> eps, double rho, double z) {
  const RefGround g(eps);
  const ld h = 0.5L / std::max<ld>(rho, z);  // depth of the contour below the real axis
  const cld p0(0.0L, 0.0L);
  const cld p1(1.5L * std::max<ld>(g.k0, g.kg.real()), -h);
  const cld p2(46.0L / z + p1.real(), -h);
  Vec6 total{};
  for (const auto& [from, to] : {std::pair{p0, p1}, std::pair{p1, p2}}) {
    const cld d = to - from;
    auto f = [&](ld t) {
      Vec6 v = integrands(g, rho, z, from + d * t);
      for (auto& x : v) x *= d;
      return v;
    };
    const Vec6 part = gaussKronrod(f, 0.0L, 1.0L, 1e-13L);
    for (int m = 0; m < 6; ++m) total[m] += part[m];
  }
  const ld k0sq = g.k0 * g.k0;
  total[5] *= g.kg;
  auto toD = [](cld x) { return std::complex<double>(static_cast<double>(x.real()), static_cast<double>(x.imag())); };
  return {toD(std::conj(g.kgsq * total[2])), toD(std::conj(g.kgsq * (total[1] + k0sq * total[4]))),
          toD(std::conj(k0sq * (total[0] + total[5]))), toD(-std::conj(k0sq * (total[3] + total[5])))};
}

}  // namespace zav::testing
