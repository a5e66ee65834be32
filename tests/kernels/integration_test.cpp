#include "kernels/integration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <variant>
#include <vector>

#include "ground/interpolation.hpp"
#include "kernels/kernel_constants.hpp"
#include "state/numbers.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

using testing::referenceIntegral;

TEST(KernelConstants, WidenedSinglePrecisionValues) {
  EXPECT_EQ(kOmcSeriesLimit, static_cast<double>(0.015f));
  EXPECT_EQ(kGfSeriesLimit, static_cast<double>(0.2f));
  EXPECT_EQ(kSommerfeldLumpR2, static_cast<double>(0.95f));
  EXPECT_EQ(kSommerfeldDminFactor, static_cast<double>(0.01f));
}

// Expected values by hand from the definition: den = max(|f2r|, |f2i|, dmin).
TEST(ConvergenceTest, RelativeDifferenceTable) {
  struct Row {
    double f1r, f2r, f1i, f2i, dmin, tr, ti;
  } rows[] = {
      {1.0, 2.0, 0.0, 0.0, 0.0, 0.5, 0.0},      // den from |f2r|
      {1.0, 1.0, 3.0, -4.0, 0.0, 0.0, 1.75},    // den from |f2i|
      {1.0, 2.0, 1.0, 2.0, 10.0, 0.1, 0.1},     // den from dmin
      {1e-40, 0.0, 5e-38, 0.0, 0.0, 0.0, 0.0},  // both refined parts and dmin zero: agreement
      {1e-40, 9e-38, 0.0, 0.0, 0.0, 0.0, 0.0},  // den below 1e-37
  };
  for (const Row& r : rows) {
    double tr = -1.0, ti = -1.0;
    test(r.f1r, r.f2r, tr, r.f1i, r.f2i, ti, r.dmin);
    EXPECT_DOUBLE_EQ(tr, r.tr) << r.f1r << " " << r.f2r;
    EXPECT_DOUBLE_EQ(ti, r.ti) << r.f1i << " " << r.f2i;
  }
}

// co - j si must be e^(-jR)/R (tfull = 1), or (e^(-jR) - 1)/R with the
// singular part removed (tfull = 0), on both sides of the series switch.
TEST(Integrands, GfAndGhClosedForms) {
  for (double rk : {1e-3, 0.05, 0.1999, 0.2001, 0.7, 3.0}) {
    const double d = 0.6 * rk, rho = 0.8 * rk;  // d^2 + rho^2 = rk^2
    Tmi tmi{0.25, rho * rho, 1};
    double co, si;
    gf(tmi, 0.25 + d, co, si);
    const std::complex<double> e = std::exp(std::complex<double>(0.0, -rk));
    EXPECT_NEAR(co, e.real() / rk, 1e-13 / rk) << rk;
    EXPECT_NEAR(si, -e.imag() / rk, 1e-13 / rk) << rk;
    tmi.tfull = 0;
    gf(tmi, 0.25 + d, co, si);
    // (cos R - 1) / R = -2 sin^2(R/2) / R without cancellation; the series
    // stops at R^5, so its error is below R^7 / 8!.
    const double sh = std::sin(0.5 * rk);
    EXPECT_NEAR(co, -2.0 * sh * sh / rk, std::pow(rk, 7) / 40320.0 + 1e-15) << rk;
    EXPECT_NEAR(si, -e.imag() / rk, 1e-13 / rk) << rk;

    Tmh tmh{-0.5, rho * rho};
    double hr, hi;
    gh(tmh, -0.5 - d, hr, hi);
    const std::complex<double> h = std::complex<double>(1.0, rk) * e / (rk * rk * rk);
    EXPECT_NEAR(hr, h.real(), 1e-12 * std::abs(h)) << rk;
    EXPECT_NEAR(hi, h.imag(), 1e-12 * std::abs(h)) << rk;
  }
}

// The scheme on integrands with known Romberg behaviour. A linear integrand
// is exact at the first level over one step (3 values); a cubic needs the
// second level (Simpson agrees with Boole's rule: 5 values).
TEST(AdaptiveScheme, ExactLowOrderIntegrands) {
  DiagnosticList out;
  double sr, si;
  int calls = 0;
  integrateAdaptive(
      [&](double z, double& re, double& im) {
        ++calls;
        re = 2.0 * z + 1.0;
        im = -z;
      },
      out, 0.0, 3.0, sr, si);
  EXPECT_EQ(calls, 3);
  EXPECT_DOUBLE_EQ(sr, 12.0);
  EXPECT_DOUBLE_EQ(si, -4.5);

  calls = 0;
  integrateAdaptive(
      [&](double z, double& re, double& im) {
        ++calls;
        re = z * z * z;
        im = 1.0;
      },
      out, 0.0, 2.0, sr, si);
  EXPECT_EQ(calls, 5);
  EXPECT_NEAR(sr, 4.0, 1e-14);
  EXPECT_NEAR(si, 2.0, 1e-14);
  EXPECT_TRUE(out.entries.empty());
}

