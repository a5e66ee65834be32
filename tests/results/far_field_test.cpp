// Far field of segments and patches. The references are written in the
// textbook form of the radiation integral (the current integrated along the
// segment by Simpson's rule, an image current mirrored in the ground plane,
// Fresnel coefficients from the permittivity), not in the closed form the
// code evaluates.
#include "results/far_field.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <string>

#include "state/numbers.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

using testing::addPatch;
using testing::addSegment;
using testing::newState;

using Vec = std::array<double, 3>;

const double kPi = 3.14159265358979323846;
const double kK = 2.0 * kPi;         // wavenumber, per wavelength
const double kEta4Pi = 29.97922085;  // eta / (4 pi)
const double kDeg = kPi / 180.0;
const cx kJ(0.0, 1.0);

double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Frame {
  Vec r, th, ph;  // unit vectors of the direction, theta and phi
};
Frame frame(double thet, double phi) {
  const double st = std::sin(thet), ct = std::cos(thet), sp = std::sin(phi), cp = std::cos(phi);
  return {{st * cp, st * sp, ct}, {ct * cp, ct * sp, -st}, {-sp, cp, 0.0}};
}

void setCurrent(State& st, int i, cx a, cx b, cx c) {
  Crnt& k = st.crnt;
  k.ca_re[i] = a.real();
  k.ca_im[i] = a.imag();
  k.cb_re[i] = b.real();
  k.cb_im[i] = b.imag();
  k.cc_re[i] = c.real();
  k.cc_im[i] = c.imag();
}

// Radiation integral k * int I(s) exp(j k r . p(s)) ds of segment i, with
// I(s) = A + B sin ks + C cos ks about its centre. With mirror the segment
// is replaced by its image in the plane z = 0: position (x, y, -z) and the
// current -M d with M = diag(1, 1, -1); the returned vector is the
// direction of the (image) current.
cx integral(const State& st, int i, const Vec& r, bool mirror, Vec& dir) {
  const Data& d = st.data;
  const Crnt& k = st.crnt;
  const double m = mirror ? -1.0 : 1.0;
  const Vec c = {d.posx[i], d.posy[i], m * d.posz[i]};
  const Vec u = {d.dirx[i], d.diry[i], m * st.angl.dirz[i]};
  dir = mirror ? Vec{-u[0], -u[1], -u[2]} : u;
  const cx a(k.ca_re[i], k.ca_im[i]), b(k.cb_re[i], k.cb_im[i]), cc(k.cc_re[i], k.cc_im[i]);
  const double len = d.seglen[i];
  const int n = 2000;  // Simpson intervals
  const double h = len / n;
  cx sum(0.0, 0.0);
  for (int j = 0; j <= n; ++j) {
    const double s = -0.5 * len + j * h;
    const double w = (j == 0 || j == n) ? 1.0 : (j % 2 == 1 ? 4.0 : 2.0);
    const cx cur = a + b * std::sin(kK * s) + cc * std::cos(kK * s);
    const Vec p = {c[0] + s * u[0], c[1] + s * u[1], c[2] + s * u[2]};
    sum += w * cur * std::exp(kJ * kK * dot(r, p));
  }
  return kK * sum * h / 3.0;
}

// Reference field of all segments: direct, plus the mirrored image times
// the given factor (0 none, 1 the perfect ground).
void reference(const State& st, double thet, double phi, double image, cx& eth, cx& eph) {
  const Frame f = frame(thet, phi);
  eth = eph = cx(0.0, 0.0);
  for (int i = 1; i <= st.data.nseg; ++i) {
    Vec dir;
    cx v = integral(st, i, f.r, false, dir);
    eth += -kJ * kEta4Pi * v * dot(f.th, dir);
    eph += -kJ * kEta4Pi * v * dot(f.ph, dir);
    if (image == 0.0) continue;
    v = integral(st, i, f.r, true, dir);
    eth += image * -kJ * kEta4Pi * v * dot(f.th, dir);
    eph += image * -kJ * kEta4Pi * v * dot(f.ph, dir);
  }
}

