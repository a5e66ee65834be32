#include "kernels/wire_field.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>

#include "ground/ground.hpp"
#include "state/numbers.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

// No Sommerfeld ground in these cases: empty tables and ground-wave record.
const Ggrid kNoGrid{};
const NearGrid kNoNear{};
const Gwav kNoGwav{};

// The ground of parameters g without Sommerfeld tables.
Ground plain(const Gnd& g) { return Ground(g, kNoGrid, kNoNear, kNoGwav); }

using namespace testing;  // C, V, R3 and the vector and source helpers

constexpr double kK = 6.283185308;
constexpr double kEta = 376.7300109863281;

// Field of an elementary current element of moment p (current times length,
// wavelengths) along the unit vector u at the origin, observed at offset r:
// E_r = eta p cos(t) / (2 pi r^2) (1 + 1/(jkr)) e^(-jkr),
// E_t = j eta k p sin(t) / (4 pi r) (1 + 1/(jkr) - 1/(kr)^2) e^(-jkr).
V dipoleField(double p, const R3& u, const R3& rv) {
  const double pi = kK / 2.0;
  const double r = std::sqrt(rv[0] * rv[0] + rv[1] * rv[1] + rv[2] * rv[2]);
  const R3 rh{rv[0] / r, rv[1] / r, rv[2] / r};
  const double ct = u[0] * rh[0] + u[1] * rh[1] + u[2] * rh[2];
  const double st = std::sqrt(1.0 - ct * ct);
  const cx e = std::exp(cx(0.0, -kK * r));
  const cx jkr(0.0, kK * r);
  const cx er = kEta * p * ct / (2.0 * pi * r * r) * (1.0 + 1.0 / jkr) * e;
  const cx et =
      cx(0.0, 1.0) * kEta * kK * p * st / (4.0 * pi * r) * (1.0 + 1.0 / jkr - 1.0 / ((kK * r) * (kK * r))) * e;
  V out;
  for (int c = 0; c < 3; ++c) {
    const double th = (ct * rh[c] - u[c]) / st;  // unit theta vector
    out[c] = er * rh[c] + et * th;
  }
  return out;
}

// gz and gzp against e^(-jkr)/r and its derivative: d gz / d zz = zz gzp.
TEST(Gx, ClosedFormAndDerivative) {
  for (auto [zz, rh] : {std::pair{0.3, 0.0}, std::pair{-0.05, 0.01}, std::pair{1.7, 2.2}}) {
    cx gz, gzp;
    gx(zz, rh, kK, gz, gzp);
    const double r = std::hypot(zz, rh);
    const cx e = std::exp(cx(0.0, -kK * r));
    EXPECT_NEAR(std::abs(gz - e / r), 0.0, 1e-13 * std::abs(gz)) << zz;
    EXPECT_NEAR(std::abs(gzp + cx(1.0, kK * r) * e / (r * r * r)), 0.0, 1e-13 * std::abs(gzp)) << zz;
    const double h = 1e-6 * r;
    cx gp, gm, dummy;
    gx(zz + h, rh, kK, gp, dummy);
    gx(zz - h, rh, kK, gm, dummy);
    EXPECT_NEAR(std::abs((gp - gm) / (2.0 * h) - zz * gzp), 0.0, 1e-7 * std::abs(zz * gzp)) << zz;
  }
}

