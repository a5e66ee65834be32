#include "geometry/transform.hpp"

#include <climits>
#include <cmath>

#include "geometry/capacity.hpp"
#include "geometry/tags.hpp"
#include "listing/stop.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// Tag of a copy: a tag of 0 stays 0, any other is raised by inc. Tags and
// increments are 32-bit card integers; a sum outside that range is refused
// (it cannot be stored, and no later card could name it).
int raiseTag(State& st, int tag, long long inc) {
  if (tag == 0) return 0;
  const long long t = tag + inc;
  if (t > INT_MAX || t < INT_MIN) {
    stopWith(st.listing(), "(63H GEOMETRY DATA ERROR--TAG NUMBER EXCEEDS THE INTEGER RANGE, TAG,I11)", tag);
  }
  return static_cast<int>(t);
}

// Coordinate views of one axis (0 x, 1 y, 2 z) of segment ends and patches.
double& end1(Data& d, int axis, int i) { return axis == 0 ? d.posx[i] : axis == 1 ? d.posy[i] : d.posz[i]; }
double& end2(Data& d, int axis, int i) { return axis == 0 ? d.seglen[i] : axis == 1 ? d.dirx[i] : d.diry[i]; }
double& tan1(Data& d, int axis, int s) { return axis == 0 ? d.tan1x(s) : axis == 1 ? d.tan1y(s) : d.tan1z(s); }
double& tan2(Data& d, int axis, int s) { return axis == 0 ? d.tan2x[s] : axis == 1 ? d.tan2y[s] : d.tan2z[s]; }

// No new segment may lie in or cross the plane where coordinate `axis` is
// 0, and no new patch centre may lie in it. An image keeps the other two
// coordinates of its original, so checking the elements before any image is
// made finds the same first fault as checking each plane after the images
// of the planes before it.
void checkPlane(State& st, int axis) {
  Data& d = st.data;
  if (d.nseg >= d.isegnew) {
    for (int i = d.isegnew; i <= d.nseg; ++i) {
      const double e1 = end1(d, axis, i), e2 = end2(d, axis, i);
      if (!(std::abs(e1) + std::abs(e2) > 1e-5 && e1 * e2 >= -1e-6)) {
        stopWith(st.listing(), "(29H GEOMETRY DATA ERROR--SEGMENT,I5,26H LIES IN PLANE OF SYMMETRY)", i);
      }
    }
  }
  if (d.npat >= d.ipatnew) {
    for (int i = d.ipatnew; i <= d.npat; ++i) {
      if (!(std::abs(end1(d, axis, d.patchSlot(i))) > 1e-10)) {
        stopWith(st.listing(), "(27H GEOMETRY DATA ERROR--PATCH,I4,26H LIES IN PLANE OF SYMMETRY)", i);
      }
    }
  }
}

// Reflection in the plane where coordinate `axis` is 0 (checked before by
// checkPlane): every new segment and patch gets a mirror image appended in
// the same order, once the room for them is known.
void reflectAxis(State& st, int axis, long long& iti) {
  Data& d = st.data;
  const bool segs = d.nseg >= d.isegnew;
  const bool pats = d.npat >= d.ipatnew;
  checkSlots(st, (segs ? static_cast<long long>(d.nseg) - d.nsegngf : 0) +
                     (pats ? static_cast<long long>(d.npat) - d.npatngf : 0));

  if (segs) {
    const int shift = d.nseg - d.nsegngf;
    for (int i = d.isegnew; i <= d.nseg; ++i) {
      const int nx = i + shift;
      d.posx[nx] = d.posx[i];
      d.posy[nx] = d.posy[i];
      d.posz[nx] = d.posz[i];
      d.seglen[nx] = d.seglen[i];
      d.dirx[nx] = d.dirx[i];
      d.diry[nx] = d.diry[i];
      end1(d, axis, nx) = -end1(d, axis, i);
      end2(d, axis, nx) = -end2(d, axis, i);
      d.itag[nx] = raiseTag(st, d.itag[i], iti);
      d.segrad[nx] = d.segrad[i];
    }
    d.nseg = d.nseg * 2 - d.nsegngf;
    iti = iti * 2;
  }
  if (pats) {
    const int shift = d.npat - d.npatngf;
    for (int i = d.ipatnew; i <= d.npat; ++i) {
      const int s = d.patchSlot(i), t = d.patchSlot(i + shift);
      d.posx[t] = d.posx[s];
      d.posy[t] = d.posy[s];
      d.posz[t] = d.posz[s];
      d.tan1x(t) = d.tan1x(s);
      d.tan1y(t) = d.tan1y(s);
      d.tan1z(t) = d.tan1z(s);
      d.tan2x[t] = d.tan2x[s];
      d.tan2y[t] = d.tan2y[s];
      d.tan2z[t] = d.tan2z[s];
      end1(d, axis, t) = -end1(d, axis, s);
      tan1(d, axis, t) = -tan1(d, axis, s);
      tan2(d, axis, t) = -tan2(d, axis, s);
      st.angl.normsign(t) = -st.angl.normsign(s);
      d.patarea(t) = d.patarea(s);
    }
    d.npat = d.npat * 2 - d.npatngf;
  }
}

