#include "solve/network.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "ngf/ngf_solve.hpp"
#include "run/driver.hpp"
#include "solve/symmetric.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"
#include "support/state_fixture.hpp"

namespace zav {
namespace {

using Mat = std::vector<std::vector<cx>>;

const cx kJ(0.0, 1.0);
const double kTruePi = 3.14159265358979323846;

// Naive Gauss-Jordan elimination with partial pivoting: the reference solver
// of these tests, independent of factr and solve.
Mat inverse(Mat a) {
  const std::size_t n = a.size();
  Mat inv(n, std::vector<cx>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < n; ++r) {
      if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
    }
    std::swap(a[c], a[p]);
    std::swap(inv[c], inv[p]);
    const cx piv = a[c][c];
    for (std::size_t k = 0; k < n; ++k) {
      a[c][k] /= piv;
      inv[c][k] /= piv;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const cx f = a[r][c];
      for (std::size_t k = 0; k < n; ++k) {
        a[r][k] -= f * a[c][k];
        inv[r][k] -= f * inv[c][k];
      }
    }
  }
  return inv;
}

std::vector<cx> multiply(const Mat& a, const std::vector<cx>& x) {
  std::vector<cx> y(a.size(), 0.0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t k = 0; k < x.size(); ++k) y[i] += a[i][k] * x[k];
  }
  return y;
}

bool near(cx got, cx want, double rel) { return std::abs(got - want) <= rel * std::abs(want); }

#define EXPECT_CNEAR(got, want, rel) \
  EXPECT_TRUE(near((got), (want), (rel))) << #got << " = " << (got) << ", want " << (want)

// Short-circuit admittance matrix of a lossless line of impedance z0 and
// electrical length bl with end shunts ys1, ys2, currents into both ports;
// a crossed line reverses port two.
struct TwoPort {
  cx y11, y12, y22;
};
TwoPort lineY(double z0, double bl, cx ys1, cx ys2, bool crossed) {
  const cx self = -kJ / (z0 * std::tan(bl));
  const cx mutual = kJ / (z0 * std::sin(bl));
  return {ys1 + self, crossed ? -mutual : mutual, ys2 + self};
}

struct Net {
  int s1, s2;
  TwoPort y;
};
struct Source {
  int seg;
  cx v;
};

// The circuit the networks form with the structure, solved directly: gap
// voltages v (fixed at sources, unknown at the other network ports, zero
// elsewhere), structure currents ys v, network currents yn v into the
// ports; at a port without source the two currents add to zero, a source
// supplies both.
struct Circuit {
  std::vector<cx> gap;      // gap voltage of each segment (V)
  std::vector<cx> current;  // structure current of each segment (A)
  std::vector<cx> netcur;   // network current into the port on each segment (A)
  double pnet = 0.0;        // power into the networks (W)
};
Circuit solveCircuit(const Mat& ys, const std::vector<Source>& src, const std::vector<Net>& nets) {
  const std::size_t n = ys.size();
  Mat yn(n, std::vector<cx>(n, 0.0));
  for (const Net& w : nets) {
    const std::size_t a = static_cast<std::size_t>(w.s1 - 1);
    const std::size_t b = static_cast<std::size_t>(w.s2 - 1);
    yn[a][a] += w.y.y11;
    yn[a][b] += w.y.y12;
    yn[b][a] += w.y.y12;
    yn[b][b] += w.y.y22;
  }
  std::vector<bool> fixed(n, false), port(n, false);
  Circuit c;
  c.gap.assign(n, 0.0);
  for (const Source& s : src) {
    fixed[static_cast<std::size_t>(s.seg - 1)] = true;
    c.gap[static_cast<std::size_t>(s.seg - 1)] = s.v;
  }
  for (const Net& w : nets) {
    port[static_cast<std::size_t>(w.s1 - 1)] = true;
    port[static_cast<std::size_t>(w.s2 - 1)] = true;
  }
  std::vector<std::size_t> unk;
  for (std::size_t i = 0; i < n; ++i) {
    if (port[i] && !fixed[i]) unk.push_back(i);
  }
  if (!unk.empty()) {
    // (ys + yn) restricted to the unknown gaps, times their voltages, equals
    // minus the currents the fixed voltages drive there.
    Mat a(unk.size(), std::vector<cx>(unk.size(), 0.0));
    std::vector<cx> rhs(unk.size(), 0.0);
    for (std::size_t r = 0; r < unk.size(); ++r) {
      for (std::size_t k = 0; k < unk.size(); ++k) a[r][k] = ys[unk[r]][unk[k]] + yn[unk[r]][unk[k]];
      for (std::size_t q = 0; q < n; ++q) {
        if (fixed[q]) rhs[r] -= (ys[unk[r]][q] + yn[unk[r]][q]) * c.gap[q];
      }
    }
    const std::vector<cx> v = multiply(inverse(a), rhs);
    for (std::size_t r = 0; r < unk.size(); ++r) c.gap[unk[r]] = v[r];
  }
  c.current = multiply(ys, c.gap);
  c.netcur = multiply(yn, c.gap);
  for (std::size_t i = 0; i < n; ++i) c.pnet += 0.5 * std::real(c.gap[i] * std::conj(c.netcur[i]));
  return c;
}