// Fresnel reflection coefficients of a ground of relative permittivity eps
// for the field parallel to the plane of incidence (TM, vertical
// polarization) and normal to it (TE, horizontal), at elevation angle theta
// from the zenith.
cx gammaTM(cx eps, double thet) {
  const double c = std::cos(thet), s = std::sin(thet);
  const cx q = std::sqrt(eps - s * s);
  return (eps * c - q) / (eps * c + q);
}
cx gammaTE(cx eps, double thet) {
  const double c = std::cos(thet), s = std::sin(thet);
  const cx q = std::sqrt(eps - s * s);
  return (c - q) / (c + q);
}

// |got - want| below rel times |want|, or times floor where want is smaller.
void expectClose(cx got, cx want, double rel, const std::string& what, double floor = 1.0e-12) {
  const double scale = std::max(std::abs(want), floor);
  EXPECT_LE(std::abs(got - want), rel * scale) << what << ": got " << got << " want " << want;
}

void finiteGround(State& st, cx eps) {
  st.gnd.gndkind = 2;
  st.gnd.gndmethod = 0;
  st.gnd.zsurf = 1.0 / std::sqrt(eps);
}

// ---- Free space -------------------------------------------------------------

TEST(FarField, SegmentsInFreeSpaceMatchTheRadiationIntegral) {
  // Segments in several places and directions, each with all three current
  // terms, so that the constant, sine and cosine moments and the phase of
  // the centre are all exercised; half-wave and short segments.
  auto st = newState();
  const int a = addSegment(*st, 0.0, 0.0, -0.05, 0.0, 0.0, 0.05, 1e-3);
  const int b = addSegment(*st, 0.3, -0.2, 0.1, 0.55, -0.1, 0.22, 1e-3);
  const int c = addSegment(*st, -0.4, 0.25, 0.6, -0.4, -0.25, 0.6, 1e-3);
  setCurrent(*st, a, {1.0, 0.2}, {0.3, -0.1}, {-0.5, 0.4});
  setCurrent(*st, b, {-0.2, 0.7}, {0.1, 0.1}, {0.9, 0.0});
  setCurrent(*st, c, {0.4, -0.3}, {-0.6, 0.2}, {0.2, 0.5});
  for (double thd : {0.0, 20.0, 63.0, 90.0, 127.0, 180.0}) {
    for (double phd : {0.0, 45.0, 200.0}) {
      cx eth, eph, rth, rph;
      ffld(*st, thd * kDeg, phd * kDeg, eth, eph);
      reference(*st, thd * kDeg, phd * kDeg, 0.0, rth, rph);
      const std::string at = "theta " + std::to_string(thd) + " phi " + std::to_string(phd);
      const double floor = std::abs(rth) + std::abs(rph);
      expectClose(eth, rth, 1e-8, "eth " + at, floor);
      expectClose(eph, rph, 1e-8, "eph " + at, floor);
    }
  }
}

TEST(FarField, ShortDipoleBroadsideAndAlongItsAxis) {
  // A short z segment with uniform current at the origin: at theta = 90
  // the field is j (eta / 4 pi) k I L and has no phi component; along its
  // axis (s = 1, the series forms of the moment) the field is zero and
  // finite.
  auto st = newState();
  const double len = 0.01;
  addSegment(*st, 0.0, 0.0, -0.5 * len, 0.0, 0.0, 0.5 * len, 1e-4);
  setCurrent(*st, 1, {2.0, 0.0}, {0.0, 0.0}, {0.0, 0.0});
  cx eth, eph;
  ffld(*st, 90.0 * kDeg, 30.0 * kDeg, eth, eph);
  expectClose(eth, kJ * kEta4Pi * kK * 2.0 * len, 1e-4, "broadside");
  EXPECT_EQ(eph, cx(0.0, 0.0));
  for (double thd : {0.0, 180.0}) {
    ffld(*st, thd * kDeg, 0.0, eth, eph);
    EXPECT_TRUE(std::isfinite(eth.real()) && std::isfinite(eth.imag()));
    EXPECT_LT(std::abs(eth), 1e-12);
    EXPECT_EQ(eph, cx(0.0, 0.0));
  }
}