// A short segment (0.01 wavelength) seen from 1.5 to 3 wavelengths is an
// elementary dipole: the constant term has moment L, the cosine term
// sin(pi L)/pi, the sine term none. The exact kernel (rfar beyond the point)
// agrees to the finite-length error; the lumped element (rfar = 1) is the
// dipole formula itself.
TEST(Efld, ShortSegmentFarAwayIsADipole) {
  DiagnosticList out;
  Gnd gnd;
  const double len = 0.01;
  const R3 c{0.1, -0.2, 0.3};
  const R3 u = unit(0.3, -0.4, 0.866);
  const R3 pts[] = {{2.0, 0.5, 0.3}, {-0.4, 1.1, 2.2}, {0.3, -0.1, -1.4}, {1.1, 1.3, 0.9}};
  for (double rfar : {1e9, 1.0}) {
    for (const R3& p : pts) {
      KernelWork w;
      loadSource(w, len, 1e-4, c, u);
      w.dataj.rfar = rfar;
      efld(plain(gnd), w, out, p[0], p[1], p[2], 0.0, 1);
      const R3 rv{p[0] - c[0], p[1] - c[1], p[2] - c[2]};
      const V ek = dipoleField(len, u, rv);
      const V ec = dipoleField(std::sin(3.141592654 * len) / 3.141592654, u, rv);
      const double tol = rfar > 1.0 ? 1e-3 : 1e-9;
      EXPECT_LT(dist(w.dataj.fa, ek), tol * norm(ek)) << rfar << " " << p[0];
      EXPECT_LT(dist(w.dataj.fc, ec), tol * norm(ec)) << rfar << " " << p[0];
      EXPECT_LT(norm(w.dataj.fb), 1e-2 * norm(ek)) << rfar << " " << p[0];
    }
  }
  EXPECT_TRUE(out.entries.empty());
}

// At the source centre the self path (ij = 0: half the segment, doubled, with
// the analytic logarithm) and the full integration of the peaked kernel
// (ij = 1) compute the same field, to the integrator's tolerance. A point
// on the axis beyond the end has no radial field.
TEST(Efld, SelfTermAndAxialPoint) {
  DiagnosticList out;
  Gnd gnd;
  for (int extk : {0, 1}) {
    KernelWork w;
    loadSource(w, 0.08, 0.002, {0.0, 0.0, 0.5}, unit(1.0, 1.0, 0.0));
    w.dataj.rfar = 1e9;
    w.dataj.extk = extk;
    w.dataj.kend1 = w.dataj.kend2 = 1;
    efld(plain(gnd), w, out, 0.0, 0.0, 0.5, 0.002, 0);
    const Dataj self = w.dataj;
    efld(plain(gnd), w, out, 0.0, 0.0, 0.5, 0.002, 1);
    EXPECT_LT(dist(self.fa, w.dataj.fa), 3e-4 * norm(w.dataj.fa)) << extk;
    // The sine term vanishes at the centre (antisymmetric current).
    EXPECT_LE(dist(self.fb, w.dataj.fb), 1e-9 * norm(w.dataj.fa)) << extk;
    EXPECT_LT(dist(self.fc, w.dataj.fc), 3e-4 * norm(w.dataj.fc)) << extk;

    loadSource(w, 0.08, 0.002, {0.0, 0.0, 0.5}, {0.0, 0.0, 1.0});
    efld(plain(gnd), w, out, 0.0, 0.0, 0.7, 0.0, 1);
    for (const V* f : {&w.dataj.fa, &w.dataj.fb, &w.dataj.fc}) {
      EXPECT_EQ((*f)[0], cx(0.0, 0.0)) << extk;
      EXPECT_EQ((*f)[1], cx(0.0, 0.0)) << extk;
      EXPECT_GT(std::abs((*f)[2]), 0.0) << extk;
    }
  }
}

// Perfect ground: the field is the direct field minus that of the mirrored
// source (centre z and direction z negated), computed here as a separate
// free-space source; on the ground plane the tangential field vanishes.
TEST(Efld, PerfectGroundImage) {
  DiagnosticList out;
  Gnd free;
  Gnd pec;
  pec.gndkind = 2;
  pec.gndmethod = 1;
  const R3 c{0.05, 0.02, 0.15};
  const R3 u = unit(0.6, 0.2, 0.5);
  const R3 pts[] = {{0.3, 0.1, 0.2}, {0.06, 0.0, 0.18}, {-0.5, 0.7, 0.0}, {0.2, -0.1, 0.0}};
  for (int extk : {0, 1}) {
    for (const R3& p : pts) {
      KernelWork w, wm;
      loadSource(w, 0.1, 0.001, c, u);
      loadSource(wm, 0.1, 0.001, {c[0], c[1], -c[2]}, {u[0], u[1], -u[2]});
      for (KernelWork* k : {&w, &wm}) {
        k->dataj.rfar = 1e9;
        k->dataj.extk = extk;
        k->dataj.kend1 = 1;
        k->dataj.kend2 = 2;
      }
      efld(plain(pec), w, out, p[0], p[1], p[2], 0.0, 1);
      KernelWork wd = w;
      efld(plain(free), wd, out, p[0], p[1], p[2], 0.0, 1);
      efld(plain(free), wm, out, p[0], p[1], p[2], 0.0, 1);
      const V* got[3] = {&w.dataj.fa, &w.dataj.fb, &w.dataj.fc};
      const V* dir[3] = {&wd.dataj.fa, &wd.dataj.fb, &wd.dataj.fc};
      const V* img[3] = {&wm.dataj.fa, &wm.dataj.fb, &wm.dataj.fc};
      for (int t = 0; t < 3; ++t) {
        const V want{(*dir[t])[0] - (*img[t])[0], (*dir[t])[1] - (*img[t])[1], (*dir[t])[2] - (*img[t])[2]};
        EXPECT_LT(dist(*got[t], want), 1e-12 * norm(want)) << t << " " << p[0];
        if (p[2] == 0.0) {
          EXPECT_LT(std::abs((*got[t])[0]), 1e-9 * norm(*got[t])) << t << " " << p[0];
          EXPECT_LT(std::abs((*got[t])[1]), 1e-9 * norm(*got[t])) << t << " " << p[0];
        }
      }
    }
  }
}