// Rotation about z into nop cells: each new element of cells 2..nop is the
// element one cell back rotated by the cell angle.
void rotateCells(State& st, int itx, int nop) {
  Data& d = st.data;
  // A cell count of 0 or below leaves the cell angle undefined (a division
  // by zero); such a card is refused.
  if (nop <= 0) {
    stopWith(st.listing(), "(67H GEOMETRY DATA ERROR--NUMBER OF ROTATED CELLS MUST BE POSITIVE, NOT,I5)", nop);
  }
  d.symflag = -1;
  const double fnop = nop;
  const double sam = kTwoPi / fnop;
  const double cs = std::cos(sam);
  const double ss = std::sin(sam);
  const bool segs = d.nseg >= d.isegnew;
  const bool pats = d.npat >= d.ipatnew;
  checkSlots(st, (segs ? (static_cast<long long>(d.nseg) - d.nsegngf) * (nop - 1) : 0) +
                     (pats ? (static_cast<long long>(d.npat) - d.npatngf) * (nop - 1) : 0));

  if (segs) {
    d.nseg = d.nsegngf + (d.nseg - d.nsegngf) * nop;
    for (int i = d.nsegcell + 1; i <= d.nseg; ++i) {
      const int k = i - d.nsegcell + d.nsegngf;
      double xk = d.posx[k], yk = d.posy[k];
      d.posx[i] = xk * cs - yk * ss;
      d.posy[i] = xk * ss + yk * cs;
      d.posz[i] = d.posz[k];
      xk = d.seglen[k];
      yk = d.dirx[k];
      d.seglen[i] = xk * cs - yk * ss;
      d.dirx[i] = xk * ss + yk * cs;
      d.diry[i] = d.diry[k];
      d.itag[i] = raiseTag(st, d.itag[k], itx);
      d.segrad[i] = d.segrad[k];
    }
  }
  if (pats) {
    d.npat = d.npatngf + (d.npat - d.npatngf) * nop;
    for (int i = d.npatcell + 1; i <= d.npat; ++i) {
      const int j = d.patchSlot(i);
      const int k = d.patchSlot(i - d.npatcell + d.npatngf);
      double xk = d.posx[k], yk = d.posy[k];
      d.posx[j] = xk * cs - yk * ss;
      d.posy[j] = xk * ss + yk * cs;
      d.posz[j] = d.posz[k];
      xk = d.tan1x(k);
      yk = d.tan1y(k);
      d.tan1x(j) = xk * cs - yk * ss;
      d.tan1y(j) = xk * ss + yk * cs;
      d.tan1z(j) = d.tan1z(k);
      xk = d.tan2x[k];
      yk = d.tan2y[k];
      d.tan2x[j] = xk * cs - yk * ss;
      d.tan2y[j] = xk * ss + yk * cs;
      d.tan2z[j] = d.tan2z[k];
      st.angl.normsign(j) = st.angl.normsign(k);
      d.patarea(j) = d.patarea(k);
    }
  }
}

}  // namespace

