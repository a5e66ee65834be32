// The patch kernels against the closed-form fields of a point current
// element (an electric dipole of moment area x surface current, written here
// in Jackson's vector form), and the junction integral against a fine
// direct quadrature of the same currents over the same square.
#include "kernels/patch_field.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "ground/ground.hpp"
#include "kernels/patch_junction.hpp"
#include "state/numbers.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

// The patch kernels read no Sommerfeld tables.
const Ggrid kNoGrid{};
const NearGrid kNoNear{};
const Gwav kNoGwav{};

using testing::dist;
using testing::norm;
using testing::R3;
using testing::V;

constexpr double kK = 6.283185308;
const double kPiExact = std::acos(-1.0);

// E of a current element of moment m along t at offset r from it:
// E = -j con m e^(-jkr) [k^2 (t - (rh . t) rh) / r + (3 rh (rh . t) - t)(1/r^3 + jk/r^2)],
// con = eta / (8 pi^2) as the patch kernel has it.
V dipoleE(double m, const R3& t, const R3& r) {
  const double rr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const R3 rh{r[0] / rr, r[1] / rr, r[2] / rr};
  const double rt = rh[0] * t[0] + rh[1] * t[1] + rh[2] * t[2];
  const cx pre = cx(0.0, -4.771341188) * m * std::exp(cx(0.0, -kK * rr));
  const cx near = 1.0 / (rr * rr * rr) + cx(0.0, kK) / (rr * rr);
  V e;
  for (int c = 0; c < 3; ++c) e[c] = pre * (kK * kK * (t[c] - rt * rh[c]) / rr + (3.0 * rh[c] * rt - t[c]) * near);
  return e;
}

// H of the same element: H = (jk m / 4 pi)(1 + 1/(jkr)) e^(-jkr) / r (t x rh).
V dipoleH(double m, const R3& t, const R3& r) {
  const double rr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const R3 rh{r[0] / rr, r[1] / rr, r[2] / rr};
  const cx f = cx(0.0, kK) * m / (4.0 * kPiExact) * (1.0 + 1.0 / cx(0.0, kK * rr)) * std::exp(cx(0.0, -kK * rr)) / rr;
  return {f * (t[1] * rh[2] - t[2] * rh[1]), f * (t[2] * rh[0] - t[0] * rh[2]), f * (t[0] * rh[1] - t[1] * rh[0])};
}

V fa(const Dataj& dj) { return {dj.fa[0], dj.fa[1], dj.fa[2]}; }
V fb(const Dataj& dj) { return {dj.fb[0], dj.fb[1], dj.fb[2]}; }

void loadPatch(KernelWork& w, double area, const R3& c, const R3& t1, const R3& t2) {
  Dataj& dj = w.dataj;
  dj.srclen = area;
  dj.srcx = c[0], dj.srcy = c[1], dj.srcz = c[2];
  dj.srcdx = t1[0], dj.srcdy = t1[1], dj.srcdz = t1[2];
  dj.pt2x = t2[0], dj.pt2y = t2[1], dj.pt2z = t2[2];
}

// A tilted patch: t1, t2 orthonormal, neither along an axis.
const R3 kT1 = testing::unit(1.0, 0.5, 0.25);
const R3 kT2 = [] {
  const R3 a = testing::unit(-0.5, 1.0, 0.0);  // made orthogonal to kT1 below
  const double p = a[0] * kT1[0] + a[1] * kT1[1] + a[2] * kT1[2];
  return testing::unit(a[0] - p * kT1[0], a[1] - p * kT1[1], a[2] - p * kT1[2]);
}();

// Near (0.03 wavelengths), intermediate and far (3 wavelengths) points.
TEST(PatchKernels, FreeSpaceFieldsAreThoseOfAPointCurrentElement) {
  const R3 c{0.1, -0.2, 0.3};
  const double area = 0.004;
  for (const R3& off : {R3{0.02, 0.01, -0.02}, R3{0.2, -0.3, 0.1}, R3{1.0, 2.0, -2.0}}) {
    const R3 p{c[0] + off[0], c[1] + off[1], c[2] + off[2]};
    KernelWork w;
    loadPatch(w, area, c, kT1, kT2);
    Gnd free;
    w.dataj.ppass = 1;
    unere(Ground(free, kNoGrid, kNoNear, kNoGwav), w, p[0], p[1], p[2]);
    const V e1 = dipoleE(area, kT1, off), e2 = dipoleE(area, kT2, off);
    EXPECT_LT(dist(fa(w.dataj), e1), 1e-9 * norm(e1));
    EXPECT_LT(dist(fb(w.dataj), e2), 1e-9 * norm(e2));
    hintg(Ground(free, kNoGrid, kNoNear, kNoGwav), w, p[0], p[1], p[2]);
    const V h1 = dipoleH(area, kT1, off), h2 = dipoleH(area, kT2, off);
    EXPECT_LT(dist(fa(w.dataj), h1), 1e-8 * norm(h1));
    EXPECT_LT(dist(fb(w.dataj), h2), 1e-8 * norm(h2));
  }
}