// Finite ground by reflection coefficients. The image field E of the
// mirrored source is split into its part along p = (-y, x)/rho (horizontal,
// normal to the plane of incidence) and the rest; with eps the relative
// permittivity, c the cosine of the image ray from the vertical and
// w = sqrt(eps - sin^2), the Fresnel coefficients are
// Gv = (eps c - w)/(eps c + w) for the rest and Gh = (c - w)/(c + w) for the
// normal part, and the field is direct - epsratio (Gv E_rest - Gh E_p).
// Straight above the source Gv = (1 - Z)/(1 + Z), Z = 1/sqrt(eps), with no
// normal part.
TEST(Efld, ReflectionCoefficientGround) {
  DiagnosticList out;
  const cx eps(12.0, -6.0);
  Gnd g;
  g.gndkind = 2;
  g.gndmethod = 0;
  g.zsurf = 1.0 / std::sqrt(eps);
  g.epsratio = (eps - 1.0) / (eps + 1.0);
  Gnd free;
  const R3 c{0.0, 0.0, 0.2};
  const R3 u = unit(1.0, 0.3, 0.4);
  const R3 pts[] = {{0.0, 0.0, 0.6}, {0.4, 0.3, 0.3}, {-0.8, 0.1, 0.05}};
  for (const R3& p : pts) {
    KernelWork w, wm;
    loadSource(w, 0.1, 0.001, c, u);
    loadSource(wm, 0.1, 0.001, {c[0], c[1], -c[2]}, {u[0], u[1], -u[2]});
    w.dataj.rfar = wm.dataj.rfar = 1e9;
    efld(plain(g), w, out, p[0], p[1], p[2], 0.0, 1);
    KernelWork wd = w;
    efld(plain(free), wd, out, p[0], p[1], p[2], 0.0, 1);
    efld(plain(free), wm, out, p[0], p[1], p[2], 0.0, 1);
    const double rx = p[0] - c[0], ry = p[1] - c[1], rz = p[2] + c[2];
    const double rho = std::hypot(rx, ry);
    const double ct = rz / std::sqrt(rho * rho + rz * rz);
    const cx wq = std::sqrt(eps - (1.0 - ct * ct));
    const cx gv = (eps * ct - wq) / (eps * ct + wq);
    const cx gh = (ct - wq) / (ct + wq);
    const R3 ph = rho > 1e-6 ? R3{-ry / rho, rx / rho, 0.0} : R3{0.0, 0.0, 0.0};
    const V* got[3] = {&w.dataj.fa, &w.dataj.fb, &w.dataj.fc};
    const V* dir[3] = {&wd.dataj.fa, &wd.dataj.fb, &wd.dataj.fc};
    const V* img[3] = {&wm.dataj.fa, &wm.dataj.fb, &wm.dataj.fc};
    for (int t = 0; t < 3; ++t) {
      const V& e = *img[t];
      const cx ep = e[0] * ph[0] + e[1] * ph[1];
      V want;
      for (int x = 0; x < 3; ++x) {
        const cx en = ep * ph[x];
        want[x] = (*dir[t])[x] - g.epsratio * (gv * (e[x] - en) - gh * en);
      }
      EXPECT_LT(dist(*got[t], want), 1e-11 * norm(want)) << t << " " << p[0];
    }
    if (rho == 0.0) {
      const cx z = g.zsurf;
      EXPECT_LT(std::abs(gv - (1.0 - z) / (1.0 + z)), 1e-14);
    }
  }
}