void move(State& st, double rox, double roy, double roz, double xs, double ys, double zs, int its, int nrpt, int itgi) {
  Data& d = st.data;
  if (std::abs(rox) + std::abs(roy) > 1e-10) d.symflag = d.symflag * 3;

  // R = Rz(roz) Ry(roy) Rx(rox).
  const double sx = std::sin(rox), cx = std::cos(rox);
  const double sy = std::sin(roy), cy = std::cos(roy);
  const double sz = std::sin(roz), cz = std::cos(roz);
  const double xx = cy * cz;
  const double xy = sx * sy * cz - cx * sz;
  const double xz = cx * sy * cz + sx * sz;
  const double yx = cy * sz;
  const double yy = cx * cz + sx * sy * sz;
  const double yz = cx * sy * sz - sx * cz;
  const double zx = -sy;
  const double zy = sx * cy;
  const double zz = cx * cy;

  const int nrp = nrpt == 0 ? 1 : nrpt;
  const bool segs = d.nseg >= d.isegnew;
  const bool pats = d.npat >= d.ipatnew;
  int i1 = 1;
  if (segs) {
    i1 = isegno(st, its, 1);
    if (i1 < d.isegnew) i1 = d.isegnew;
  }
  const int firstMoved = i1;
  if (nrpt > 0) {
    checkSlots(st, (segs ? static_cast<long long>(nrp) * (d.nseg - i1 + 1) : 0) +
                       (pats ? static_cast<long long>(nrp) * (d.npat - d.ipatnew + 1) : 0));
  }

  if (segs) {
    int k = nrpt == 0 ? i1 - 1 : d.nseg;
    for (int ir = 1; ir <= nrp; ++ir) {
      for (int i = i1; i <= d.nseg; ++i) {
        ++k;
        double xi = d.posx[i], yi = d.posy[i], zi = d.posz[i];
        d.posx[k] = xi * xx + yi * xy + zi * xz + xs;
        d.posy[k] = xi * yx + yi * yy + zi * yz + ys;
        d.posz[k] = xi * zx + yi * zy + zi * zz + zs;
        xi = d.seglen[i];
        yi = d.dirx[i];
        zi = d.diry[i];
        d.seglen[k] = xi * xx + yi * xy + zi * xz + xs;
        d.dirx[k] = xi * yx + yi * yy + zi * yz + ys;
        d.diry[k] = xi * zx + yi * zy + zi * zz + zs;
        d.itag[k] = raiseTag(st, d.itag[i], itgi);
        d.segrad[k] = d.segrad[i];
      }
      i1 = d.nseg + 1;
      d.nseg = k;
    }
  }

  if (pats) {
    int p1 = d.ipatnew;
    int k = nrpt == 0 ? d.ipatnew - 1 : d.npat;
    for (int ir = 1; ir <= nrp; ++ir) {
      for (int i = p1; i <= d.npat; ++i) {
        ++k;
        const int s = d.patchSlot(i), t = d.patchSlot(k);
        double xi = d.posx[s], yi = d.posy[s], zi = d.posz[s];
        d.posx[t] = xi * xx + yi * xy + zi * xz + xs;
        d.posy[t] = xi * yx + yi * yy + zi * yz + ys;
        d.posz[t] = xi * zx + yi * zy + zi * zz + zs;
        xi = d.tan1x(s);
        yi = d.tan1y(s);
        zi = d.tan1z(s);
        d.tan1x(t) = xi * xx + yi * xy + zi * xz;
        d.tan1y(t) = xi * yx + yi * yy + zi * yz;
        d.tan1z(t) = xi * zx + yi * zy + zi * zz;
        xi = d.tan2x[s];
        yi = d.tan2y[s];
        zi = d.tan2z[s];
        d.tan2x[t] = xi * xx + yi * xy + zi * xz;
        d.tan2y[t] = xi * yx + yi * yy + zi * yz;
        d.tan2z[t] = xi * zx + yi * zy + zi * zz;
        st.angl.normsign(t) = st.angl.normsign(s);
        d.patarea(t) = d.patarea(s);
      }
      p1 = d.npat + 1;
      d.npat = k;
    }
  }

  // Only an in-place move of the whole structure (or of patches only) keeps
  // the symmetry.
  if (nrpt != 0 || firstMoved != 1) {
    d.nsegcell = d.nseg;
    d.npatcell = d.npat;
    d.symflag = 0;
  }
}

void reflc(State& st, int ix, int iy, int iz, int itx, int nop) {
  Data& d = st.data;
  d.nsegcell = d.nseg;
  d.npatcell = d.npat;
  d.symflag = 0;
  if (ix < 0) {
    rotateCells(st, itx, nop);
    return;
  }
  if (nop == 0) return;
  d.symflag = 1;
  // The planes in the order z, y, x, all before the first image.
  if (iz != 0) checkPlane(st, 2);
  if (iy != 0) checkPlane(st, 1);
  if (ix != 0) checkPlane(st, 0);
  long long iti = itx;
  if (iz != 0) {
    d.symflag = 2;
    reflectAxis(st, 2, iti);
  }
  if (iy != 0) reflectAxis(st, 1, iti);
  if (ix != 0) reflectAxis(st, 0, iti);
}

}  // namespace zav
