// etmns: the right-hand side for voltage sources, plane waves and the
// elementary current source; qdsrc: one current-slope-discontinuity source.
//
// All lengths are in wavelengths, k = 2 pi. The segment entries are minus the
// tangential incident electric field at the segment centre; the two entries
// of patch p (positions nseg + 2p - 1 and nseg + 2p) are the tangential
// incident magnetic field along t2 and along t1, times the patch normal sign.
#include "matrix/excitation.hpp"

#include <algorithm>
#include <cmath>

#include "ground/ground.hpp"
#include "kernels/basis.hpp"
#include "kernels/wire_field.hpp"
#include "kernels/wire_magnetic.hpp"
#include "listing/stop.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

constexpr double kInvEta = 0.002654420938;             // 1 / eta
constexpr double kEtaOver2Pi = 59.95800018310547;      // eta / (2 pi), 59.958 (single)
constexpr double kInvFourPi = 0.07957747153555701;     // 1 / (4 pi)
constexpr double kSlopeSourceFactor = -0.01666666667;  // imaginary factor of the source current

struct V3 {
  double x, y, z;
};
struct C3 {
  cx x, y, z;
};

// t . c for a real direction t and a complex vector c.
cx dotc(double tx, double ty, double tz, const C3& c) { return tx * c.x + ty * c.y + tz * c.z; }

// Checks that e can hold every equation of the structure.
void checkSize(const State& st, const std::vector<cx>& e) {
  const long n = static_cast<long>(st.data.nseg) + 2L * st.data.npat;
  if (static_cast<long>(e.size()) <= n) indexFault(n, static_cast<long>(e.size()) - 1);
}

// A source placed by absolute number beyond the last segment has no
// equation: the run stops instead of writing into another entry.
void checkSourceSegment(State& st, int is) {
  if (is < 1 || is > st.data.nseg) {
    stopWith(st.listing(), "(///,10X,'ERROR - VOLTAGE SOURCE ON SEGMENT',I6,' OUTSIDE THE STRUCTURE')", is);
  }
}

// Kinds 0 and 5: applied-field sources, then slope-discontinuity sources.
void voltageSources(State& st, std::vector<cx>& e) {
  const Data& d = st.data;
  const int neq = d.nseg + 2 * d.npat;
  for (int i = 1; i <= st.vsorc.naf; ++i) checkSourceSegment(st, st.vsorc.afseg[i]);
  for (int i = 1; i <= st.vsorc.ncsd; ++i) checkSourceSegment(st, st.vsorc.csdseg[i]);
  for (int i = 1; i <= neq; ++i) e[static_cast<std::size_t>(i)] = cx(0.0, 0.0);
  Vsorc& vs = st.vsorc;
  for (int i = 1; i <= vs.naf; ++i) {
    const int is = vs.afseg[i];
    // Assigned: a later source on the same segment replaces an earlier one.
    e[static_cast<std::size_t>(is)] = -vs.afvolt[i] / (d.wavlen * d.seglen[is]);
  }
  for (int i = 1; i <= vs.ncsd; ++i) qdsrc(st, vs.csdseg[i], vs.csdvolt[i], e);
}

