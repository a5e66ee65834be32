// Small structures built directly in the records (already in the solving
// form: centres, lengths, direction cosines, wavelengths), the field-vector
// helpers of the kernel and near-field tests, and a slow reference
// quadrature.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "listing/sink.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav::testing {

using V = std::array<cx, 3>;       // a complex field vector (x, y, z)
using R3 = std::array<double, 3>;  // a point or a direction

// A State with an in-memory listing and console (heap: the records are
// large). The wavelength is left 0: the kernels work in wavelengths alone.
inline std::unique_ptr<State> makeState() {
  auto st = std::make_unique<State>();
  st->io.listing = std::make_unique<StringSink>();
  st->io.console = std::make_unique<StringSink>();
  return st;
}

// The same with a wavelength of 1 m, for the fill, excitation and far-field
// tests, whose lengths in wavelengths then read as metres.
inline std::unique_ptr<State> newState() {
  auto st = makeState();
  st->data.wavlen = 1.0;
  return st;
}

inline StringSink& listingOf(State& st) { return static_cast<StringSink&>(st.listing()); }

// Appends a segment in the solving form (centre, length, direction cosines)
// from end point p1 to end point p2 with the given radius; its end codes
// start free. Returns its number.
inline int addSegment(State& st, double x1, double y1, double z1, double x2, double y2, double z2, double radius) {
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

// Joins end 2 of segment i to end 1 of segment m (a straight chain).
inline void join(State& st, int i, int m) {
  st.data.conn2[i] = m;
  st.data.conn1[m] = i;
}

// Appends a patch with centre c, unit tangents t1, t2 = n x t1, normal sign s.
inline int addPatch(State& st, double cx_, double cy, double cz, double t1x, double t1y, double t1z, double t2x,
                    double t2y, double t2z, double s, double area) {
  Data& d = st.data;
  const int p = ++d.npat;
  d.npatcell = d.npat;
  const int k = d.patchSlot(p);
  d.posx[k] = cx_;
  d.posy[k] = cy;
  d.posz[k] = cz;
  d.tan1x(k) = t1x;
  d.tan1y(k) = t1y;
  d.tan1z(k) = t1z;
  d.tan2x[k] = t2x;
  d.tan2y[k] = t2y;
  d.tan2z[k] = t2z;
  d.patarea(k) = area;
  st.angl.normsign(k) = s;
  return p;
}

// A zero right-hand side for the structure, indexed 1.. (slot 0 unused).
inline std::vector<cx> rhs(const State& st) {
  return std::vector<cx>(static_cast<std::size_t>(st.data.nseg + 2 * st.data.npat + 1));
}

// Loads a wire source of length len and radius rad centred at c along the
// unit vector u into w.dataj, as loadWireSource does for a structure segment.
inline void loadSource(KernelWork& w, double len, double rad, const R3& c, const R3& u) {
  Dataj& dj = w.dataj;
  dj.srclen = len;
  dj.srcrad = rad;
  dj.srcx = c[0];
  dj.srcy = c[1];
  dj.srcz = c[2];
  dj.srcdx = u[0];
  dj.srcdy = u[1];
  dj.srcdz = u[2];
}

inline R3 unit(double x, double y, double z) {
  const double n = std::sqrt(x * x + y * y + z * z);
  return {x / n, y / n, z / n};
}

inline double norm(const V& v) { return std::sqrt(std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2])); }
inline double dist(const V& a, const V& b) { return norm(V{a[0] - b[0], a[1] - b[1], a[2] - b[2]}); }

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
