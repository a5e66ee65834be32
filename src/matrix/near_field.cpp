#include "matrix/near_field.hpp"

#include <cmath>

#include "ground/ground.hpp"
#include "kernels/patch_field.hpp"
#include "kernels/wire_field.hpp"
#include "kernels/wire_magnetic.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// Containment test of a point in a segment: half-length factor and squared
// radius factor (0.5001 and 0.9 as single-precision numbers).
constexpr double kHalfLengthFactor = 0.5001000165939331;
constexpr double kRadiusSquaredFactor = 0.8999999761581421;

// Curl step (0.001 wavelengths as a single-precision number) and 1 / (2 pi eta)
// (0.00042246 as a single-precision number).
constexpr double kCurlStep = 0.0010000000474974513;
constexpr double kCurlFactor = 0.0004224599979352206;

cx coefA(const Crnt& c, int i) { return {c.ca_re[i], c.ca_im[i]}; }
cx coefB(const Crnt& c, int i) { return {c.cb_re[i], c.cb_im[i]}; }
cx coefC(const Crnt& c, int i) { return {c.cc_re[i], c.cc_im[i]}; }

}  // namespace

double nearObservationRadius(const State& st, double xob, double yob, double zob) {
  const Data& d = st.data;
  for (int i = 1; i <= d.nseg; ++i) {
    const double xi = xob - d.posx[i];
    const double yi = yob - d.posy[i];
    const double zi = zob - d.posz[i];
    const double ax = xi * d.dirx[i] + yi * d.diry[i] + zi * st.angl.dirz[i];
    if (std::fabs(ax) > kHalfLengthFactor * d.seglen[i]) continue;
    const double zr = xi * xi + yi * yi + zi * zi - ax * ax;
    if (zr > kRadiusSquaredFactor * (d.segrad[i] * d.segrad[i])) continue;
    return d.segrad[i];
  }
  return 0.0;
}

namespace {

// Field at (xob, yob, zob) of the solved wire currents into (fx, fy, fz):
// for each segment i in order, the segment is loaded as the source,
// `kernel`(work, ax) leaves the fields of its three current terms in
// dataj.fa, fb, fc (ax the observation radius of nearObservationRadius), and
// these are added weighted by the segment's coefficients a, b, c. The same
// sum serves the electric (efld) and magnetic (hsfld) near field.
template <class Kernel>
void sumWireSources(const State& st, KernelWork& w, double xob, double yob, double zob, Kernel kernel, cx& fx, cx& fy,
                    cx& fz) {
  fx = 0.0;
  fy = 0.0;
  fz = 0.0;
  const Data& d = st.data;
  const Crnt& cr = st.crnt;
  const Dataj& dj = w.dataj;
  const double ax = nearObservationRadius(st, xob, yob, zob);
  for (int i = 1; i <= d.nseg; ++i) {
    loadWireSource(st, w, i);
    kernel(w, ax);
    // The segment's three terms are summed before they join the total.
    const cx acx = coefA(cr, i);
    const cx bcx = coefB(cr, i);
    const cx ccx = coefC(cr, i);
    fx += dj.fa[0] * acx + dj.fb[0] * bcx + dj.fc[0] * ccx;
    fy += dj.fa[1] * acx + dj.fb[1] * bcx + dj.fc[1] * ccx;
    fz += dj.fa[2] * acx + dj.fb[2] * bcx + dj.fc[2] * ccx;
  }
}

// Adds to (fx, fy, fz) the field of the solved patch currents: for each
// patch p in order, loaded as the source, with c1 = t1 . J and c2 = t2 . J
// (J its Cartesian current in cvec at nseg + 3p - 2 .. nseg + 3p), each of
// the `passes` calls kernel(work, pass) leaves the fields of unit t1 and t2
// currents in dataj.fa, fb, and fa c1 + fb c2 is added.
template <class Kernel>
void sumPatchSources(const State& st, KernelWork& w, int passes, Kernel kernel, cx& fx, cx& fy, cx& fz) {
  const Data& d = st.data;
  const auto& v = st.crnt.cvec;
  const Dataj& dj = w.dataj;
  for (int p = 1; p <= d.npat; ++p) {
    const int s = d.patchSlot(p);
    const auto at = static_cast<std::size_t>(d.nseg + 3 * p);
    const cx jx = v[at - 2], jy = v[at - 1], jz = v[at];
    const cx c1 = jx * d.tan1x(s) + jy * d.tan1y(s) + jz * d.tan1z(s);
    const cx c2 = jx * d.tan2x[s] + jy * d.tan2y[s] + jz * d.tan2z[s];
    loadPatchSource(st, w, p);
    for (int ip = 1; ip <= passes; ++ip) {
      kernel(w, ip);
      fx += dj.fa[0] * c1 + dj.fb[0] * c2;
      fy += dj.fa[1] * c1 + dj.fb[1] * c2;
      fz += dj.fa[2] * c1 + dj.fb[2] * c2;
    }
  }
}

}  // namespace

