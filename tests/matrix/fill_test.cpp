// The wire fill against a direct evaluation: element (j, i) of the stored
// matrix is the tangential field at the centre of segment i of the whole
// basis function of segment j, summed here part by part from tbf with efld.
// This pins the transposed, 1-based storage, the trio/sbf bookkeeping, the
// loads on the diagonal, the symmetry transform and the column ranges.
#include "matrix/fill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernels/basis.hpp"
#include "kernels/wire_field.hpp"
#include "state/numbers.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

using testing::addSegment;
using testing::join;
using testing::newState;

constexpr double kRad = 0.002;

// Three segments: 1 and 2 collinear along z (end 2 of 1 on end 1 of 2),
// 3 bent away and reversed (its end 2 meets end 2 of 2), so that both
// senses of a junction code occur; plus a free segment 4 nearby.
void bentWire(State& st) {
  addSegment(st, 0.0, 0.0, 0.0, 0.0, 0.0, 0.1, kRad);
  addSegment(st, 0.0, 0.0, 0.1, 0.0, 0.0, 0.2, kRad);
  addSegment(st, 0.09, 0.02, 0.25, 0.0, 0.0, 0.2, kRad);
  join(st, 1, 2);
  st.data.conn2[2] = -3;
  st.data.conn2[3] = -2;
  addSegment(st, 0.3, 0.1, 0.05, 0.3, 0.05, 0.15, 0.003);
}

void inCore(State& st, int ncols) {
  st.matpar.matcase = st.data.nsegcell == st.data.nseg ? 1 : 2;
  st.matpar.nblocks = 1;
  st.matpar.colsblk = st.matpar.colslast = ncols;
}

// Extended-kernel end codes of the bent wire, by hand: a free end is 1, the
// collinear joint of equal radius 0, the bent joint 2.
void handEndCodes(Dataj& dj, int m) {
  static constexpr int kEnd[5][2] = {{0, 0}, {1, 0}, {0, 2}, {1, 2}, {1, 1}};
  dj.kend1 = kEnd[m][0];
  dj.kend2 = kEnd[m][1];
}

// Direct field of basis function j at the centre of segment i, along i.
cx direct(State& st, int j, int i, int extk, double rfar) {
  Segj sj;
  tbf(st, sj, j, 1);
  KernelWork w = workspaceFor(st.diagnostics);
  w.dataj.extk = extk;
  w.dataj.rfar = rfar;
  const Data& d = st.data;
  cx sum(0.0, 0.0);
  for (int p = 1; p <= sj.nbf; ++p) {
    const int m = sj.bfseg[p];
    Dataj& dj = w.dataj;
    dj.srclen = d.seglen[m];
    dj.srcrad = d.segrad[m];
    dj.srcx = d.posx[m], dj.srcy = d.posy[m], dj.srcz = d.posz[m];
    dj.srcdx = d.dirx[m], dj.srcdy = d.diry[m], dj.srcdz = st.angl.dirz[m];
    if (extk == 1) handEndCodes(dj, m);
    efld(st, w, d.posx[i], d.posy[i], d.posz[i], d.segrad[i], i - m);
    for (int c = 0; c < 3; ++c) {
      const double t = c == 0 ? d.dirx[i] : c == 1 ? d.diry[i] : st.angl.dirz[i];
      sum += t * (sj.bfa[p] * dj.fa[c] + sj.bfb[p] * dj.fb[c] + sj.bfc[p] * dj.fc[c]);
    }
  }
  return sum;
}

std::vector<cx> fill(State& st, int nrow, int ncols, double rkh, int iexk) {
  std::vector<cx> cm(static_cast<std::size_t>(nrow) * ncols, cx(7.0, 7.0));
  inCore(st, ncols);
  cmset(st, nrow, cm.data(), rkh, iexk);
  return cm;
}

cx at(const std::vector<cx>& cm, int nrow, int r, int c) {
  return cm[static_cast<std::size_t>(c - 1) * nrow + (r - 1)];
}

void expectClose(cx got, cx want, const std::string& what) {
  const double tol = 1e-11 * std::max(1.0, std::abs(want));
  EXPECT_NEAR(got.real(), want.real(), tol) << what;
  EXPECT_NEAR(got.imag(), want.imag(), tol) << what;
}