// cos + j sin over [0, 20] from a single first step: the abscissae follow by
// hand from the scheme. Each failed step costs its two quarter points and
// then halves, the old midpoint and quarter point becoming the new end and
// midpoint (no re-evaluation); the step [0, 1.25] is accepted at ns = 16 and
// the next step starts at 1.25 with midpoint 1.875 and end 2.5. The sum
// matches sin 20 + j (1 - cos 20) to the scheme's tolerance.
TEST(AdaptiveScheme, HalvingReusesMidAndQuarterPoints) {
  DiagnosticList out;
  std::vector<double> zs;
  double sr, si;
  integrateAdaptive(
      [&](double z, double& re, double& im) {
        zs.push_back(z);
        re = std::cos(z);
        im = std::sin(z);
      },
      out, 0.0, 20.0, sr, si);
  const std::vector<double> first = {0.0,   10.0,  20.0,   5.0,    15.0,  2.5, 7.5,    1.25,  3.75,
                                     0.625, 1.875, 0.3125, 0.9375, 1.875, 2.5, 1.5625, 2.1875};
  ASSERT_GE(zs.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(zs[i], first[i]) << i;
  EXPECT_EQ(zs.back(), 19.6875);
  EXPECT_NEAR(sr, std::sin(20.0), 1e-5);
  EXPECT_NEAR(si, 1.0 - std::cos(20.0), 1e-5);
}

TEST(AdaptiveScheme, EmptyIntervalGivesZero) {
  DiagnosticList out;
  double sr = 7.0, si = 7.0;
  int calls = 0;
  integrateAdaptive(
      [&](double, double& re, double& im) {
        ++calls;
        re = im = 1.0;
      },
      out, 0.5, 0.5, sr, si);
  EXPECT_EQ(sr, 0.0);
  EXPECT_EQ(si, 0.0);
  EXPECT_LE(calls, 3);
}

// A peak far narrower than 1/65536 of the interval cannot be resolved: the
// step-limit note names the k-scaled position of the failing step, the
// coarser estimate is kept and the integration goes on to the end.
TEST(AdaptiveScheme, StepSizeLimitNote) {
  DiagnosticList out;
  KernelWork w;
  w.tmi = Tmi{0.3, 1e-24, 1};
  double sr, si;
  intx(w, out, -1.0, 1.0, 0.0, 1, sr, si);
  ASSERT_FALSE(out.entries.empty());
  for (const Diagnostic& d : out.entries) {
    ASSERT_TRUE(std::holds_alternative<StepLimitNote>(d));
    EXPECT_NEAR(std::get<StepLimitNote>(d).z, 0.3, 1e-3);
  }
  EXPECT_TRUE(std::isfinite(sr));
  EXPECT_TRUE(std::isfinite(si));
}

// intx against the reference quadrature of the integrand it integrates. The
// scheme accepts a step when two Romberg levels agree to 1e-4, which bounds
// its accuracy on peaked integrands to a few parts in 1e4 (with a tighter
// acceptance the same code converges to the reference to 1e-11).
// Off-centre rows integrate gf itself; the self rows (ij = 0, observation at
// the centre at radial k a) compare with the full e^(-jR)/R integrated over
// the whole segment, which the removed-singularity form plus the analytic
// logarithm must reproduce.
TEST(Intx, AgainstReferenceQuadrature) {
  const double k = 6.283185308;
  struct Row {
    const char* what;
    double len, z, rho;
    int ij;
  } rows[] = {
      {"beside the segment", 0.1, 0.02, 0.05, 1},  {"near the surface, off centre", 0.2, 0.07, 0.002, 1},
      {"axial, beyond the end", 0.1, 0.3, 0.0, 1}, {"long segment, far point", 0.45, -0.2, 0.8, 1},
      {"self term, thin", 0.1, 0.0, 0.001, 0},     {"self term, fat and long", 0.3, 0.0, 0.01, 0},
  };
  DiagnosticList out;
  for (const Row& r : rows) {
    KernelWork w;
    const double el = k * r.len / 2.0;
    w.tmi = Tmi{k * r.z, (k * r.rho) * (k * r.rho), r.ij};
    double sgr, sgi;
    intx(w, out, -el, el, k * r.rho, r.ij, sgr, sgi);
    const Tmi full{k * r.z, (k * r.rho) * (k * r.rho), 1};
    const std::complex<double> ref = referenceIntegral(
        [&](double zk) {
          double co, si;
          gf(full, zk, co, si);
          return std::complex<double>(co, si);
        },
        -el, el, 4000);
    EXPECT_NEAR(sgr, ref.real(), 3e-4 * std::abs(ref)) << r.what;
    EXPECT_NEAR(sgi, ref.imag(), 3e-4 * std::abs(ref)) << r.what;
  }
  EXPECT_TRUE(out.entries.empty());
}

// hfk = 0.5 rhk times the integral of gh; reference by quadrature.
TEST(Hfk, AgainstReferenceQuadrature) {
  DiagnosticList out;
  for (double rhk : {0.05, 0.6}) {
    KernelWork w;
    double sgr, sgi;
    hfk(w, out, -0.4, 0.4, rhk, 0.1, sgr, sgi);
    EXPECT_EQ(w.tmh.hzobs, 0.1);
    EXPECT_EQ(w.tmh.hrho2, rhk * rhk);
    const Tmh tmh{0.1, rhk * rhk};
    const std::complex<double> ref = 0.5 * rhk *
                                     referenceIntegral(
                                         [&](double zk) {
                                           double hr, hi;
                                           gh(tmh, zk, hr, hi);
                                           return std::complex<double>(hr, hi);
                                         },
                                         -0.4, 0.4, 4000);
    EXPECT_NEAR(sgr, ref.real(), 3e-4 * std::abs(ref)) << rhk;
    EXPECT_NEAR(sgi, ref.imag(), 3e-4 * std::abs(ref)) << rhk;
  }
}

}  // namespace
}  // namespace zav
