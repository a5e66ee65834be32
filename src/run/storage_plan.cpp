#include "run/storage_plan.hpp"

#include <algorithm>
#include <cmath>

#include "ground/ground.hpp"
#include "listing/writer.hpp"
#include "run/control_cards.hpp"
#include "solve/storage.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

struct Point {
  double x, y, z;
};

// Centre (metres) of element e of the structure: segments 1..nseg, then
// patches, patch p being element nseg + p.
Point centre(const State& st, int e) {
  const Sequence& q = st.seq;
  const int slot = e <= st.data.nseg ? e : st.data.nslots - (e - st.data.nseg) + 1;
  return {q.xtemp[slot], q.ytemp[slot], q.ztemp[slot]};
}

// Element `i` of cell 1 (segments 1..nsegcell, then patches 1..npatcell)
// and its copy in cell 1 + k.
struct Pair {
  Point a, b;
};

}  // namespace

SymmetryBreak symmetryBreak(const State& st, int nsegcell, int npatcell, int symflag) {
  const Data& d = st.data;
  const Ground ground = groundOf(st);
  const Gnd& g = ground.parameters();
  const int cellUnknowns = nsegcell + 2 * npatcell;
  if (cellUnknowns <= 0) return SymmetryBreak::none;
  const int nop = (d.nseg + 2 * d.npat) / cellUnknowns;
  if (nop <= 1 || !ground.present()) return SymmetryBreak::none;  // no symmetry, or free space
  const bool screen = ground.reflection() && g.nradial != 0;

  // Lengths are compared with a millionth of the structure's extent from
  // the origin: far below any move that matters, far above rounding.
  double extent = 0.0;
  for (int e = 1; e <= d.nseg + d.npat; ++e) {
    const Point c = centre(st, e);
    extent = std::max(extent, std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z));
  }
  const double tol = 1.0e-6 * extent;

  auto pairOf = [&](int i, int k) {
    if (i <= nsegcell) return Pair{centre(st, i), centre(st, i + k * nsegcell)};
    const int p = i - nsegcell;
    return Pair{centre(st, d.nseg + p), centre(st, d.nseg + p + k * npatcell)};
  };
  const int elements = nsegcell + npatcell;

  if (symflag >= 1) {
    // Plane symmetry: cell 1 + 2^b is the mirror image of cell 1 in plane b.
    // The plane is the bisector of every pair: normal n = b - a through the
    // midpoint m.
    for (int k = 1; k < nop; k *= 2) {
      for (int i = 1; i <= elements; ++i) {
        const Pair pr = pairOf(i, k);
        const double nx = pr.b.x - pr.a.x, ny = pr.b.y - pr.a.y, nz = pr.b.z - pr.a.z;
        const double nh = std::sqrt(nx * nx + ny * ny);
        if (std::sqrt(nh * nh + nz * nz) <= tol) continue;  // an element on the plane says nothing
        if (std::abs(nz) > tol) return SymmetryBreak::tilted;
        if (screen) {
          const double mx = 0.5 * (pr.a.x + pr.b.x), my = 0.5 * (pr.a.y + pr.b.y);
          if (std::abs(mx * nx + my * ny) > tol * nh) return SymmetryBreak::offCentre;
        }
      }
    }
    return SymmetryBreak::none;
  }

  // Rotational symmetry: cell 2 is cell 1 turned by one cell angle about the
  // axis, as the rotation card turns it about the z axis.
  const double phi = kTwoPi / nop;
  const double c = std::cos(phi), s = std::sin(phi);
  for (int i = 1; i <= elements; ++i) {
    const Pair pr = pairOf(i, 1);
    if (std::abs(pr.b.z - pr.a.z) > tol) return SymmetryBreak::tilted;
    if (screen) {
      const double rx = c * pr.a.x - s * pr.a.y, ry = s * pr.a.x + c * pr.a.y;
      if (std::hypot(rx - pr.b.x, ry - pr.b.y) > tol) return SymmetryBreak::offCentre;
    }
  }
  return SymmetryBreak::none;
}

void unknownCounts(State& st) {
  const Data& d = st.data;
  Netcx& n = st.netcx;
  if (!ngfInUse(st)) {
    n.neq = d.nseg + 2 * d.npat;
    n.neq2 = 0;
  }
  n.npeq = d.nsegcell + 2 * d.npatcell;
}

void planStorage(State& st) {
  if (ngfInUse(st)) return;
  Data& d = st.data;
  Sequence& q = st.seq;
  if (q.symsaved == 0) {
    q.symsaved = 1;
    q.built_nsegcell = d.nsegcell;
    q.built_npatcell = d.npatcell;
    q.built_symflag = d.symflag;
  }
  const SymmetryBreak why = symmetryBreak(st, q.built_nsegcell, q.built_npatcell, q.built_symflag);
  if (why == SymmetryBreak::none) {
    d.nsegcell = q.built_nsegcell;
    d.npatcell = q.built_npatcell;
    d.symflag = q.built_symflag;
  } else {
    d.nsegcell = d.nseg;
    d.npatcell = d.npat;
    d.symflag = 0;
  }
  unknownCounts(st);
  const Netcx& n = st.netcx;
  if (st.matpar.imat != 0 && n.npeq == q.plan_npeq) return;  // the plan in force fits these cells
  if (why != SymmetryBreak::none) {
    write(st.listing(), "(/,10X,'SYMMETRY NOT USED - ',A)",
          why == SymmetryBreak::tilted
              ? "A SYMMETRY PLANE OR THE AXIS OF THE STRUCTURE IS NOT VERTICAL OVER THE GROUND"
              : "A SYMMETRY PLANE OR THE AXIS OF THE STRUCTURE MISSES THE CENTRE OF THE RADIAL WIRE GROUND SCREEN");
  }
  fblock(st, n.npeq, n.neq, st.options.core, st.ctl.irngf, d.symflag);
  q.plan_npeq = n.npeq;
}

}  // namespace zav