// Radial screen: where the specular point lies beyond the screen the ground
// is unchanged; on a screen of vanishing impedance the ground acts as a
// perfect conductor (zratx -> 0: no reflection loss).
TEST(Efld, RadialScreen) {
  DiagnosticList out;
  Gnd g;
  g.gndkind = 2;
  g.gndmethod = 0;
  g.zsurf = 1.0 / std::sqrt(cx(8.0, -20.0));
  Gnd screen = g;
  screen.nradial = 60;
  screen.scrrn = 60 * 1e-4;
  screen.scrlen = 0.5;
  screen.scrfac = cx(0.0, 1e-12);
  Gnd pec = g;
  pec.gndmethod = 1;
  const R3 c{0.0, 0.0, 0.1};
  const R3 u = unit(0.2, 0.0, 1.0);
  auto field = [&](const Gnd& gg, const R3& p) {
    KernelWork w;
    loadSource(w, 0.1, 0.001, c, u);
    w.dataj.rfar = 1e9;
    efld(plain(gg), w, out, p[0], p[1], p[2], 0.0, 1);
    return w.dataj;
  };
  // Specular point of (3, 0, 0.2) from the source at height 0.1: x = 1 > 0.5.
  const Dataj beyond = field(screen, {3.0, 0.0, 0.2});
  const Dataj plain = field(g, {3.0, 0.0, 0.2});
  EXPECT_EQ(beyond.fa, plain.fa);
  EXPECT_EQ(beyond.fc, plain.fc);
  // Specular point at x = 0.1 within the screen.
  const Dataj on = field(screen, {0.3, 0.0, 0.2});
  const Dataj perfect = field(pec, {0.3, 0.0, 0.2});
  EXPECT_LT(dist(on.fa, perfect.fa), 1e-9 * norm(perfect.fa));
  EXPECT_LT(dist(on.fc, perfect.fc), 1e-9 * norm(perfect.fc));
  EXPECT_GT(dist(field(g, {0.3, 0.0, 0.2}).fa, perfect.fa), 1e-3 * norm(perfect.fa));
}

// For a thin wire (radius 1e-5 wavelength) the extended kernel's radius
// corrections are of order (b / rho)^2 and (k b)^2 relative to the end terms
// (which cancel strongly near an end): it matches the thin-wire kernel at
// points off the wire and at the self point, for every end code.
TEST(Ekscx, ThinWireMatchesThinWireKernel) {
  DiagnosticList out;
  const double b = 1e-5, s = 0.05;
  struct Row {
    double z, rho;
    int ij;
    double tol;  // (b / rho)^2 off the wire, (k b)^2 at the self point, with margin
  } rows[] = {{0.01, 0.02, 1, 1e-6}, {0.2, 0.05, 1, 1e-6}, {-0.03, 0.004, 1, 2e-5}, {0.0, b, 0, 1e-6}};
  for (const Row& r : rows) {
    for (int inx : {0, 1, 2}) {
      KernelWork w1, w2;
      cx t[6], x[6];
      eksc(w1, out, s, r.z, r.rho, kK, r.ij, t[0], t[1], t[2], t[3], t[4], t[5]);
      ekscx(w2, out, b, s, r.z, r.rho, kK, r.ij, inx, inx, x[0], x[1], x[2], x[3], x[4], x[5]);
      double scale = 0.0;
      for (const cx& v : t) scale = std::max(scale, std::abs(v));
      for (int k = 0; k < 6; ++k) {
        EXPECT_LT(std::abs(x[k] - t[k]), r.tol * scale) << r.z << " inx " << inx << " term " << k;
      }
    }
  }
}