// The nine numbers of a table row (columns after the tag and segment).
std::vector<double> rowNumbers(const std::string& line) {
  std::vector<double> v;
  for (std::size_t k = 0; k < 9; ++k) v.push_back(std::stod(line.substr(12 + 12 * k, 12)));
  return v;
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const std::vector<std::string> kHeading = {
    "",
    "   TAG   SEG.    VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)        "
    "ADMITTANCE (MHOS)      POWER",
    "   NO.   NO.    REAL        IMAG.       REAL        IMAG.       REAL        IMAG.       "
    "REAL        IMAG.     (WATTS)",
};
const std::string kInputTitle = blanks(42) + "- - - ANTENNA INPUT PARAMETERS - - -";
const std::string kNetTitle = blanks(27) + "- - - STRUCTURE EXCITATION DATA AT NETWORK CONNECTION POINTS - - -";

// A structure of segment gaps that see each other through a given
// short-circuit admittance matrix, solved through a matrix factored as the
// run factors it (the symmetric solve with one section), the solved
// amplitudes taken as the currents.
class Bench {
 public:
  struct Solve final : StructureSolve {
    Bench* b = nullptr;
    int calls = 0;
    void operator()(State& s, std::span<cx> v) override {
      ++calls;
      const int n = s.netcx.neq;
      solves(s, b->a.data(), b->ip.data(), v.data() + 1, n, 1, n, n, 0, 0, 13, 14);
    }
    void convert(State&, std::span<cx>) override {}  // the amplitudes are the currents
  };

  testing::MemoryRun run;
  State& st = *run.st;
  std::vector<cx> a;
  std::vector<int> ip;
  Solve solver;

  Bench() { solver.b = this; }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  void setCounts(int n, double wavlen) {
    Data& d = st.data;
    d.nseg = n;
    d.nsegcell = n;
    d.wavlen = wavlen;
    st.netcx.neq = n;
    st.netcx.npeq = n;
    st.matpar.matcase = 1;
  }

  // Factors Z (untransposed, Z x = e) stored transposed as the fill stores
  // it: stored (j, i) = Z(i, j).
  void factor(const Mat& z) {
    const std::size_t n = z.size();
    a.assign(n * n, 0.0);
    ip.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) a[i * n + j] = z[i][j];
    }
    factrs(st, static_cast<int>(n), static_cast<int>(n), a.data(), ip.data(), nullptr, 11, 12, 13, 14);
  }

  // Segments of the given lengths (wavelengths), tags 10 + k, at a
  // wavelength in metres, with gap admittances y: a field e on segment q is
  // the gap voltage -e len(q) wavlen and the solution times wavlen is the
  // current, so Z^-1 = -y diag(len).
  void structure(const Mat& y, const std::vector<double>& len, double wavlen) {
    const int n = static_cast<int>(y.size());
    setCounts(n, wavlen);
    for (int k = 1; k <= n; ++k) {
      st.data.seglen[k] = len[static_cast<std::size_t>(k - 1)];
      st.data.itag[k] = 10 + k;
    }
    Mat g = y;
    for (auto& row : g) {
      for (std::size_t q = 0; q < row.size(); ++q) row[q] = -row[q] * len[q];
    }
    factor(inverse(g));
  }

  // An applied-field source, with its field in the excitation vector as the
  // excitation leaves it (a later source on the segment replaces the field).
  void source(int seg, cx v) {
    Vsorc& vs = st.vsorc;
    ++vs.naf;
    vs.afseg[vs.naf] = seg;
    vs.afvolt[vs.naf] = v;
    st.crnt.cvec[static_cast<std::size_t>(seg)] = -v / (st.data.wavlen * st.data.seglen[seg]);
  }

  void network(int type, int s1, int s2, double p1, double p2, cx p34, cx p56) {
    Netcx& nc = st.netcx;
    const int j = ++nc.nnet;
    nc.nettype[j] = type;
    nc.netseg1[j] = s1;
    nc.netseg2[j] = s2;
    nc.netprm1[j] = p1;
    nc.netprm2[j] = p2;
    nc.netprm3[j] = p34.real();
    nc.netprm4[j] = p34.imag();
    nc.netprm5[j] = p56.real();
    nc.netprm6[j] = p56.imag();
  }
  void nt(int s1, int s2, const TwoPort& y) { network(1, s1, s2, y.y11.real(), y.y11.imag(), y.y12, y.y22); }
  void tl(int s1, int s2, double z0, double len, cx ys1, cx ys2, bool crossed) {
    network(crossed ? 3 : 2, s1, s2, z0, len, ys1, ys2);
  }

  void call() { netwk(st, solver, std::span<cx>(st.crnt.cvec)); }
  cx current(int s) const { return st.crnt.cvec[static_cast<std::size_t>(s)] * st.data.wavlen; }
  // Gap voltage of the p-th non-source port.
  cx portVoltage(int p) const {
    const NetSolve& ns = st.netsolve;
    return ns.rhnt[p] * st.data.seglen[ns.nteqa[p]] * st.data.wavlen;
  }
  std::vector<std::string> lines() const { return run.lines(); }

  // The rows of the tables with the given title (title, heading, rows).
  std::vector<std::string> table(const std::string& title) const {
    const std::vector<std::string> l = lines();
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i] != title) continue;
      for (std::size_t k = i + 4; k < l.size() && l[k].size() == 120; ++k) rows.push_back(l[k]);
    }
    return rows;
  }
};