TEST(Cmset, WireElementsAreTheFieldsOfWholeBasisFunctions) {
  struct Case {
    int iexk;
    double rkh;     // 0.12 lumps segment 4 for some observers, not the wire
    int gndmethod;  // -1 free space, 1 perfect ground, 0 reflection coefficients
  };
  for (const Case c : {Case{0, 1e6, -1}, Case{1, 1e6, -1}, Case{0, 0.12, -1}, Case{0, 1e6, 1}, Case{1, 0.12, 0}}) {
    SCOPED_TRACE("iexk=" + std::to_string(c.iexk) + " rkh=" + std::to_string(c.rkh) +
                 " ground=" + std::to_string(c.gndmethod));
    auto st = newState();
    bentWire(*st);
    if (c.gndmethod >= 0) {
      for (int i = 1; i <= st->data.nseg; ++i) st->data.posz[i] += 0.05;  // lift off the ground
      st->gnd.gndkind = 2;
      st->gnd.gndmethod = c.gndmethod;
      if (c.gndmethod == 0) {
        st->gnd.zsurf = 1.0 / std::sqrt(cx(10.0, -4.0));
        st->gnd.epsratio = cx(9.0, -4.0) / cx(11.0, -4.0);
      }
    }
    const int n = st->data.nseg;
    const auto cm = fill(*st, n, n, c.rkh, c.iexk);
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) {
        expectClose(at(cm, n, j, i), direct(*st, j, i, c.iexk, c.rkh),
                    "unknown " + std::to_string(j) + " equation " + std::to_string(i));
      }
    }
  }
}

// A load adds -Z(i) times the current of basis function j at the centre of
// segment i to element (j, i): only where j has a part on i.
TEST(Cmset, LoadsEnterAsMinusImpedanceTimesCentreCurrent) {
  auto st = newState();
  bentWire(*st);
  const int n = st->data.nseg;
  const auto plain = fill(*st, n, n, 1e6, 0);
  st->zload.load_count = 1;
  const cx z[5] = {{0, 0}, {50.0, 10.0}, {0.0, -30.0}, {12.0, 0.0}, {0.0, 0.0}};
  for (int i = 1; i <= n; ++i) st->zload.seg_load_z[i] = z[i];
  const auto loaded = fill(*st, n, n, 1e6, 0);
  for (int j = 1; j <= n; ++j) {
    Segj sj;
    tbf(*st, sj, j, 1);
    for (int i = 1; i <= n; ++i) {
      double centre = 0.0;  // I(0) = A + C of j's parts on segment i
      for (int p = 1; p <= sj.nbf; ++p) {
        if (sj.bfseg[p] == i) centre += sj.bfa[p] + sj.bfc[p];
      }
      expectClose(at(loaded, n, j, i) - at(plain, n, j, i), -z[i] * centre,
                  "unknown " + std::to_string(j) + " equation " + std::to_string(i));
    }
  }
}

// Column ranges filled one by one (as parallel workers would, each with its
// own workspace) give the same block as one pass.
TEST(Cmset, ColumnRangesFillTheSameBlock) {
  auto st = newState();
  bentWire(*st);
  st->zload.load_count = 1;
  for (int i = 1; i <= st->data.nseg; ++i) st->zload.seg_load_z[i] = cx(3.0 * i, -i);
  const int n = st->data.nseg;
  const auto whole = fill(*st, n, n, 0.12, 1);
  std::vector<cx> parts(whole.size(), cx(-1.0, 2.0));
  DiagnosticList notes1, notes2;
  KernelWork w1 = workspaceFor(notes1), w2 = workspaceFor(notes2);
  w1.dataj.rfar = w2.dataj.rfar = 0.12;
  w1.dataj.extk = w2.dataj.extk = 1;
  cmsetColumns(*st, w2, n, parts.data(), 0, 3, 4);
  cmsetColumns(*st, w1, n, parts.data(), 0, 1, 2);
  for (std::size_t k = 0; k < whole.size(); ++k) EXPECT_EQ(parts[k], whole[k]) << k;
}

