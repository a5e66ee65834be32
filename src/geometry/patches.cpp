#include "geometry/patches.hpp"

#include <cmath>

#include "geometry/capacity.hpp"
#include "listing/stop.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// The values of one patch, as held in its slot.
struct PatchValues {
  double x, y, z;        // centre
  double area;           // patarea
  double t1x, t1y, t1z;  // first unit tangent
  double t2x, t2y, t2z;  // second unit tangent
  double sign;           // normsign
};

PatchValues load(State& st, int k) {
  Data& d = st.data;
  const int s = d.patchSlot(k);
  return {d.posx[s],  d.posy[s],  d.posz[s],  d.patarea(s), d.tan1x(s),         d.tan1y(s),
          d.tan1z(s), d.tan2x[s], d.tan2y[s], d.tan2z[s],   st.angl.normsign(s)};
}

void store(State& st, int k, const PatchValues& v) {
  Data& d = st.data;
  const int s = d.patchSlot(k);
  d.posx[s] = v.x;
  d.posy[s] = v.y;
  d.posz[s] = v.z;
  d.patarea(s) = v.area;
  d.tan1x(s) = v.t1x;
  d.tan1y(s) = v.t1y;
  d.tan1z(s) = v.t1z;
  d.tan2x[s] = v.t2x;
  d.tan2y[s] = v.t2y;
  d.tan2z[s] = v.t2z;
  st.angl.normsign(s) = v.sign;
}

// t2 = n x t1 for the unit normal n; normsign +1.
void finishTangents(PatchValues& v, double xnv, double ynv, double znv) {
  v.t2x = ynv * v.t1z - znv * v.t1y;
  v.t2y = znv * v.t1x - xnv * v.t1z;
  v.t2z = xnv * v.t1y - ynv * v.t1x;
  v.sign = 1.0;
}

// Corners 1, 2, 3 in a line (or equal) leave the normal undefined.
void refuseDegenerate(State& st, double area) {
  if (!(area > 0.0) || !std::isfinite(area)) {
    stopWith(st.listing(), "(57H PATCH DATA ERROR -- CORNERS OF PATCH DO NOT SPAN AN AREA)");
  }
}

}  // namespace

Corner parallelCorner(const Corner& c1, const Corner& c2, const Corner& c3) {
  return {c1.x + c3.x - c2.x, c1.y + c3.y - c2.y, c1.z + c3.z - c2.z};
}

const char* patchLetter(int ny) {
  if (ny <= 1) return "P";
  if (ny == 2) return "R";
  if (ny == 4) return "Q";
  return "T";
}