cx printedV(const std::string& row) {
  const auto v = rowNumbers(row);
  return {v[0], v[1]};
}
cx printedI(const std::string& row) {
  const auto v = rowNumbers(row);
  return {v[2], v[3]};
}

// Without networks and sources: one structure solve, nothing written, the
// powers cleared.
TEST(Netwk, NoNetworksNoSourcesSolvesOnce) {
  Bench b;
  b.structure({{cx(0.02, 0.01), 0.0}, {0.0, cx(0.01, -0.03)}}, {0.5, 0.25}, 2.0);
  b.st.netcx.asymprint = 1;
  b.st.netcx.pinput = 7.0;
  b.st.netcx.pnetloss = 3.0;
  b.st.crnt.cvec[1] = -1.0;  // 1 V across gap 1 from an incident field
  b.call();
  EXPECT_EQ(b.solver.calls, 1);
  EXPECT_TRUE(b.run.listing->text().empty());
  EXPECT_EQ(b.st.netcx.pinput, 0.0);
  EXPECT_EQ(b.st.netcx.pnetloss, 0.0);
  EXPECT_CNEAR(b.current(1), cx(0.02, 0.01), 1e-14);
  EXPECT_EQ(b.current(2), 0.0);
}

// The input-parameter rows: Z = V/I, Y = I/V, P = Re(V conj I)/2, for an
// applied-field source and two slope-discontinuity sources whose currents
// at the first segment end come from the coefficients A, B, C.
TEST(Netwk, InputParameterRows) {
  Bench b;
  // Segment 1: 0.5 wavelength at 2 m, gap admittance 0.02 + 0.01j.
  b.structure({{cx(0.02, 0.01), 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}, {0.5, 1.0 / 6.0, 1.0 / 3.0}, 2.0);
  b.source(1, 1.0);
  Vsorc& vs = b.st.vsorc;
  Crnt& cr = b.st.crnt;
  // Segment 2 (pi L = 30 degrees): I = (A - B sin 30) wavlen = (0.04, -0.04).
  vs.ncsd = 2;
  vs.csdseg[1] = 2;
  vs.csdvolt[1] = 2.0;
  cr.ca_re[2] = 0.03;
  cr.cb_re[2] = 0.02;
  cr.cb_im[2] = 0.04;
  // Segment 3 (pi L = 60 degrees): I = C cos 60 wavlen = 0.08.
  vs.csdseg[2] = 3;
  vs.csdvolt[2] = 1.0;
  cr.cc_re[3] = 0.08;
  b.call();
  std::vector<std::string> want = {"", "", "", kInputTitle};
  want.insert(want.end(), kHeading.begin(), kHeading.end());
  want.push_back(
      "    11     1 1.00000E+00 0.00000E+00 2.00000E-02 1.00000E-02 4.00000E+01-2.00000E+01"
      " 2.00000E-02 1.00000E-02 1.00000E-02");
  want.push_back(
      "    12 *   2 2.00000E+00 0.00000E+00 4.00000E-02-4.00000E-02 2.50000E+01 2.50000E+01"
      " 2.00000E-02-2.00000E-02 4.00000E-02");
  want.push_back(
      "    13 *   3 1.00000E+00 0.00000E+00 8.00000E-02 0.00000E+00 1.25000E+01 0.00000E+00"
      " 8.00000E-02 0.00000E+00 4.00000E-02");
  EXPECT_EQ(b.lines(), want);
  EXPECT_EQ(b.solver.calls, 1);
  EXPECT_NEAR(b.st.netcx.pinput, 0.09, 1e-10);  // pi is 3.141592654 in the end currents
  EXPECT_EQ(b.st.netcx.pnetloss, 0.0);
  EXPECT_CNEAR(b.st.netcx.zinput, cx(12.5, 0.0), 1e-9);  // the last row's
}

// A 1 V source on segment 1 feeds a line to segment 2, whose gap admittance
// and the shunt at end two terminate it. The source current is the gap
// current of segment 1 plus the current into the line, checked against the
// line equations: a half-wave line repeats its load, a quarter-wave line
// inverts it (Z0^2 / Z), any length gives Z0 (Z + j Z0 t) / (Z0 + j Z t),
// t = tan(beta l); the far-end voltage is V / (cos bl + j Z0 Y sin bl). A
// crossed line gives the same input current and the opposite far-end
// voltage. The power into the line is what its shunt conductance takes.
TEST(Netwk, LineAgainstLineEquations) {
  const double lam = 2.0, z0 = 75.0;
  const cx y1(0.004, -0.001), y2(0.01, 0.005);   // gap admittances of the two segments
  const cx ys1(0.0, -0.003), ys2(0.004, 0.002);  // line shunts at end one and end two
  const cx yload = y2 + ys2;
  enum Kind { Half, Quarter, Any };
  struct Case {
    const char* what;
    double len;  // metres
    bool crossed;
    Kind kind;
    double tol;  // the half-wave line is ill-conditioned: 1 / sin(bl) is about 3e9
  };
  const std::vector<Case> cases = {
      {"half wave", 1.0, false, Half, 1e-5},
      {"quarter wave", 0.5, false, Quarter, 1e-9},
      {"0.15 wavelength", 0.3, false, Any, 1e-9},
      {"crossed, 0.15 wavelength", 0.3, true, Any, 1e-9},
      {"crossed, quarter wave", 0.5, true, Quarter, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    b.structure({{y1, 0.0}, {0.0, y2}}, {0.05, 0.05}, lam);
    b.source(1, 1.0);
    b.tl(1, 2, z0, c.len, ys1, ys2, c.crossed);
    b.call();
    const double bl = 2.0 * kTruePi * c.len / lam;
    cx yin;
    if (c.kind == Half) {
      yin = yload;
    } else if (c.kind == Quarter) {
      yin = 1.0 / (z0 * z0 * yload);
    } else {
      const double t = std::tan(bl);
      const cx zl = 1.0 / yload;
      yin = (z0 + kJ * zl * t) / (z0 * (zl + kJ * z0 * t));
    }
    const cx isrc = y1 + ys1 + yin;
    EXPECT_CNEAR(1.0 / b.st.netcx.zinput, isrc, c.tol);
    const cx v2 = (c.crossed ? -1.0 : 1.0) / (std::cos(bl) + kJ * z0 * yload * std::sin(bl));
    ASSERT_EQ(b.st.netsolve.nteq, 1);
    ASSERT_EQ(b.st.netsolve.ntsc, 1);
    EXPECT_CNEAR(b.portVoltage(1), v2, c.tol);
    EXPECT_CNEAR(b.current(2), y2 * v2, c.tol);
    EXPECT_CNEAR(b.current(1), y1, 1e-12);
    const double pnet = 0.5 * ys2.real() * std::norm(v2);
    EXPECT_NEAR(b.st.netcx.pnetloss, pnet, c.tol * pnet);
    EXPECT_NEAR(b.st.netcx.pinput, 0.5 * isrc.real(), c.tol * 0.5 * isrc.real());
    EXPECT_EQ(b.solver.calls, 3);  // one port row, then the two solves of the solution
    // The connection-point table: the far port, then the source port.
    const auto rows = b.table(kNetTitle);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(0, 12), "    12     2");
    EXPECT_CNEAR(printedV(rows[0]), v2, 1e-5);
    EXPECT_CNEAR(printedI(rows[0]), y2 * v2, 1e-5);
    EXPECT_EQ(rows[1].substr(0, 12), "    11     1");
    EXPECT_CNEAR(printedV(rows[1]), 1.0, 1e-5);
    EXPECT_CNEAR(printedI(rows[1]), y1, 1e-5);
    const auto in = b.table(kInputTitle);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_CNEAR(printedI(in[0]), isrc, 1e-5);
  }
}

// A structure of three coupled gaps, a 1 V source on gap 1 and a two-port
// between gaps 2 and 3.
void coupledThree(Bench& b) {
  b.structure({{cx(0.006, 0.002), cx(0.001, -0.0005), cx(-0.0004, 0.0002)},
               {cx(0.001, -0.0005), cx(0.008, -0.003), cx(0.0007, 0.0001)},
               {cx(-0.0004, 0.0002), cx(0.0007, 0.0001), cx(0.005, 0.004)}},
              {0.05, 0.04, 0.03}, 2.0);
  b.source(1, 1.0);
}

// An NT card carrying the admittance matrix of a line gives the currents of
// the TL card for that line; a crossed line is the NT card with Y12 negated;
// two NT cards on the same pair of segments, each with half the admittances,
// share their rows and give the currents of one card.
TEST(Netwk, NtCardsAgainstLineCards) {
  const double z0 = 120.0, len = 0.37, lam = 2.0;
  const cx ys1(0.001, 0.002), ys2(0.0, -0.001);
  const double bl = (6.283185308 / lam) * len;
  for (bool crossed : {false, true}) {
    SCOPED_TRACE(crossed ? "crossed" : "straight");
    Bench line;
    coupledThree(line);
    line.tl(2, 3, z0, len, ys1, ys2, crossed);
    line.call();
    const TwoPort y = lineY(z0, bl, ys1, ys2, crossed);
    Bench one;
    coupledThree(one);
    one.nt(2, 3, y);
    one.call();
    Bench halves;
    coupledThree(halves);
    const TwoPort half{0.5 * y.y11, 0.5 * y.y12, 0.5 * y.y22};
    halves.nt(2, 3, half);
    halves.nt(2, 3, half);
    halves.call();
    EXPECT_EQ(halves.st.netsolve.nteq, 2);
    for (int s = 1; s <= 3; ++s) {
      SCOPED_TRACE(s);
      EXPECT_CNEAR(one.current(s), line.current(s), 1e-12);
      EXPECT_CNEAR(halves.current(s), line.current(s), 1e-12);
    }
    EXPECT_CNEAR(one.st.netcx.zinput, line.st.netcx.zinput, 1e-12);
    EXPECT_NEAR(one.st.netcx.pnetloss, line.st.netcx.pnetloss, 1e-12 * line.st.netcx.pinput);
  }
  // The crossed line changes the sign of the coupling only: different
  // currents, and the straight line's with the far-end gap reversed when
  // the structure does not couple the two ends otherwise.
  Bench straight, crossed;
  for (Bench* b : {&straight, &crossed}) {
    b->structure({{cx(0.006, 0.002), 0.0, 0.0}, {0.0, cx(0.008, -0.003), 0.0}, {0.0, 0.0, cx(0.005, 0.004)}},
                 {0.05, 0.04, 0.03}, lam);
    b->source(1, 1.0);
    b->tl(1, 2, z0, len, ys1, ys2, b == &crossed);
    b->call();
  }
  EXPECT_CNEAR(crossed.current(2), -straight.current(2), 1e-12);
  EXPECT_CNEAR(crossed.current(1), straight.current(1), 1e-12);
  EXPECT_CNEAR(crossed.st.netcx.zinput, straight.st.netcx.zinput, 1e-12);
}

// Several networks on a coupled structure against the circuit solved
// directly: currents on every segment, gap voltages at the ports, the
// source currents and the powers.
TEST(Netwk, NetworksAgainstCircuitSolution) {
  const double lam = 3.0;
  const std::vector<double> len = {0.05, 0.04, 0.06, 0.05, 0.03, 0.045};
  Mat ys(6, std::vector<cx>(6, 0.0));
  for (int p = 0; p < 6; ++p) {
    for (int q = 0; q < 6; ++q) {
      ys[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)] =
          p == q ? cx(0.004 + 0.001 * p, 0.002 - 0.0015 * p)
                 : cx(0.0003 / (1 + p + q), -0.0002 * (p - q) * (p - q) / 10.0);
    }
  }
  const TwoPort nt24{cx(0.003, 0.001), cx(0.0, -0.002), cx(0.001, -0.004)};
  const TwoPort nt12{cx(0.002, -0.001), cx(-0.001, 0.0005), cx(0.0015, 0.002)};
  auto line = [&](double z0, double metres, cx ys1, cx ys2, bool crossed) {
    return lineY(z0, 2.0 * kTruePi * metres / lam, ys1, ys2, crossed);
  };
  struct Case {
    const char* what;
    std::vector<Source> src;
    std::function<void(Bench&)> cards;
    std::vector<Net> nets;  // the same networks for the reference
    int nteq, ntsc;
    std::vector<Source> field;  // gap voltages of an incident field (no source card)
  };
  const std::vector<Case> cases = {
      {"mixed ports; segment 3 on two lines",
       {{1, 1.0}, {5, cx(0.0, 0.5)}, {6, cx(0.3, -0.2)}},
       [&](Bench& b) {
         b.nt(2, 4, nt24);
         b.tl(1, 3, 75.0, 0.3, 0.0, cx(0.001, 0.002), false);
         b.tl(3, 5, 300.0, 0.7, cx(0.0005, 0.0), 0.0, true);
       },
       {{2, 4, nt24},
        {1, 3, line(75.0, 0.3, 0.0, cx(0.001, 0.002), false)},
        {3, 5, line(300.0, 0.7, cx(0.0005, 0.0), 0.0, true)}},
       3,
       2,
       {}},
      {"both ports are sources",
       {{1, 1.0}, {2, cx(0.0, 1.0)}},
       [&](Bench& b) { b.nt(1, 2, nt12); },
       {{1, 2, nt12}},
       0,
       2,
       {}},
      {"port two before port one; no source card",
       {},
       [&](Bench& b) { b.nt(4, 2, nt24); },
       {{4, 2, nt24}},
       2,
       0,
       {{3, cx(0.2, -0.1)}, {6, cx(0.0, 0.3)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    b.structure(ys, len, lam);
    for (const Source& s : c.src) b.source(s.seg, s.v);
    for (const Source& f : c.field) {
      b.st.crnt.cvec[static_cast<std::size_t>(f.seg)] = -f.v / (lam * len[static_cast<std::size_t>(f.seg - 1)]);
    }
    c.cards(b);
    b.call();
    std::vector<Source> fixed = c.src;
    fixed.insert(fixed.end(), c.field.begin(), c.field.end());
    const Circuit want = solveCircuit(ys, fixed, c.nets);
    ASSERT_EQ(b.st.netsolve.nteq, c.nteq);
    ASSERT_EQ(b.st.netsolve.ntsc, c.ntsc);
    for (int s = 1; s <= 6; ++s) {
      SCOPED_TRACE(s);
      EXPECT_CNEAR(b.current(s), want.current[static_cast<std::size_t>(s - 1)], 1e-8);
    }
    for (int p = 1; p <= c.nteq; ++p) {
      EXPECT_CNEAR(b.portVoltage(p), want.gap[static_cast<std::size_t>(b.st.netsolve.nteqa[p] - 1)], 1e-8);
    }
    const auto in = b.table(kInputTitle);
    ASSERT_EQ(in.size(), c.src.size());
    double pin = 0.0;
    for (std::size_t k = 0; k < c.src.size(); ++k) {
      const std::size_t s = static_cast<std::size_t>(c.src[k].seg - 1);
      const cx isrc = want.current[s] + want.netcur[s];
      EXPECT_CNEAR(printedI(in[k]), isrc, 2e-5);
      pin += 0.5 * std::real(c.src[k].v * std::conj(isrc));
    }
    const double scale = std::abs(pin) + std::abs(want.pnet);
    EXPECT_NEAR(b.st.netcx.pinput, pin, 1e-8 * scale);
    EXPECT_NEAR(b.st.netcx.pnetloss, want.pnet, 1e-8 * scale);
    EXPECT_EQ(b.table(kNetTitle).size(), static_cast<std::size_t>(c.nteq + c.ntsc));
  }
}

// A second excitation with netfact = 1 reuses the factored reduced matrix
// (two structure solves, no rebuild) and the source voltage captured at the
// build; with netquiet = 1 the connection-point table is left out while the
// network power is still summed.
TEST(Netwk, ReuseWhileFactoredAndQuietListing) {
  Bench b;
  coupledThree(b);
  b.tl(1, 3, 50.0, 0.4, cx(0.001, 0.0), cx(0.0, 0.002), false);
  b.nt(2, 3, {cx(0.002, 0.001), cx(0.0, 0.001), cx(0.003, 0.0)});
  auto excite = [&](cx v) {
    b.run.listing->clear();
    b.solver.calls = 0;
    b.st.crnt.cvec.assign(b.st.crnt.cvec.size(), 0.0);
    b.st.vsorc.naf = 0;
    b.source(1, v);
    b.call();
  };
  excite(1.0);
  EXPECT_EQ(b.solver.calls, 4);  // two port rows, two solution solves
  const std::string first = b.run.listing->text();
  const cx i1 = b.current(1);
  const cx isrc1 = 1.0 / b.st.netcx.zinput;
  const double pnet = b.st.netcx.pnetloss;

  // The same excitation again: the same listing from two solves.
  b.st.netcx.netfact = 1;
  excite(1.0);
  EXPECT_EQ(b.solver.calls, 2);
  EXPECT_EQ(b.run.listing->text(), first);

  // Quiet: only the input-parameter table, the same network power.
  b.st.netcx.netquiet = 1;
  excite(1.0);
  const auto quiet = b.lines();
  EXPECT_EQ(quiet.size(), 8u);  // three blank lines, title, heading (three lines), one row
  EXPECT_EQ(quiet[3], kInputTitle);
  EXPECT_TRUE(b.table(kNetTitle).empty());
  EXPECT_EQ(b.st.netcx.pnetloss, pnet);
  b.st.netcx.netquiet = 0;

  // A new source voltage without a rebuild: the structure sees 2 V, the
  // line still the 1 V captured at the build, so the source current is not
  // twice the first, as it is after a rebuild.
  excite(2.0);
  EXPECT_EQ(b.st.netsolve.vsrc[1], cx(1.0, 0.0));
  const auto reused = b.table(kNetTitle);
  ASSERT_EQ(reused.size(), 3u);
  EXPECT_EQ(printedV(reused[2]), cx(1.0, 0.0));  // the source-port row shows the captured voltage
  EXPECT_EQ(printedV(b.table(kInputTitle).at(0)), cx(2.0, 0.0));
  const cx iReused = 2.0 / b.st.netcx.zinput;
  b.st.netcx.netfact = 0;
  excite(2.0);
  const cx iRebuilt = 2.0 / b.st.netcx.zinput;
  EXPECT_CNEAR(iRebuilt, 2.0 * isrc1, 1e-12);
  EXPECT_CNEAR(b.current(1), 2.0 * i1, 1e-12);
  EXPECT_GT(std::abs(iReused - iRebuilt), 1e-3 * std::abs(iRebuilt));
}

// Two applied-field sources on one segment: the excitation holds the later
// one's field, the network port takes the first one's voltage, and each
// source has its own row with the same current.
TEST(Netwk, TwoSourcesOnANetworkPort) {
  Bench b;
  coupledThree(b);
  b.source(2, cx(0.5, 0.0));
  b.source(2, cx(0.0, 1.5));
  b.nt(2, 3, {cx(0.002, 0.001), cx(0.0, 0.001), cx(0.003, 0.0)});
  b.call();
  EXPECT_EQ(b.st.netsolve.ntsc, 1);
  EXPECT_EQ(b.st.netsolve.vsrc[1], cx(0.5, 0.0));
  const auto in = b.table(kInputTitle);
  ASSERT_EQ(in.size(), 3u);
  EXPECT_EQ(printedV(in[1]), cx(0.5, 0.0));
  EXPECT_EQ(printedV(in[2]), cx(0.0, 1.5));
  EXPECT_EQ(printedI(in[1]), printedI(in[2]));
}

// The asymmetry report over the distinct network and source segments in the
// order met, against driving-point admittances worked out by hand: both
// matrices factor without rounding (pivots 4, 2, 1 or 4, 2.5, ...), their
// inverses are 1/16 (7 -2 -4; -2 12 -8; -4 -8 16) (symmetric) and
// 1/18 (7 -2 -4; 3 12 -12; -8 -8 20); r = |(Y(p,q) - Y(q,p)) / Y(p,q)|.
TEST(Netwk, AsymmetryReport) {
  const Mat symmetric = {{4.0, 2.0, 2.0}, {2.0, 3.0, 2.0}, {2.0, 2.0, 2.5}};
  const Mat skew = {{4.0, 2.0, 2.0}, {1.0, 3.0, 2.0}, {2.0, 2.0, 2.5}};
  const std::string head = "   MAXIMUM RELATIVE ASYMMETRY OF THE DRIVING POINT ADMITTANCE MATRIX IS ";
  struct Case {
    const char* what;
    Mat z;
    std::vector<int> sources;
    bool network;  // an NT card between segments 2 and 3, listed first
    int listed;    // distinct segments, one unit solve each
    std::string max, rms;
  };
  const std::vector<Case> cases = {
      // All r are 0: the last pair (the list is 3, 1, 2) is reported.
      {"symmetric, repeated source segment",
       symmetric,
       {3, 1, 3, 2},
       false,
       3,
       head + "0.000E+00 FOR SEGMENTS    2 AND    1",
       "   RMS RELATIVE ASYMMETRY IS 0.000E+00"},
      // r = 5/3 (2, 1), 1/2 (3, 1), 1/2 (3, 2): rms = sqrt(59/54).
      {"skew, sources only",
       skew,
       {1, 2, 3},
       false,
       3,
       head + "1.667E+00 FOR SEGMENTS    2 AND    1",
       "   RMS RELATIVE ASYMMETRY IS 1.045E+00"},
      // The list is 2, 3, 1: r = 1/2 (3, 2), 5/2 (1, 2), 1 (1, 3): rms = sqrt(5/2).
      {"skew, network first",
       skew,
       {1},
       true,
       3,
       head + "2.500E+00 FOR SEGMENTS    1 AND    2",
       "   RMS RELATIVE ASYMMETRY IS 1.581E+00"},
      {"one segment: no report", skew, {2}, false, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    b.setCounts(3, 2.0);
    for (int k = 1; k <= 3; ++k) b.st.data.seglen[k] = 0.5;
    b.factor(c.z);
    for (int s : c.sources) b.source(s, 1.0);
    if (c.network) b.nt(2, 3, {cx(0.001, 0.0), cx(0.0, 0.001), cx(0.001, 0.0)});
    b.st.netcx.asymprint = 1;
    b.call();
    const auto l = b.lines();
    const int solves = c.listed + (c.network ? 2 + 2 : 1);  // port rows and two solves, or one
    EXPECT_EQ(b.solver.calls, solves);
    if (c.max.empty()) {
      for (const auto& line : l) EXPECT_EQ(line.find("ASYMMETRY"), std::string::npos);
      continue;
    }
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 5), (std::vector<std::string>{"", "", "", c.max, c.rms}));
  }
}

// More than 256 distinct segments in the asymmetry list, or more than 256
// port rows, stop the run before any structure solve; 256 of each are
// accepted.
TEST(Netwk, DimensionStops) {
  struct Case {
    const char* what;
    int networks;  // NT cards on segments (2j - 1, 2j); a last one on (2n+1, 1)
    bool extra;
    int asym;
    bool stops;
  };
  const std::vector<Case> cases = {
      {"257 listed segments", 128, true, 1, true},
      {"256 listed segments and port rows", 128, false, 1, false},
      {"257 port rows", 128, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    const int n = 2 * c.networks + 1;
    b.setCounts(n, 2.0);
    Mat z(static_cast<std::size_t>(n), std::vector<cx>(static_cast<std::size_t>(n), 0.0));
    for (int k = 1; k <= n; ++k) {
      b.st.data.seglen[k] = 0.1;
      z[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(k - 1)] = cx(-100.0, 50.0);
    }
    b.factor(z);
    const TwoPort y{cx(0.001, 0.0), cx(0.0, 0.0005), cx(0.002, 0.0)};
    for (int j = 1; j <= c.networks; ++j) b.nt(2 * j - 1, 2 * j, y);
    if (c.extra) b.nt(n, 1, y);
    b.st.netcx.asymprint = c.asym;
    if (c.stops) {
      EXPECT_THROW(b.call(), RunStop);
      EXPECT_EQ(b.lines(), std::vector<std::string>{" ERROR - - NETWORK ARRAY DIMENSIONS TOO SMALL"});
      EXPECT_EQ(b.solver.calls, 0);
    } else {
      // A field on every segment: no port is left without voltage and current.
      for (int k = 1; k <= n; ++k) b.st.crnt.cvec[static_cast<std::size_t>(k)] = cx(1.0, 0.0);
      b.call();
      EXPECT_EQ(b.st.netsolve.nteq, 256);
      EXPECT_EQ(b.solver.calls, 256 + 256 + 2);
    }
  }
}

// A line whose admittances would be infinite (zero impedance, or a length
// with sin(beta l) = 0) stops the run with a message instead of filling the
// solution with non-finite values.
TEST(Netwk, DegenerateLineStops) {
  struct Case {
    const char* what;
    double z0, len;
  };
  // A length of 1E-300 m leaves sin(beta l) tiny but not zero: the
  // admittance's square overflows, and the line is refused the same way.
  for (const Case& c :
       {Case{"zero impedance", 0.0, 0.3}, Case{"zero length", 50.0, 0.0}, Case{"length 1E-300", 50.0, 1e-300}}) {
    SCOPED_TRACE(c.what);
    Bench b;
    coupledThree(b);
    b.tl(2, 3, c.z0, c.len, 0.0, 0.0, true);
    EXPECT_THROW(b.call(), RunStop);
    const std::vector<std::string> want = {
        " ERROR - - TRANSMISSION LINE FROM SEGMENT    2 TO SEGMENT    3 HAS ZERO IMPEDANCE OR SIN(BETA*LENGTH) = 0",
        c.z0 == 0.0    ? " (TL CARD IMPEDANCE= 0.00000E+00 OHMS, LENGTH= 3.00000E-01 METERS)"
        : c.len == 0.0 ? " (TL CARD IMPEDANCE= 5.00000E+01 OHMS, LENGTH= 0.00000E+00 METERS)"
                       : " (TL CARD IMPEDANCE= 5.00000E+01 OHMS, LENGTH= 1.00000-300 METERS)"};
    EXPECT_EQ(b.lines(), want);
    EXPECT_EQ(b.solver.calls, 0);
  }
}

// The run's entry: the partitioned solve (without an NGF file the symmetric
// solve over the whole vector), then the conversion to segment-centre
// currents, which the input row reads.
TEST(Netwk, RunEntrySolvesAndConverts) {
  Bench b;
  b.structure({{cx(0.01, 0.002), 0.0}, {0.0, cx(0.02, -0.001)}}, {0.05, 0.05}, 2.0);
  for (int k = 1; k <= 2; ++k) b.st.data.segrad[k] = 0.001;  // two isolated segments
  b.source(1, 1.0);
  const cx e1 = b.st.crnt.cvec[1];
  const cx amplitude = e1 / b.a[0];  // one unknown per diagonal entry
  PartitionedSolve solver(b.a.data(), nullptr, nullptr, nullptr, b.ip.data());
  netwk(b.st, solver, std::span<cx>(b.st.crnt.cvec));
  // An isolated segment's basis function has the constant term -1.
  EXPECT_CNEAR(cx(b.st.crnt.ca_re[1], b.st.crnt.ca_im[1]), -amplitude, 1e-12);
  EXPECT_GT(std::abs(b.st.crnt.cvec[1] - amplitude), 1e-3 * std::abs(amplitude));  // converted
  EXPECT_CNEAR(1.0 / b.st.netcx.zinput, b.current(1), 1e-14);
}

// A row with no finite impedance, admittance or power is never listed: a
// source of 0 V has no admittance, and the run stops at its row naming the
// segment and both values (the deck catalogue holds the cases of a zero
// current and of a power that overflows). The rows before it are listed.
TEST(Netwk, ZeroVoltSourceStopsAtItsRow) {
  Bench b;
  b.structure({{cx(0.01, 0.002), cx(0.001, 0.0)}, {cx(0.001, 0.0), cx(0.02, -0.001)}}, {0.05, 0.05}, 2.0);
  b.source(1, 1.0);
  b.source(2, 0.0);
  EXPECT_THROW(b.call(), RunStop);
  const auto lines = b.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "          - NO FINITE IMPEDANCE, ADMITTANCE OR POWER");
  const std::string head =
      "          ERROR - THE VOLTAGE SOURCE (EX CARD) ON SEGMENT     2 HAS VOLTAGE 0.00000E+00 0.00000E+00 AND"
      " CURRENT 1.00000E-03";
  EXPECT_EQ(lines[lines.size() - 2].substr(0, head.size()), head);
  EXPECT_EQ(b.table(kInputTitle).size(), 1u);
}

// The run's solve of several vectors at once (the network's unit solutions)
// gives what it gives one vector at a time: bit for bit up to one panel of
// unknowns (128), to rounding above it, with and without symmetry, and the
// same bits for any thread count.
TEST(Netwk, RunEntrySolvesManyAsOneByOne) {
  struct Case {
    const char* what;
    const char* geometry;
    bool exact;
  };
  const Case cases[] = {
      {"100 segments", "GW 1 100 0 0 -1 0 0 1 .001\nGE 0\n", true},
      {"301 segments", "GW 1 301 0 0 -1 0 0 1 .001\nGE 0\n", false},
      {"two mirrored halves of 150", "GW 1 150 0 0 .002 0 0 1 .001\nGX 1 001\nGE 0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryRun run(std::string("CE\n") + c.geometry + "FR 0 1 0 0 100\nEX 0 1 1 0 1\nXQ\nEN\n");
    State& st = *run.st;
    runDeck(st);
    ASSERT_GT(st.netcx.neq, 0);
    PartitionedSolve solver(st.cmb.cmat.data(), nullptr, nullptr, nullptr, st.save.pivots.data1());
    const int count = 5;
    const std::size_t stride = static_cast<std::size_t>(st.netcx.neq) + 3;
    std::vector<cx> e(stride * count);
    for (std::size_t k = 0; k < e.size(); ++k) e[k] = cx(std::sin(0.37 * k), std::cos(0.11 * k));
    std::vector<cx> one = e;
    for (int q = 0; q < count; ++q) solver(st, std::span<cx>(one).subspan(q * stride, stride));
    std::vector<cx> first;
    for (const int threads : {1, 7}) {
      st.options.threads = threads;
      std::vector<cx> many = e;
      solver.many(st, many, count, stride);
      if (!first.empty()) {
        EXPECT_EQ(many, first) << "threads " << threads;
        continue;
      }
      first = many;
      double diff = 0.0, top = 0.0;
      for (std::size_t k = 0; k < e.size(); ++k) {
        diff = std::max(diff, std::abs(many[k] - one[k]));
        top = std::max(top, std::abs(one[k]));
      }
      if (c.exact) {
        EXPECT_EQ(many, one);
      } else {
        EXPECT_GT(top, 0.0);
        EXPECT_LT(diff / top, 1e-12);
      }
    }
  }
}

}  // namespace
}  // namespace zav
