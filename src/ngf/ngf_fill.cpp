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
#include "state/state.hpp"

namespace zav {

namespace {

using cx = std::complex<double>;

inline cx& at(cx* a, long r, long c, long ld) { return a[(c - 1) * ld + (r - 1)]; }

// Counts and local bases of the new unknowns (see ngf_fill.hpp).
struct NewUnknowns {
  int nso, nst, neq;
  int kc;  // touched NGF segment k is local kc + k
};

NewUnknowns newUnknowns(const State& st) {
  const Data& d = st.data;
  return {d.nsegngf, d.nseg, st.netcx.neq, (d.nseg - d.nsegngf) + 2 * (d.npat - d.npatngf)};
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

// The new segment sources at the new segment equations i1..i2 of D (local
// equation i - i1 + 1), with the loads of the new segments.
void newSegmentsIntoD(State& st, const NewUnknowns& u, cx* cd, int nd, int i1, int i2) {
  KernelWork& w = st.work;
  if (i2 < i1) return;
  const bool loaded = st.zload.load_count != 0;
  for (int j = u.nso + 1; j <= u.nst; ++j) {
    trio(st, w.segj, j);
    toNewLocals(st, u, w.segj);
    cmww(st, w, j, i1, i2, cd, nd, cd, nd, 1);
    if (loaded && j >= i1 && j <= i2) subtractLoad(w.segj, st.zload.seg_load_z[j], cd, nd, j - i1 + 1, true);
  }
}

// Phase 1, one block of old equations ir + 1 .. ir + rows.
void fillB(State& st, const NewUnknowns& u, cx* cb, int nb, int ir, int rows) {
  KernelWork& w = st.work;
  const Data& d = st.data;
  const Segj& lists = st.segj;
  const int i1 = ir + 1;
  const int i2 = std::min(ir + rows, u.nso);
  const bool ngfLoaded = st.zload.ngf_loaded != 0;
  auto inBlock = [&](int s) { return s > ir && s <= ir + rows; };

  // New segment sources.
  if (i2 >= i1) {
    for (int j = u.nso + 1; j <= u.nst; ++j) {
      trio(st, w.segj, j);
      toNewLocals(st, u, w.segj);
      cmww(st, w, j, i1, i2, cb, nb, cb, nb, 0);
    }
  }
  // Touched NGF segments: their new basis functions' parts on themselves
  // and on the other new and touched segments ...
  for (int k = 1; k <= lists.nconseg; ++k) {
    const int t = lists.conseg[k];
    trio(st, w.segj, t);
    toNewLocals(st, u, w.segj);
    if (i2 >= i1) cmww(st, w, t, i1, i2, cb, nb, cb, nb, 0);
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
      if (i2 >= i1) cmww(st, w, s, i1, i2, cb, nb, cb, nb, 0);
      if (ngfLoaded && inBlock(s)) subtractLoad(w.segj, st.zload.seg_load_z[s], cb, nb, s - ir, false);
    }
  }
}

// Phase 2, one block of new equations ir + 1 .. ir + rows.
void fillCD(State& st, const NewUnknowns& u, cx* cc, cx* cd, int nc, int nd, int ir, int rows) {
  KernelWork& w = st.work;
  const Segj& lists = st.segj;
  const int i1 = ir + u.nso + 1;
  const int i2 = std::min(ir + rows + u.nso, u.nst);
  if (st.matpar.icasx > 2) newSegmentsIntoD(st, u, cd, nd, i1, i2);
  // Old segment sources: old unknowns into C, the touched ones' new basis
  // functions into D.
  if (i2 >= i1) {
    const int itrp = lists.nconseg > 0 ? 2 : 1;
    for (int j = 1; j <= u.nso; ++j) {
      trio(st, w.segj, j);
      if (lists.nconseg != 0) toGlobals(st, u, w.segj);
      cmww(st, w, j, i1, i2, cc, nc, cd, nd, itrp);
    }
  }
  // The equation of touched NGF segment k: its old amplitude is zero.
  for (int k = 1; k <= lists.nconseg; ++k) {
    const int e = u.kc + k - ir;
    if (e >= 1 && e <= rows) at(cc, lists.conseg[k], e, nc) = 1.0;
  }
}

}  // namespace

void cmngf(State& st, cx* cb, cx* cc, cx* cd, int nb, int nc, int nd, double rkhx, int iexkx) {
  const Matpar& mp = st.matpar;
  const NewUnknowns u = newUnknowns(st);
  const int neq = nc, neq2 = nd;
  st.work.dataj.rfar = rkhx;
  st.work.dataj.extk = iexkx;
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
  }
  // In core the new segment sources enter D with B's single block.
  if (mp.icasx <= 2) newSegmentsIntoD(st, u, cd, nd, u.nso + 1, u.nst);
  for (int b = 1; b <= mp.nblkbl; ++b) {
    const int rows = b == mp.nblkbl ? mp.rclastbl : mp.rcblkbl;
    const int ir = (b - 1) * mp.rcblkbl;
    if (mp.icasx > 2) {
      std::fill_n(cc, static_cast<std::size_t>(neq) * rows, cx(0.0, 0.0));
      std::fill_n(cd, static_cast<std::size_t>(neq2) * rows, cx(0.0, 0.0));
    }
    fillCD(st, u, cc, cd, nc, nd, ir, rows);
  }
}

}  // namespace zav
