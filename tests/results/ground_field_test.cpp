#include "results/ground_field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "listing/sink.hpp"
#include "results/far_field.hpp"
#include "results/pattern.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {
namespace {

constexpr double kK = 6.283185308;
constexpr double kEta2 = 188.36700439453125;  // half the free-space impedance (188.367 single)

struct Seg {
  double x, y, z;     // centre (wavelengths)
  double dx, dy, dz;  // direction cosines
  double len;
  cx a, b, c;  // current A + B sin(ks) + C cos(ks)
};

std::unique_ptr<State> structure(std::initializer_list<Seg> segs) {
  auto st = std::make_unique<State>();
  int i = 0;
  for (const Seg& s : segs) {
    ++i;
    st->data.posx[i] = s.x;
    st->data.posy[i] = s.y;
    st->data.posz[i] = s.z;
    st->data.dirx[i] = s.dx;
    st->data.diry[i] = s.dy;
    st->angl.dirz[i] = s.dz;
    st->data.seglen[i] = s.len;
    st->data.segrad[i] = 0.001;
    st->crnt.ca_re[i] = s.a.real();
    st->crnt.ca_im[i] = s.a.imag();
    st->crnt.cb_re[i] = s.b.real();
    st->crnt.cb_im[i] = s.b.imag();
    st->crnt.cc_re[i] = s.c.real();
    st->crnt.cc_im[i] = s.c.imag();
  }
  st->data.nseg = i;
  st->data.wavlen = 1.0;
  return st;
}

// Norton's surface wave: a short vertical element (moment I L) on the ground
// observed on the ground at distance R has
//   E_z = 2 * (-j eta/2) * I L / R * (F(p) - t) * exp(-jkR),  t = (1 - 1/K)/K, K = -jkR,
// twice the free-space field times the attenuation F of the numerical
// distance p = -j pi R (eps - 1)/eps^2 (t: the element's own near field).
// Grounds of relative permittivity 4 and 60 sigma lambda = x.
// Hand values of F = 1 - j sqrt(pi p) exp(-p) erfc(j sqrt p): at p = 0.0094
// from the power series of erfc, at |p| = 94 and 942 from its asymptotic
// series summed to the smallest term. |F| -> 1/(2|p|): far out the field
// falls with the inverse square of R.
TEST(Gfld, SurfaceWaveFollowsNortonAttenuation) {
  struct Case {
    double x, r;
    cx p, f;
  };
  const Case cases[] = {
      {1.0e4, 30.0, cx(0.009424775700053775, -4.712387925425143e-06), cx(0.9812266272478443, -0.17044867158066604)},
      {100.0, 3000.0, cx(94.0220665342959, -4.701854901986877), cx(-0.005391149290723556, -0.00027407051221692833)},
      {100.0, 30000.0, cx(940.2206653429591, -47.01854901986877), cx(-0.0005313077667858265, -2.6612182203684505e-05)}};
  const double len = 0.01;
  const cx amp(0.6, -0.8);
  auto st = structure({{0, 0, 0, 0, 0, 1, len, amp, 0.0, 0.0}});
  double fieldR[3];
  int n = 0;
  for (const Case& cs : cases) {
    const cx eps(4.0, -cs.x);
    const cx u = 1.0 / std::sqrt(eps);
    const double r = cs.r;
    EXPECT_LE(std::abs(-cx(0.0, 3.141592654) * r * (eps - 1.0) / (eps * eps) - cs.p), 1e-12 * std::abs(cs.p));
    cx eth, epi, erd;
    gfld(*st, r, 0.0, 0.0, eth, epi, erd, u, 2);
    const cx kr(0.0, -kK * r);
    const cx t = (1.0 - 1.0 / kr) / kr;
    // On the ground theta points down: E_theta = -E_z.
    const cx want = -2.0 * cx(0.0, -kEta2) * amp * len / r * (cs.f - t) * std::exp(kr);
    EXPECT_LE(std::abs(eth - want), 1e-7 * std::abs(want)) << "R " << r << " " << eth << " " << want;
    EXPECT_LE(std::abs(epi), 1e-12 * std::abs(eth)) << "R " << r;
    // Wave tilt: E_rho / E_z = u sqrt(1 - u^2) (to the near-field terms,
    // 0.5 % at these distances).
    if (std::abs(cs.p) > 1.0) {
      const cx tilt = u * std::sqrt(1.0 - u * u);
      EXPECT_LE(std::abs(erd / (-eth) - tilt), 0.015 * std::abs(tilt)) << "R " << r;
    }
    fieldR[n++] = std::abs(eth) * r;
  }
  // From |p| = 94 to 942 (ten times the distance) |E| R falls tenfold.
  EXPECT_NEAR(fieldR[1] / fieldR[2], 10.0, 0.2);
  // At small p the surface field is nearly twice the free-space field.
  EXPECT_NEAR(fieldR[0] / (2.0 * kEta2 * std::abs(amp) * len), 1.0, 0.03);
}

// The field does not depend on where the axes point: turning the structure
// and the field point together by the same angle about z leaves the
// spherical components unchanged (checks the radial and azimuthal
// projections of horizontal and tilted elements).
TEST(Gfld, TurningStructureAndPointTogetherLeavesTheField) {
  const double s3 = std::sqrt(1.0 / 3.0);
  const Seg base[] = {{0.1, 0.2, 0.3, 1.0, 0.0, 0.0, 0.05, cx(1.0, 0.5), cx(0.2, -0.1), cx(0.3, 0.3)},
                      {-0.3, 0.1, 0.15, 0.6, 0.8, 0.0, 0.08, cx(-0.4, 0.9), cx(0.1, 0.4), cx(0.5, -0.2)},
                      {0.0, -0.2, 0.5, s3, -s3, s3, 0.1, cx(0.7, 0.1), cx(-0.3, 0.2), cx(0.1, 0.6)},
                      {0.4, 0.4, 0.25, 0.0, 0.0, -1.0, 0.04, cx(0.2, -0.6), cx(0.0, 0.0), cx(0.4, 0.1)}};
  const double gam = 0.6457718232379019;  // 37 degrees
  const double cg = std::cos(gam), sg = std::sin(gam);
  auto plain = structure({base[0], base[1], base[2], base[3]});
  auto turned = structure({base[0], base[1], base[2], base[3]});
  for (int i = 1; i <= 4; ++i) {
    const Seg& s = base[i - 1];
    turned->data.posx[i] = cg * s.x - sg * s.y;
    turned->data.posy[i] = sg * s.x + cg * s.y;
    turned->data.dirx[i] = cg * s.dx - sg * s.dy;
    turned->data.diry[i] = sg * s.dx + cg * s.dy;
  }
  const cx u = 1.0 / std::sqrt(cx(12.0, -18.0));
  struct Point {
    double rho, phi, z;
  };
  for (const Point& pt : {Point{3.0, 0.4, 0.2}, Point{25.0, -2.0, 1.5}, Point{0.8, 2.9, 0.0}}) {
    cx e1[3], e2[3];
    gfld(*plain, pt.rho, pt.phi, pt.z, e1[0], e1[1], e1[2], u, 2);
    gfld(*turned, pt.rho, pt.phi + gam, pt.z, e2[0], e2[1], e2[2], u, 2);
    const double scale = std::abs(e1[0]) + std::abs(e1[1]) + std::abs(e1[2]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_LE(std::abs(e1[c] - e2[c]), 1e-12 * scale) << "rho " << pt.rho << " component " << c;
    }
    EXPECT_GT(std::abs(e1[1]), 1e-3 * scale);  // the test sees the phi component
  }
}

// A vertical element at the origin has no azimuthal field at any azimuth
// (its horizontal-element terms are multiplied by ca = 0).
TEST(Gfld, VerticalElementHasNoAzimuthalField) {
  auto st = structure({{0, 0, 0.3, 0, 0, 1, 0.05, cx(1.0, 0.2), cx(0.3, 0.0), cx(0.1, -0.4)}});
  const cx u = 1.0 / std::sqrt(cx(8.0, -40.0));
  for (double phi : {0.0, 0.7, 2.0, -2.6}) {
    cx eth, epi, erd;
    gfld(*st, 4.0, phi, 0.5, eth, epi, erd, u, 2);
    EXPECT_LE(std::abs(epi), 1e-13 * std::abs(eth)) << phi;
    EXPECT_GT(std::abs(eth), 0.0);
  }
}

// Straight above the centre of a vertical element the horizontal direction
// is taken as x; the field is finite and axial. Over a nearly perfect ground
// (|u| = 1e-9) with the element on the ground plane, element and image at
// distance R add their axial near fields:
//   E_r = 2 * (eta/(2 pi)) I L (1/R^2 + 1/(jkR^3)) exp(-jkR)  (k = 2 pi),
// to the segment's own array factor sin(pi L)/(pi L) = 1 - 1.6e-4.
TEST(Gfld, PointAboveTheElementCentre) {
  const double len = 0.01;
  auto st = structure({{0, 0, 0, 0, 0, 1, len, cx(1.0, 0.0), 0.0, 0.0}});
  const cx u = std::polar(1e-9, 0.7853981633974483);
  const double zo = 5.0;
  cx eth, epi, erd;
  gfld(*st, 0.0, 0.0, zo, eth, epi, erd, u, 2);
  const cx jk(0.0, kK);
  const cx want = 2.0 * (2.0 * kEta2 / kK) * len * (1.0 / (zo * zo) + 1.0 / (jk * zo * zo * zo)) * std::exp(-jk * zo);
  EXPECT_LE(std::abs(erd - want), 3e-4 * std::abs(want)) << erd << " " << want;
  EXPECT_LE(std::abs(eth), 1e-8 * std::abs(erd));  // grazing clamp: cosines of 1e-10
  EXPECT_LE(std::abs(epi), 1e-9 * std::abs(erd));
}

// The space wave alone: in free space, over a poor conductor (|u|^2 > 0.25)
// and beyond r = 100000 the field is the far field in the direction of the
// point times exp(-jkr)/r, with no radial part; at and below the ground
// plane the direction is the horizon.
TEST(Gfld, SpaceWaveIsTheFarFieldWithItsPhaseAndDistance) {
  struct Case {
    int ksymp;
    cx ux;
    double rho, phi, z;
    double thet;  // expected direction
  };
  const cx lossy = 1.0 / std::sqrt(cx(3.0, -1.0));  // |u|^2 = 0.316
  const Case cases[] = {
      {1, cx(0.1, 0.1), 20.0, 0.3, 15.0, std::atan(20.0 / 15.0)},
      {2, lossy, 20.0, 0.3, 15.0, std::atan(20.0 / 15.0)},
      {2, cx(0.1, 0.1), 1.5e5, -1.0, 4.0e4, std::atan(1.5e5 / 4.0e4)},
      {1, cx(0.1, 0.1), 7.0, 1.1, 0.0, 1.570796327},
      {1, cx(0.1, 0.1), 7.0, 1.1, -2.0, 1.570796327},
  };
  for (const Case& cs : cases) {
    auto st = structure({{0.1, -0.2, 0.3, 0.6, 0.0, 0.8, 0.1, cx(1.0, 0.3), cx(0.2, 0.1), cx(-0.5, 0.4)},
                         {0.2, 0.3, 0.2, 0.0, 1.0, 0.0, 0.1, cx(0.4, -0.2), cx(0.0, 0.3), cx(0.2, 0.2)}});
    st->gnd.gndkind = cs.ksymp;
    st->gnd.gndmethod = 0;
    st->gnd.zsurf = cs.ux;
    cx eth, epi, erd(9.0, 9.0);
    gfld(*st, cs.rho, cs.phi, cs.z, eth, epi, erd, cs.ux, cs.ksymp);
    cx feth, fepi;
    ffld(*st, cs.thet, cs.phi, feth, fepi);
    const double r = std::sqrt(cs.rho * cs.rho + cs.z * cs.z);
    const cx fac = std::exp(cx(0.0, -kK * r)) / r;
    EXPECT_LE(std::abs(eth - feth * fac), 1e-13 * std::abs(feth * fac)) << cs.rho << " " << cs.z;
    EXPECT_LE(std::abs(epi - fepi * fac), 1e-13 * std::abs(fepi * fac)) << cs.rho << " " << cs.z;
    EXPECT_EQ(erd, cx(0.0, 0.0));
  }
}

// Far above a lossy ground the summed ground-wave fields reduce to the
// reflection-coefficient far field of the structure (ffld over the same
// ground) times exp(-jkr)/r; what remains is the ground wave and the near
// field, of order 1/(kr), and the lumping of each segment at one phase
// (at r = 3000 up to 5e-4 of the field).
TEST(Gfld, GroundWaveSumFarAboveGroundMatchesTheReflectedFarField) {
  const cx u = 1.0 / std::sqrt(cx(15.0, -25.0));
  auto st = structure({{0.0, 0.0, 0.25, 1.0, 0.0, 0.0, 0.1, cx(1.0, 0.3), cx(0.2, 0.1), cx(-0.5, 0.4)},
                       {0.1, 0.05, 0.4, 0.0, 0.6, 0.8, 0.08, cx(0.4, -0.2), cx(0.0, 0.3), cx(0.2, 0.2)}});
  st->gnd.gndkind = 2;
  st->gnd.gndmethod = 0;
  st->gnd.farmode = 1;
  st->gnd.zsurf = u;
  const double deg = 0.017453292519943295;
  for (double thd : {30.0, 60.0, 80.0}) {
    for (double phd : {0.0, 35.0, 120.0}) {
      const double r = 3000.0;
      const double th = thd * deg, ph = phd * deg;
      cx eth, epi, erd;
      gfld(*st, r * std::sin(th), ph, r * std::cos(th), eth, epi, erd, u, 2);
      cx feth, fepi;
      ffld(*st, th, ph, feth, fepi);
      const cx fac = std::exp(cx(0.0, -kK * r)) / r;
      const double scale = std::abs(feth * fac) + std::abs(fepi * fac);
      EXPECT_LE(std::abs(eth - feth * fac), 1e-3 * scale) << thd << " " << phd;
      EXPECT_LE(std::abs(epi - fepi * fac), 1e-3 * scale) << thd << " " << phd;
      EXPECT_LE(std::abs(erd), 1e-3 * scale) << thd << " " << phd;
    }
  }
}

// RP with I1 = 1 lists, for every phi and every "theta" (a height in
// metres), the field of gfld at range pat_range: lengths go in as
// wavelengths, phi in radians, the ground as zsurf and gndkind, and the
// values come out unscaled as magnitude and phase.
TEST(Gfld, PatternRequestListsTheFieldsNearGround) {
  auto st = structure({{0.0, 0.0, 0.1, 0.0, 0.0, 1.0, 0.05, cx(0.01, -0.02), cx(0.0, 0.0), cx(0.003, 0.0)}});
  auto sink = std::make_unique<StringSink>();
  StringSink* out = sink.get();
  st->io.listing = std::move(sink);
  st->data.wavlen = 2.0;
  st->gnd.gndkind = 2;
  st->gnd.gndmethod = 0;
  st->gnd.farmode = 1;
  st->gnd.zsurf = 1.0 / std::sqrt(cx(15.0, -60.0));
  Fpat& p = st->fpat;
  p.pat_range = 500.0;
  p.n_theta = 2;
  p.th_start = 0.0;
  p.th_step = 3.0;
  p.n_phi = 2;
  p.ph_start = 0.0;
  p.ph_step = 45.0;
  p.pin_pat = 1.0;
  rdpat(*st);
  const std::vector<std::string> lines = out->lines();

  std::vector<std::string> want;
  for (double phd : {0.0, 45.0}) {
    for (double h : {0.0, 3.0}) {
      cx e[3];
      gfld(*st, 250.0, phd * 0.01745329252, h / 2.0, e[0], e[1], e[2], st->gnd.zsurf, 2);
      char b[160];
      int n = std::snprintf(b, sizeof b, "   %9.2f  %7.2f  %9.2f ", 500.0, phd, h);
      for (const cx& v : e) {
        n += std::snprintf(b + n, sizeof b - static_cast<std::size_t>(n), "   %11.4E  %7.2f", std::abs(v), cang(v));
      }
      want.emplace_back(b);
    }
  }
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != want[0]) ++at;
  ASSERT_GE(at, 2u) << out->text();
  ASSERT_LE(at + want.size(), lines.size()) << out->text();
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[at + i], want[i]);
  EXPECT_EQ(lines[at - 1], "");  // the heading ends with an empty line
  EXPECT_EQ(lines[at - 2].substr(0, 30), "     METERS   DEGREES    METER");
}

}  // namespace
}  // namespace zav
