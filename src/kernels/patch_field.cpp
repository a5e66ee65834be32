#include "kernels/patch_field.hpp"

#include <cmath>

#include "ground/ground.hpp"
#include "ground/image_pass.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

constexpr double kFourPiH = 12.56637062;  // 4 pi as the patch magnetic field has it
// eta / (8 pi^2) of the patch electric field: one unit lower in the last
// digit than the wire kernel's 4.771341189.
constexpr double kPatchCon = 4.771341188;

struct V3 {
  double x, y, z;
};

struct C3 {
  cx x, y, z;
};

V3 cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The field of the image of a patch, reflected by a finite ground at the
// specular direction of the offset r (length rr) from the image centre:
// e.p + (p-part) with the plane-wave coefficients of zsurf. `direct` is the
// factor of the whole vector, `along` that of its component along p.
// hintg: direct = refv, along = -refs - refv; unere: -refs and refs + refv.
C3 reflectAlongP(const C3& f, double px, double py, cx direct, cx along) {
  const cx dp = along * (f.x * px + f.y * py);
  return {direct * f.x + dp * px, direct * f.y + dp * py, direct * f.z};
}

}  // namespace

void loadPatchSource(const State& st, KernelWork& w, int p) {
  const Data& d = st.data;
  const int s = d.patchSlot(p);
  Dataj& dj = w.dataj;
  dj.srclen = d.patarea(s);
  dj.srcx = d.posx[s];
  dj.srcy = d.posy[s];
  dj.srcz = d.posz[s];
  dj.srcdx = d.tan1x(s);
  dj.srcdy = d.tan1y(s);
  dj.srcdz = d.tan1z(s);
  dj.pt2x = d.tan2x[s];
  dj.pt2y = d.tan2y[s];
  dj.pt2z = d.tan2z[s];
}

void hintg(const Ground& ground, KernelWork& w, double xi, double yi, double zi) {
  constexpr double tp = kTwoPi;
  Dataj& dj = w.dataj;
  dj.fa = {};
  dj.fb = {};
  const cx zsurf = ground.parameters().zsurf;
  for (int ip = 1; ip <= ground.passes(); ++ip) {
    const double sig = imageSign(ip);
    const V3 r{xi - dj.srcx, yi - dj.srcy, zi - sig * dj.srcz};
    const double rsq = r.x * r.x + r.y * r.y + r.z * r.z;
    if (rsq < 1.0e-20) continue;
    const double rr = std::sqrt(rsq);
    const double rk = tp * rr;
    const cx ex(std::cos(rk), -std::sin(rk));
    const cx g = -dj.srclen * cx(1.0, rk) * ex / (kFourPiH * (rr * rr * rr));
    const V3 c1 = cross(r, {dj.srcdx, dj.srcdy, sig * dj.srcdz});
    const V3 c2 = cross(r, {dj.pt2x, dj.pt2y, sig * dj.pt2z});
    C3 f1{g * c1.x, g * c1.y, g * c1.z};
    C3 f2{g * c2.x, g * c2.y, g * c2.z};
    if (ip == 2) {
      if (ground.perfect()) {
        f1 = {-f1.x, -f1.y, -f1.z};
        f2 = {-f2.x, -f2.y, -f2.z};
      } else {
        const auto [px, py, cth, zrsin, refs, refv] = groundReflection(zsurf, r.x, r.y, r.z, rr);
        f1 = reflectAlongP(f1, px, py, refv, -refs - refv);
        f2 = reflectAlongP(f2, px, py, refv, -refs - refv);
      }
    }
    dj.fa = {dj.fa[0] + f1.x, dj.fa[1] + f1.y, dj.fa[2] + f1.z};
    dj.fb = {dj.fb[0] + f2.x, dj.fb[1] + f2.y, dj.fb[2] + f2.z};
  }
}

namespace {

// Electric field at (xob, yob, zob) of the patch element in dj with its
// centre z and the z of its tangents multiplied by sig (-1: the image). False
// when the point is on the centre (fields zero); r returns the offset.
bool patchElectric(Dataj& dj, double sig, double xob, double yob, double zob, V3& r, double& rr) {
  constexpr double tp = kTwoPi;
  r = {xob - dj.srcx, yob - dj.srcy, zob - sig * dj.srcz};
  const double rsq = r.x * r.x + r.y * r.y + r.z * r.z;
  if (rsq <= 1.0e-20) {
    dj.fa = {};
    dj.fb = {};
    return false;
  }
  rr = std::sqrt(rsq);
  const double rk = tp * rr;
  const cx c = cx(0.0, -kPatchCon) * dj.srclen * cx(std::cos(rk), -std::sin(rk));
  const double kr2 = rk * rk;
  const double r3 = rr * rr * rr;
  const cx f1 = c * cx(kr2 - 1.0, -rk) / r3;
  const cx f2 = c * cx(3.0 - kr2, 3.0 * rk) / (r3 * rr * rr);
  const V3 t1{dj.srcdx, dj.srcdy, sig * dj.srcdz};
  const V3 t2{dj.pt2x, dj.pt2y, sig * dj.pt2z};
  const cx a1 = f2 * (r.x * t1.x + r.y * t1.y + r.z * t1.z);
  const cx a2 = f2 * (r.x * t2.x + r.y * t2.y + r.z * t2.z);
  dj.fa = {f1 * t1.x + a1 * r.x, f1 * t1.y + a1 * r.y, f1 * t1.z + a1 * r.z};
  dj.fb = {f1 * t2.x + a2 * r.x, f1 * t2.y + a2 * r.y, f1 * t2.z + a2 * r.z};
  return true;
}

}  // namespace

void unereDirect(Dataj& dj, double xob, double yob, double zob) {
  V3 r;
  double rr;
  patchElectric(dj, 1.0, xob, yob, zob, r, rr);
}

void unere(const Ground& ground, KernelWork& w, double xob, double yob, double zob) {
  Dataj& dj = w.dataj;
  if (dj.ppass != 2) {
    unereDirect(dj, xob, yob, zob);
    return;
  }
  V3 r;
  double rr;
  if (!patchElectric(dj, -1.0, xob, yob, zob, r, rr)) return;
  if (ground.perfect()) {
    for (int c = 0; c < 3; ++c) {
      dj.fa[c] = -dj.fa[c];
      dj.fb[c] = -dj.fb[c];
    }
    return;
  }
  const auto [px, py, cth, zrsin, refs, refv] = groundReflection(ground.parameters().zsurf, r.x, r.y, r.z, rr);
  const C3 e1 = reflectAlongP({dj.fa[0], dj.fa[1], dj.fa[2]}, px, py, -refs, refs + refv);
  const C3 e2 = reflectAlongP({dj.fb[0], dj.fb[1], dj.fb[2]}, px, py, -refs, refs + refv);
  dj.fa = {e1.x, e1.y, e1.z};
  dj.fb = {e2.x, e2.y, e2.z};
}

}  // namespace zav
