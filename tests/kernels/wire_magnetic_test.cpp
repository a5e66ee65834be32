#include "kernels/wire_magnetic.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>

#include "ground/ground.hpp"
#include "state/numbers.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

using namespace testing;  // C, V, R3 and the vector and source helpers

constexpr double kK = 6.283185308;

// The current terms of a segment at distance t from its centre.
cx term(int which, double t) {
  if (which == 0) return 1.0;
  if (which == 1) return std::sin(kK * t);
  return std::cos(kK * t);
}

// Magnetic field of a filament from c - L/2 u to c + L/2 u carrying the
// current term `which`, at point p, by the law of Biot and Savart for
// time-harmonic currents:
//   H = 1/(4 pi) int I(t) (1 + jkR) e^(-jkR) / R^3 (u x R) dt,  R = p - c - t u.
V filamentH(int which, double len, const R3& c, const R3& u, const R3& p) {
  V out;
  for (int comp = 0; comp < 3; ++comp) {
    out[comp] = testing::referenceIntegral(
        [&](double t) {
          const R3 rv{p[0] - c[0] - t * u[0], p[1] - c[1] - t * u[1], p[2] - c[2] - t * u[2]};
          const double r = std::sqrt(rv[0] * rv[0] + rv[1] * rv[1] + rv[2] * rv[2]);
          const R3 cr{u[1] * rv[2] - u[2] * rv[1], u[2] * rv[0] - u[0] * rv[2], u[0] * rv[1] - u[1] * rv[0]};
          const cx g = cx(1.0, kK * r) * std::exp(cx(0.0, -kK * r)) / (r * r * r);
          return term(which, t) * g * cr[comp] / (4.0 * std::acos(-1.0));
        },
        -len / 2.0, len / 2.0, 64);
  }
  return out;
}

// hsflx against the azimuthal Biot-Savart integral of each current term on
// the local z axis. The constant term is integrated adaptively to a relative
// 1e-4 per step; the sine and cosine terms are closed forms (exact up to the
// 4 pi = 12.566370616 they use, and to the small-rh expansion near the axis). Rows: beside the segment, beyond either
// end (the sine term is odd), close to the axis beyond an end (the small-rh forms, rh / z2 < 0.001), in the plane of an
// end, and a long segment.
TEST(Hsflx, AzimuthalFieldOfEachTermAgainstQuadrature) {
  struct Row {
    const char* name;
    double s, rh, z;
  };
  const Row rows[] = {
      {"beside", 0.05, 0.02, 0.01},
      {"beside_negative_z", 0.05, 0.02, -0.013},
      {"beyond_end2", 0.1, 0.03, 0.2},
      {"beyond_end1", 0.1, 0.03, -0.2},
      {"near_axis_beyond_end2", 0.1, 1.0e-5, 0.3},
      {"near_axis_beyond_end1", 0.1, 2.0e-5, -0.25},
      {"end_plane", 0.08, 0.01, 0.04},
      {"long_segment_far", 0.4, 0.7, 1.3},
      {"short_segment_close", 0.002, 0.0005, 0.0003},
  };
  constexpr double kIntegrated = 1e-4;
  constexpr double kClosed = 1e-7;
  auto st = testing::makeState();
  const R3 c{0.0, 0.0, 0.0}, u{0.0, 0.0, 1.0};
  for (const Row& r : rows) {
    cx h[3];
    hsflx(st->work, st->diagnostics, r.s, r.rh, r.z, h[0], h[1], h[2]);
    // Observation point on the local x axis: phi = u x x-hat = y-hat.
    const R3 p{r.rh, 0.0, r.z};
    for (int which = 0; which < 3; ++which) {
      const cx ref = filamentH(which, r.s, c, u, p)[1];
      EXPECT_LT(std::abs(h[which] - ref), (which == 0 ? kIntegrated : kClosed) * std::abs(ref))
          << r.name << " term " << which;
    }
  }
  EXPECT_TRUE(testing::listingOf(*st).text().empty());
}

TEST(Hsflx, ZeroOnTheAxis) {
  auto st = testing::makeState();
  for (double z : {0.0, 0.02, 0.7, -0.4}) {
    cx hk(9.0), hs(9.0), hc(9.0);
    hsflx(st->work, st->diagnostics, 0.05, 0.0, z, hk, hs, hc);
    EXPECT_EQ(hk, cx(0.0));
    EXPECT_EQ(hs, cx(0.0));
    EXPECT_EQ(hc, cx(0.0));
  }
}