// ---- Perfect ground -----------------------------------------------------------

TEST(FarField, PerfectGroundAddsTheMirroredImage) {
  auto st = newState();
  const int a = addSegment(*st, 0.1, 0.0, 0.2, 0.1, 0.0, 0.4, 1e-3);     // vertical
  const int b = addSegment(*st, -0.2, 0.1, 0.3, 0.1, 0.2, 0.35, 1e-3);   // slanted
  const int c = addSegment(*st, 0.0, -0.3, 0.15, 0.0, 0.0, 0.15, 1e-3);  // horizontal
  setCurrent(*st, a, {1.0, 0.2}, {0.3, -0.1}, {-0.5, 0.4});
  setCurrent(*st, b, {-0.2, 0.7}, {0.1, 0.1}, {0.9, 0.0});
  setCurrent(*st, c, {0.4, -0.3}, {-0.6, 0.2}, {0.2, 0.5});
  st->gnd.gndkind = 2;
  st->gnd.gndmethod = 1;
  for (double thd : {0.0, 35.0, 70.0, 90.0}) {
    for (double phd : {0.0, 110.0}) {
      cx eth, eph, rth, rph;
      ffld(*st, thd * kDeg, phd * kDeg, eth, eph);
      reference(*st, thd * kDeg, phd * kDeg, 1.0, rth, rph);
      const std::string at = "theta " + std::to_string(thd) + " phi " + std::to_string(phd);
      const double floor = std::abs(rth) + std::abs(rph);
      expectClose(eth, rth, 1e-8, "eth " + at, floor);
      expectClose(eph, rph, 1e-8, "eph " + at, floor);
    }
  }
}

TEST(FarField, VerticalDipoleOnPerfectGroundDoublesAtTheHorizon) {
  // A short vertical dipole just above a perfect ground: its image adds in
  // phase, twice the free-space field at the horizon and 2 cos(k h cos
  // theta) times it above; a vertical current radiates nothing straight up.
  auto st = newState();
  const double h = 0.3, len = 0.01;
  addSegment(*st, 0.0, 0.0, h - 0.5 * len, 0.0, 0.0, h + 0.5 * len, 1e-4);
  setCurrent(*st, 1, {1.0, 0.0}, {0.0, 0.0}, {0.0, 0.0});
  cx free90, eph;
  ffld(*st, 90.0 * kDeg, 0.0, free90, eph);
  st->gnd.gndkind = 2;
  st->gnd.gndmethod = 1;
  cx eth;
  ffld(*st, 90.0 * kDeg, 0.0, eth, eph);
  expectClose(eth, 2.0 * free90, 1e-12, "horizon");
  for (double thd : {20.0, 50.0, 80.0}) {
    const double t = thd * kDeg;
    st->gnd.gndkind = 1;
    cx fr;
    ffld(*st, t, 0.0, fr, eph);
    st->gnd.gndkind = 2;
    ffld(*st, t, 0.0, eth, eph);
    // The free-space field carries the phase of the height; the pair
    // carries none.
    const cx want = fr * std::exp(-kJ * kK * h * std::cos(t)) * 2.0 * std::cos(kK * h * std::cos(t));
    expectClose(eth, want, 1e-6, "theta " + std::to_string(thd));
  }
  // A monopole standing on the ground: nothing straight up.
  auto mono = newState();
  addSegment(*mono, 0.0, 0.0, 0.0, 0.0, 0.0, 0.25, 1e-3);
  setCurrent(*mono, 1, {1.0, 0.0}, {0.2, 0.0}, {0.5, 0.0});
  mono->gnd.gndkind = 2;
  mono->gnd.gndmethod = 1;
  ffld(*mono, 0.0, 0.0, eth, eph);
  EXPECT_LT(std::abs(eth), 1e-12);
  EXPECT_LT(std::abs(eph), 1e-12);
}

