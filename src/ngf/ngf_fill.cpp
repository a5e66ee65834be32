// cmngf: the B, C and D sections of a structure extended from an NGF file.
//
// Phase 1 fills B, the fields of the new basis functions at the old
// equations, in blocks of old equations. Phase 2 fills C and D, the fields
// of the old and new basis functions at the new equations, in blocks of new
// equations. The element values come from the element operations of the
// ordinary fill in the orientation each section is stored in.
#include "ngf/ngf_fill.hpp"

#include <algorithm>
#include <cstddef>

#include "kernels/basis.hpp"
#include "matrix/fill.hpp"
#include "matrix/patch_elements.hpp"
#include "ngf/ngf_units.hpp"
#include "solve/matrix_files.hpp"
#include "state/end_join.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

inline cx& at(cx* a, long r, long c, long ld) { return a[(c - 1) * ld + (r - 1)]; }

// Counts and local bases of the new unknowns (see ngf_fill.hpp).
struct NewUnknowns {
  int nso, nst, mpo, mpt, neq;
  int nnew;  // new segments: locals 1..nnew; new patches follow
  int kc;    // touched NGF segment k is local kc + k
  int kp;    // touched NGF patch j has locals kp + 2j - 1, kp + 2j
};

NewUnknowns newUnknowns(const State& st) {
  const Data& d = st.data;
  const int nnew = d.nseg - d.nsegngf;
  return {d.nsegngf,
          d.nseg,
          d.npatngf,
          d.npat,
          st.netcx.neq,
          nnew,
          nnew + 2 * (d.npat - d.npatngf),
          st.netcx.neq2 - 2 * st.segj.nconpat};
}

// The parts of w.segj (as trio left them, bfseg the segment each basis
// function is centred on) renumbered as local new unknowns: a new segment s
// is s - nso, a touched NGF segment kc + its position in conseg. Parts of
// the unchanged old basis functions are dropped: A holds them.
void toNewLocals(const State& st, const NewUnknowns& u, Segj& sj) {
  int kept = 0;
  for (int k = 1; k <= sj.nbf; ++k) {
    const int s = sj.bfseg[k];
    int local = 0;
    if (s > u.nso) {
      local = s - u.nso;
    } else if (st.data.ngfpos[s] != 0) {
      local = u.kc + st.data.ngfpos[s];
    } else {
      continue;
    }
    ++kept;
    sj.bfa[kept] = sj.bfa[k];
    sj.bfb[kept] = sj.bfb[k];
    sj.bfc[kept] = sj.bfc[k];
    sj.bfseg[kept] = local;
  }
  sj.nbf = kept;
}

// The same parts as global unknowns of the partitioned system: old
// unknowns keep their number, new ones are neq + their local number.
void toGlobals(const State& st, const NewUnknowns& u, Segj& sj) {
  for (int k = 1; k <= sj.nbf; ++k) {
    const int s = sj.bfseg[k];
    if (s > u.nso) {
      sj.bfseg[k] = u.neq + s - u.nso;
    } else if (st.data.ngfpos[s] != 0) {
      sj.bfseg[k] = u.neq + u.kc + st.data.ngfpos[s];
    }
  }
}

// The load voltage of every part's current at the centre of its segment,
// subtracted from equation e: unknownFirst stores (part, e), else (e, part).
void subtractLoad(const Segj& sj, cx zl, cx* cm, int ld, int e, bool unknownFirst) {
  for (int k = 1; k <= sj.nbf; ++k) {
    const cx v = (sj.bfa[k] + sj.bfc[k]) * zl;
    if (unknownFirst) {
      at(cm, sj.bfseg[k], e, ld) -= v;
    } else {
      at(cm, e, sj.bfseg[k], ld) -= v;
    }
  }
}

// The observations of one block: segments i1..i2 and patch equations
// q1..q2 (counted from the first patch equation of the structure), the
// first of which is local equation lr of the block.
struct Rows {
  int i1, i2, q1, q2, lr;
};

// Sources on segment j, parts in w.segj, at the observations of a block:
// with itrp 0 into cm(equation, unknown), else into cm(unknown, equation)
// (itrp 2: unknowns beyond nr into cw).
void segmentSource(State& st, int j, const Rows& r, cx* cm, int nr, cx* cw, int nw, int itrp) {
  KernelWork& w = st.work;
  if (r.i2 >= r.i1) cmww(st, w, j, r.i1, r.i2, cm, nr, cw, nw, itrp);
  if (r.q2 >= r.q1) {
    if (itrp == 0) {
      cmws(st, w, j, r.q1, r.q2, &at(cm, r.lr, 1, nr), nr, cw, nw, 0);
    } else {
      cmws(st, w, j, r.q1, r.q2, &at(cm, 1, r.lr, nr), nr, &at(cw, 1, r.lr, nw), nw, itrp);
    }
  }
}