void patch(State& st, int nx, int ny, double x1, double y1, double z1, double x2, double y2, double z2, double x3,
           double y3, double z3, double x4, double y4, double z4) {
  Data& d = st.data;
  PatchValues v{};

  if (nx <= 0 && ny <= 1) {
    // Arbitrary patch: centre, normal by elevation x2 and azimuth y2, area z2.
    v.x = x1;
    v.y = y1;
    v.z = z1;
    v.area = z2;
    double znv = std::cos(x2);
    const double xnv = znv * std::cos(y2);
    const double ynv = znv * std::sin(y2);
    znv = std::sin(x2);
    const double rho = std::sqrt(xnv * xnv + ynv * ynv);
    if (rho < 1e-6) {
      v.t1x = 1.0;
      v.t1y = 0.0;
      v.t1z = 0.0;
    } else {
      v.t1x = -ynv / rho;
      v.t1y = xnv / rho;
      v.t1z = 0.0;
    }
    finishTangents(v, xnv, ynv, znv);
    checkSlots(st, 1);
    d.npat += 1;
    store(st, d.npat, v);
  } else {
    // Sides s1 = corner 2 - corner 1 and s2 = corner 3 - corner 2, of one
    // small patch for a grid.
    double s1x = x2 - x1, s1y = y2 - y1, s1z = z2 - z1;
    double s2x = x3 - x2, s2y = y3 - y2, s2z = z3 - z2;
    if (nx > 0) {
      if (ny <= 0) return;  // an empty grid (the driver refuses such a card)
      s1x = s1x / nx;
      s1y = s1y / nx;
      s1z = s1z / nx;
      s2x = s2x / ny;
      s2y = s2y / ny;
      s2z = s2z / ny;
    }
    // m = s1 x s2; n = m / |m|; t1 = s1 / |s1|.
    double xnv = s1y * s2z - s1z * s2y;
    double ynv = s1z * s2x - s1x * s2z;
    double znv = s1x * s2y - s1y * s2x;
    const double xa = std::sqrt(xnv * xnv + ynv * ynv + znv * znv);
    refuseDegenerate(st, xa);
    xnv = xnv / xa;
    ynv = ynv / xa;
    znv = znv / xa;
    const double xst = std::sqrt(s1x * s1x + s1y * s1y + s1z * s1z);
    v.t1x = s1x / xst;
    v.t1y = s1y / xst;
    v.t1z = s1z / xst;
    finishTangents(v, xnv, ynv, znv);

    if (nx > 0) {
      // Grid, numbered row by row along side 1-2.
      v.area = xa;
      checkSlots(st, static_cast<long long>(nx) * ny);
      for (int r = 1; r <= ny; ++r) {
        for (int c = 1; c <= nx; ++c) {
          v.x = x1 + (c - 0.5) * s1x + (r - 0.5) * s2x;
          v.y = y1 + (c - 0.5) * s1y + (r - 0.5) * s2y;
          v.z = z1 + (c - 0.5) * s1z + (r - 0.5) * s2z;
          d.npat += 1;
          store(st, d.npat, v);
        }
      }
    } else if (ny == 2) {
      // Rectangle (parallelogram) on corners 1, 2, 3.
      v.x = x1 + (s1x + s2x) / 2.0;
      v.y = y1 + (s1y + s2y) / 2.0;
      v.z = z1 + (s1z + s2z) / 2.0;
      v.area = xa;
      checkSlots(st, 1);
      d.npat += 1;
      store(st, d.npat, v);
    } else if (ny == 4) {
      // Quadrilateral: triangles (1, 2, 3) with m and (1, 3, 4) with m2.
      const double a1x = x3 - x1, a1y = y3 - y1, a1z = z3 - z1;
      const double a2x = x4 - x1, a2y = y4 - y1, a2z = z4 - z1;
      const double xn2 = a1y * a2z - a1z * a2y;
      const double yn2 = a1z * a2x - a1x * a2z;
      const double zn2 = a1x * a2y - a1y * a2x;
      const double xm2 = std::sqrt(xn2 * xn2 + yn2 * yn2 + zn2 * zn2);
      v.x = ((x1 + x3 + x4) * xm2 + (x1 + x2 + x3) * xa) / (3.0 * (xa + xm2));
      v.y = ((y1 + y3 + y4) * xm2 + (y1 + y2 + y3) * xa) / (3.0 * (xa + xm2));
      v.z = ((z1 + z3 + z4) * xm2 + (z1 + z2 + z3) * xa) / (3.0 * (xa + xm2));
      v.area = (xa + xm2) / 2.0;
      // Cosine between the two triangle normals against 0.9998 (single).
      const double cosn = (xnv * xn2 + ynv * yn2 + znv * zn2) / xm2;
      if (!(cosn > 0.9998000264167786)) {
        stopWith(st.listing(), "(62H ERROR -- CORNERS OF QUADRILATERAL PATCH DO NOT LIE IN A PLANE)");
      }
      checkSlots(st, 1);
      d.npat += 1;
      store(st, d.npat, v);
    } else {
      // Triangle (shape 3 and any other shape above 2).
      v.x = (x1 + x2 + x3) * kThird;
      v.y = (y1 + y2 + y3) * kThird;
      v.z = (z1 + z2 + z3) * kThird;
      v.area = xa / 2.0;
      checkSlots(st, 1);
      d.npat += 1;
      store(st, d.npat, v);
    }
  }

  d.nsegcell = d.nseg;
  d.npatcell = d.npat;
  d.symflag = 0;
}

void subph(State& st, int p, int mode) {
  Data& d = st.data;
  checkSlots(st, mode == 0 ? 3 : 4);

  // Make room: patches npat down to p+1 move up by 3, the top one first.
  if (mode == 0 && p != d.npat) {
    for (int k = d.npat; k >= p + 1; --k) store(st, k + 3, load(st, k));
  }

  const PatchValues src = load(st, p);
  const double xa = src.area / 4.0;
  const double xst = std::sqrt(xa) / 2.0;  // a quarter of the side of a square patch

  int first = p;
  if (mode != 0) {
    d.npat += 1;
    d.npatcell += 1;
    first = d.npat;
  }

  // Centres c + xt t1 + yt t2 with (xt, yt) = (+,+), (-,+), (-,-), (+,-) times xst.
  double xt = xst, yt = xst;
  PatchValues piece = src;
  piece.area = xa;
  for (int ix = 1; ix <= 4; ++ix) {
    piece.x = src.x + xt * src.t1x + yt * src.t2x;
    piece.y = src.y + xt * src.t1y + yt * src.t2y;
    piece.z = src.z + xt * src.t1z + yt * src.t2z;
    store(st, first + ix - 1, piece);
    if (ix == 2) yt = -yt;
    if (ix == 1 || ix == 3) xt = -xt;
  }

  d.npat += 3;
  if (p <= d.npatcell) d.npatcell += 3;
  if (mode != 0) d.posz[d.patchSlot(p)] = 10000.0;
}

}  // namespace zav