// hsfld in free space: the Cartesian field of a tilted, off-origin segment
// against the vector Biot-Savart integral (orientation and sign of phi).
TEST(Hsfld, FreeSpaceVectorFieldOfATiltedSegment) {
  auto st = testing::makeState();
  const R3 c{0.1, -0.2, 0.3};
  const R3 u = unit(0.3, -0.5, 0.8);
  const R3 points[] = {{0.15, -0.1, 0.35}, {0.8, 0.4, -0.2}, {0.1, -0.25, 0.31}};
  for (const R3& p : points) {
    loadSource(st->work, 0.07, 0.001, c, u);
    hsfld(groundOf(*st), st->work, st->diagnostics, p[0], p[1], p[2], 0.0);
    const Dataj& dj = st->work.dataj;
    const V* got[3] = {&dj.fa, &dj.fb, &dj.fc};
    for (int which = 0; which < 3; ++which) {
      const V ref = filamentH(which, 0.07, c, u, p);
      EXPECT_LT(dist(*got[which], ref), 1e-4 * norm(ref)) << p[0] << " term " << which;
    }
  }
}

// Over ground the image segment (centre mirrored, direction (dx, dy, -dz))
// is subtracted. Perfect ground: exactly that. A reflection-coefficient
// ground with the impedance of free space (zsurf = 1) reflects nothing, and
// one of vanishing impedance reflects like the perfect ground.
TEST(Hsfld, ImagePassOverGround) {
  auto st = testing::makeState();
  const R3 c{0.0, 0.1, 0.15};
  const R3 u = unit(0.6, 0.0, 0.8);
  const R3 ci{c[0], c[1], -c[2]};
  const R3 ui{u[0], u[1], -u[2]};
  const R3 p{0.3, 0.25, 0.2};
  V direct[3], image[3];
  for (int which = 0; which < 3; ++which) {
    direct[which] = filamentH(which, 0.06, c, u, p);
    image[which] = filamentH(which, 0.06, ci, ui, p);
  }
  struct Row {
    const char* name;
    int method;
    cx zsurf;
    bool reflects;
  };
  const Row rows[] = {{"perfect", 1, cx(1.0, 0.0), true},
                      {"reflection_free_space_impedance", 0, cx(1.0, 0.0), false},
                      {"reflection_vanishing_impedance", 0, cx(1e-9, -1e-9), true}};
  for (const Row& r : rows) {
    st->gnd.gndkind = 2;
    st->gnd.gndmethod = r.method;
    st->gnd.zsurf = r.zsurf;
    loadSource(st->work, 0.06, 0.001, c, u);
    hsfld(*st, st->work, p[0], p[1], p[2], 0.0);
    const Dataj& dj = st->work.dataj;
    const V* got[3] = {&dj.fa, &dj.fb, &dj.fc};
    for (int which = 0; which < 3; ++which) {
      V ref = direct[which];
      if (r.reflects) {
        for (int k = 0; k < 3; ++k) ref[k] -= image[which][k];
      }
      EXPECT_LT(dist(*got[which], ref), 1e-4 * norm(ref)) << r.name << " term " << which;
    }
  }
}

// A point on the axis of the image but off the source's own axis: the image
// contributes nothing there, and the direct field stays.
TEST(Hsfld, PointOnTheImageAxisKeepsTheDirectField) {
  auto st = testing::makeState();
  st->gnd.gndkind = 2;
  st->gnd.gndmethod = 1;
  const R3 c{0.0, 0.0, 0.2};
  const R3 u = unit(1.0, 0.0, 1.0);
  // The image axis runs through (0, 0, -0.2) along (1, 0, -1); (-0.5, 0, 0.3)
  // lies on it, above the ground.
  const R3 p{-0.5, 0.0, 0.3};
  loadSource(st->work, 0.05, 0.001, c, u);
  hsfld(*st, st->work, p[0], p[1], p[2], 0.0);
  const V ref = filamentH(0, 0.05, c, u, p);
  EXPECT_GT(norm(ref), 0.0);
  EXPECT_LT(dist(st->work.dataj.fa, ref), 1e-4 * norm(ref));
}

}  // namespace
}  // namespace zav