// Patch sources j1..j2 whose first unknown is u1 of cm, at the observations
// of a block; the junction terms of wires ending on them go to cw, rows
// less ncw.
void patchSources(State& st, int j1, int j2, const Rows& r, cx* cm, int ld, int u1, cx* cw, int ncw, int itrp) {
  KernelWork& w = st.work;
  if (j2 < j1) return;
  if (itrp == 0) {
    if (r.i2 >= r.i1) cmsw(st, w, j1, j2, r.i1, r.i2, &at(cm, 1, u1, ld), cw, ncw, ld, 0);
    if (r.q2 >= r.q1) cmss(st, w, j1, j2, r.q1, r.q2, &at(cm, r.lr, u1, ld), ld, 0);
  } else {
    if (r.i2 >= r.i1) cmsw(st, w, j1, j2, r.i1, r.i2, &at(cm, u1, 1, ld), cw, ncw, ld, 1);
    if (r.q2 >= r.q1) cmss(st, w, j1, j2, r.q1, r.q2, &at(cm, u1, r.lr, ld), ld, 1);
  }
}

// The new segment sources at the new equations of a block of D, with the
// loads of the new segments at their own equations.
void newSegmentsIntoD(State& st, const NewUnknowns& u, cx* cd, int nd, const Rows& r) {
  KernelWork& w = st.work;
  const bool loaded = st.zload.load_count != 0;
  for (int j = u.nso + 1; j <= u.nst; ++j) {
    trio(st, w.segj, j);
    toNewLocals(st, u, w.segj);
    segmentSource(st, j, r, cd, nd, cd, nd, 1);
    if (loaded && j >= r.i1 && j <= r.i2) subtractLoad(w.segj, st.zload.seg_load_z[j], cd, nd, j - r.i1 + 1, true);
  }
}

// Writes rows x cols entries of a (leading dimension ld) to a unit as one
// record of that many entries, column by column. A block with fewer rows
// than its leading dimension (the last block of B) is first packed in place.
void writeBlock(State& st, int unit, cx* a, int ld, int rows, int cols) {
  if (rows < ld) {
    for (int c = 2; c <= cols; ++c) std::copy_n(&at(a, 1, c, ld), rows, a + static_cast<long>(c - 1) * rows);
  }
  writeRecord(st, unit, a, static_cast<long>(rows) * cols);
}

// The NGF patch a segment end is joined to, or 0.
int ngfPatchOf(const Data& d, int t) {
  const int p = patchEnd(d, t).patch;
  return p <= d.npatngf ? p : 0;
}

// Phase 1, one block of old equations ir + 1 .. ir + rows.
void fillB(State& st, const NewUnknowns& u, cx* cb, int nb, int ir, int rows) {
  KernelWork& w = st.work;
  const Data& d = st.data;
  const Segj& lists = st.segj;
  const Rows r{ir + 1, std::min(ir + rows, u.nso), std::max(ir + 1 - u.nso, 1), ir + rows - u.nso,
               std::max(u.nso - ir + 1, 1)};
  const bool ngfLoaded = st.zload.ngf_loaded != 0;
  auto inBlock = [&](int e) { return e > ir && e <= ir + rows; };

  // New segment sources.
  for (int j = u.nso + 1; j <= u.nst; ++j) {
    trio(st, w.segj, j);
    toNewLocals(st, u, w.segj);
    segmentSource(st, j, r, cb, nb, cb, nb, 0);
  }
  // Touched NGF segments: their new basis functions' parts on themselves
  // and on the other new and touched segments ...
  for (int k = 1; k <= lists.nconseg; ++k) {
    const int t = lists.conseg[k];
    trio(st, w.segj, t);
    toNewLocals(st, u, w.segj);
    segmentSource(st, t, r, cb, nb, cb, nb, 0);
    // The current t sends into an NGF patch it ends on.
    if (ngfPatchOf(d, t) != 0 && t >= r.i1 && t <= r.i2) cmsw(st, w, t, t, r.i1, r.i2, cb, cb, 0, nb, -1);
    if (ngfLoaded && inBlock(t)) subtractLoad(w.segj, st.zload.seg_load_z[t], cb, nb, t - ir, false);
    // ... and the parts of the new basis function of t on unchanged NGF
    // segments, each evaluated alone into the column of t.
    Segj bf;
    tbf(st, bf, t, 1);
    const int col = u.kc + k;
    for (int p = 1; p <= bf.nbf; ++p) {
      const int s = bf.bfseg[p];
      if (s > u.nso || d.ngfpos[s] != 0) continue;
      w.segj.nbf = 1;
      w.segj.bfa[1] = bf.bfa[p];
      w.segj.bfb[1] = bf.bfb[p];
      w.segj.bfc[1] = bf.bfc[p];
      w.segj.bfseg[1] = col;
      segmentSource(st, s, r, cb, nb, cb, nb, 0);
      if (ngfLoaded && inBlock(s)) subtractLoad(w.segj, st.zload.seg_load_z[s], cb, nb, s - ir, false);
    }
  }
  // Touched NGF patches: their two new unknowns enter their old equations.
  for (int j = 1; j <= lists.nconpat; ++j) {
    const int p = lists.conpat[j];
    for (int c = 0; c < 2; ++c) {
      const int e = u.nso + 2 * p - 1 + c;
      if (inBlock(e)) at(cb, e - ir, u.kp + 2 * j - 1 + c, nb) = 1.0;
    }
  }
  // New patch sources.
  patchSources(st, u.mpo + 1, u.mpt, r, cb, nb, u.nnew + 1, cb, u.nso, 0);
}