TEST(FarField, HorizontalDipoleOverPerfectGroundHasTheNullsOfATwoElementArray) {
  // A short x dipole one wavelength above a perfect ground and its opposed
  // image: the array factor 2 |sin(k h cos theta)| vanishes at theta = 0
  // (cancellation straight up), 60 and 90 degrees in the yz plane.
  auto st = newState();
  const double h = 1.0, len = 0.01;
  addSegment(*st, -0.5 * len, 0.0, h, 0.5 * len, 0.0, h, 1e-4);
  setCurrent(*st, 1, {1.0, 0.0}, {0.0, 0.0}, {0.0, 0.0});
  const double phi = 90.0 * kDeg;
  cx eth, eph;
  ffld(*st, 30.0 * kDeg, phi, eth, eph);
  const double free = std::abs(eph);  // the phi component is the whole field here
  st->gnd.gndkind = 2;
  st->gnd.gndmethod = 1;
  for (double thd : {0.0, 10.0, 30.0, 45.0, 60.0, 75.0, 90.0}) {
    const double t = thd * kDeg;
    ffld(*st, t, phi, eth, eph);
    const double af = 2.0 * std::abs(std::sin(kK * h * std::cos(t)));
    EXPECT_NEAR(std::abs(eph), free * af, 1e-6 * free) << "theta " << thd;
    EXPECT_LT(std::abs(eth), 1e-12 * free) << "theta " << thd;
  }
}

// ---- Finite ground ------------------------------------------------------------

TEST(FarField, FiniteGroundReflectsWithTheFresnelCoefficients) {
  // A short vertical dipole (TM) and a short x dipole seen in the yz plane
  // (TE) at height h over a lossy ground: direct field times
  // 1 + Gamma exp(-2 j k h cos theta). The vertical dipole on a ground has
  // a null at the horizon (Gamma_TM = -1 at grazing incidence).
  const cx eps(10.0, -5.0);
  const double h = 0.4, len = 0.01;
  for (int vertical = 0; vertical <= 1; ++vertical) {
    auto st = newState();
    if (vertical) {
      addSegment(*st, 0.0, 0.0, h - 0.5 * len, 0.0, 0.0, h + 0.5 * len, 1e-4);
    } else {
      addSegment(*st, -0.5 * len, 0.0, h, 0.5 * len, 0.0, h, 1e-4);
    }
    setCurrent(*st, 1, {0.7, -0.2}, {0.0, 0.0}, {0.0, 0.0});
    const double phi = 90.0 * kDeg;
    for (double thd : {0.0, 25.0, 60.0, 85.0, 90.0}) {
      const double t = thd * kDeg;
      st->gnd.gndkind = 1;
      cx fth, fph;
      ffld(*st, t, phi, fth, fph);
      finiteGround(*st, eps);
      cx eth, eph;
      ffld(*st, t, phi, eth, eph);
      const cx g = vertical ? gammaTM(eps, t) : gammaTE(eps, t);
      const cx factor = 1.0 + g * std::exp(-2.0 * kJ * kK * h * std::cos(t));
      const std::string at = (vertical ? "vertical, theta " : "horizontal, theta ") + std::to_string(thd);
      if (vertical) {
        expectClose(eth, fth * factor, 1e-9, at, std::abs(fth));
      } else {
        expectClose(eph, fph * factor, 1e-9, at, std::abs(fph));
      }
    }
  }
  // On the ground plane itself the grazing null is complete.
  auto st = newState();
  addSegment(*st, 0.0, 0.0, 0.0, 0.0, 0.0, len, 1e-4);
  setCurrent(*st, 1, {1.0, 0.0}, {0.0, 0.0}, {0.0, 0.0});
  finiteGround(*st, eps);
  cx eth, eph;
  ffld(*st, 90.0 * kDeg, 0.0, eth, eph);
  EXPECT_LT(std::abs(eth), 1e-9 * kEta4Pi * kK * len);
}