// Kinds 1 to 3: a plane wave arriving from (theta, phi), with its reflection
// from the ground plane when there is one.
void planeWave(State& st, double theta, double phi, double gamma, double axial, int kind, std::vector<cx>& e) {
  const Data& d = st.data;
  const Ground ground = groundOf(st);
  const Gnd& g = ground.parameters();
  const double cth = std::cos(theta), sth = std::sin(theta);
  const double cph = std::cos(phi), sph = std::sin(phi);
  const double cet = std::cos(gamma), set = std::sin(gamma);

  const V3 w{-sth * cph, -sth * sph, -cth};  // direction of travel
  const V3 thv{cth * cph, cth * sph, -sth};  // theta unit vector
  const V3 phv{-sph, cph, 0.0};              // phi unit vector
  const V3 ev{cet * thv.x + set * phv.x, cet * thv.y + set * phv.y, cet * thv.z + set * phv.z};
  const V3 q{w.y * ev.z - w.z * ev.y, w.z * ev.x - w.x * ev.z, w.x * ev.y - w.y * ev.x};

  double tau = 0.0;
  if (kind == 2) tau = -axial;
  if (kind == 3) tau = axial;
  const cx jt(0.0, tau);
  const C3 et{ev.x + jt * q.x, ev.y + jt * q.y, ev.z + jt * q.z};  // electric amplitude
  const C3 ht{q.x - jt * ev.x, q.y - jt * ev.y, q.z - jt * ev.z};  // magnetic amplitude times eta

  for (int i = 1; i <= d.nseg; ++i) {
    const double arg = kTwoPi * (w.x * d.posx[i] + w.y * d.posy[i] + w.z * d.posz[i]);
    const cx ph(std::cos(arg), -std::sin(arg));
    e[static_cast<std::size_t>(i)] = -dotc(d.dirx[i], d.diry[i], st.angl.dirz[i], et) * ph;
  }
  Data& dm = st.data;
  for (int p = 1; p <= d.npat; ++p) {
    const int k = d.patchSlot(p);
    const double arg = kTwoPi * (w.x * d.posx[k] + w.y * d.posy[k] + w.z * d.posz[k]);
    const cx ph(std::cos(arg), -std::sin(arg));
    const double s = st.angl.dirz[k];
    const std::size_t m = static_cast<std::size_t>(d.nseg + 2 * p);
    e[m - 1] = s * dotc(d.tan2x[k], d.tan2y[k], d.tan2z[k], ht) * ph * kInvEta;
    e[m] = s * dotc(dm.tan1x(k), dm.tan1y(k), dm.tan1z(k), ht) * ph * kInvEta;
  }

  if (!ground.present()) return;

  // Reflected wave.
  cx rv, rh;
  if (ground.perfect()) {
    rv = cx(-1.0, 0.0);
    rh = cx(-1.0, 0.0);
  } else {
    const cx zrsin = std::sqrt(1.0 - g.zsurf * g.zsurf * (sth * sth));
    rh = (g.zsurf * cth - zrsin) / (g.zsurf * cth + zrsin);
    rv = -(cth - g.zsurf * zrsin) / (cth + g.zsurf * zrsin);
  }
  const cx edp = et.x * phv.x + et.y * phv.y + et.z * phv.z;
  const cx hdp = ht.x * phv.x + ht.y * phv.y + ht.z * phv.z;
  const cx erf = (rh - rv) * edp;
  const cx hrf = (rv - rh) * hdp;
  const C3 er{rv * et.x + erf * phv.x, rv * et.y + erf * phv.y, rv * -et.z + erf * phv.z};
  const C3 hr{-(rh * ht.x + hrf * phv.x), -(rh * ht.y + hrf * phv.y), -(rh * -ht.z + hrf * phv.z)};

  for (int i = 1; i <= d.nseg; ++i) {
    const double arg = kTwoPi * (w.x * d.posx[i] + w.y * d.posy[i] - w.z * d.posz[i]);
    const cx ph(std::cos(arg), -std::sin(arg));
    e[static_cast<std::size_t>(i)] -= dotc(d.dirx[i], d.diry[i], st.angl.dirz[i], er) * ph;
  }
  for (int p = 1; p <= d.npat; ++p) {
    const int k = d.patchSlot(p);
    const double arg = kTwoPi * (w.x * d.posx[k] + w.y * d.posy[k] - w.z * d.posz[k]);
    const cx ph(std::cos(arg), -std::sin(arg));
    const double s = st.angl.dirz[k];
    const std::size_t m = static_cast<std::size_t>(d.nseg + 2 * p);
    e[m - 1] += s * dotc(d.tan2x[k], d.tan2y[k], d.tan2z[k], hr) * ph * kInvEta;
    e[m] += s * dotc(dm.tan1x(k), dm.tan1y(k), dm.tan1z(k), hr) * ph * kInvEta;
  }
}

