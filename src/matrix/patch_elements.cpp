/*
 * Computes the matrix elements that couple wire segments with surface patches, in both directions,
 * and patches with one another. The three element functions load a source into the workspace, let
 * a field kernel leave its results in w.dataj, project these on the observer's tangents or axis
 * and place them by local unknown and equation. Loading must come before the kernel call, and the
 * results must be used before the next call replaces them. Where a segment ends on a patch, cmsw
 * takes the junction integral in place of the plain patch field and adds a term to the segment's
 * own basis function.
 */
#include "matrix/patch_elements.hpp"

#include <array>
#include <cmath>
#include <stdexcept>

#include "ground/ground.hpp"
#include "kernels/basis.hpp"
#include "kernels/patch_field.hpp"
#include "kernels/patch_junction.hpp"
#include "kernels/wire_field.hpp"
#include "kernels/wire_magnetic.hpp"
#include "matrix/element_store.hpp"
#include "state/end_join.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// The patch that segment i ends on and the sign of that end: -1 for end 1,
// +1 for end 2 (end 2 wins when both ends are on patches); patch 0 for none.
struct JoinedPatch {
  int patch = 0;
  // Serves twice: it selects the end at which ownCurrentAtEnd takes the current, and it signs the
  // junction term.
  double fsign = 0.0;
};

JoinedPatch joinedPatch(const Data& d, int i) {
  const PatchEnd pe = patchEnd(d, i);
  if (pe.patch == 0) return {};
  return {pe.patch, pe.end == 2 ? 1.0 : -1.0};
}

// Current at the joined end of segment i of the part of its own basis
// function on i (the last part of w.segj after trio(i)).
double ownCurrentAtEnd(const State& st, const Segj& sj, int i, double fsign) {
  // Half the length, in wavelengths, times 2 pi is the phase from the centre to the end: length
  // 0.1 with fsign -1 gives x = -0.314.
  const double x = fsign * kPi * st.data.seglen[i];
  return sj.bfb[sj.nbf] * std::sin(x) + sj.bfc[sj.nbf] * std::cos(x) + sj.bfa[sj.nbf];
}

// Row of the wire unknown of segment i that a junction term joins.
int junctionRow(const Data& d, int i, int ncw) {
  // NGF segments are numbered after all new unknowns: with nseg 10, nsegngf 6, npat 3, npatngf 2
  // and ngfpos[i] = 1 the row is 4 + 2 + 1 = 7.
  if (i <= d.nsegngf) return (d.nseg - d.nsegngf) + 2 * (d.npat - d.npatngf) + d.ngfpos[i];
  int il = i - ncw;
  if (i <= d.nsegcell) il += ((il - 1) / d.nsegcell) * 2 * d.npatcell;
  return il;
}

}  // namespace

void cmws(const State& st, KernelWork& w, int j, int ik1, int ik2, cx* cm, int nr, cx* cw, int nw, int itrp) {
  const Data& d = st.data;
  loadWireSource(st, w, j);
  const Dataj& dj = w.dataj;
  Diagnostics& diag = diagnosticsOf(w);
  const Ground ground = groundOf(st);
  // The range may start on an even equation: ik1 = 2 begins with the t1 equation of patch 1, so
  // the field is evaluated there as well.
  for (int q = ik1; q <= ik2; ++q) {
    const int s = d.patchSlot((q + 1) / 2);
    const bool first = q % 2 == 1;  // the t2 equation of its patch
    // One field evaluation serves both equations of a patch.
    if (first || q == ik1) hsfld(ground, w, diag, d.posx[s], d.posy[s], d.posz[s], 0.0);
    const double tx = first ? d.tan2x[s] : d.tan1x(s);
    const double ty = first ? d.tan2y[s] : d.tan1y(s);
    const double tz = first ? d.tan2z[s] : d.tan1z(s);
    const double sg = st.angl.normsign(s);
    const cx etk = -sg * (tx * dj.fa[0] + ty * dj.fa[1] + tz * dj.fa[2]);
    const cx ets = -sg * (tx * dj.fb[0] + ty * dj.fb[1] + tz * dj.fb[2]);
    const cx etc = -sg * (tx * dj.fc[0] + ty * dj.fc[1] + tz * dj.fc[2]);
    addPartSums(w.segj, cm, nr, cw, nw, itrp, q - ik1 + 1, etk, ets, etc);
  }
}