// ---- Cliff and radial-wire screen ------------------------------------------

TEST(FarField, CliffSegmentsBeyondTheEdgeUseTheSecondMedium) {
  // A short x dipole at (x0, 0, h), seen in the plane phi = 90 (the field is
  // all E-phi, horizontal polarization). Its reflected ray leaves it
  // downwards along the direction of observation and meets the ground at
  // (x0, h tan theta). Beyond the edge (distance 0.5 along x for the linear
  // cliff, from the origin for the circular one) the image is that of the
  // second medium, lowered by the cliff height: an extra path 2 H cos theta.
  const cx eps1(15.0, -8.0), eps2(4.0, -0.5);
  const double h = 0.3, len = 0.01, cliffh = 0.2, cliffd = 0.5;
  struct Case {
    int farmode;
    double x0;
  };
  const Case cases[] = {{2, 0.2}, {2, 0.7}, {2, -0.7}, {3, 0.2}, {3, -0.7}, {3, 0.5}};
  int beyond = 0, before = 0;
  for (const Case& c : cases) {
    auto st = newState();
    addSegment(*st, c.x0 - 0.5 * len, 0.0, h, c.x0 + 0.5 * len, 0.0, h, 1e-4);
    st->data.posx[1] = c.x0;
    setCurrent(*st, 1, {1.0, 0.3}, {0.0, 0.0}, {0.0, 0.0});
    const double phi = 90.0 * kDeg;
    for (double thd : {0.0, 40.0, 75.0}) {
      const double t = thd * kDeg;
      st->gnd = Gnd{};
      cx fth, fph;
      ffld(*st, t, phi, fth, fph);
      finiteGround(*st, eps1);
      st->gnd.farmode = c.farmode;
      st->gnd.zsurf2 = 1.0 / std::sqrt(eps2);
      st->gnd.cliffd = cliffd;
      st->gnd.cliffh = cliffh;
      cx eth, eph;
      ffld(*st, t, phi, eth, eph);
      const double xr = c.x0 + h * std::tan(t) * std::cos(phi);
      const double yr = h * std::tan(t) * std::sin(phi);
      const double dist = c.farmode == 2 ? xr : std::sqrt(xr * xr + yr * yr);
      const bool second = dist >= cliffd;
      (second ? beyond : before) += 1;
      const double path = 2.0 * h + (second ? 2.0 * cliffh : 0.0);
      const cx g = gammaTE(second ? eps2 : eps1, t);
      const cx want = fph * (1.0 + g * std::exp(-kJ * kK * path * std::cos(t)));
      expectClose(
          eph, want, 1e-8,
          "mode " + std::to_string(c.farmode) + " x0 " + std::to_string(c.x0) + " theta " + std::to_string(thd));
    }
  }
  EXPECT_GT(beyond, 3);  // both sides of both edges are exercised
  EXPECT_GT(before, 3);
}

TEST(FarField, CliffAtZeroDistanceTakesEveryRayFromXAtLeastZero) {
  // A vertical dipole at the origin: its ray meets the ground at
  // x_r = h tan(theta) cos(phi), beyond a linear cliff at 0 for phi = 0 and
  // before it for phi = 180.
  const cx eps1(15.0, -8.0), eps2(3.0, 0.0);
  const double h = 0.25, len = 0.01;
  auto st = newState();
  addSegment(*st, 0.0, 0.0, h - 0.5 * len, 0.0, 0.0, h + 0.5 * len, 1e-4);
  setCurrent(*st, 1, {1.0, 0.0}, {0.0, 0.0}, {0.0, 0.0});
  const double t = 50.0 * kDeg;
  for (double phd : {0.0, 180.0}) {
    st->gnd = Gnd{};
    cx fth, fph;
    ffld(*st, t, phd * kDeg, fth, fph);
    finiteGround(*st, eps1);
    st->gnd.farmode = 2;
    st->gnd.zsurf2 = 1.0 / std::sqrt(eps2);
    st->gnd.cliffd = 0.0;
    st->gnd.cliffh = 0.1;
    cx eth, eph;
    ffld(*st, t, phd * kDeg, eth, eph);
    const bool second = phd == 0.0;
    const double path = 2.0 * h + (second ? 0.2 : 0.0);
    const cx want = fth * (1.0 + gammaTM(second ? eps2 : eps1, t) * std::exp(-kJ * kK * path * std::cos(t)));
    expectClose(eth, want, 1e-8, "phi " + std::to_string(phd));
  }
}

