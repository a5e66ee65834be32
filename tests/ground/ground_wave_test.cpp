#include "ground/ground_wave.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>

#include "state/ground_parameters.hpp"
#include "state/numbers.hpp"

namespace zav {
namespace {

using LC = std::complex<long double>;
using V = std::array<cx, 3>;
using R3 = std::array<double, 3>;

constexpr double kK = 6.283185308;
constexpr double kEta = 2.0 * 188.36700439453125;  // twice gwave's 188.367 (single)

double mag(cx z) { return std::abs(z); }

// Reference attenuation function from the defining integral of erfc:
//   exp(w^2) erfc(w) = 2/sqrt(pi) J(w),  J(w) = integral_0^inf exp(-s^2 - 2 w s) ds,
// by the composite Simpson rule in long double on [0, 7] (for Re w >= 0 the
// integrand is below exp(-49) beyond), step 2.5e-4, far below the scale of
// the integrand (|2w| <= 20 here). For Re z >= 0,
// fbar = 1 - sqrt(pi) z exp(z^2) erfc(z) = 1 - 2 z J(z); for Re z < 0 the
// integrand would oscillate over a huge envelope, so erfc(z) = 2 - erfc(-z)
// gives fbar = 1 - 2 sqrt(pi) z exp(z^2) + 2 z J(-z).
LC simpsonJ(LC w) {
  const int n = 28000;
  const long double hs = 7.0L / n;
  LC sum = 0.0L;
  for (int i = 0; i <= n; ++i) {
    const long double s = hs * i;
    const long double wt = (i == 0 || i == n) ? 1.0L : (i % 2 == 1 ? 4.0L : 2.0L);
    sum += wt * std::exp(-s * s - 2.0L * w * s);
  }
  return sum * (hs / 3.0L);
}

cx fbarReference(cx zc) {
  const LC z(zc.real(), zc.imag());
  const long double sqrtPi = 1.7724538509055160272981674833411L;
  LC f;
  if (z.real() >= 0.0L) {
    f = 1.0L - 2.0L * z * simpsonJ(z);
  } else {
    f = 1.0L - 2.0L * sqrtPi * z * std::exp(z * z) + 2.0L * z * simpsonJ(-z);
  }
  return cx(static_cast<double>(f.real()), static_cast<double>(f.imag()));
}

// fbar takes the numerical distance p with z = j sqrt(p): for Im z > 0 that
// is p = -z^2.
cx fbarOfZ(cx z) { return fbar(-(z * z)); }

TEST(Fbar, WidenedAndDecimalConstants) {
  EXPECT_EQ(kGwaveEta2, static_cast<double>(188.367f));
  EXPECT_EQ(kFbarSqrtPi, 1.772453851);
  EXPECT_EQ(kFbarTwoOverSqrtPi, 1.128379167);
  EXPECT_EQ(kFbarTwoSqrtPi, 3.544907702);
}

// Against the integral on both branches, arg z from 45 to 135 degrees
// (over a ground the numerical distance keeps arg z between 45 and 90; above
// 90 the asymptotic side takes the reflected form for Re z < 0).
// Series (|z| <= 3): the sum stops once a term is below 1e-6 of the sum,
// which leaves an error of a few 1e-7 to 1.5e-6 here; 3e-6 is the bound.
// Asymptotic: six terms of a divergent series; the error stays within four
// times the first omitted term 13!! |h|^7, h = 1/(2 |z|^2) (within 1.3 times
// from |z| = 6 on; near |z| = 3 on the imaginary axis the exponentially small
// part the series lacks adds to it).
TEST(Fbar, BothBranchesAgainstTheDefiningIntegral) {
  const double deg = 0.017453292519943295;
  const double mags[] = {0.05, 0.3, 1.0, 2.0, 2.9, 2.999, 3.001, 3.1, 4.0, 6.0, 10.0};
  const double args[] = {45.0, 60.0, 80.0, 90.0, 100.0, 120.0, 135.0};
  for (double m : mags) {
    for (double a : args) {
      const cx z = std::polar(m, a * deg);
      const cx got = fbarOfZ(z);
      const cx want = fbarReference(z);
      double tol;
      if (m <= 3.0) {
        tol = 3e-6;
      } else {
        const double h = 0.5 / (m * m);
        tol = 4.0 * 135135.0 * std::pow(h, 7) + 1e-10 * std::abs(want);
      }
      EXPECT_LE(mag(got - want), tol) << "|z| " << m << " arg " << a << " got " << got << " want " << want;
    }
  }
  EXPECT_EQ(fbar(cx(0.0, 0.0)), cx(1.0, 0.0));
  // Far out fbar -> -1/(2p) (the next term is 3/(2|p|) = 1.06e-6 of it here).
  EXPECT_LE(std::abs(fbar(cx(1.0e6, -1.0e6)) * cx(2.0e6, -2.0e6) + 1.0), 1.2e-6);
}

// Across the switch at |z| = 3 the two forms meet only to the accuracy of
// the truncated asymptotic series there (up to 8e-4 on the imaginary axis,
// about 1 % of fbar): the jump is bounded by the two branch errors above.
TEST(Fbar, JumpAtTheBranchSwitchWithinTheBranchErrors) {
  const double deg = 0.017453292519943295;
  const double t7 = 135135.0 * std::pow(0.5 / 9.0, 7);
  for (double a : {45.0, 60.0, 80.0, 90.0, 100.0, 120.0, 135.0}) {
    const cx below = fbarOfZ(std::polar(3.0 * (1.0 - 1e-12), a * deg));
    const cx above = fbarOfZ(std::polar(3.0 * (1.0 + 1e-12), a * deg));
    EXPECT_LE(mag(below - above), 3e-6 + 4.0 * t7) << "arg " << a;
    EXPECT_LE(mag(below - above), 0.015 * mag(below)) << "arg " << a;
  }
}

// Field of a current element of moment p (unit vector, unit moment) whose
// path factor x stands for moment * exp(-jkR), seen in direction n at
// distance R:
//   E = eta/(4 pi) x { -jk [p - n(n.p)]/R + [3n(n.p) - p] (1/R^2 + 1/(jkR^3)) },
// with 4 pi taken as 2k so that eta k/(4 pi) is exactly gwave's 188.367.
V dipole(const R3& p, const R3& n, double r, cx x) {
  const double np = p[0] * n[0] + p[1] * n[1] + p[2] * n[2];
  const cx jk(0.0, kK);
  const cx nearf = 1.0 / (r * r) + 1.0 / (jk * r * r * r);
  V e;
  for (int c = 0; c < 3; ++c) {
    e[c] = kEta / (2.0 * kK) * x * (-jk * (p[c] - n[c] * np) / r + (3.0 * n[c] * np - p[c]) * nearf);
  }
  return e;
}

struct Fields {
  cx erv, ezv, erh, ezh, eph;
};

// Source at height h on the z axis, observer at (rho, 0, zo); the element's
// moment is 1 and each path carries exp(-jkR) scaled by sx1, sx2.
Fields run(cx u, double rho, double h, double zo, cx sx1, cx sx2) {
  Gwav gw;
  gw.gw_u = u;
  gw.gw_u2 = u * u;
  gw.gw_zd = zo - h;
  gw.gw_zi = zo + h;
  gw.gw_r1 = std::sqrt(rho * rho + gw.gw_zd * gw.gw_zd);
  gw.gw_r2 = std::sqrt(rho * rho + gw.gw_zi * gw.gw_zi);
  gw.gw_x1 = sx1 * std::exp(cx(0.0, -kK * gw.gw_r1));
  gw.gw_x2 = sx2 * std::exp(cx(0.0, -kK * gw.gw_r2));
  Fields f;
  gwave(gw, f.erv, f.ezv, f.erh, f.ezh, f.eph);
  return f;
}

struct Geometry {
  double rho, h, zo;
};
const Geometry kGeometries[] = {{0.3, 0.2, 0.5}, {2.0, 0.1, 0.0}, {0.7, 1.5, 0.3}, {20.0, 0.5, 4.0}, {0.05, 0.3, 2.0}};

// The five fields as components of the element fields: vertical element ->
// erv (x), ezv (z); element along the radial direction x -> erh (x), ezh (z);
// element along y (across) -> eph = -E_y.
Fields asFields(const V& ev, const V& ex, const V& ey) { return Fields{ev[0], ev[2], ex[0], ex[2], -ey[1]}; }

void expectFields(const Fields& got, const Fields& want, double rel, const char* what) {
  const double scale = std::max({mag(want.erv), mag(want.ezv), mag(want.erh), mag(want.ezh), mag(want.eph)});
  EXPECT_LE(mag(got.erv - want.erv), rel * scale) << what << " erv " << got.erv << " " << want.erv;
  EXPECT_LE(mag(got.ezv - want.ezv), rel * scale) << what << " ezv " << got.ezv << " " << want.ezv;
  EXPECT_LE(mag(got.erh - want.erh), rel * scale) << what << " erh " << got.erh << " " << want.erh;
  EXPECT_LE(mag(got.ezh - want.ezh), rel * scale) << what << " ezh " << got.ezh << " " << want.ezh;
  EXPECT_LE(mag(got.eph - want.eph), rel * scale) << what << " eph " << got.eph << " " << want.eph;
}

// Without the image path every field is the free-space field of the element,
// whatever the ground.
TEST(Gwave, DirectPathAloneIsTheFreeSpaceElementField) {
  const cx u = 1.0 / std::sqrt(cx(10.0, -5.0));
  for (const Geometry& g : kGeometries) {
    const Fields got = run(u, g.rho, g.h, g.zo, 1.0, 0.0);
    const double r1 = std::sqrt(g.rho * g.rho + (g.zo - g.h) * (g.zo - g.h));
    const R3 n{g.rho / r1, 0.0, (g.zo - g.h) / r1};
    const cx x = std::exp(cx(0.0, -kK * r1));
    const Fields want = asFields(dipole({0, 0, 1}, n, r1, x), dipole({1, 0, 0}, n, r1, x), dipole({0, 1, 0}, n, r1, x));
    expectFields(got, want, 1e-12, "direct");
  }
}

// Over a perfect ground (u -> 0, u = 1/sqrt(eps) with eps -> -j inf) the
// ground-wave terms vanish: direct field plus the image element, vertical
// moments kept and horizontal ones reversed. With x1 = 0 (and the direct path
// set to R1 = 1, zd = 1) only the image remains.
TEST(Gwave, PerfectGroundLimitIsDirectPlusImage) {
  const cx u = std::polar(1e-9, 0.7853981633974483);
  for (const Geometry& g : kGeometries) {
    const double r1 = std::sqrt(g.rho * g.rho + (g.zo - g.h) * (g.zo - g.h));
    const double r2 = std::sqrt(g.rho * g.rho + (g.zo + g.h) * (g.zo + g.h));
    const R3 n1{g.rho / r1, 0.0, (g.zo - g.h) / r1};
    const R3 n2{g.rho / r2, 0.0, (g.zo + g.h) / r2};
    const cx x1 = std::exp(cx(0.0, -kK * r1));
    const cx x2 = std::exp(cx(0.0, -kK * r2));
    const Fields img =
        asFields(dipole({0, 0, 1}, n2, r2, x2), dipole({-1, 0, 0}, n2, r2, x2), dipole({0, -1, 0}, n2, r2, x2));
    const Fields dir =
        asFields(dipole({0, 0, 1}, n1, r1, x1), dipole({1, 0, 0}, n1, r1, x1), dipole({0, 1, 0}, n1, r1, x1));
    const Fields sum{dir.erv + img.erv, dir.ezv + img.ezv, dir.erh + img.erh, dir.ezh + img.ezh, dir.eph + img.eph};
    expectFields(run(u, g.rho, g.h, g.zo, 1.0, 1.0), sum, 1e-7, "direct+image");

    Gwav gw;
    gw.gw_u = u;
    gw.gw_u2 = u * u;
    gw.gw_r1 = 1.0;
    gw.gw_zd = 1.0;
    gw.gw_x1 = 0.0;
    gw.gw_zi = g.zo + g.h;
    gw.gw_r2 = r2;
    gw.gw_x2 = x2;
    Fields only;
    gwave(gw, only.erv, only.ezv, only.erh, only.ezh, only.eph);
    expectFields(only, img, 1e-7, "image only");
  }
}

// Far above a lossy ground the fields are the direct field plus the far field
// of the image element weighted by the plane-wave reflection coefficients
// (for the polar angle theta of the image ray, cos theta = elevation sine):
//   rrv = -(cos t - u root)/(cos t + u root), rrh = (u cos t - root)/(u cos t + root),
//   root = sqrt(1 - u^2 sin^2 t);
// the image moment (px, py, pz) becomes rrv (px, py) + (rrh - rrv) phi (phi.p)
// horizontally and -rrv pz vertically (phi the azimuthal unit vector, y here).
// The ground wave and the near terms of the image fall off one power of the
// distance faster: at R = 10000 they are below 1e-4 of the field.
TEST(Gwave, FarAboveGroundIsDirectPlusReflectedSpaceWave) {
  const double deg = 0.017453292519943295;
  for (cx eps : {cx(10.0, -5.0), cx(4.0, -0.2), cx(80.0, -900.0)}) {
    const cx u = 1.0 / std::sqrt(eps);
    for (double elev : {15.0, 40.0, 70.0}) {
      const double big = 1.0e4;
      const double h = 0.4;
      const double zo = big * std::sin(elev * deg);
      const double rho = big * std::cos(elev * deg);
      const double r1 = std::sqrt(rho * rho + (zo - h) * (zo - h));
      const double r2 = std::sqrt(rho * rho + (zo + h) * (zo + h));
      const R3 n1{rho / r1, 0.0, (zo - h) / r1};
      const R3 n2{rho / r2, 0.0, (zo + h) / r2};
      const cx x1 = std::exp(cx(0.0, -kK * r1));
      const cx x2 = std::exp(cx(0.0, -kK * r2));
      const double ct = n2[2];
      const double st2 = 1.0 - ct * ct;
      const cx root = std::sqrt(1.0 - u * u * st2);
      const cx rrv = -(ct - u * root) / (ct + u * root);
      const cx rrh = (u * ct - root) / (u * ct + root);
      auto reflected = [&](const R3& p) {
        // Reflected moment (complex), then its far field along n2.
        const std::array<cx, 3> pr{rrv * p[0], rrv * p[1] + (rrh - rrv) * p[1], -rrv * p[2]};
        V e;
        const cx npr = pr[0] * n2[0] + pr[1] * n2[1] + pr[2] * n2[2];
        for (int c = 0; c < 3; ++c) {
          e[c] = kEta / (2.0 * kK) * x2 * cx(0.0, -kK) * (pr[c] - n2[c] * npr) / r2;
        }
        return e;
      };
      auto total = [&](const R3& p) {
        const V d = dipole(p, n1, r1, x1);
        const V r = reflected(p);
        return V{d[0] + r[0], d[1] + r[1], d[2] + r[2]};
      };
      const Fields want = asFields(total({0, 0, 1}), total({1, 0, 0}), total({0, 1, 0}));
      const Fields got = run(u, rho, h, zo, 1.0, 1.0);
      expectFields(got, want, 1e-4, "far");
    }
  }
}

// Horizontal element on the ground observed on the ground at numerical
// distances |p| = 94 and 940 (eps = 4 - 100j):
// - end-fire, the surface wave it launches is the vertical element's times
//   -D, D = u sqrt(1 - u^2), and carries the wave tilt D: ezh = -D ezv and
//   erh = -D^2 ezv (to relative order u^2 and 1/|p|, here 1 %);
// - broadside, the tangential field at the surface falls with the inverse
//   square of the distance and vanishes over a perfect conductor:
//   E_phi = -(eta/(2 pi)) / (eps - 1) x / R^2, i.e. eph = (eta/(2 pi)) x / ((eps - 1) R^2)
//   (to relative order u^2 and 1/|p|).
TEST(Gwave, HorizontalElementAtGrazingIncidence) {
  const cx eps(4.0, -100.0);
  const cx u = 1.0 / std::sqrt(eps);
  const cx tilt = u * std::sqrt(1.0 - u * u);
  for (double r : {3000.0, 30000.0}) {
    const Fields f = run(u, r, 0.0, 0.0, 1.0, 1.0);
    const cx x = std::exp(cx(0.0, -kK * r));
    EXPECT_LE(mag(f.ezh / f.ezv + tilt), 0.02 * mag(tilt)) << r;
    EXPECT_LE(mag(f.erh / f.ezv + tilt * tilt), 0.03 * mag(tilt * tilt)) << r;
    const cx eph = kEta / kK * x / ((eps - 1.0) * r * r);
    EXPECT_LE(mag(f.eph - eph), 0.03 * mag(eph)) << r << " " << f.eph << " " << eph;
  }
}

// Reciprocity between a vertical and a horizontal element: the vertical field
// at the observer of a radial horizontal element equals the radial field back
// at the source of a vertical element at the observer (the radial direction
// reversed, the height difference negated): ezh(zd) = -erv(-zd).
TEST(Gwave, ReciprocityOfVerticalAndHorizontalElements) {
  const cx u = 1.0 / std::sqrt(cx(15.0, -30.0));
  for (const Geometry& g : kGeometries) {
    const Fields fwd = run(u, g.rho, g.h, g.zo, 1.0, 1.0);
    const Fields back = run(u, g.rho, g.zo, g.h, 1.0, 1.0);  // heights swapped
    EXPECT_LE(mag(fwd.ezh + back.erv), 1e-13 * mag(fwd.ezh)) << g.rho << " " << g.h;
    EXPECT_LE(mag(back.ezh + fwd.erv), 1e-13 * mag(back.ezh)) << g.rho << " " << g.h;
  }
}

}  // namespace
}  // namespace zav