void cmsw(const State& st, KernelWork& w, int j1, int j2, int i1, int i2, cx* cm, cx* cw, int ncw, int nrow, int itrp) {
  const Data& d = st.data;
  const Angl& a = st.angl;
  Dataj& dj = w.dataj;
  std::array<cx, 10> emel{};

  if (itrp < 0) {
    const int i = j1;
    const JoinedPatch jp = i >= i1 && i <= i2 ? joinedPatch(d, i) : JoinedPatch{};
    if (jp.patch == 0 || jp.patch > d.npatngf) {
      throw std::logic_error("cmsw: the junction term needs a segment in range joined to an NGF patch");
    }
    dj.ppass = 1;
    loadPatchSource(st, w, jp.patch);
    pcint(w, d.posx[i], d.posy[i], d.posz[i], d.dirx[i], d.diry[i], a.dirz[i], emel);
    // This path does not call trio, so w.segj must already hold trio(i): its last part supplies
    // both the end current and the column.
    at(cw, i - i1 + 1, w.segj.bfseg[w.segj.nbf], nrow) += jp.fsign * emel[9] * ownCurrentAtEnd(st, w.segj, i, jp.fsign);
    return;
  }

  // Any nonzero itrp means transposed here; unknowns are never split between two arrays, which is
  // why element gets cm twice.
  const int orient = itrp == 0 ? 0 : 1;
  const Ground ground = groundOf(st);
  for (int i = i1; i <= i2; ++i) {
    const int e = i - i1 + 1;
    const double tx = d.dirx[i], ty = d.diry[i], tz = a.dirz[i];
    const JoinedPatch jp = joinedPatch(d, i);
    int icgo = 1;  // which of the joined patch's four sub-patches comes next
    for (int p = j1; p <= j2; ++p) {
      const int u1 = 2 * (p - j1) + 1;
      const int u2 = u1 + 1;
      loadPatchSource(st, w, p);
      for (int ip = 1; ip <= ground.passes(); ++ip) {
        dj.ppass = ip;
        // icgo stays 1 until the joined patch comes up, then steps through 2, 3, 4 on the next
        // three patches and returns to 1. The companions must therefore directly follow the joined
        // patch within j1..j2, and emel must survive between them.
        if (ip == 2 || (p != jp.patch && icgo == 1)) {
          unere(ground, w, d.posx[i], d.posy[i], d.posz[i]);
          element(cm, nrow, cm, nrow, orient, u1, e) += tx * dj.fa[0] + ty * dj.fa[1] + tz * dj.fa[2];
          element(cm, nrow, cm, nrow, orient, u2, e) += tx * dj.fb[0] + ty * dj.fb[1] + tz * dj.fb[2];
          continue;
        }
        // Direct pass on the joined patch and its three companions.
        if (icgo == 1) {
          pcint(w, d.posx[i], d.posy[i], d.posz[i], tx, ty, tz, emel);
          // Replaces whatever w.segj held, so a caller cannot rely on its contents afterwards.
          trio(st, w.segj, i);
          const int il = junctionRow(d, i, ncw);
          const cx term = jp.fsign * emel[9] * ownCurrentAtEnd(st, w.segj, i, jp.fsign);
          if (orient == 0) {
            at(cw, e, il, nrow) += term;
          } else {
            at(cw, il, e, nrow) += term;
          }
        }
        // Stored, not added: the direct pass has to run first, because the ground pass then adds
        // the image field to this value. emel[1..4] belong to the t1 unknowns, emel[5..8] to the
        // t2 unknowns.
        element(cm, nrow, cm, nrow, orient, u1, e) = emel[static_cast<std::size_t>(icgo)];
        element(cm, nrow, cm, nrow, orient, u2, e) = emel[static_cast<std::size_t>(icgo + 4)];
        icgo = icgo == 4 ? 1 : icgo + 1;
      }
    }
  }
}

void cmss(const State& st, KernelWork& w, int j1, int j2, int im1, int im2, cx* cm, int nrow, int itrp) {
  const Data& d = st.data;
  const Dataj& dj = w.dataj;
  const int orient = itrp == 0 ? 0 : 1;
  const Ground ground = groundOf(st);
  for (int i = (im1 + 1) / 2; i <= (im2 + 1) / 2; ++i) {
    const int s = d.patchSlot(i);
    const double sg = st.angl.normsign(s);
    const double t1x = sg * d.tan1x(s), t1y = sg * d.tan1y(s), t1z = sg * d.tan1z(s);
    const double t2x = sg * d.tan2x[s], t2y = sg * d.tan2y[s], t2z = sg * d.tan2z[s];
    // Ranges may cut a patch in half. With im1 = 2 and im2 = 5, patch 1 has e1 = 0 and stores only
    // its t1 equation, at 1; patch 3 has e1 = 4 and stores only its t2 equation.
    const int e1 = 2 * i - 1 - im1 + 1;  // local equation of the t2 equation
    for (int j = j1; j <= j2; ++j) {
      loadPatchSource(st, w, j);
      hintg(ground, w, d.posx[s], d.posy[s], d.posz[s]);
      cx g11 = -(t2x * dj.fa[0] + t2y * dj.fa[1] + t2z * dj.fa[2]);
      const cx g12 = -(t2x * dj.fb[0] + t2y * dj.fb[1] + t2z * dj.fb[2]);
      const cx g21 = -(t1x * dj.fa[0] + t1y * dj.fa[1] + t1z * dj.fa[2]);
      cx g22 = -(t1x * dj.fb[0] + t1y * dj.fb[1] + t1z * dj.fb[2]);
      // The surface current is the normal crossed with H, which ties the t1 current to the t2
      // field and the reverse; hence g11 and g22 take the half, not g12 and g21.
      if (i == j) {
        g11 -= 0.5;
        g22 += 0.5;
      }
      const int u1 = 2 * (j - j1) + 1;
      if (2 * i - 1 >= im1) {
        element(cm, nrow, cm, nrow, orient, u1, e1) = g11;
        element(cm, nrow, cm, nrow, orient, u1 + 1, e1) = g12;
      }
      if (2 * i <= im2) {
        element(cm, nrow, cm, nrow, orient, u1, e1 + 1) = g21;
        element(cm, nrow, cm, nrow, orient, u1 + 1, e1 + 1) = g22;
      }
    }
  }
}

}  // namespace zav