// Phase 2, one block of new equations ir + 1 .. ir + rows.
void fillCD(State& st, const NewUnknowns& u, cx* cc, cx* cd, int nc, int nd, int ir, int rows) {
  KernelWork& w = st.work;
  const Segj& lists = st.segj;
  const Rows r{ir + u.nso + 1, std::min(ir + rows + u.nso, u.nst), std::max(ir + 1 - u.nnew + 2 * u.mpo, 2 * u.mpo + 1),
               std::min(ir + rows - u.nnew + 2 * u.mpo, 2 * u.mpt), std::max(u.nnew - ir + 1, 1)};
  auto inBlock = [&](int e) { return e > ir && e <= ir + rows; };
  if (st.matpar.icasx > 2) newSegmentsIntoD(st, u, cd, nd, r);
  patchSources(st, u.mpo + 1, u.mpt, r, cd, nd, u.nnew + 1, cd, u.nso, 1);
  // Old segment sources: old unknowns into C, the touched ones' new basis
  // functions into D.
  const int itrp = lists.nconseg > 0 ? 2 : 1;
  for (int j = 1; j <= u.nso; ++j) {
    trio(st, w.segj, j);
    if (lists.nconseg != 0) toGlobals(st, u, w.segj);
    segmentSource(st, j, r, cc, nc, cd, nd, itrp);
  }
  // The equations of touched NGF elements: their old amplitudes are zero.
  for (int k = 1; k <= lists.nconseg; ++k) {
    const int e = u.kc + k;
    if (inBlock(e)) at(cc, lists.conseg[k], e - ir, nc) = 1.0;
  }
  for (int j = 1; j <= lists.nconpat; ++j) {
    const int p = lists.conpat[j];
    for (int c = 0; c < 2; ++c) {
      const int e = u.kp + 2 * j - 1 + c;
      if (inBlock(e)) at(cc, u.nso + 2 * p - 1 + c, e - ir, nc) = 1.0;
    }
  }
  // Old patch sources.
  patchSources(st, 1, u.mpo, r, cc, nc, u.nso + 1, cc, 0, 1);
}

}  // namespace

void cmngf(State& st, cx* cb, cx* cc, cx* cd, int nb, int nc, int nd, double rkhx, int iexkx) {
  const Matpar& mp = st.matpar;
  const NewUnknowns u = newUnknowns(st);
  const int neq = nc, neq2 = nd;
  st.work.dataj.rfar = rkhx;
  st.work.dataj.extk = iexkx;
  const bool onFiles = mp.icasx != 1;
  if (onFiles) {
    for (int unit : {kUnitD, kUnitB, kUnitC}) rewindUnit(st, unit);
  }
  if (mp.icasx <= 2) {
    std::fill_n(cd, static_cast<std::size_t>(neq2) * neq2, cx(0.0, 0.0));
    std::fill_n(cb, static_cast<std::size_t>(neq) * neq2, cx(0.0, 0.0));
    std::fill_n(cc, static_cast<std::size_t>(neq) * neq2, cx(0.0, 0.0));
  }
  for (int b = 1; b <= mp.nblkbx; ++b) {
    const int rows = b == mp.nblkbx ? mp.rowslbx : mp.rowsbx;
    const int ir = (b - 1) * mp.rowsbx;
    if (mp.icasx > 2) {
      for (int c = 1; c <= neq2; ++c) std::fill_n(&at(cb, 1, c, nb), rows, cx(0.0, 0.0));
    }
    fillB(st, u, cb, nb, ir, rows);
    if (onFiles) writeBlock(st, kUnitB, cb, nb, rows, neq2);
  }
  // In core the new segment sources enter D with B's single block: every
  // new segment and new patch equation.
  if (mp.icasx <= 2) newSegmentsIntoD(st, u, cd, nd, Rows{u.nso + 1, u.nst, 2 * u.mpo + 1, 2 * u.mpt, u.nnew + 1});
  for (int b = 1; b <= mp.nblkbl; ++b) {
    const int rows = b == mp.nblkbl ? mp.rclastbl : mp.rcblkbl;
    const int ir = (b - 1) * mp.rcblkbl;
    if (mp.icasx > 2) {
      std::fill_n(cc, static_cast<std::size_t>(neq) * rows, cx(0.0, 0.0));
      std::fill_n(cd, static_cast<std::size_t>(neq2) * rows, cx(0.0, 0.0));
    }
    fillCD(st, u, cc, cd, nc, nd, ir, rows);
    if (onFiles) {
      writeRecord(st, kUnitD, cd, static_cast<long>(neq2) * rows);
      writeRecord(st, kUnitC, cc, static_cast<long>(neq) * rows);
    }
  }
  if (onFiles) {
    for (int unit : {kUnitD, kUnitB, kUnitC}) rewindUnit(st, unit);
  }
}

}  // namespace zav