// Over a perfect ground the image of a current element t at height h is the
// element (-tx, -ty, tz) at depth h; unere gives it as its pass 2, hintg adds
// it to the direct field.
TEST(PatchKernels, PerfectGroundImageIsTheMirroredElement) {
  const R3 c{0.1, -0.2, 0.15};
  const R3 ci{c[0], c[1], -c[2]};
  const double area = 0.003;
  const R3 p{0.3, 0.1, 0.05};
  const R3 off{p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  const R3 offi{p[0] - ci[0], p[1] - ci[1], p[2] - ci[2]};
  const R3 t1i{-kT1[0], -kT1[1], kT1[2]};
  Gnd pec;
  pec.gndkind = 2;
  pec.gndmethod = 1;
  KernelWork w;
  loadPatch(w, area, c, kT1, kT2);
  w.dataj.ppass = 2;
  unere(Ground(pec, kNoGrid, kNoNear, kNoGwav), w, p[0], p[1], p[2]);
  const V ei = dipoleE(area, t1i, offi);
  EXPECT_LT(dist(fa(w.dataj), ei), 1e-9 * norm(ei));
  hintg(Ground(pec, kNoGrid, kNoNear, kNoGwav), w, p[0], p[1], p[2]);
  const V hd = dipoleH(area, kT1, off), hi = dipoleH(area, t1i, offi);
  const V h{hd[0] + hi[0], hd[1] + hi[1], hd[2] + hi[2]};
  EXPECT_LT(dist(fa(w.dataj), h), 1e-8 * norm(h));
}

// A finite ground whose surface impedance is vanishingly small reflects as
// the perfect ground does; straight above the source (horizontal distance
// below 1e-6) the reflection takes its normal-incidence form.
TEST(PatchKernels, FiniteGroundTendsToThePerfectGround) {
  const R3 c{0.0, 0.0, 0.2};
  for (const R3& p : {R3{0.25, -0.1, 0.1}, R3{0.0, 0.0, 0.5}}) {
    Gnd pec, fin;
    pec.gndkind = fin.gndkind = 2;
    pec.gndmethod = 1;
    fin.gndmethod = 0;
    fin.zsurf = cx(1e-9, 1e-9);
    KernelWork a, b;
    loadPatch(a, 0.002, c, kT1, kT2);
    loadPatch(b, 0.002, c, kT1, kT2);
    a.dataj.ppass = b.dataj.ppass = 2;
    unere(Ground(pec, kNoGrid, kNoNear, kNoGwav), a, p[0], p[1], p[2]);
    unere(Ground(fin, kNoGrid, kNoNear, kNoGwav), b, p[0], p[1], p[2]);
    EXPECT_LT(dist(fa(a.dataj), fa(b.dataj)), 1e-6 * norm(fa(a.dataj)));
    EXPECT_LT(dist(fb(a.dataj), fb(b.dataj)), 1e-6 * norm(fb(a.dataj)));
    hintg(Ground(pec, kNoGrid, kNoNear, kNoGwav), a, p[0], p[1], p[2]);
    hintg(Ground(fin, kNoGrid, kNoNear, kNoGwav), b, p[0], p[1], p[2]);
    EXPECT_LT(dist(fa(a.dataj), fa(b.dataj)), 1e-6 * norm(fa(a.dataj)));
    EXPECT_LT(dist(fb(a.dataj), fb(b.dataj)), 1e-6 * norm(fb(a.dataj)));
  }
}

TEST(PatchKernels, PointOnTheCentreGivesNoField) {
  KernelWork w;
  loadPatch(w, 0.01, {0.0, 0.0, 0.0}, kT1, kT2);
  w.dataj.fa = {cx(1.0), cx(1.0), cx(1.0)};
  Gnd free;
  w.dataj.ppass = 1;
  unere(Ground(free, kNoGrid, kNoNear, kNoGwav), w, 0.0, 0.0, 0.0);
  EXPECT_EQ(norm(fa(w.dataj)) + norm(fb(w.dataj)), 0.0);
  // Over ground the point on the patch's own centre still sees the image.
  Gnd pec;
  pec.gndkind = 2;
  pec.gndmethod = 1;
  loadPatch(w, 0.01, {0.0, 0.0, 0.1}, kT1, kT2);
  hintg(Ground(pec, kNoGrid, kNoNear, kNoGwav), w, 0.0, 0.0, 0.1);
  const V hi = dipoleH(0.01, {-kT1[0], -kT1[1], kT1[2]}, {0.0, 0.0, 0.2});
  EXPECT_LT(dist(fa(w.dataj), hi), 1e-8 * norm(hi));
}

// pcint: the junction square of side 4d (four sub-patches of area 4 d^2),
// the first sub-patch centred at (d, d) in (t1, t2) coordinates about the
// joined patch's centre, the others at (-d, d), (-d, -d), (d, -d). Its
// values are integrals over the square of the tangential field of: each
// sub-patch's current spread with its bilinear weight
// (1 + sg1 s1 / d)(1 + sg2 s2 / d) / 4, and the wire's current spreading
// radially, 1 / (2 pi rho), less the linear part carried by the sub-patch
// weights (s / (4 pi d^2) along each tangent). The reference integrates the
// same currents on a 240 x 240 grid with the closed-form element field.
TEST(PatchKernels, JunctionIntegralAgainstFineQuadrature) {
  const double d = 0.025;
  const R3 c0{0.05, 0.02, 0.1};  // centre of the joined patch
  const R3 p{0.35, -0.13, 0.35};
  const R3 wdir = testing::unit(0.3, -0.2, 1.0);
  KernelWork w;
  loadPatch(w, 4.0 * d * d,
            {c0[0] + d * kT1[0] + d * kT2[0], c0[1] + d * kT1[1] + d * kT2[1], c0[2] + d * kT1[2] + d * kT2[2]}, kT1,
            kT2);
  const Dataj before = w.dataj;
  std::array<cx, 10> e{};
  pcint(w, p[0], p[1], p[2], wdir[0], wdir[1], wdir[2], e);
  EXPECT_EQ(w.dataj.srclen, before.srclen);
  EXPECT_EQ(w.dataj.srcx, before.srcx);
  EXPECT_EQ(w.dataj.srcz, before.srcz);

  constexpr int n = 240;
  const double h = 4.0 * d / n;
  const double sg[5][2] = {{0, 0}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  std::array<cx, 10> ref{};
  for (int a = 0; a < n; ++a) {
    const double s1 = -2.0 * d + (a + 0.5) * h;
    for (int b = 0; b < n; ++b) {
      const double s2 = -2.0 * d + (b + 0.5) * h;
      const R3 q{c0[0] + s1 * kT1[0] + s2 * kT2[0], c0[1] + s1 * kT1[1] + s2 * kT2[1],
                 c0[2] + s1 * kT1[2] + s2 * kT2[2]};
      const R3 off{p[0] - q[0], p[1] - q[1], p[2] - q[2]};
      const V f1 = dipoleE(h * h, kT1, off), f2 = dipoleE(h * h, kT2, off);
      const cx a1 = wdir[0] * f1[0] + wdir[1] * f1[1] + wdir[2] * f1[2];
      const cx a2 = wdir[0] * f2[0] + wdir[1] * f2[1] + wdir[2] * f2[2];
      for (int k = 1; k <= 4; ++k) {
        const double wt = (1.0 + sg[k][0] * s1 / d) * (1.0 + sg[k][1] * s2 / d) / 4.0;
        ref[k] += wt * a1;
        ref[k + 4] += wt * a2;
      }
      const double rho2 = s1 * s1 + s2 * s2;
      const double lin = 1.0 / (4.0 * kPiExact * d * d);
      ref[9] += a1 * (s1 / (2.0 * kPiExact * rho2) - s1 * lin) + a2 * (s2 / (2.0 * kPiExact * rho2) - s2 * lin);
    }
  }
  // The 10 x 10 cells of pcint are a midpoint rule on cells of 0.4 d: a few
  // parts in a thousand for the smooth sub-patch currents at this distance
  // (closer in, the point-element sums cancel strongly and the rule loses
  // accuracy fast), a few percent for the radial current, whose innermost
  // cell centres lie 0.28 d from its 1 / rho singularity. A swapped weight
  // or a wrong sign is off by its whole size.
  for (int k = 1; k <= 8; ++k) EXPECT_LT(std::abs(e[k] - ref[k]), 5e-3 * std::abs(ref[k])) << "e(" << k << ")";
  EXPECT_LT(std::abs(e[9] - ref[9]), 5e-2 * std::abs(ref[9]));
}

}  // namespace
}  // namespace zav
