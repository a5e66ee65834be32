// The Sommerfeld integrals against an independent brute-force quadrature,
// and the Bessel and Hankel functions against the standard library.
#include "ground/sommerfeld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "ground/grid.hpp"
#include "ground/sommerfeld_reference.hpp"
#include "listing/sink.hpp"
#include "listing/stop.hpp"
#include "report/listing_report.hpp"
#include "state/diagnostics.hpp"
#include "state/numbers.hpp"

namespace zav {
namespace {

// The console lines of the notes, as the run's console shows them.
void listOnConsole(const DiagnosticList& notes, StringSink& out) {
  for (const Diagnostic& d : notes.entries) {
    EXPECT_TRUE(onConsole(d));
    listDiagnostic(out, d);
  }
}

std::array<cx, 4> evluaAt(Sommerfeld& sm, Diagnostics& console, double rho, double z) {
  sm.evlcom.evrho = rho;
  sm.evlcom.evz = z;
  std::array<cx, 4> e;
  evlua(sm, console, e[0], e[1], e[2], e[3]);
  return e;
}

double largest(const std::array<cx, 4>& e) {
  double m = 0.0;
  for (const cx& v : e) m = std::max(m, std::abs(v));
  return m;
}

// evlua against the quadrature at points on both sides of the switch from
// the Bessel form (z >= 2 rho) to the Hankel form, on both sides of the
// choice between the contour below the branch points and the one between
// the cuts (rho (Re kg - k0) = 2 k0 at rho = 0.76 for eps = 13 - 3j), and
// over a lossier ground. Each component within 2e-4 of the largest: the
// tolerances of evlua are 1e-4 per step; the differences seen are up to
// 6e-5 at z = 0.1 with rho >= 0.5 and a few 1e-6 elsewhere, while the
// reference is stable to 1e-10 under a shallower contour, a longer tail
// and a tighter quadrature tolerance.
TEST(Evlua, AgreesWithBruteForceQuadrature) {
  struct Case {
    cx eps;
    double rho, z;
  };
  const cx avg(13.0, -3.0);
  const cx wet(30.0, -60.0);
  for (const Case c : {Case{avg, 1e-8, 0.3}, Case{avg, 0.05, 0.4}, Case{avg, 0.1, 0.2001}, Case{avg, 0.1, 0.1999},
                       Case{avg, 0.3, 0.2}, Case{avg, 0.5, 0.1}, Case{avg, 0.75, 0.1}, Case{avg, 0.78, 0.1},
                       Case{avg, 0.9, 0.3}, Case{wet, 0.02, 0.15}, Case{wet, 0.4, 0.1}, Case{wet, 0.9, 0.2}}) {
    SCOPED_TRACE(::testing::Message() << "eps " << c.eps << " rho " << c.rho << " z " << c.z);
    Sommerfeld sm;
    evlcomConstants(sm.evlcom, c.eps);
    DiagnosticList console;
    const auto got = evluaAt(sm, console, c.rho, c.z);
    const auto want = testing::referenceEvlua(c.eps, c.rho, c.z);
    EXPECT_EQ(sm.evlcom.usehankel, c.z >= 2.0 * c.rho ? 0 : 1);
    const double scale = largest(want);
    for (int k = 0; k < 4; ++k) {
      EXPECT_LT(std::abs(got[k] - want[k]), 2e-4 * scale)
          << "component " << k + 1 << ": " << got[k] << " vs " << want[k];
    }
    EXPECT_EQ(sm.reports, 0);
    EXPECT_TRUE(console.entries.empty());
  }
}

// z = 0 (the Hankel form with slope 1000) continues the values just above
// the ground.
TEST(Evlua, GroundLevelContinuesTheValuesAbove) {
  Sommerfeld sm;
  evlcomConstants(sm.evlcom, cx(13.0, -3.0));
  DiagnosticList console;
  for (const double rho : {0.05, 0.3, 0.9}) {
    const auto at0 = evluaAt(sm, console, rho, 0.0);
    const auto above = evluaAt(sm, console, rho, 1e-4 * rho);
    for (int k = 0; k < 4; ++k) EXPECT_LT(std::abs(at0[k] - above[k]), 1e-3 * largest(at0)) << rho << " " << k + 1;
  }
  EXPECT_EQ(sm.reports, 0);
}

// A tail that does not converge (the Bessel form at z = 0, whose integrands
// do not decay: the case evlua leaves to the Hankel form) is accepted after level 20 with its report
// on the console: the heading, then q1 and q2 of each integrand, counted.
TEST(Gshank, NonConvergenceIsReportedAndCounted) {
  Sommerfeld sm;
  evlcomConstants(sm.evlcom, cx(13.0, -3.0));
  sm.evlcom.evrho = 1e-8;
  sm.evlcom.evz = 0.0;
  sm.evlcom.usehankel = 0;
  DiagnosticList console;
  SommVec seed{}, sum{};
  gshank(sm, console, cx(1.0, -0.1), cx(1.0, 0.0), sum, 6, seed, 0, 0.0, 0.0);
  StringSink text;
  listOnConsole(console, text);
  const auto lines = text.lines();
  ASSERT_EQ(lines.size(), 7u) << text.text();
  EXPECT_EQ(lines[0], " **** NO CONVERGENCE IN SUBROUTINE GSHANK ****");
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(lines[static_cast<std::size_t>(i)].size(), 49u) << lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(sum[i], 0.5 * (sm.q1[i][20] + sm.q2[i][20]));
  }
  EXPECT_EQ(sm.reports, 1);
}

// With a break point that the first step already passes, gshank integrates
// straight to the break point and goes on from there with the second step:
// the same as that piece by rom1 seeding a tail from the break point.
TEST(Gshank, BreakPointPassedByTheFirstStep) {
  Sommerfeld sm;
  evlcomConstants(sm.evlcom, cx(13.0, -3.0));
  sm.evlcom.evrho = 0.5;
  sm.evlcom.evz = 0.1;
  sm.evlcom.usehankel = 1;
  DiagnosticList console;
  const cx start(6.4, -1.25), bk(23.0, 0.5), delb(0.5, 0.6);
  SommVec seed{}, broken{}, piece{}, tail{};
  gshank(sm, console, start, cx(40.0, 0.0), broken, 6, seed, 1, bk, delb);
  sm.cntour.cont_a = start;
  sm.cntour.cont_b = bk;
  rom1(sm, console, 6, piece, 2);
  gshank(sm, console, bk, delb, tail, 6, piece, 0, 0.0, 0.0);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(broken[i], tail[i]) << i;
  EXPECT_NE(broken[1], piece[1]);
}

// A contour piece that starts on the branch cut of gamma2 (lambda real,
// below k0, where the Bessel form takes the root -j |Im|) and goes up into
// the upper half plane, where the principal root is +j: the integrand jumps
// at t = 0, the first step never converges, and rom1 accepts it at the
// finest subdivision after one report (heading, position line, and g1..g5
// of each integrand), counted once.
TEST(Rom1, StepLimitIsReportedOncePerCall) {
  Sommerfeld sm;
  evlcomConstants(sm.evlcom, cx(13.0, -3.0));
  sm.evlcom.evrho = 0.5;
  sm.evlcom.evz = 2.0;
  sm.evlcom.usehankel = 0;
  sm.cntour.cont_a = cx(1.0, 0.0);
  sm.cntour.cont_b = cx(1.0, 1.0);
  DiagnosticList console;
  SommVec sum{};
  rom1(sm, console, 6, sum, 2);
  ASSERT_EQ(console.entries.size(), 1u);
  StringSink text;
  listOnConsole(console, text);
  const auto lines = text.lines();
  ASSERT_EQ(lines.size(), 8u) << text.text();
  EXPECT_EQ(lines[0], " ROM1 -- STEP SIZE LIMITED AT LAMBDA = 1.00000E+00 0.00000E+00");
  EXPECT_EQ(lines[1], "  0.00000E+00 7.62939E-06 1.00000E+00 0.00000E+00 1.00000E+00 1.00000E+00");
  for (std::size_t i = 2; i < 8; ++i) EXPECT_EQ(lines[i].size(), 121u) << lines[i];
  EXPECT_EQ(sm.reports, 1);
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(std::isfinite(sum[i].real()) && std::isfinite(sum[i].imag()));
}

// The end-of-run count of the console reports: nothing without reports.
TEST(Sommerfeld, ReportCountAtTheEndOfTheRun) {
  StringSink console;
  listSommerfeldReportCount(console, 0);
  EXPECT_TRUE(console.text().empty());
  listSommerfeldReportCount(console, 3);
  EXPECT_EQ(console.text(),
            "\r\n WARNING -        3 SOMMERFELD INTEGRATION REPORT(S) ABOVE: STEP SIZE LIMITED OR NO CONVERGENCE\r\n");
}

// J0 and H0 = J0 + j Y0 with their derivatives (-J1, -J1 - j Y1) against the
// standard library on the real axis, across the series, the blend and the
// expansion (J0: |z| = 6 to 6.1; H0: 4 to 4.1), to the accuracy of the
// two-term expansion: 2e-5 of the scale for J0, 1e-4 for H0, whose
// expansion starts at |z| = 4 (errors up to 5e-5 there).
TEST(Bessel, MatchesTheStandardFunctionsOnTheRealAxis) {
  const SeriesTerms terms = seriesTermCounts();
  DiagnosticList console;
  for (const double x : {0.001, 0.5, 2.0, 3.9, 4.05, 4.2, 5.9, 6.0, 6.05, 6.1, 6.5, 9.0, 25.0}) {
    cx j0, j0p, h0, h0p;
    bessel(terms, x, j0, j0p);
    hankel(terms, console, x, h0, h0p);
    const cx wj0 = std::cyl_bessel_j(0.0, x), wj1 = std::cyl_bessel_j(1.0, x);
    const cx wy0 = std::cyl_neumann(0.0, x), wy1 = std::cyl_neumann(1.0, x);
    const double tol = 2e-5 * (std::abs(wj0) + std::abs(wj1) + std::abs(wy0) + std::abs(wy1));
    EXPECT_LT(std::abs(j0 - wj0), tol) << x;
    EXPECT_LT(std::abs(j0p + wj1), tol) << x;
    EXPECT_LT(std::abs(h0 - (wj0 + cx(0.0, 1.0) * wy0)), 5.0 * tol) << x;
    EXPECT_LT(std::abs(h0p + (wj1 + cx(0.0, 1.0) * wy1)), 5.0 * tol) << x;
  }
  EXPECT_TRUE(console.entries.empty());
}

// Off the real axis: J0, J0' against the integral representation, and H0
// through the Wronskian J0 H0' - J0' H0 = 2j / (pi z).
TEST(Bessel, ComplexArgumentsAndTheWronskian) {
  const SeriesTerms terms = seriesTermCounts();
  DiagnosticList console;
  for (const cx z : {cx(0.3, -0.2), cx(2.0, -1.5), cx(3.0, 3.0), cx(4.02, -0.3), cx(5.0, -3.5), cx(6.03, -0.4),
                     cx(12.0, -2.0), cx(30.0, -0.5)}) {
    cx j0, j0p, h0, h0p;
    bessel(terms, z, j0, j0p);
    hankel(terms, console, z, h0, h0p);
    testing::cld r0, r1;
    testing::besselJ01({z.real(), z.imag()}, r0, r1);
    const cx w0(static_cast<double>(r0.real()), static_cast<double>(r0.imag()));
    const cx w1(static_cast<double>(r1.real()), static_cast<double>(r1.imag()));
    const double scale = std::abs(w0) + std::abs(w1);
    EXPECT_LT(std::abs(j0 - w0), 2e-5 * scale) << z;
    EXPECT_LT(std::abs(j0p + w1), 2e-5 * scale) << z;
    const cx wr = 2.0 * cx(0.0, 1.0) / (3.141592653589793 * z);
    EXPECT_LT(std::abs(j0 * h0p - j0p * h0 - wr), 1e-4 * std::abs(j0) * std::abs(h0p) + 1e-4 * std::abs(wr)) << z;
  }
}

// The term counts of rows 1, 2, 10 and the last row each function uses
// (|z|^2 up to 37.21 and 16.81): the first k whose term j^k / (4^k (k!)^2),
// times 2 psi(k + 1) for the Hankel function, is below 1e-6 (counted by hand
// in a few lines of Python).
TEST(Bessel, SeriesTermCounts) {
  const SeriesTerms t = seriesTermCounts();
  EXPECT_EQ(t.bessel[1], 5);
  EXPECT_EQ(t.bessel[2], 6);
  EXPECT_EQ(t.bessel[10], 8);
  EXPECT_EQ(t.bessel[38], 13);
  EXPECT_EQ(t.hankel[1], 5);
  EXPECT_EQ(t.hankel[2], 6);
  EXPECT_EQ(t.hankel[10], 9);
  EXPECT_EQ(t.hankel[17], 10);
}

// z = 0 has no Hankel function: the console says so and the run stops.
TEST(Hankel, ZeroArgumentStops) {
  const SeriesTerms terms = seriesTermCounts();
  DiagnosticList console;
  cx h0, h0p;
  try {
    hankel(terms, console, 0.0, h0, h0p);
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.message, "ERROR - HANKEL NOT VALID FOR Z=0.");
  }
  StringSink text;
  listOnConsole(console, text);
  EXPECT_EQ(text.text(), " ERROR - HANKEL NOT VALID FOR Z=0.\r\n");
}

}  // namespace
}  // namespace zav