// The three orientations of cmww place the same elements: itrp 0 transposed,
// itrp 2 with the unknowns beyond nr in the second array (NGF fill).
TEST(Cmww, OrientationsPlaceTheSameElements) {
  auto st = newState();
  bentWire(*st);
  const int n = 4, nr = 2, nw = 2;
  std::vector<cx> a1(16), a0(16), a2(static_cast<std::size_t>(nr) * n), cw(static_cast<std::size_t>(nw) * n);
  KernelWork w = workspaceFor(st->diagnostics);
  w.dataj.rfar = 1e6;
  for (int j = 1; j <= n; ++j) {
    trio(*st, w.segj, j);
    cmww(*st, w, j, 1, n, a1.data(), n, a1.data(), n, 1);
    cmww(*st, w, j, 1, n, a0.data(), n, a0.data(), n, 0);
    cmww(*st, w, j, 1, n, a2.data(), nr, cw.data(), nw, 2);
  }
  for (int u = 1; u <= n; ++u) {
    for (int e = 1; e <= n; ++e) {
      const cx want = at(a1, n, u, e);
      EXPECT_NE(want, cx(0.0, 0.0));
      EXPECT_EQ(at(a0, n, e, u), want) << u << " " << e;
      EXPECT_EQ(u <= nr ? at(a2, nr, u, e) : at(cw, nw, u - nr, e), want) << u << " " << e;
    }
  }
}

// Rotational symmetry, three cells of a two-segment bent wire and one patch
// each: the stored first-cell columns hold the mode sums of the full
// matrix's columns. The patch unknowns sit between the cells' segments in
// the symmetric numbering (segment i at row i + ((i - 1) / 2) * 2) and after
// all segments in the plain one.
TEST(Cmset, SymmetricFillHoldsTheModeSumsOfTheFullMatrix) {
  auto st = newState();
  const int nop = 3;
  for (int c = 0; c < nop; ++c) {
    const double ang = c * (6.283185308 / nop);
    const double co = std::cos(ang), si = std::sin(ang);
    auto rot = [&](double x, double y, double& xr, double& yr) {
      xr = co * x - si * y;
      yr = si * x + co * y;
    };
    double ax, ay, bx, by, cxx, cy;
    rot(0.2, 0.0, ax, ay);
    rot(0.2, 0.05, bx, by);
    rot(0.25, 0.12, cxx, cy);
    const int s1 = addSegment(*st, ax, ay, 0.0, bx, by, 0.08, kRad);
    const int s2 = addSegment(*st, bx, by, 0.08, cxx, cy, 0.12, kRad);
    join(*st, s1, s2);
  }
  for (int c = 0; c < nop; ++c) {
    const double ang = c * (6.283185308 / nop);
    testing::addPatch(*st, 3.0 * std::cos(ang), 3.0 * std::sin(ang), 1.0, 1, 0, 0, 0, 1, 0, 1.0, 0.01);
  }
  st->zload.load_count = 1;
  for (int i = 1; i <= 6; ++i) st->zload.seg_load_z[i] = cx(20.0, 5.0 * ((i - 1) % 2));
  const int n = st->data.nseg + 2 * st->data.npat;
  const auto full = fill(*st, n, n, 1e6, 0);
  // Row of the plain numbering that holds the unknown of symmetric row r.
  auto plainRow = [](int r) {
    const int cell = (r - 1) / 4, pos = (r - 1) % 4;
    return pos < 2 ? 2 * cell + pos + 1 : 6 + 2 * cell + (pos - 2) + 1;
  };

  st->data.nsegcell = 2;
  st->data.npatcell = 1;
  const int npeq = 4;
  for (int k = 2; k <= nop; ++k) {
    for (int l = 2; l <= nop; ++l) {
      const double phi = (k - 1) * (l - 1) * 6.283185308 / nop;
      st->smat.symtab[k][l] = cx(std::cos(phi), std::sin(phi));
    }
  }
  const auto sym = fill(*st, n, npeq, 1e6, 0);
  EXPECT_EQ(st->matpar.matcase, 2);
  for (int e = 1; e <= 2; ++e) {  // the wire equations
    for (int r = 1; r <= npeq; ++r) {
      for (int k = 1; k <= nop; ++k) {
        cx want = at(full, n, plainRow(r), e);
        for (int l = 2; l <= nop; ++l) {
          const cx f = k == 1 ? 1.0 : st->smat.symtab[k][l];
          want += f * at(full, n, plainRow(r + (l - 1) * npeq), e);
        }
        expectClose(at(sym, n, r + (k - 1) * npeq, e), want,
                    "mode " + std::to_string(k) + " row " + std::to_string(r) + " column " + std::to_string(e));
      }
    }
  }
}

}  // namespace
}  // namespace zav
