#include "matrix/near_field.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <stdexcept>

#include "kernels/wire_field.hpp"
#include "kernels/wire_magnetic.hpp"
#include "results/far_field.hpp"
#include "state/numbers.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

using namespace testing;  // C, V, R3 and the vector and source helpers

constexpr double kK = 6.283185308;
constexpr double kEta = 376.7300109863281;
const double kPiRef = std::acos(-1.0);

cx dot(const V& a, const R3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
cx dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V cross(const V& a, const R3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

V efield(State& st, const R3& p) {
  V e;
  nefld(st, st.work, st.diagnostics, p[0], p[1], p[2], e[0], e[1], e[2]);
  return e;
}
V hfield(State& st, const R3& p) {
  V h;
  nhfld(st, st.work, st.diagnostics, p[0], p[1], p[2], h[0], h[1], h[2]);
  return h;
}
V hcurl(State& st, const R3& p) {
  V h;
  nhfldCurl(st, st.work, st.diagnostics, p[0], p[1], p[2], h[0], h[1], h[2]);
  return h;
}

void setCurrent(State& st, int i, cx a, cx b, cx c) {
  st.crnt.ca_re[i] = a.real();
  st.crnt.ca_im[i] = a.imag();
  st.crnt.cb_re[i] = b.real();
  st.crnt.cb_im[i] = b.imag();
  st.crnt.cc_re[i] = c.real();
  st.crnt.cc_im[i] = c.imag();
}

// One straight segment centred at c along u with current A + B sin ks + C cos ks.
int addSource(State& st, const R3& c, const R3& u, double len, double rad, cx a, cx b, cx cc) {
  const double h = len / 2.0;
  const int i = testing::addSegment(st, c[0] - h * u[0], c[1] - h * u[1], c[2] - h * u[2], c[0] + h * u[0],
                                    c[1] + h * u[1], c[2] + h * u[2], rad);
  setCurrent(st, i, a, b, cc);
  return i;
}

// A half-wave dipole on the z axis (-0.25 .. 0.25) in `n` segments carrying
// I(z) = cos(kz): on a segment centred at zc, cos(k zc) cos(ks) - sin(k zc) sin(ks).
void halfWaveDipole(State& st, int n) {
  const double len = 0.5 / n;
  for (int m = 0; m < n; ++m) {
    const double zc = -0.25 + (m + 0.5) * len;
    addSource(st, {0.0, 0.0, zc}, {0.0, 0.0, 1.0}, len, 0.001, 0.0, -std::sin(kK * zc), std::cos(kK * zc));
  }
}

// Field of the filament current I0 sin k(h - |z|) from -h to h on the z axis
// (closed form of the sinusoidal dipole, h the half length), at radial
// distance rho and height z: axial and radial E, azimuthal H.
//   Ez = -j eta/(4 pi) [e1/R1 + e2/R2 - 2 cos kh e0/r]
//   Erho = j eta/(4 pi rho) [(z - h) e1/R1 + (z + h) e2/R2 - 2 z cos kh e0/r]
//   Hphi = j/(4 pi rho) [e1 + e2 - 2 cos kh e0],  e = e^(-jkR)
void sinusoidalDipole(double h, double rho, double z, cx& ez, cx& erho, cx& hphi) {
  const double r1 = std::hypot(rho, z - h), r2 = std::hypot(rho, z + h), r0 = std::hypot(rho, z);
  const cx e1 = std::exp(cx(0.0, -kK * r1)), e2 = std::exp(cx(0.0, -kK * r2)), e0 = std::exp(cx(0.0, -kK * r0));
  const double ckh = std::cos(kK * h);
  const cx j(0.0, 1.0);
  ez = -j * kEta / (4.0 * kPiRef) * (e1 / r1 + e2 / r2 - 2.0 * ckh * e0 / r0);
  erho = j * kEta / (4.0 * kPiRef * rho) * ((z - h) * e1 / r1 + (z + h) * e2 / r2 - 2.0 * z * ckh * e0 / r0);
  hphi = j / (4.0 * kPiRef * rho) * (e1 + e2 - 2.0 * ckh * e0);
}

// Field of an elementary current element of moment p along u at the origin,
// observed at offset rv (all terms: 1/r, 1/r^2, 1/r^3):
//   E_r = eta p cos t / (2 pi r^2) (1 + 1/(jkr)) e^(-jkr)
//   E_t = j eta k p sin t / (4 pi r) (1 + 1/(jkr) - 1/(kr)^2) e^(-jkr)
//   H_phi = j k p sin t / (4 pi r) (1 + 1/(jkr)) e^(-jkr)
void hertzianDipole(cx p, const R3& u, const R3& rv, V& e, V& h) {
  const double r = std::sqrt(rv[0] * rv[0] + rv[1] * rv[1] + rv[2] * rv[2]);
  const R3 rh{rv[0] / r, rv[1] / r, rv[2] / r};
  const double ct = u[0] * rh[0] + u[1] * rh[1] + u[2] * rh[2];
  const double st = std::sqrt(1.0 - ct * ct);
  const cx ex = std::exp(cx(0.0, -kK * r));
  const cx jkr(0.0, kK * r);
  const cx j(0.0, 1.0);
  const cx er = kEta * p * ct / (2.0 * kPiRef * r * r) * (1.0 + 1.0 / jkr) * ex;
  const cx et = j * kEta * kK * p * st / (4.0 * kPiRef * r) * (1.0 + 1.0 / jkr - 1.0 / ((kK * r) * (kK * r))) * ex;
  const cx hp = j * kK * p * st / (4.0 * kPiRef * r) * (1.0 + 1.0 / jkr) * ex;
  // theta = (cos t r - u) / sin t, phi = u x r / sin t.
  const R3 ph{(u[1] * rh[2] - u[2] * rh[1]) / st, (u[2] * rh[0] - u[0] * rh[2]) / st,
              (u[0] * rh[1] - u[1] * rh[0]) / st};
  for (int c = 0; c < 3; ++c) {
    e[c] = er * rh[c] + et * (ct * rh[c] - u[c]) / st;
    h[c] = hp * ph[c];
  }
}

// A half-wave dipole of eight segments with its sinusoidal current: the
// summed fields of the sine and cosine terms (closed forms in both kernels)
// against the closed-form dipole field, beside the wire, next to a
// junction, beyond an end and farther out.
TEST(NearField, HalfWaveDipoleAgainstClosedForm) {
  auto st = testing::makeState();
  halfWaveDipole(*st, 8);
  st->work.dataj.rfar = 10.0;
  struct Pt {
    double rho, z, phi;
  };
  const Pt pts[] = {{0.05, 0.0, 0.0},  {0.1, 0.2, 0.5}, {0.01, 0.125, 1.0}, {0.02, 0.3, 2.0},
                    {0.3, -0.1, -2.5}, {0.5, 0.6, 0.3}, {0.004, -0.2, 4.0}, {0.2, -0.26, 1.7}};
  for (const Pt& q : pts) {
    const double cp = std::cos(q.phi), sp = std::sin(q.phi);
    const R3 p{q.rho * cp, q.rho * sp, q.z};
    cx ez, erho, hphi;
    sinusoidalDipole(0.25, q.rho, q.z, ez, erho, hphi);
    const V eref{erho * cp, erho * sp, ez};
    const V href{-hphi * sp, hphi * cp, 0.0};
    EXPECT_LT(dist(efield(*st, p), eref), 1e-6 * norm(eref)) << q.rho << " " << q.z;
    EXPECT_LT(dist(hfield(*st, p), href), 1e-6 * norm(href)) << q.rho << " " << q.z;
  }
  EXPECT_TRUE(testing::listingOf(*st).text().empty());
}

// A short segment of constant current is an elementary dipole with its end
// charges: within a wavelength its field matches the closed form with the
// 1/r^2 and 1/r^3 terms, through the thin-wire kernel (rfar beyond the
// points) and through the lumped element (rfar short). The segment is
// tilted and off the origin.
TEST(NearField, ShortDipoleAgainstElementaryDipole) {
  const double len = 0.0005;
  const cx cur(0.7, -0.4);
  const R3 c{0.1, -0.05, 0.2};
  const R3 u = unit(0.2, 0.5, 0.9);
  const R3 dirs[] = {unit(0.0, 0.3, 1.0), unit(1.0, 0.0, 0.0), unit(-0.4, -0.9, -0.6), unit(0.5, -0.2, -1.0)};
  for (double rfar : {10.0, 0.01}) {
    auto st = testing::makeState();
    addSource(*st, c, u, len, 1e-5, cur, 0.0, 0.0);
    st->work.dataj.rfar = rfar;
    for (double r : {0.05, 0.15, 0.4, 0.9}) {
      for (const R3& d : dirs) {
        const R3 rv{r * d[0], r * d[1], r * d[2]};
        const R3 p{c[0] + rv[0], c[1] + rv[1], c[2] + rv[2]};
        V eref, href;
        hertzianDipole(cur * len, u, rv, eref, href);
        EXPECT_LT(dist(efield(*st, p), eref), 3e-4 * norm(eref)) << rfar << " " << r;
        EXPECT_LT(dist(hfield(*st, p), href), 3e-4 * norm(href)) << rfar << " " << r;
      }
    }
  }
}

// Tens of wavelengths from a short segment the near field is the far field
//   E = -j eta/2 m (u - (u.r) r) e^(-jkr)/r,  m = int I(s) e^(jks u.r) ds,
// to within the 1/(kr) near-field terms (the radial E among them, up to
// 2 cot(angle from the axis) / (kr)); H obeys E = eta H x r; |E| is
// 376.73 |H|; and E, H and the direction are mutually orthogonal.
TEST(NearField, FarFromAShortSegment) {
  const double len = 0.01;
  const cx a(1.0, 0.5), b(0.0, 0.2), cc(0.3, -0.2);
  const R3 c{0.2, -0.1, 0.3};
  const R3 u = unit(0.3, -0.4, 0.85);
  const R3 dirs[] = {unit(1.0, 0.2, 0.1), unit(-0.3, 0.8, -0.4), unit(0.1, -1.0, 0.5)};
  for (double rfar : {1.0, 100.0}) {  // lumped element, then the thin-wire kernel
    auto st = testing::makeState();
    addSource(*st, c, u, len, 0.0001, a, b, cc);
    st->work.dataj.rfar = rfar;
    for (double r : {30.0, 60.0}) {
      const double kr = kK * r;
      for (const R3& d : dirs) {
        const R3 p{c[0] + r * d[0], c[1] + r * d[1], c[2] + r * d[2]};
        const double ud = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
        const cx m = testing::referenceIntegral(
            [&](double s) {
              return (a + b * std::sin(kK * s) + cc * std::cos(kK * s)) * std::exp(cx(0.0, kK * s * ud));
            },
            -len / 2.0, len / 2.0, 4);
        const cx f = cx(0.0, -kEta / 2.0) * m * std::exp(cx(0.0, -kr)) / r;
        const V efar{f * (u[0] - ud * d[0]), f * (u[1] - ud * d[1]), f * (u[2] - ud * d[2])};
        const V e = efield(*st, p);
        const V h = hfield(*st, p);
        const V ehr = cross(V{kEta * h[0], kEta * h[1], kEta * h[2]}, d);
        EXPECT_LT(dist(e, efar), 4.0 / kr * norm(efar)) << rfar << " " << r;
        EXPECT_LT(dist(e, ehr), 4.0 / kr * norm(e)) << rfar << " " << r;
        EXPECT_NEAR(norm(e) / norm(h), kEta, 3e-4 * kEta) << rfar << " " << r;
        EXPECT_LT(std::abs(dot(e, d)), 4.0 / kr * norm(e)) << rfar << " " << r;
        EXPECT_LT(std::abs(dot(h, d)), 1e-9 * norm(h)) << rfar << " " << r;
        EXPECT_LT(std::abs(dot(e, h)), 1e-9 * norm(e) * norm(h)) << rfar << " " << r;
      }
    }
  }
}

// Far out, the near fields of a small structure approach its far field from
// ffld (field times distance, in wavelengths): E r e^(jkr) -> F and
// eta (H x r) r e^(jkr) -> F, in free space and with the ground images of
// a perfect and a lossy ground, for directions above the ground. At 2000
// wavelengths what remains is the 1/(kr) terms, the kernels' integration
// tolerance (1e-4) and, over the lossy ground, the reflection coefficient
// taken at the angle seen from each image segment instead of from the origin.
TEST(NearField, FarOutMatchesTheFarFieldOfTheStructure) {
  struct Row {
    const char* name;
    int kind, method;
    cx zsurf;
  };
  const Row rows[] = {{"free_space", 1, 0, 1.0},
                      {"perfect_ground", 2, 1, 1.0},
                      {"lossy_ground", 2, 0, 1.0 / std::sqrt(cx(13.0, -4.0))}};
  const double r = 2000.0, kr = kK * r;  // 1/(kr) = 8e-5
  for (const Row& row : rows) {
    auto st = testing::makeState();
    addSource(*st, {0.0, 0.0, 0.3}, unit(0.0, 0.0, 1.0), 0.04, 0.001, 0.0, 0.0, cx(1.0, 0.0));
    addSource(*st, {0.05, 0.02, 0.32}, unit(1.0, 0.4, 0.0), 0.05, 0.001, cx(0.1, 0.0), cx(0.0, 0.2), cx(0.4, -0.3));
    addSource(*st, {-0.03, 0.06, 0.25}, unit(0.3, -0.6, 0.7), 0.03, 0.001, cx(0.0, 0.5), cx(0.1, 0.0), cx(0.2, 0.2));
    st->gnd.gndkind = row.kind;
    st->gnd.gndmethod = row.method;
    st->gnd.zsurf = row.zsurf;
    st->gnd.farmode = 0;
    st->work.dataj.rfar = 1e5;  // exact kernel: no lumping error in E
    for (auto [th, ph] : {std::pair{30.0, 20.0}, std::pair{60.0, -100.0}, std::pair{80.0, 200.0}}) {
      const double t = th * kPiRef / 180.0, f = ph * kPiRef / 180.0;
      const R3 d{std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t)};
      const R3 tv{std::cos(t) * std::cos(f), std::cos(t) * std::sin(f), -std::sin(t)};
      const R3 pv{-std::sin(f), std::cos(f), 0.0};
      cx eth, eph;
      ffld(*st, t, f, eth, eph);
      V far;
      for (int c = 0; c < 3; ++c) far[c] = eth * tv[c] + eph * pv[c];
      const R3 p{r * d[0], r * d[1], r * d[2]};
      const cx back = r * std::exp(cx(0.0, kr));
      V e = efield(*st, p), h = hfield(*st, p);
      const V ehr = cross(V{kEta * h[0], kEta * h[1], kEta * h[2]}, d);
      V es, hs;
      for (int c = 0; c < 3; ++c) {
        es[c] = e[c] * back;
        hs[c] = ehr[c] * back;
      }
      EXPECT_LT(dist(es, far), 1e-3 * norm(far)) << row.name << " " << th;
      EXPECT_LT(dist(hs, far), 1e-3 * norm(far)) << row.name << " " << th;
    }
  }
}

// Over a perfect ground: on the ground plane the tangential E and the normal
// H vanish, for a tilted and a horizontal segment.
TEST(NearField, PerfectGroundPlaneBoundaryConditions) {
  auto st = testing::makeState();
  st->gnd.gndkind = 2;
  st->gnd.gndmethod = 1;
  addSource(*st, {0.0, 0.0, 0.15}, unit(0.6, 0.0, 0.8), 0.05, 0.001, cx(0.5, 0.1), cx(0.2, 0.0), cx(0.0, 0.3));
  addSource(*st, {0.1, 0.2, 0.1}, unit(0.0, 1.0, 0.0), 0.04, 0.001, cx(0.0, 0.4), cx(0.1, 0.1), cx(0.6, 0.0));
  st->work.dataj.rfar = 1.0;
  for (const R3& p : {R3{0.0, 0.0, 0.0}, R3{0.3, -0.2, 0.0}, R3{-0.5, 0.7, 0.0}, R3{2.0, 1.0, 0.0}}) {
    const V e = efield(*st, p);
    const V h = hfield(*st, p);
    ASSERT_GT(std::abs(e[2]), 0.0);
    EXPECT_LE(std::abs(e[0]), 1e-12 * std::abs(e[2])) << p[0];
    EXPECT_LE(std::abs(e[1]), 1e-12 * std::abs(e[2])) << p[0];
    EXPECT_LE(std::abs(h[2]), 1e-12 * norm(h)) << p[0];
  }
}

// Image theory above ground: the structure over a perfect ground radiates as
// the structure and its image in free space (image segment mirrored, its
// direction (dx, dy, -dz), its current negated). A reflection-coefficient
// ground of free-space impedance reflects nothing, one of vanishing
// impedance reflects like the perfect ground.
TEST(NearField, GroundImagesAgainstFreeSpaceStructures) {
  const R3 c{0.05, -0.1, 0.2};
  const R3 u = unit(0.5, 0.3, 0.7);
  const cx a(0.4, -0.2), b(0.1, 0.3), cc(0.8, 0.1);
  auto alone = testing::makeState();
  addSource(*alone, c, u, 0.06, 0.001, a, b, cc);
  auto pair = testing::makeState();
  addSource(*pair, c, u, 0.06, 0.001, a, b, cc);
  addSource(*pair, {c[0], c[1], -c[2]}, {u[0], u[1], -u[2]}, 0.06, 0.001, -a, -b, -cc);
  struct Row {
    const char* name;
    int method;
    cx zsurf;
    State* reference;
  };
  const Row rows[] = {{"perfect", 1, 1.0, pair.get()},
                      {"free_space_impedance", 0, 1.0, alone.get()},
                      {"vanishing_impedance", 0, cx(1e-9, -1e-9), pair.get()}};
  for (const Row& r : rows) {
    auto st = testing::makeState();
    addSource(*st, c, u, 0.06, 0.001, a, b, cc);
    st->gnd.gndkind = 2;
    st->gnd.gndmethod = r.method;
    st->gnd.zsurf = r.zsurf;
    for (State* s : {st.get(), r.reference}) s->work.dataj.rfar = 1.0;
    for (const R3& p : {R3{0.1, 0.0, 0.3}, R3{-0.4, 0.2, 0.05}, R3{1.5, 0.5, 0.8}}) {
      const V e = efield(*st, p), eref = efield(*r.reference, p);
      const V h = hfield(*st, p), href = hfield(*r.reference, p);
      EXPECT_LT(dist(e, eref), 1e-6 * norm(eref)) << r.name << " " << p[0];
      EXPECT_LT(dist(h, href), 1e-6 * norm(href)) << r.name << " " << p[0];
    }
  }
}

// The magnetic field as the curl of the electric field (the path of the
// Sommerfeld ground) against the direct magnetic field: in free space and
// over a perfect ground near the source, and far out over a lossy ground,
// where the reflection-coefficient fields are nearly a true wave (the
// coefficients vary with the angle, which leaves an error of the order of
// their angular derivative over kr; larger at grazing incidence).
TEST(NearField, CurlOfTheElectricField) {
  struct Row {
    const char* name;
    int kind, method;
    cx zsurf;
    R3 p;
    double rfar, tol;
  };
  const cx lossy = 1.0 / std::sqrt(cx(10.0, -18.0));
  const Row rows[] = {
      {"free_space_near", 1, 0, 1.0, {0.3, 0.2, 0.4}, 1.0, 1e-4},
      {"free_space_far", 1, 0, 1.0, {4.0, -3.0, 2.0}, 100.0, 1e-4},
      {"perfect_near", 2, 1, 1.0, {0.2, -0.3, 0.25}, 1.0, 1e-4},
      {"lossy_far_low", 2, 0, lossy, {12.0, 9.0, 1.5}, 100.0, 1.5e-2},
      {"lossy_far_high", 2, 0, lossy, {-8.0, 5.0, 9.0}, 100.0, 5e-3},
  };
  for (const Row& r : rows) {
    auto st = testing::makeState();
    addSource(*st, {0.0, 0.0, 0.3}, unit(0.7, 0.2, 0.4), 0.05, 0.001, cx(0.3, 0.1), cx(0.0, 0.2), cx(1.0, 0.0));
    st->gnd.gndkind = r.kind;
    st->gnd.gndmethod = r.method;
    st->gnd.zsurf = r.zsurf;
    st->work.dataj.rfar = r.rfar;
    const V h = hfield(*st, r.p);
    EXPECT_LT(dist(hcurl(*st, r.p), h), r.tol * norm(h)) << r.name;
  }
}

// Points inside a wire take its radius as observation radius; the first
// segment containing the point wins.
TEST(NearField, ObservationRadiusInsideAWire) {
  auto st = testing::makeState();
  testing::addSegment(*st, 0.0, 0.0, -0.05, 0.0, 0.0, 0.05, 0.01);  // along z, radius 0.01
  testing::addSegment(*st, 0.0, 0.0, 0.05, 0.0, 0.0, 0.15, 0.02);   // continues it, radius 0.02
  struct Row {
    const char* name;
    R3 p;
    double ax;
  };
  const Row rows[] = {
      {"on_axis_at_centre", {0.0, 0.0, 0.0}, 0.01},
      {"inside_near_surface", {0.0094, 0.0, 0.02}, 0.01},
      {"just_outside_sqrt_0_9_radius", {0.0095, 0.0, 0.02}, 0.0},
      {"at_the_end_plane", {0.0, 0.0, -0.05}, 0.01},
      {"within_the_end_tolerance", {0.0, 0.0, -0.050009}, 0.01},
      {"beyond_the_end_tolerance", {0.0, 0.0, -0.050011}, 0.0},
      {"junction_first_segment_wins", {0.0, 0.0, 0.05}, 0.01},
      {"second_segment_only", {0.015, 0.0, 0.1}, 0.02},
      {"outside_both", {0.05, 0.0, 0.0}, 0.0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(nearObservationRadius(*st, r.p[0], r.p[1], r.p[2]), r.ax) << r.name;
  }
}

// The radial bound is 0.9 times the squared radius, the square formed first:
// with a = 0.0130013 the point at x = 0.012334115999572898 has x^2 equal to
// 0.9 (a a) = 0.00015213041749092014, on the bound and so inside, while
// (0.9 a) a is one unit lower in the last digit.
TEST(NearField, ObservationRadiusBoundIsTheSquaredRadius) {
  auto st = testing::makeState();
  const double a = 0.0130013;
  testing::addSegment(*st, 0.0, 0.0, -0.05, 0.0, 0.0, 0.05, a);
  const double x = 0.012334115999572898;
  ASSERT_EQ(x * x, 0.8999999761581421 * (a * a));
  ASSERT_LT(0.8999999761581421 * a * a, x * x);
  EXPECT_EQ(nearObservationRadius(*st, x, 0.0, 0.0), a);
}

// A point on the axis inside a wire uses the wire's radius, so the kernel
// stays finite there (no integration step-size failure); the magnetic field
// on the axis is zero, off the axis inside the wire finite.
TEST(NearField, PointOnAWireAxisStaysFinite) {
  auto st = testing::makeState();
  halfWaveDipole(*st, 5);
  st->work.dataj.rfar = 1.0;
  for (int i = 1; i <= 5; ++i) st->crnt.ca_re[i] = 0.5;  // a constant term as well
  const V e = efield(*st, {0.0, 0.0, 0.0});
  const V h = hfield(*st, {0.0005, 0.0, 0.01});
  EXPECT_TRUE(std::isfinite(norm(e)) && norm(e) > 0.0);
  EXPECT_TRUE(std::isfinite(norm(h)) && norm(h) > 0.0);
  EXPECT_EQ(norm(hfield(*st, {0.0, 0.0, 0.01})), 0.0);
  EXPECT_TRUE(testing::listingOf(*st).text().empty());
}

// Beyond rfar a segment radiates as a lumped element, which carries no
// sine-term field; the magnetic field has no lumped form and keeps it.
TEST(NearField, LumpedSegmentDropsTheSineTerm) {
  auto st = testing::makeState();
  addSource(*st, {0.0, 0.0, 0.0}, unit(0.0, 0.6, 0.8), 0.05, 0.001, 0.0, cx(0.3, -0.1), 0.0);
  const R3 p{0.5, 0.2, 0.1};
  st->work.dataj.rfar = 0.4;  // the point is 0.548 away
  EXPECT_EQ(norm(efield(*st, p)), 0.0);
  EXPECT_GT(norm(hfield(*st, p)), 0.0);
  st->work.dataj.rfar = 1.0;
  EXPECT_GT(norm(efield(*st, p)), 0.0);
}

// The total fields are the kernel fields of each segment summed as written
// here: E += (fa A + fb B + fc C), segment by segment, each segment's three
// terms added first. Compared to the last bit with the kernels called
// directly, for electric and magnetic fields, beside and far from the wires.
TEST(NearField, SegmentSumsBitExact) {
  auto st = testing::makeState();
  st->work.dataj.rfar = 0.3;  // some segments lumped for the electric field
  for (int n = 0; n < 9; ++n) {
    addSource(*st, {0.1 * n - 0.4, 0.05 * n * n - 0.2, 0.13 * std::sin(n)},
              unit(std::cos(0.8 * n), std::sin(0.8 * n), 0.5 - 0.1 * n), 0.04 + 0.005 * n, 0.001,
              cx(0.3 - 0.07 * n, 0.11 * n), cx(-0.2 + 0.05 * n, 0.4), cx(1.0 / (n + 1.0), -0.3 * n));
  }
  const R3 pts[] = {{0.05, 0.02, 0.3}, {-0.3, 0.4, -0.1}, {1.2, -0.7, 0.5}, {0.0, 0.0, 0.0}};
  for (const R3& p : pts) {
    const V e = efield(*st, p);
    const V h = hfield(*st, p);
    const double ax = nearObservationRadius(*st, p[0], p[1], p[2]);
    V we{}, wh{};
    for (int i = 1; i <= st->data.nseg; ++i) {
      const cx a(st->crnt.ca_re[i], st->crnt.ca_im[i]), b(st->crnt.cb_re[i], st->crnt.cb_im[i]),
          c(st->crnt.cc_re[i], st->crnt.cc_im[i]);
      KernelWork& w = st->work;
      loadWireSource(*st, w, i);
      efld(*st, w, p[0], p[1], p[2], ax, 1);
      const Dataj& dj = w.dataj;
      for (int x = 0; x < 3; ++x) we[x] += dj.fa[x] * a + dj.fb[x] * b + dj.fc[x] * c;
      hsfld(*st, w, p[0], p[1], p[2], ax);
      for (int x = 0; x < 3; ++x) wh[x] += dj.fa[x] * a + dj.fb[x] * b + dj.fc[x] * c;
    }
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(e[x], we[x]) << p[0] << " " << x;
      EXPECT_EQ(h[x], wh[x]) << p[0] << " " << x;
    }
  }
}

// The magnetic field of solved patch currents (hintg) is the curl of their
// electric field (unere) divided by -j k eta: in free space and over a
// perfect ground, at a point near the patches and one farther off (the
// wires' curl is checked above). The patch currents are the Cartesian values cvec holds
// after the solution, tangential to each patch. (Over a finite ground the
// reflection-coefficient images of E and H are separate approximations and
// agree only to about 1e-3 here.) The tolerance is that of the stored
// constant 0.00042246 of the curl, 1e-5 below j / (2 pi eta).
TEST(NearField, PatchMagneticFieldIsTheCurlOfItsElectricField) {
  for (int gm : {-1, 1}) {
    auto st = testing::makeState();
    const R3 t1a = unit(1.0, 0.0, 0.2), t2a{0.0, 1.0, 0.0};
    const R3 t1b{0.0, 1.0, 0.0}, t2b = unit(-0.3, 0.0, 1.0);
    testing::addPatch(*st, 0.0, 0.0, 0.2, t1a[0], t1a[1], t1a[2], t2a[0], t2a[1], t2a[2], 1.0, 0.01);
    testing::addPatch(*st, -0.1, 0.05, 0.3, t1b[0], t1b[1], t1b[2], t2b[0], t2b[1], t2b[2], -1.0, 0.02);
    auto& v = st->crnt.cvec;
    const cx j1(0.7, -0.2), j2(-0.1, 0.4), j3(0.3, 0.3), j4(0.5, -0.6);
    for (int c = 0; c < 3; ++c) {
      v[static_cast<std::size_t>(2 + c)] =
          j1 * t1a[static_cast<std::size_t>(c)] + j2 * t2a[static_cast<std::size_t>(c)];
      v[static_cast<std::size_t>(5 + c)] =
          j3 * t1b[static_cast<std::size_t>(c)] + j4 * t2b[static_cast<std::size_t>(c)];
    }
    if (gm >= 0) {
      st->gnd.gndkind = 2;
      st->gnd.gndmethod = gm;
      st->gnd.zsurf = cx(0.25, 0.05);
    }
    for (const R3& p : {R3{0.15, 0.1, 0.35}, R3{0.6, -0.4, 0.9}}) {
      const V h = hfield(*st, p), hc = hcurl(*st, p);
      EXPECT_LT(dist(h, hc), 1e-4 * norm(h)) << "ground " << gm;
    }
  }
}

}  // namespace
}  // namespace zav
