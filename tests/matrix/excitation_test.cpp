// Right-hand sides: voltage sources, plane waves over free space and ground,
// the elementary current source. The expected fields are written here in
// textbook form (propagation vector, Fresnel coefficients from the
// permittivity and Snell's law, the short-dipole field) rather than in the
// form the code evaluates.
#include "matrix/excitation.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "kernels/basis.hpp"
#include "kernels/wire_field.hpp"
#include "kernels/wire_magnetic.hpp"
#include "listing/stop.hpp"
#include "state/numbers.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

using testing::addPatch;
using testing::addSegment;
using testing::newState;
using testing::rhs;

using Vec = std::array<double, 3>;
using CVec = std::array<cx, 3>;

constexpr double kK = 6.283185308;  // wavenumber, per wavelength
constexpr double kEta = 376.73;     // free-space impedance
const cx kJ(0.0, 1.0);

Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
CVec cross(const Vec& a, const CVec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
cx dot(const Vec& a, const CVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec unit(const Vec& a) {
  const double n = std::sqrt(dot(a, a));
  return {a[0] / n, a[1] / n, a[2] / n};
}

void expectNear(cx got, cx want, double tol, const char* what) {
  EXPECT_NEAR(got.real(), want.real(), tol) << what;
  EXPECT_NEAR(got.imag(), want.imag(), tol) << what;
}

// A handful of segments in different places and directions and two patches.
void mixedStructure(State& st) {
  addSegment(st, 0.0, 0.0, -0.05, 0.0, 0.0, 0.05, 0.001);
  addSegment(st, 0.3, -0.2, 0.1, 0.35, -0.1, 0.12, 0.002);
  addSegment(st, -0.4, 0.25, 0.6, -0.4, 0.15, 0.6, 0.001);
  addSegment(st, 1.1, 0.7, -0.3, 1.2, 0.75, -0.4, 0.003);
  // Patch 1 in the xy plane; patch 2 tilted, normal sign -1.
  addPatch(st, 0.2, 0.5, -0.2, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.01);
  const Vec t1 = unit({0.0, 1.0, 1.0});
  const Vec n = unit({1.0, 0.5, -0.5});
  const Vec t1p = unit(cross(cross(n, t1), n));  // t1 made normal to n
  const Vec t2 = cross(n, t1p);
  addPatch(st, -0.6, -0.3, 0.4, t1p[0], t1p[1], t1p[2], t2[0], t2[1], t2[2], -1.0, 0.02);
}

Vec segDir(const State& st, int i) { return {st.data.dirx[i], st.data.diry[i], st.angl.dirz[i]}; }
Vec segCentre(const State& st, int i) { return {st.data.posx[i], st.data.posy[i], st.data.posz[i]}; }
Vec patCentre(const State& st, int p) {
  const int k = st.data.patchSlot(p);
  return {st.data.posx[k], st.data.posy[k], st.data.posz[k]};
}
Vec patT1(State& st, int p) {
  const int k = st.data.patchSlot(p);
  return {st.data.tan1x(k), st.data.tan1y(k), st.data.tan1z(k)};
}
Vec patT2(const State& st, int p) {
  const int k = st.data.patchSlot(p);
  return {st.data.tan2x[k], st.data.tan2y[k], st.data.tan2z[k]};
}
double patSign(const State& st, int p) { return st.angl.dirz[st.data.patchSlot(p)]; }

TEST(Etmns, AppliedFieldSourcesAssignOnlyTheirSegments) {
  auto st = newState();
  st->data.wavlen = 2.5;
  addSegment(*st, 0, 0, 0, 0, 0, 0.1, 0.001);
  addSegment(*st, 0, 0, 0.1, 0, 0, 0.25, 0.001);
  addSegment(*st, 0, 0, 0.25, 0, 0, 0.3, 0.001);
  addPatch(*st, 1, 1, 1, 1, 0, 0, 0, 1, 0, 1, 0.01);
  Vsorc& vs = st->vsorc;
  vs.naf = 3;
  vs.afseg[1] = 2, vs.afvolt[1] = cx(1.0, 0.0);
  vs.afseg[2] = 3, vs.afvolt[2] = cx(0.5, -0.25);
  vs.afseg[3] = 2, vs.afvolt[3] = cx(2.0, 1.0);  // replaces the first source on segment 2
  vs.nact = 7;
  auto e = rhs(*st);
  for (auto& v : e) v = cx(9.0, 9.0);
  etmns(*st, 0, 0, 0, 0, 0, 0, 0, e);
  EXPECT_EQ(e[1], cx(0.0, 0.0));
  // V / (wavelength * length in wavelengths): the field in volts per metre.
  EXPECT_EQ(e[2], -cx(2.0, 1.0) / (2.5 * st->data.seglen[2]));
  EXPECT_EQ(e[3], -cx(0.5, -0.25) / (2.5 * st->data.seglen[3]));
  EXPECT_NEAR(st->data.seglen[3], 0.05, 1e-15);
  EXPECT_EQ(e[4], cx(0.0, 0.0));
  EXPECT_EQ(e[5], cx(0.0, 0.0));
  EXPECT_EQ(vs.nact, 0);
}

// A source numbered beyond the last segment stops the run with its message.
TEST(Etmns, SourceBeyondTheStructureStops) {
  for (int kind : {0, 5}) {
    auto st = newState();
    addSegment(*st, 0, 0, 0, 0, 0, 0.1, 0.001);
    addSegment(*st, 0, 0, 0.1, 0, 0, 0.2, 0.001);
    if (kind == 0) {
      st->vsorc.naf = 1, st->vsorc.afseg[1] = 3, st->vsorc.afvolt[1] = 1.0;
    } else {
      st->vsorc.ncsd = 1, st->vsorc.csdseg[1] = 3, st->vsorc.csdvolt[1] = 1.0;
    }
    auto e = rhs(*st);
    EXPECT_THROW(etmns(*st, 0, 0, 0, 0, 0, 0, kind, e), RunStop);
    const auto lines = static_cast<StringSink&>(st->listing()).lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "          ERROR - VOLTAGE SOURCE ON SEGMENT     3 OUTSIDE THE STRUCTURE");
  }
}

// Incident field of a plane wave arriving from (theta, phi): the propagation
// direction points from that direction towards the origin, the polarization
// is gamma from the theta unit vector towards the phi unit vector, and the
// elliptic waves add j*tau times the quarter-turned polarization.
struct Wave {
  Vec khat;
  CVec e;  // complex electric amplitude
};

Wave incidentWave(double th, double ph, double ga, int kind, double axial) {
  const Vec rhat{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
  const Vec phat = unit(cross({0.0, 0.0, 1.0}, rhat));
  const Vec thhat = cross(phat, rhat);
  Wave w;
  w.khat = {-rhat[0], -rhat[1], -rhat[2]};
  const Vec ev{std::cos(ga) * thhat[0] + std::sin(ga) * phat[0], std::cos(ga) * thhat[1] + std::sin(ga) * phat[1],
               std::cos(ga) * thhat[2] + std::sin(ga) * phat[2]};
  const double tau = kind == 2 ? -axial : kind == 3 ? axial : 0.0;
  const Vec q = cross(w.khat, ev);
  for (int c = 0; c < 3; ++c) w.e[c] = ev[c] + kJ * tau * q[c];
  return w;
}

cx phase(const Vec& k, const Vec& r) { return std::exp(-kJ * kK * dot(k, r)); }

TEST(Etmns, PlaneWaveInFreeSpaceIsMinusTangentialField) {
  struct Case {
    int kind;
    double th, ph, ga, axial;
  };
  const Case cases[] = {{1, 0.7, 0.3, 0.0, 0.0},
                        {1, 2.0, -1.1, 0.9, 0.0},
                        {2, 0.7, 0.3, 0.4, 0.5},
                        {3, 1.3, 2.5, -0.6, 0.8},
                        {2, 2.6, 0.1, 0.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.kind) + " th=" + std::to_string(c.th));
    auto st = newState();
    mixedStructure(*st);
    auto e = rhs(*st);
    etmns(*st, c.th, c.ph, c.ga, 0.0, 0.0, c.axial, c.kind, e);
    const Wave w = incidentWave(c.th, c.ph, c.ga, c.kind, c.axial);
    CVec h = cross(w.khat, w.e);  // eta times the magnetic field
    for (int i = 1; i <= st->data.nseg; ++i) {
      const cx want = -dot(segDir(*st, i), w.e) * phase(w.khat, segCentre(*st, i));
      expectNear(e[static_cast<std::size_t>(i)], want, 1e-12, "segment");
    }
    for (int p = 1; p <= st->data.npat; ++p) {
      const cx ph = phase(w.khat, patCentre(*st, p)) / kEta * patSign(*st, p);
      const std::size_t m = static_cast<std::size_t>(st->data.nseg + 2 * p);
      expectNear(e[m - 1], dot(patT2(*st, p), h) * ph, 1e-12, "patch t2");
      expectNear(e[m], dot(patT1(*st, p), h) * ph, 1e-12, "patch t1");
    }
  }
}

// The electric vector of a right-hand wave turns from its value at t = 0 to
// its value a quarter period later in the right-hand sense about the
// propagation direction (time factor exp(j w t)).
TEST(Etmns, EllipticKindsHaveTheirHandedness) {
  for (int kind : {2, 3}) {
    auto st = newState();
    addSegment(*st, -0.05, 0, 0, 0.05, 0, 0, 0.001);
    addSegment(*st, 0, -0.05, 0, 0, 0.05, 0, 0.001);
    addSegment(*st, 0, 0, -0.05, 0, 0, 0.05, 0.001);
    auto e = rhs(*st);
    const double th = 0.9, ph = 0.4;
    etmns(*st, th, ph, 0.3, 0, 0, 0.6, kind, e);
    const Vec e0{-e[1].real(), -e[2].real(), -e[3].real()};
    const Vec e90{e[1].imag(), e[2].imag(), e[3].imag()};  // Re(j E), E = -e
    const Vec khat{-std::sin(th) * std::cos(ph), -std::sin(th) * std::sin(ph), -std::cos(th)};
    const double turn = dot(cross(e0, e90), khat);
    if (kind == 2) {
      EXPECT_GT(turn, 0.1);
    } else {
      EXPECT_LT(turn, -0.1);
    }
  }
}

// Perfect ground: on the ground plane the tangential electric field vanishes
// and the normal one doubles; the tangential magnetic field doubles. Above
// it, at normal incidence, the standing wave is 2j sin(kz).
TEST(Etmns, PlaneWaveOverPerfectGroundAddsTheImageWave) {
  auto st = newState();
  addSegment(*st, 0.25, 0.1, 0.0, 0.35, 0.15, 0.0, 0.001);    // horizontal, on the ground
  addSegment(*st, 0.3, -0.4, -0.05, 0.3, -0.4, 0.05, 0.001);  // vertical, centred on the ground
  addSegment(*st, -0.1, 0.0, 0.17, 0.0, 0.0, 0.17, 0.001);    // along x at height 0.17
  addPatch(*st, -0.2, 0.3, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.01);
  const double th = 0.8, ph = 0.5, ga = 0.35;
  auto free = rhs(*st);
  etmns(*st, th, ph, ga, 0, 0, 0, 1, free);
  st->gnd.gndkind = 2;
  st->gnd.gndmethod = 1;
  auto e = rhs(*st);
  etmns(*st, th, ph, ga, 0, 0, 0, 1, e);
  expectNear(e[1], 0.0, 1e-12, "horizontal on ground");
  expectNear(e[2], 2.0 * free[2], 1e-12, "vertical on ground");
  expectNear(e[4], 2.0 * free[4], 1e-12, "patch t2");
  expectNear(e[5], 2.0 * free[5], 1e-12, "patch t1");

  // Normal incidence, polarized along x: E_x = exp(jkz) - exp(-jkz).
  etmns(*st, 0.0, 0.0, 0.0, 0, 0, 0, 1, e);
  const double z = 0.17;
  expectNear(e[3], -(std::exp(kJ * kK * z) - std::exp(-kJ * kK * z)), 1e-12, "standing wave");
}

// Finite ground, the reflection coefficients of the Fresnel equations for a
// medium of relative permittivity eps: impedance ratio eta2/eta1 =
// 1/sqrt(eps), refraction angle from Snell's law.
TEST(Etmns, PlaneWaveOverFiniteGroundUsesFresnelCoefficients) {
  const cx eps(12.0, -7.5);
  const cx n2 = std::sqrt(eps);  // refractive index, n1 = 1
  auto st = newState();
  st->gnd.gndkind = 2;
  st->gnd.gndmethod = 0;
  st->gnd.zsurf = 1.0 / n2;
  const double h = 0.23;
  const double th = 0.9, ph = -0.7;
  const Vec rhat{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
  const Vec phat = unit(cross({0.0, 0.0, 1.0}, rhat));
  // A segment and a patch tangent along the horizontal phi unit vector.
  addSegment(*st, 0.4 - 0.05 * phat[0], 0.1 - 0.05 * phat[1], h, 0.4 + 0.05 * phat[0], 0.1 + 0.05 * phat[1], h, 0.001);
  const Vec t2 = cross({0.0, 0.0, 1.0}, phat);
  addPatch(*st, -0.3, 0.2, h, phat[0], phat[1], phat[2], t2[0], t2[1], t2[2], 1.0, 0.01);
  const Vec khat{-rhat[0], -rhat[1], -rhat[2]};
  const Vec kref{khat[0], khat[1], -khat[2]};
  const double ci = std::cos(th);
  const cx ct = std::sqrt(1.0 - std::sin(th) * std::sin(th) / eps);  // cos of the refraction angle
  const cx eta2 = 1.0 / n2;                                          // relative to eta1
  const cx gte = (eta2 * ci - ct) / (eta2 * ci + ct);                // E reflection, TE
  const cx gtmH = (ci - eta2 * ct) / (ci + eta2 * ct);               // H reflection, TM

  // TE: electric field along phi (gamma = 90 degrees), horizontal.
  auto e = rhs(*st);
  etmns(*st, th, ph, 1.570796327, 0, 0, 0, 1, e);
  const Vec r1 = segCentre(*st, 1);
  const double ephi = std::sin(1.570796327);  // amplitude along phi
  expectNear(e[1], -ephi * (phase(khat, r1) + gte * phase(kref, r1)), 1e-12, "TE field");

  // TM: magnetic field along phi (gamma = 0); H = khat x theta-hat / eta.
  etmns(*st, th, ph, 0.0, 0, 0, 0, 1, e);
  const Vec thhat = cross(phat, rhat);
  const double hphi = dot(phat, cross(khat, thhat));
  const Vec rp = patCentre(*st, 1);
  expectNear(e[3], hphi * (phase(khat, rp) + gtmH * phase(kref, rp)) / kEta, 1e-12, "TM field");

  // Normal incidence: both coefficients reduce to (zsurf - 1)/(zsurf + 1).
  etmns(*st, 0.0, 0.0, 0.0, 0, 0, 0, 1, e);
  const cx g0 = (1.0 / n2 - 1.0) / (1.0 / n2 + 1.0);
  const double tx = st->data.dirx[1];
  expectNear(e[1], -tx * (std::exp(kJ * kK * h) + g0 * std::exp(-kJ * kK * h)), 1e-12, "normal");
}

// The plane wave over finite ground, step by step as written here (the
// square of sin(theta) formed before it multiplies zsurf^2), to the last bit
// on every segment and patch entry, for several incidence directions and both
// polarization senses.
TEST(Etmns, PlaneWaveOverFiniteGroundBitExact) {
  auto st = newState();
  mixedStructure(*st);
  st->gnd.gndkind = 2;
  st->gnd.gndmethod = 0;
  st->gnd.zsurf = 1.0 / std::sqrt(cx(2.0, -0.3));
  const cx z = st->gnd.zsurf;
  const double k2pi = 6.283185308, ieta = 0.002654420938;
  struct Case {
    double th, ph, ga, ar;
    int kind;
  };
  for (int n = 0; n < 64; ++n) {
    const Case c{0.01 + 0.0155 * n, -2.9 + 0.123 * n, 0.7 - 0.05 * n, 0.015 * n, 1 + n % 3};
    auto e = rhs(*st);
    etmns(*st, c.th, c.ph, c.ga, 0.0, 0.0, c.ar, c.kind, e);
    const double cth = std::cos(c.th), sth = std::sin(c.th), cph = std::cos(c.ph), sph = std::sin(c.ph),
                 cga = std::cos(c.ga), sga = std::sin(c.ga);
    const Vec w{-sth * cph, -sth * sph, -cth};
    const Vec thv{cth * cph, cth * sph, -sth};
    const Vec phv{-sph, cph, 0.0};
    const Vec ev{cga * thv[0] + sga * phv[0], cga * thv[1] + sga * phv[1], cga * thv[2] + sga * phv[2]};
    const Vec q = cross(w, ev);
    const double tau = c.kind == 1 ? 0.0 : (c.kind == 2 ? -c.ar : c.ar);
    const cx jt(0.0, tau);
    CVec et, ht;
    for (std::size_t x = 0; x < 3; ++x) {
      et[x] = ev[x] + jt * q[x];
      ht[x] = q[x] - jt * ev[x];
    }
    const cx zrsin = std::sqrt(1.0 - z * z * (sth * sth));
    const cx rh = (z * cth - zrsin) / (z * cth + zrsin);
    const cx rv = -(cth - z * zrsin) / (cth + z * zrsin);
    const cx edp = et[0] * phv[0] + et[1] * phv[1] + et[2] * phv[2];
    const cx hdp = ht[0] * phv[0] + ht[1] * phv[1] + ht[2] * phv[2];
    const CVec er{rv * et[0] + (rh - rv) * edp * phv[0], rv * et[1] + (rh - rv) * edp * phv[1],
                  rv * -et[2] + (rh - rv) * edp * phv[2]};
    const CVec hr{-(rh * ht[0] + (rv - rh) * hdp * phv[0]), -(rh * ht[1] + (rv - rh) * hdp * phv[1]),
                  -(rh * -ht[2] + (rv - rh) * hdp * phv[2])};
    auto ph = [&](const Vec& r, double zs) {
      const double arg = k2pi * (w[0] * r[0] + w[1] * r[1] + zs * w[2] * r[2]);
      return cx(std::cos(arg), -std::sin(arg));
    };
    for (int i = 1; i <= st->data.nseg; ++i) {
      const Vec t = segDir(*st, i), r = segCentre(*st, i);
      cx want = -dot(t, et) * ph(r, 1.0);
      want -= dot(t, er) * ph(r, -1.0);
      EXPECT_EQ(e[static_cast<std::size_t>(i)], want) << c.th << " segment " << i;
    }
    for (int p = 1; p <= st->data.npat; ++p) {
      const Vec r = patCentre(*st, p), t1 = patT1(*st, p), t2 = patT2(*st, p);
      const double s = patSign(*st, p);
      const std::size_t m = static_cast<std::size_t>(st->data.nseg + 2 * p);
      cx w1 = s * dot(t2, ht) * ph(r, 1.0) * ieta;
      cx w2 = s * dot(t1, ht) * ph(r, 1.0) * ieta;
      w1 += s * dot(t2, hr) * ph(r, -1.0) * ieta;
      w2 += s * dot(t1, hr) * ph(r, -1.0) * ieta;
      EXPECT_EQ(e[m - 1], w1) << c.th << " patch " << p;
      EXPECT_EQ(e[m], w2) << c.th << " patch " << p;
    }
  }
}

// The elementary current source, step by step as written here (R^2 the
// squared distance itself, the direction cosine (u . d) / R), to the last bit
// on segments and patches spread around the element.
TEST(Etmns, CurrentSourceBitExact) {
  auto st = newState();
  for (int n = 0; n < 24; ++n) {
    const double x = -0.9 + 0.077 * n, y = 0.6 - 0.053 * n, z = 0.31 * std::sin(1.3 * n);
    const Vec t = unit({std::cos(0.9 * n), std::sin(0.9 * n), 0.4 - 0.03 * n});
    addSegment(*st, x - 0.02 * t[0], y - 0.02 * t[1], z - 0.02 * t[2], x + 0.02 * t[0], y + 0.02 * t[1],
               z + 0.02 * t[2], 0.001);
  }
  for (int n = 0; n < 12; ++n) {
    const Vec t1 = unit({std::cos(0.5 * n), std::sin(0.5 * n), 0.0});
    const Vec t2 = unit(cross({0.2 * n - 1.0, 0.3, 1.0}, t1));
    addPatch(*st, 0.4 - 0.11 * n, -0.7 + 0.13 * n, 0.05 * n - 0.2, t1[0], t1[1], t1[2], t2[0], t2[1], t2[2],
             n % 2 ? -1.0 : 1.0, 0.01);
  }
  const double x0 = 0.05, y0 = -0.1, z0 = 0.2, alpha = 0.4, beta = -0.8, a6 = 0.37;
  auto e = rhs(*st);
  etmns(*st, x0, y0, z0, alpha, beta, a6, 4, e);
  const Vec u{std::cos(alpha) * std::cos(beta), std::cos(alpha) * std::sin(beta), std::sin(alpha)};
  const double c = 59.95800018310547 * a6, dd = a6 * 0.07957747153555701;
  struct View {
    double r2, r, cps, sps;
    Vec pv;
    cx x;
  };
  auto view = [&](const Vec& r) {
    View v;
    const Vec d{r[0] - x0, r[1] - y0, r[2] - z0};
    v.r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    v.r = std::sqrt(v.r2);
    v.cps = (u[0] * d[0] + u[1] * d[1] + u[2] * d[2]) / v.r;
    v.sps = std::sqrt(1.0 - v.cps * v.cps);
    const Vec pw{d[0] / v.r - v.cps * u[0], d[1] / v.r - v.cps * u[1], d[2] / v.r - v.cps * u[2]};
    const double pl = std::sqrt(pw[0] * pw[0] + pw[1] * pw[1] + pw[2] * pw[2]);
    v.pv = {pw[0] / pl, pw[1] / pl, pw[2] / pl};
    v.x = cx(std::cos(kK * v.r), -std::sin(kK * v.r));
    return v;
  };
  for (int i = 1; i <= st->data.nseg; ++i) {
    const View v = view(segCentre(*st, i));
    const double r3 = v.r2 * v.r;
    const cx er = c * v.cps * (1.0 / v.r2 - cx(0.0, 1.0 / (kK * r3))) * v.x;
    const cx eps = (c / 2.0) * v.sps * (1.0 / v.r2 + cx(0.0, kK / v.r - 1.0 / (kK * r3))) * v.x;
    const cx eu = v.cps * er - v.sps * eps, ep = v.sps * er + v.cps * eps;
    const CVec ev{eu * u[0] + ep * v.pv[0], eu * u[1] + ep * v.pv[1], eu * u[2] + ep * v.pv[2]};
    EXPECT_EQ(e[static_cast<std::size_t>(i)], -dot(segDir(*st, i), ev)) << "segment " << i;
  }
  for (int p = 1; p <= st->data.npat; ++p) {
    const View v = view(patCentre(*st, p));
    const cx hph = dd * v.sps * patSign(*st, p) * (1.0 / v.r2 + cx(0.0, kK / v.r)) * v.x;
    const Vec h = cross(u, v.pv);
    const std::size_t m = static_cast<std::size_t>(st->data.nseg + 2 * p);
    EXPECT_EQ(e[m - 1], hph * dot(patT2(*st, p), h)) << "patch " << p;
    EXPECT_EQ(e[m], hph * dot(patT1(*st, p), h)) << "patch " << p;
  }
}

// Field of a short current element of moment m (per wavelength squared) in
// spherical coordinates about its axis, the classic form with 1/(jkr). The
// element's field constant eta/(2 pi) is the rounded 59.958.
TEST(Etmns, CurrentSourceGivesTheShortDipoleField) {
  auto st = newState();
  mixedStructure(*st);
  const Vec r0{0.05, -0.1, 0.2};
  const double alpha = 0.4, beta = -0.8, m = 0.37;
  // A segment on the element axis, and a segment centred on the element.
  const Vec u{std::cos(alpha) * std::cos(beta), std::cos(alpha) * std::sin(beta), std::sin(alpha)};
  addSegment(*st, r0[0] + 0.55 * u[0] - 0.05, r0[1] + 0.55 * u[1], r0[2] + 0.55 * u[2], r0[0] + 0.55 * u[0] + 0.05,
             r0[1] + 0.55 * u[1], r0[2] + 0.55 * u[2], 0.001);
  const int atSource = addSegment(*st, r0[0] - 0.05, r0[1], r0[2], r0[0] + 0.05, r0[1], r0[2], 0.001);
  // Patches: one on the axis, one at the source point.
  const int patAxis =
      addPatch(*st, r0[0] - 0.3 * u[0], r0[1] - 0.3 * u[1], r0[2] - 0.3 * u[2], 1, 0, 0, 0, 1, 0, 1.0, 0.01);
  const int patSource = addPatch(*st, r0[0], r0[1], r0[2], 1, 0, 0, 0, 1, 0, 1.0, 0.01);
  auto e = rhs(*st);
  for (auto& v : e) v = cx(5.0, 5.0);
  etmns(*st, r0[0], r0[1], r0[2], alpha, beta, m, 4, e);

  auto fields = [&](const Vec& r, CVec& ef, CVec& hf) {
    const Vec dv{r[0] - r0[0], r[1] - r0[1], r[2] - r0[2]};
    const double rr = std::sqrt(dot(dv, dv));
    const Vec rhat = unit(dv);
    const double c = dot(u, rhat);
    const double s = std::sqrt(std::max(0.0, 1.0 - c * c));
    const cx g = std::exp(-kJ * kK * rr);
    const cx jkr = kJ * kK * rr;
    const double eta = 59.958 * 2.0 * 3.141592654;
    const cx er = eta * m * c / (2.0 * 3.141592654 * rr * rr) * (1.0 + 1.0 / jkr) * g;
    const cx eth = kJ * eta * kK * m * s / (4.0 * 3.141592654 * rr) * (1.0 + 1.0 / jkr + 1.0 / (jkr * jkr)) * g;
    const cx hph = kJ * kK * m * s / (4.0 * 3.141592654 * rr) * (1.0 + 1.0 / jkr) * g;
    Vec thhat{0, 0, 0}, phhat{0, 0, 0};
    if (s > 1e-12) {
      for (int q = 0; q < 3; ++q) thhat[q] = (c * rhat[q] - u[q]) / s;
      phhat = cross(rhat, thhat);
    }
    for (int q = 0; q < 3; ++q) {
      ef[q] = er * rhat[q] + eth * thhat[q];
      hf[q] = hph * phhat[q];
    }
  };
  for (int i = 1; i <= st->data.nseg; ++i) {
    SCOPED_TRACE(i);
    if (i == atSource) {
      EXPECT_EQ(e[static_cast<std::size_t>(i)], cx(0.0, 0.0));
      continue;
    }
    CVec ef, hf;
    fields(segCentre(*st, i), ef, hf);
    const cx want = -dot(segDir(*st, i), ef);
    const double tol = 1e-8 * std::max(1.0, std::abs(want));
    expectNear(e[static_cast<std::size_t>(i)], want, tol, "segment");
  }
  for (int p = 1; p <= st->data.npat; ++p) {
    SCOPED_TRACE(p);
    const std::size_t mi = static_cast<std::size_t>(st->data.nseg + 2 * p);
    if (p == patSource) {
      EXPECT_EQ(e[mi - 1], cx(0.0, 0.0));
      EXPECT_EQ(e[mi], cx(0.0, 0.0));
      continue;
    }
    CVec ef, hf;
    fields(patCentre(*st, p), ef, hf);
    const double s = patSign(*st, p);
    const cx w2 = s * dot(patT2(*st, p), hf), w1 = s * dot(patT1(*st, p), hf);
    const double tol = 1e-8 * std::max(1.0, std::abs(w1) + std::abs(w2));
    expectNear(e[mi - 1], w2, tol, "patch t2");
    expectNear(e[mi], w1, tol, "patch t1");
    if (p == patAxis) {  // no magnetic field on the axis
      EXPECT_LT(std::abs(e[mi - 1]) + std::abs(e[mi]), 1e-6);
    }
  }
}

// Tangential field along segment i of a current a + b sin(ks) + c cos(ks) on
// segment m, straight from efld.
cx partField(State& st, int m, double a, double b, double c, int i) {
  KernelWork w = workspaceFor(st.diagnostics);
  w.dataj.rfar = 1e6;
  Dataj& dj = w.dataj;
  const Data& d = st.data;
  dj.srclen = d.seglen[m];
  dj.srcrad = d.segrad[m];
  dj.srcx = d.posx[m], dj.srcy = d.posy[m], dj.srcz = d.posz[m];
  dj.srcdx = d.dirx[m], dj.srcdy = d.diry[m], dj.srcdz = st.angl.dirz[m];
  efld(st, w, d.posx[i], d.posy[i], d.posz[i], d.segrad[i], i - m);
  const Vec t = segDir(st, i);
  cx sum(0.0, 0.0);
  for (int q = 0; q < 3; ++q) sum += t[q] * (a * dj.fa[q] + b * dj.fb[q] + c * dj.fc[q]);
  return sum;
}

// An isolated segment with the end cap off carries -1 + cos(ks)/cos(pi L):
// the source current of voltage v is -j v / (60 (ln(L/a) - 1) wavlen tan(pi L)).
TEST(Qdsrc, IsolatedSegmentMovesItsSourceFieldToTheRightHandSide) {
  auto st = newState();
  st->data.wavlen = 3.0;
  st->work.dataj.rfar = 1e6;
  addSegment(*st, 0.0, 0.0, -0.04, 0.0, 0.0, 0.04, 0.001);
  addSegment(*st, 0.1, 0.0, -0.05, 0.12, 0.02, 0.05, 0.002);
  const cx v(2.0, -1.0);
  auto e = rhs(*st);
  e[1] = cx(1.0, 0.0);
  e[2] = cx(0.0, 1.0);
  st->vsorc.nact = 0;
  qdsrc(*st, 1, v, e);
  const double len = 0.08, a = 0.001, pl = 3.141592654 * len;
  const cx x = cx(0.0, -0.01666666667) * v / ((std::log(len / a) - 1.0) * 3.0 * std::tan(pl));
  for (int i = 1; i <= 2; ++i) {
    const cx before = i == 1 ? cx(1.0, 0.0) : cx(0.0, 1.0);
    const cx want = before - x * partField(*st, 1, -1.0, 0.0, 1.0 / std::cos(pl), i);
    const double tol = 1e-9 * std::abs(want);
    EXPECT_NEAR(e[static_cast<std::size_t>(i)].real(), want.real(), tol) << i;
    EXPECT_NEAR(e[static_cast<std::size_t>(i)].imag(), want.imag(), tol) << i;
  }
  EXPECT_EQ(st->vsorc.nact, 1);
  EXPECT_EQ(st->vsorc.actseg[1], 1);
  EXPECT_EQ(st->vsorc.actvolt[1], v);
}

// On a chain the source's basis function ignores the neighbour at end 1; the
// connection code is restored afterwards, and a load on the parts' segments
// gives back x (A + C) Z.
TEST(Qdsrc, ChainSourceIgnoresEndOneNeighbourAndRestoresIt) {
  auto st = newState();
  st->work.dataj.rfar = 1e6;
  addSegment(*st, 0.0, 0.0, 0.0, 0.0, 0.0, 0.1, 0.001);
  addSegment(*st, 0.0, 0.0, 0.1, 0.0, 0.0, 0.2, 0.001);
  addSegment(*st, 0.0, 0.0, 0.2, 0.0, 0.0, 0.3, 0.001);
  testing::join(*st, 1, 2);
  testing::join(*st, 2, 3);
  st->zload.load_count = 1;
  const cx z[4] = {{0, 0}, {5.0, 1.0}, {7.0, -2.0}, {11.0, 3.0}};
  for (int i = 1; i <= 3; ++i) st->zload.seg_load_z[i] = z[i];
  const cx v(1.0, 0.5);
  auto e = rhs(*st);
  qdsrc(*st, 2, v, e);
  EXPECT_EQ(st->data.conn1[2], 1);

  // Reference: the basis function of 2 with end 1 cut loose.
  st->data.conn1[2] = 0;
  Segj sj;
  tbf(*st, sj, 2, 0);
  st->data.conn1[2] = 1;
  ASSERT_EQ(sj.nbf, 2);  // a part on 3 and the part on 2
  const double len = st->data.seglen[2], pl = 3.141592654 * len;
  const cx x = cx(0.0, -0.01666666667) * v /
               ((std::log(len / 0.001) - 1.0) * 1.0 * (sj.bfb[2] * std::cos(pl) + sj.bfc[2] * std::sin(pl)));
  for (int i = 1; i <= 3; ++i) {
    cx want(0.0, 0.0);
    for (int p = 1; p <= sj.nbf; ++p) {
      const int m = sj.bfseg[p];
      want -= x * partField(*st, m, sj.bfa[p], sj.bfb[p], sj.bfc[p], i);
      if (m == i) want += x * (sj.bfa[p] + sj.bfc[p]) * z[i];
    }
    const double tol = 1e-9 * std::abs(want);
    EXPECT_NEAR(e[static_cast<std::size_t>(i)].real(), want.real(), tol) << i;
    EXPECT_NEAR(e[static_cast<std::size_t>(i)].imag(), want.imag(), tol) << i;
  }
}

// The slope source's current also excites the patch equations through its
// magnetic field at the patch centres: x s (t2 . F) and x s (t1 . F) with
// F = bfa fa + bfb fb + bfc fc from hsfld of each part, to the last bit.
TEST(Qdsrc, PatchEntriesTakeTheMagneticFieldOfTheSourceCurrent) {
  auto st = newState();
  st->work.dataj.rfar = 1e6;
  mixedStructure(*st);
  testing::join(*st, 1, 2);  // a part of the source on segment 2 as well
  const cx v(1.5, -0.5);
  auto e = rhs(*st);
  qdsrc(*st, 1, v, e);

  st->data.conn1[1] = 0;
  Segj sj;
  tbf(*st, sj, 1, 0);
  const Data& d = st->data;
  const double len = d.seglen[1], rad = d.segrad[1];
  const cx x = cx(0.0, -0.01666666667) * v /
               ((std::log(len / rad) - 1.0) * d.wavlen *
                (sj.bfb[sj.nbf] * std::cos(3.141592654 * len) + sj.bfc[sj.nbf] * std::sin(3.141592654 * len)));
  ASSERT_EQ(sj.nbf, 2);
  for (int p = 1; p <= d.npat; ++p) {
    cx w1(0.0, 0.0), w2(0.0, 0.0);
    for (int k = 1; k <= sj.nbf; ++k) {
      KernelWork w = workspaceFor(st->diagnostics);
      w.dataj.rfar = 1e6;
      loadWireSource(*st, w, sj.bfseg[k]);
      const Vec r = patCentre(*st, p);
      hsfld(*st, w, r[0], r[1], r[2], 0.0);
      CVec f;
      for (std::size_t q = 0; q < 3; ++q) {
        f[q] = sj.bfa[k] * w.dataj.fa[q] + sj.bfb[k] * w.dataj.fb[q] + sj.bfc[k] * w.dataj.fc[q];
      }
      w1 += x * patSign(*st, p) * dot(patT2(*st, p), f);
      w2 += x * patSign(*st, p) * dot(patT1(*st, p), f);
    }
    const std::size_t m = static_cast<std::size_t>(d.nseg + 2 * p);
    EXPECT_EQ(e[m - 1], w1) << p;
    EXPECT_EQ(e[m], w2) << p;
    EXPECT_GT(std::abs(w1) + std::abs(w2), 0.0) << p;
  }
}

// Mixed voltage sources: the applied fields first, the slope sources added.
TEST(Etmns, MixedVoltageSourcesAddSlopeSourcesToAppliedFields) {
  auto st = newState();
  st->work.dataj.rfar = 1e6;
  addSegment(*st, 0.0, 0.0, 0.0, 0.0, 0.0, 0.1, 0.001);
  addSegment(*st, 0.0, 0.0, 0.1, 0.0, 0.0, 0.2, 0.001);
  testing::join(*st, 1, 2);
  Vsorc& vs = st->vsorc;
  vs.naf = 1, vs.afseg[1] = 1, vs.afvolt[1] = cx(1.0, 0.0);
  vs.ncsd = 1, vs.csdseg[1] = 2, vs.csdvolt[1] = cx(0.0, 2.0);
  auto e = rhs(*st);
  vs.nact = 3;
  etmns(*st, 0, 0, 0, 0, 0, 0, 5, e);
  EXPECT_EQ(vs.nact, 1);  // etmns started the list afresh
  auto q = rhs(*st);
  qdsrc(*st, 2, cx(0.0, 2.0), q);
  EXPECT_EQ(e[1], -1.0 / st->data.seglen[1] + q[1]);
  EXPECT_EQ(e[2], q[2]);
}

}  // namespace
}  // namespace zav