// Geometry of one observation point relative to the current element.
struct DipoleView {
  double r2, r;     // squared distance |d|^2 and distance
  double cps, sps;  // cosine (u . d) / r and sine of the angle from the element axis
  V3 pv;            // unit vector normal to the axis in the plane of axis and point
  cx x;             // exp(-j k r)
};

// Returns false when the point coincides with the element (R^2 < 1e-30).
bool dipoleView(double dx, double dy, double dz, const V3& u, DipoleView& v) {
  v.r2 = dx * dx + dy * dy + dz * dz;
  if (v.r2 < 1e-30) return false;
  v.r = std::sqrt(v.r2);
  const V3 rv{dx / v.r, dy / v.r, dz / v.r};
  v.cps = (u.x * dx + u.y * dy + u.z * dz) / v.r;
  // On the axis the rounded cosine may exceed 1 by an ulp: no NaN sine.
  v.sps = std::sqrt(std::max(0.0, 1.0 - v.cps * v.cps));
  const V3 pw{rv.x - v.cps * u.x, rv.y - v.cps * u.y, rv.z - v.cps * u.z};
  const double pl = std::sqrt(pw.x * pw.x + pw.y * pw.y + pw.z * pw.z);
  if (pl < 1e-30) {
    v.pv = V3{1.0, 0.0, 0.0};
  } else {
    v.pv = V3{pw.x / pl, pw.y / pl, pw.z / pl};
  }
  const double arg = kTwoPi * v.r;
  v.x = cx(std::cos(arg), -std::sin(arg));
  return true;
}

// Kind 4: an elementary current source of moment a6 (per wavelength squared)
// at (x0, y0, z0), directed by elevation alpha and azimuth beta. A segment
// or patch centre that coincides with the source gets zero entries: the
// field of a point current has no finite value there.
void currentSource(State& st, double x0, double y0, double z0, double alpha, double beta, double moment,
                   std::vector<cx>& e) {
  Data& d = st.data;
  const double k = kTwoPi;
  const V3 u{std::cos(alpha) * std::cos(beta), std::cos(alpha) * std::sin(beta), std::sin(alpha)};
  const double c = kEtaOver2Pi * moment;
  const double dd = moment * kInvFourPi;

  for (int i = 1; i <= d.nseg; ++i) {
    DipoleView v;
    if (!dipoleView(d.posx[i] - x0, d.posy[i] - y0, d.posz[i] - z0, u, v)) {
      e[static_cast<std::size_t>(i)] = cx(0.0, 0.0);
      continue;
    }
    const double r = v.r;
    const double r2 = v.r2, r3 = r2 * r;
    const cx er = c * v.cps * (1.0 / r2 - cx(0.0, 1.0 / (k * r3))) * v.x;
    const cx eps = (c / 2.0) * v.sps * (1.0 / r2 + cx(0.0, k / r - 1.0 / (k * r3))) * v.x;
    const cx eu = v.cps * er - v.sps * eps;  // along the element axis
    const cx ep = v.sps * er + v.cps * eps;  // along pv
    const C3 ev{eu * u.x + ep * v.pv.x, eu * u.y + ep * v.pv.y, eu * u.z + ep * v.pv.z};
    e[static_cast<std::size_t>(i)] = -dotc(d.dirx[i], d.diry[i], st.angl.dirz[i], ev);
  }
  for (int p = 1; p <= d.npat; ++p) {
    const int ks = d.patchSlot(p);
    const std::size_t m = static_cast<std::size_t>(d.nseg + 2 * p);
    DipoleView v;
    if (!dipoleView(d.posx[ks] - x0, d.posy[ks] - y0, d.posz[ks] - z0, u, v)) {
      e[m - 1] = cx(0.0, 0.0);
      e[m] = cx(0.0, 0.0);
      continue;
    }
    const double r = v.r;
    const double s = st.angl.dirz[ks];
    const cx hph = dd * v.sps * s * (1.0 / v.r2 + cx(0.0, k / r)) * v.x;
    const V3 h{u.y * v.pv.z - u.z * v.pv.y, u.z * v.pv.x - u.x * v.pv.z, u.x * v.pv.y - u.y * v.pv.x};
    e[m - 1] = hph * (d.tan2x[ks] * h.x + d.tan2y[ks] * h.y + d.tan2z[ks] * h.z);
    e[m] = hph * (d.tan1x(ks) * h.x + d.tan1y(ks) * h.y + d.tan1z(ks) * h.z);
  }
}

}  // namespace

