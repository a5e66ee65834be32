// Small hand-built structures for the fill and excitation tests, already in
// the solved form (centres, lengths, direction cosines, in wavelengths).
#pragma once

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "listing/sink.hpp"
#include "state/state.hpp"

namespace zav::fixture {

using cx = std::complex<double>;

inline std::unique_ptr<State> newState() {
  auto st = std::make_unique<State>();
  st->io.listing = std::make_unique<StringSink>();
  st->data.wavlen = 1.0;
  return st;
}

// Appends a segment from end point p1 to end point p2 with radius a; its end
// codes start free. Returns its number.
inline int addSegment(State& st, double x1, double y1, double z1, double x2, double y2, double z2,
                      double a) {
  Data& d = st.data;
  const int i = ++d.nseg;
  d.nsegcell = d.nseg;
  const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  d.posx[i] = 0.5 * (x1 + x2);
  d.posy[i] = 0.5 * (y1 + y2);
  d.posz[i] = 0.5 * (z1 + z2);
  d.seglen[i] = len;
  d.segrad[i] = a;
  d.dirx[i] = dx / len;
  d.diry[i] = dy / len;
  st.angl.dirz[i] = dz / len;
  d.conn1[i] = 0;
  d.conn2[i] = 0;
  return i;
}

// Joins end 2 of segment i to end 1 of segment m (a straight chain).
inline void join(State& st, int i, int m) {
  st.data.conn2[i] = m;
  st.data.conn1[m] = i;
}

// Appends a patch with centre c, unit tangents t1, t2 = n x t1, normal sign s.
inline int addPatch(State& st, double cx_, double cy, double cz, double t1x, double t1y, double t1z,
                    double t2x, double t2y, double t2z, double s, double area) {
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

inline std::vector<cx> rhs(const State& st) {
  return std::vector<cx>(static_cast<std::size_t>(st.data.nseg + 2 * st.data.npat + 1));
}

}  // namespace zav::fixture