void nefld(const State& st, KernelWork& w, Diagnostics& diag, double xob, double yob, double zob, cx& ex, cx& ey,
           cx& ez) {
  const Ground ground = groundOf(st);
  sumWireSources(
      st, w, xob, yob, zob, [&](KernelWork& kw, double ax) { efld(ground, kw, diag, xob, yob, zob, ax, 1); }, ex, ey,
      ez);
  // Patch sources: the field of each patch current element, one unere per
  // ground pass.
  sumPatchSources(
      st, w, ground.passes(),
      [&](KernelWork& kw, int ip) {
        kw.dataj.ppass = ip;
        unere(ground, kw, xob, yob, zob);
      },
      ex, ey, ez);
}

void nhfldCurl(const State& st, KernelWork& w, Diagnostics& diag, double xob, double yob, double zob, cx& hx, cx& hy,
               cx& hz) {
  const double delt = kCurlStep;
  cx exp_, eyp, ezp, exm, eym, ezm;
  // d/dy of Ez and Ex.
  nefld(st, w, diag, xob, yob + delt, zob, exp_, eyp, ezp);
  nefld(st, w, diag, xob, yob - delt, zob, exm, eym, ezm);
  const cx dezdy = ezp - ezm;
  const cx dexdy = exp_ - exm;
  // d/dz of Ey and Ex.
  nefld(st, w, diag, xob, yob, zob + delt, exp_, eyp, ezp);
  nefld(st, w, diag, xob, yob, zob - delt, exm, eym, ezm);
  const cx deydz = eyp - eym;
  const cx dexdz = exp_ - exm;
  // d/dx of Ez and Ey.
  nefld(st, w, diag, xob + delt, yob, zob, exp_, eyp, ezp);
  nefld(st, w, diag, xob - delt, yob, zob, exm, eym, ezm);
  const cx dezdx = ezp - ezm;
  const cx deydx = eyp - eym;
  const cx c(0.0, kCurlFactor);
  hx = c * (dezdy - deydz) / (2.0 * delt);
  hy = c * (dexdz - dezdx) / (2.0 * delt);
  hz = c * (deydx - dexdy) / (2.0 * delt);
}

void nhfld(const State& st, KernelWork& w, Diagnostics& diag, double xob, double yob, double zob, cx& hx, cx& hy,
           cx& hz) {
  const Ground ground = groundOf(st);
  if (ground.sommerfeld()) {
    nhfldCurl(st, w, diag, xob, yob, zob, hx, hy, hz);
    return;
  }
  sumWireSources(
      st, w, xob, yob, zob, [&](KernelWork& kw, double ax) { hsfld(ground, kw, diag, xob, yob, zob, ax); }, hx, hy, hz);
  // Patch sources: the magnetic field of each patch current element, its
  // image included in hintg.
  sumPatchSources(
      st, w, 1, [&](KernelWork& kw, int) { hintg(ground, kw, xob, yob, zob); }, hx, hy, hz);
}

}  // namespace zav