TEST(FarField, RadialScreenRunsFromPerfectToBareGround) {
  // Inside the screen the surface impedance is that of the radials in
  // parallel with the ground's: a dense screen (many radials) behaves as a
  // perfect ground, a sparse one as the bare ground. Outside the screen the
  // screen alone (mode 4) keeps the bare ground, the screen with a cliff
  // (modes 5, 6) looks for the cliff beyond.
  const cx eps1(15.0, -8.0), eps2(4.0, 0.0);
  const double h = 0.3, len = 0.01, scrlen = 1.0, scrrad = 1e-4;
  const double phi = 90.0 * kDeg;
  const double t = 40.0 * kDeg;
  auto field = [&](double x0, int farmode, int nradial, int gndmethod) {
    auto st = newState();
    addSegment(*st, x0 - 0.5 * len, 0.0, h, x0 + 0.5 * len, 0.0, h, 1e-4);
    st->data.posx[1] = x0;
    setCurrent(*st, 1, {1.0, 0.3}, {0.0, 0.0}, {0.0, 0.0});
    finiteGround(*st, eps1);
    st->gnd.gndmethod = gndmethod;
    st->gnd.farmode = farmode;
    st->gnd.nradial = nradial;
    st->gnd.scrlen = scrlen;
    st->gnd.scrrad = scrrad;
    st->gnd.scrfac = cx(0.0, 2367.067 / nradial);
    st->gnd.scrrn = nradial * scrrad;
    st->gnd.zsurf2 = 1.0 / std::sqrt(eps2);
    st->gnd.cliffd = 1.5;
    st->gnd.cliffh = 0.0;
    cx eth, eph;
    ffld(*st, t, phi, eth, eph);
    return eph;
  };
  for (int mode : {4, 5, 6}) {
    const std::string m = "mode " + std::to_string(mode);
    // Inside: dense screen against the perfect ground, sparse against the
    // bare ground (z_s of order j 1e5 ohms against 377 |zsurf| = 90).
    expectClose(field(0.5, mode, 10000000, 0), field(0.5, 0, 1, 1), 1e-3, m + " dense");
    expectClose(field(0.5, mode, 1, 0), field(0.5, 0, 1, 0), 2e-2, m + " sparse");
    // Outside the screen, before the cliff: the bare ground exactly.
    expectClose(field(1.2, mode, 100, 0), field(1.2, 0, 100, 0), 1e-12, m + " outside");
  }
  // A real screen of 60 radials: the radials' surface impedance (Wait's
  // form, spacing d = 2 pi rho' / N at rho' = rho + N a, Z = j eta (d / lambda)
  // ln(d / (2 pi a))) in parallel with the ground's eta / sqrt(eps1), seen as
  // a ground of effective permittivity (eta / Z_e)^2.
  {
    const int n = 60;
    const double eta = 376.7300109863281;
    const double xr = 0.5, yr = h * std::tan(t);
    const double rhop = std::sqrt(xr * xr + yr * yr) + n * scrrad;
    const double dsp = 2.0 * kPi * rhop / n;
    const cx zscreen = kJ * eta * dsp * std::log(dsp / (2.0 * kPi * scrrad));
    const cx zground = eta / std::sqrt(eps1);
    const cx zeff = zscreen * zground / (zscreen + zground);
    const cx epseff = (eta / zeff) * (eta / zeff);
    auto st = newState();
    addSegment(*st, 0.5 - 0.5 * len, 0.0, h, 0.5 + 0.5 * len, 0.0, h, 1e-4);
    st->data.posx[1] = 0.5;
    setCurrent(*st, 1, {1.0, 0.3}, {0.0, 0.0}, {0.0, 0.0});
    cx fth, fph;
    ffld(*st, t, phi, fth, fph);
    const cx want = fph * (1.0 + gammaTE(epseff, t) * std::exp(-kJ * kK * 2.0 * h * std::cos(t)));
    expectClose(field(0.5, 4, n, 0), want, 1e-6, "60 radials");
  }
  // Beyond the cliff (x_r = rho = 2 >= 1.5): mode 4 the bare ground, modes 5
  // and 6 the second medium.
  auto second = [&](double x0) {
    auto st = newState();
    addSegment(*st, x0 - 0.5 * len, 0.0, h, x0 + 0.5 * len, 0.0, h, 1e-4);
    setCurrent(*st, 1, {1.0, 0.3}, {0.0, 0.0}, {0.0, 0.0});
    finiteGround(*st, eps2);
    cx eth, eph;
    ffld(*st, t, phi, eth, eph);
    return eph;
  };
  expectClose(field(2.0, 4, 100, 0), field(2.0, 0, 100, 0), 1e-12, "mode 4 beyond");
  expectClose(field(2.0, 5, 100, 0), second(2.0), 1e-12, "mode 5 beyond");
  expectClose(field(2.0, 6, 100, 0), second(2.0), 1e-12, "mode 6 beyond");
}