// The extended kernel treats the source as a tube of radius b. Across the
// tube wall (rho just inside and just outside b, the inside swapping the
// radii) the axial field is continuous, while the radial field jumps by the
// surface charge: with lengths in wavelengths, k = 2 pi and 1/(j w eps0) =
// eta/(j k), the jump is j eta I'(z) / (4 pi^2 b) for the source current I,
// so j eta k cos(kz) / (4 pi^2 b) for the sine term and
// -j eta k sin(kz) / (4 pi^2 b) for the cosine term (the wall of this short
// tube is not far from its ends; the kernel's series reproduce the jump to
// a few per cent).
TEST(Ekscx, TubeWallAxialContinuityAndChargeJump) {
  DiagnosticList out;
  const double b = 0.005, s = 0.1, z = 0.02;
  const double pi = 3.141592654;
  for (int inx : {0, 1}) {
    KernelWork w;
    cx in[6], at[6];
    ekscx(w, out, b, s, z, b * (1.0 - 1e-9), kK, 1, inx, inx, in[0], in[1], in[2], in[3], in[4], in[5]);
    ekscx(w, out, b, s, z, b * (1.0 + 1e-9), kK, 1, inx, inx, at[0], at[1], at[2], at[3], at[4], at[5]);
    for (int k : {0, 2, 4}) EXPECT_LT(std::abs(in[k] - at[k]), 1e-6 * std::abs(at[k])) << k;
    const cx jumpS = cx(0.0, kEta * kK * std::cos(kK * z) / (4.0 * pi * pi * b));
    const cx jumpC = cx(0.0, -kEta * kK * std::sin(kK * z) / (4.0 * pi * pi * b));
    EXPECT_LT(std::abs((at[1] - in[1]) - jumpS), 0.03 * std::abs(jumpS)) << inx;
    EXPECT_LT(std::abs((at[3] - in[3]) - jumpC), 0.03 * std::abs(jumpC)) << inx;
  }
}

// The end-code rule of the extended kernel, one row per case: 0 smooth
// continuation (collinear neighbour of equal radius naming the segment back,
// or a vertical wire on the ground), 1 free end, 2 anything else.
TEST(ExtEndCode, Rule) {
  auto st = testing::makeState();
  State& s = *st;
  using testing::addSegment;
  addSegment(s, 0, 0, 0, 0, 0, 0.1, 0.001);       // 1: vertical, end 1 on ground
  addSegment(s, 0, 0, 0.1, 0, 0, 0.2, 0.001);     // 2: continues 1
  addSegment(s, 0, 0, 0.2, 0, 0, 0.3, 0.002);     // 3: continues 2, other radius
  addSegment(s, 0, 0, 0.4, 0, 0, 0.3, 0.002);     // 4: continues 3 reversed (end 2 at end 2)
  addSegment(s, -0.1, 0, 0.4, 0, 0, 0.4, 0.002);  // 5: bent, end 2 at end 1 of 4
  addSegment(s, 0.5, 0, 0, 0.6, 0, 0, 0.002);     // 6: horizontal, end 1 on ground
  addSegment(s, 0.6, 0, 0, 0.7, 0, 0, 0.002);     // 7: collinear with 6 in a 3-way junction
  addSegment(s, 0.6, 0, 0, 0.6, 0.1, 0, 0.002);   // 8: third member; end 2 free
  Data& d = s.data;
  d.conn1[1] = 1;
  d.conn2[1] = 2;
  d.conn1[2] = 1;
  d.conn2[2] = 3;
  d.conn1[3] = 2;
  d.conn2[3] = -4;
  d.conn2[4] = -3;
  d.conn1[4] = 5;
  d.conn2[5] = 4;
  d.conn1[6] = 6;
  d.conn2[6] = 7;  // ring 6 -> 7 -> 8 -> 6: 7 names 8, not 6
  d.conn1[7] = -8;
  d.conn1[8] = 6;
  d.connpat2[7] = 1;
  struct Row {
    int seg, end, want;
    const char* what;
  } rows[] = {
      {1, 1, 0, "vertical on ground"},
      {1, 2, 0, "collinear, same radius"},
      {2, 1, 0, "the same from the other"},
      {2, 2, 2, "collinear, other radius"},
      {3, 2, 0, "reversed sense, collinear"},
      {4, 2, 0, "the same from the other"},
      {4, 1, 2, "bent"},
      {6, 1, 2, "horizontal on ground"},
      {6, 2, 2, "junction: not named back"},
      {7, 2, 2, "patch"},
      {8, 2, 1, "free"},
  };
  for (const Row& r : rows) {
    KernelWork w;
    w.dataj.extk = 1;
    loadWireSource(s, w, r.seg);
    EXPECT_EQ(extEndCode(d, s.angl, w.dataj, r.seg, r.end), r.want) << r.what;
    EXPECT_EQ(r.end == 1 ? w.dataj.kend1 : w.dataj.kend2, r.want) << r.what;
    EXPECT_EQ(w.dataj.srclen, d.seglen[r.seg]);
    EXPECT_EQ(w.dataj.srcdz, s.angl.dirz[r.seg]);
  }
  KernelWork thin;  // without the extended kernel the end codes are not set
  thin.dataj.kend1 = thin.dataj.kend2 = 7;
  loadWireSource(s, thin, 8);
  EXPECT_EQ(thin.dataj.kend1, 7);
  EXPECT_EQ(thin.dataj.kend2, 7);
}

