// Small structures built directly in the records, and a slow reference
// quadrature, for the kernel tests.
#pragma once

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "listing/sink.hpp"
#include "state/state.hpp"

namespace zav::testing {

// A State with an in-memory listing (heap: the records are large).
inline std::unique_ptr<State> makeState() {
  auto st = std::make_unique<State>();
  st->io.listing = std::make_unique<StringSink>();
  st->io.console = std::make_unique<StringSink>();
  return st;
}

inline StringSink& listingOf(State& st) { return static_cast<StringSink&>(st.listing()); }

// Appends a segment in the solving form (centre, length, direction cosines,
// wavelengths) from its two ends; connection codes are left free.
inline int addSegment(State& st, double x1, double y1, double z1, double x2, double y2, double z2,
                      double radius) {
  Data& d = st.data;
  const int j = ++d.nseg;
  d.nsegcell = d.nseg;
  const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  d.posx[j] = 0.5 * (x1 + x2);
  d.posy[j] = 0.5 * (y1 + y2);
  d.posz[j] = 0.5 * (z1 + z2);
  d.seglen[j] = len;
  d.segrad[j] = radius;
  d.dirx[j] = dx / len;
  d.diry[j] = dy / len;
  st.angl.dirz[j] = dz / len;
  d.conn1[j] = 0;
  d.conn2[j] = 0;
  return j;
}

// Nodes and weights of n-point Gauss-Legendre on [-1, 1] (Newton on P_n).
inline void gaussLegendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<std::size_t>(n), 0.0);
  w.assign(static_cast<std::size_t>(n), 0.0);
  const double pi = std::acos(-1.0);
  for (int i = 0; i < n; ++i) {
    double t = std::cos(pi * (i + 0.75) / (n + 0.5));
    double dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = t;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * t * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (t * p1 - p0) / (t * t - 1.0);
      const double dt = p1 / dp;
      t -= dt;
      if (std::fabs(dt) < 1e-16) break;
    }
    x[static_cast<std::size_t>(i)] = t;
    w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - t * t) * dp * dp);
  }
}

// Integral of f over [a, b] by 16-point Gauss-Legendre on `panels` equal
// panels: slow and plainly right for the smooth (if peaked) integrands here.
template <class F>
std::complex<double> referenceIntegral(F f, double a, double b, int panels) {
  std::vector<double> x, w;
  gaussLegendre(16, x, w);
  std::complex<double> sum = 0.0;
  const double h = (b - a) / panels;
  for (int p = 0; p < panels; ++p) {
    const double lo = a + p * h;
    for (std::size_t i = 0; i < x.size(); ++i) {
      sum += w[i] * 0.5 * h * f(lo + 0.5 * h * (x[i] + 1.0));
    }
  }
  return sum;
}

}  // namespace zav::testing