void qdsrc(State& st, int is, cx v, std::vector<cx>& e) {
  Data& d = st.data;
  Segj& sj = st.segj;
  tbfEnd1Free(st, sj, is);

  // The source current: the same value cabc adds back to the coefficients.
  const double len = d.seglen[is], rad = d.segrad[is];
  const double bc = sj.bfb[sj.nbf], cc = sj.bfc[sj.nbf];
  const cx x = cx(0.0, kSlopeSourceFactor) * v /
               ((std::log(len / rad) - 1.0) * d.wavlen * (bc * std::cos(kPi * len) + cc * std::sin(kPi * len)));

  Vsorc& vs = st.vsorc;
  vs.nact += 1;
  vs.actvolt[vs.nact] = v;
  vs.actseg[vs.nact] = is;

  // Its field moves to the right-hand side: the electric field at the
  // segment centres, the magnetic field at the patch centres.
  KernelWork& w = st.work;
  const Dataj& dj = w.dataj;
  const bool loaded = st.zload.load_count > 0 || st.zload.ngf_loaded > 0;
  for (int k = 1; k <= sj.nbf; ++k) {
    const int j = sj.bfseg[k];
    const double a = sj.bfa[k], b = sj.bfb[k], c = sj.bfc[k];
    loadWireSource(st, w, j);
    for (int i = 1; i <= d.nseg; ++i) {
      efld(st, w, d.posx[i], d.posy[i], d.posz[i], d.segrad[i], i - j);
      const double tx = d.dirx[i], ty = d.diry[i], tz = st.angl.dirz[i];
      const cx etk = tx * dj.fa[0] + ty * dj.fa[1] + tz * dj.fa[2];
      const cx ets = tx * dj.fb[0] + ty * dj.fb[1] + tz * dj.fb[2];
      const cx etc = tx * dj.fc[0] + ty * dj.fc[1] + tz * dj.fc[2];
      e[static_cast<std::size_t>(i)] -= x * (a * etk + b * ets + c * etc);
    }
    for (int p = 1; p <= d.npat; ++p) {
      const int q = d.patchSlot(p);
      hsfld(st, w, d.posx[q], d.posy[q], d.posz[q], 0.0);
      const cx fx = a * dj.fa[0] + b * dj.fb[0] + c * dj.fc[0];
      const cx fy = a * dj.fa[1] + b * dj.fb[1] + c * dj.fc[1];
      const cx fz = a * dj.fa[2] + b * dj.fb[2] + c * dj.fc[2];
      const cx xs = x * st.angl.normsign(q);
      const std::size_t m = static_cast<std::size_t>(d.nseg + 2 * p);
      e[m - 1] += xs * (d.tan2x[q] * fx + d.tan2y[q] * fy + d.tan2z[q] * fz);
      e[m] += xs * (d.tan1x(q) * fx + d.tan1y(q) * fy + d.tan1z(q) * fz);
    }
    if (loaded) e[static_cast<std::size_t>(j)] += x * (a + c) * st.zload.seg_load_z[j];
  }
}

void etmns(State& st, double a1, double a2, double a3, double a4, double a5, double a6, int kind, std::vector<cx>& e) {
  checkSize(st, e);
  st.vsorc.nact = 0;
  if (kind >= 1 && kind <= 3) {
    planeWave(st, a1, a2, a3, a6, kind, e);
  } else if (kind == 4) {
    currentSource(st, a1, a2, a3, a4, a5, a6, e);
  } else {
    voltageSources(st, e);
  }
}

}  // namespace zav