// Beyond rfar the segment is a lumped element; the field is the closed form
// evaluated step by step as written here (py = k r^2 with r^2 = r r), to the
// last bit, at points spread over distances and directions.
TEST(Efld, LumpedElementBitExact) {
  DiagnosticList out;
  Gnd gnd;
  const double pi = 3.141592654;
  const double len = 0.037;
  const R3 c{0.1, -0.2, 0.3};
  const R3 u = unit(0.3, -0.4, 0.866);
  for (int a = 0; a < 8; ++a) {
    for (int b = 0; b < 5; ++b) {
      const double dist0 = 0.3 + 0.71 * a + 0.13 * b;
      const double az = 0.7 * b + 0.3 * a;
      const R3 p{c[0] + dist0 * std::cos(az), c[1] + dist0 * std::sin(az), c[2] + 0.37 * (b - 2) + 0.11 * a};
      KernelWork w;
      loadSource(w, len, 1e-3, c, u);
      w.dataj.rfar = 0.01;
      efld(plain(gnd), w, out, p[0], p[1], p[2], 0.0, 1);
      // Transcription of the geometry and the lumped-element step.
      const double xij = p[0] - c[0], yij = p[1] - c[1], zij = p[2] - c[2];
      const double zp = xij * u[0] + yij * u[1] + zij * u[2];
      double rx = xij - zp * u[0], ry = yij - zp * u[1], rz = zij - zp * u[2];
      const double rh = std::sqrt(rx * rx + ry * ry + rz * rz + 0.0 * 0.0);
      rx = rx / rh;
      ry = ry / rh;
      rz = rz / rh;
      const double r = std::sqrt(zp * zp + rh * rh);
      const double rmag = kK * r;
      const double cth = zp / r;
      const double px = rh / r;
      const double py = kK * (r * r);
      const cx e(std::cos(rmag), -std::sin(rmag));
      const cx tyk = kEta * cth * e * cx(1.0, -(1.0 / rmag)) / py;
      const cx tzk = kEta * px * e * cx(1.0, rmag - 1.0 / rmag) / (2.0 * py);
      const cx tezk = tyk * cth - tzk * px;
      const cx terk = tyk * px + tzk * cth;
      const cx tezc = tezk * std::sin(pi * len) / pi;
      const cx terc = terk * std::sin(pi * len) / pi;
      const V fa{tezk * len * u[0] + terk * len * rx, tezk * len * u[1] + terk * len * ry,
                 tezk * len * u[2] + terk * len * rz};
      const V fc{tezc * u[0] + terc * rx, tezc * u[1] + terc * ry, tezc * u[2] + terc * rz};
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(w.dataj.fa[x], fa[x]) << a << " " << b << " " << x;
        EXPECT_EQ(w.dataj.fc[x], fc[x]) << a << " " << b << " " << x;
        EXPECT_EQ(w.dataj.fb[x], cx(0.0, 0.0)) << a << " " << b << " " << x;
      }
    }
  }
}

}  // namespace
}  // namespace zav