// ---- Patches ------------------------------------------------------------------

TEST(FarField, PatchRadiatesAsTheEquivalentShortSegment) {
  // A patch of area a with surface current J radiates as a current element
  // J a: the same field as a short segment of length a carrying J, in free
  // space and over a perfect and a finite ground (where the patch image
  // follows its own path through the code). Horizontal and vertical
  // currents, several directions.
  const double area = 1e-4;  // the segment's sinc factor differs from 1 by 2e-8
  const double cxp = 0.2, cyp = -0.1, czp = 0.35;
  struct Dir {
    double x, y, z;
  };
  const Dir dirs[] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {0.6, 0.0, 0.8}};
  for (int ground = 0; ground <= 2; ++ground) {
    for (const Dir& u : dirs) {
      const cx jcur(0.8, -0.3);
      auto patch = newState();
      addPatch(*patch, cxp, cyp, czp, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, area);
      patch->crnt.cvec[1] = jcur * u.x;
      patch->crnt.cvec[2] = jcur * u.y;
      patch->crnt.cvec[3] = jcur * u.z;
      auto seg = newState();
      const double hl = 0.5 * area;
      addSegment(*seg, cxp - hl * u.x, cyp - hl * u.y, czp - hl * u.z, cxp + hl * u.x, cyp + hl * u.y, czp + hl * u.z,
                 1e-5);
      setCurrent(*seg, 1, jcur, 0.0, 0.0);
      for (State* s : {patch.get(), seg.get()}) {
        if (ground == 1) {
          s->gnd.gndkind = 2;
          s->gnd.gndmethod = 1;
        } else if (ground == 2) {
          finiteGround(*s, cx(6.0, -2.0));
        }
      }
      for (double thd : {0.0, 30.0, 80.0}) {
        for (double phd : {0.0, 130.0}) {
          cx pth, pph, sth, sph;
          ffld(*patch, thd * kDeg, phd * kDeg, pth, pph);
          ffld(*seg, thd * kDeg, phd * kDeg, sth, sph);
          const std::string at = "ground " + std::to_string(ground) + " dir (" + std::to_string(u.x) + "," +
                                 std::to_string(u.z) + ") theta " + std::to_string(thd) + " phi " + std::to_string(phd);
          const double scale = std::abs(sth) + std::abs(sph) + 1e-3 * kEta4Pi * kK * area;
          // The two field factors differ by 8e-7 (see PatchFieldIsTransverse).
          EXPECT_LT(std::abs(pth - sth), 2e-6 * scale) << "eth " << at;
          EXPECT_LT(std::abs(pph - sph), 2e-6 * scale) << "eph " << at;
        }
      }
    }
  }
}

TEST(FarField, SegmentsAndPatchesTogetherAddTheirFields) {
  // With a patch present the segments take the patch branch of the sum;
  // their field is unchanged and the two fields add.
  auto both = newState();
  addSegment(*both, 0.1, 0.0, 0.2, 0.1, 0.1, 0.45, 1e-3);
  setCurrent(*both, 1, {1.0, 0.2}, {0.3, -0.1}, {-0.5, 0.4});
  addPatch(*both, -0.3, 0.2, 0.5, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.004);
  both->crnt.cvec[2] = {0.3, 0.1};
  both->crnt.cvec[3] = {-0.2, 0.4};
  both->crnt.cvec[4] = {0.0, 0.0};
  auto segOnly = newState();
  addSegment(*segOnly, 0.1, 0.0, 0.2, 0.1, 0.1, 0.45, 1e-3);
  setCurrent(*segOnly, 1, {1.0, 0.2}, {0.3, -0.1}, {-0.5, 0.4});
  auto patchOnly = newState();
  addPatch(*patchOnly, -0.3, 0.2, 0.5, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.004);
  patchOnly->crnt.cvec[1] = {0.3, 0.1};
  patchOnly->crnt.cvec[2] = {-0.2, 0.4};
  for (int ground = 0; ground <= 2; ++ground) {
    for (State* s : {both.get(), segOnly.get(), patchOnly.get()}) {
      s->gnd = Gnd{};
      if (ground == 1) {
        s->gnd.gndkind = 2;
        s->gnd.gndmethod = 1;
      } else if (ground == 2) {
        finiteGround(*s, cx(6.0, -2.0));
      }
    }
    for (double thd : {10.0, 60.0}) {
      cx bt, bp, st1, sp1, pt, pp;
      ffld(*both, thd * kDeg, 0.7, bt, bp);
      ffld(*segOnly, thd * kDeg, 0.7, st1, sp1);
      ffld(*patchOnly, thd * kDeg, 0.7, pt, pp);
      expectClose(bt, st1 + pt, 1e-12, "eth, ground " + std::to_string(ground));
      expectClose(bp, sp1 + pp, 1e-12, "eph, ground " + std::to_string(ground));
    }
  }
}

TEST(FarField, PatchFieldIsTransverse) {
  // fflds keeps only the part of the current transverse to the direction:
  // a current along the direction radiates nothing.
  auto st = newState();
  addPatch(*st, 0.1, 0.2, 0.3, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.01);
  const Vec r = {0.48, 0.6, 0.64};
  const std::array<cx, 3> along = {0.48 * cx(1.0, 1.0), 0.6 * cx(1.0, 1.0), 0.64 * cx(1.0, 1.0)};
  cx ex, ey, ez;
  fflds(*st, r[0], r[1], r[2], along, ex, ey, ez);
  EXPECT_LT(std::abs(ex) + std::abs(ey) + std::abs(ez), 1e-12);
  // Broadside to a current along x: -j eta k / (4 pi) a J.
  const std::array<cx, 3> jx = {cx(2.0, 0.0), cx(0.0, 0.0), cx(0.0, 0.0)};
  fflds(*st, 0.0, 0.0, 1.0, jx, ex, ey, ez);
  // The patch factor is half the single-precision 376.73; eta k / (4 pi) as
  // the segments use it differs from it by 8e-7.
  expectClose(ex * std::exp(-kJ * kK * 0.3), -kJ * kEta4Pi * kK * 0.01 * 2.0, 2e-6, "broadside");
  EXPECT_EQ(ey, cx(0.0, 0.0));
  EXPECT_EQ(ez, cx(0.0, 0.0));
}

}  // namespace
}  // namespace zav
