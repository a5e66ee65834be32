// netwk: networks, transmission lines and the antenna input parameters.
//
// Circuit picture. Every network port is the gap of a segment; the network
// voltages are the gap voltages and the network currents I_n = Y V flow into
// its ports. At a port that is not a source the structure current through
// the gap and the network current add to zero; at a source port the source
// supplies both. A field e on segment s is a gap voltage -e * seglen(s) *
// wavlen, so the network enters the structure as fields on its non-source
// ports: with rhnt those fields (subtracted from the excitation), the
// reduced system is
//   sum over k of (G(p, k) - Yn(p, k) seglen(k)) rhnt(k) = x0(p) + rhnx(p),
// G the structure's response at port p to a unit field on port k, x0 the
// solution for the excitation alone and rhnx the network currents driven by
// the source-port voltages (divided by wavlen).
#include "solve/network.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "listing/stop.hpp"
#include "solve/lu.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {
namespace {

// Element (i, j) of the reduced matrix, i, j = 1..kNetDim.
cx& cmnAt(NetSolve& ns, int i, int j) {
  if (i < 1 || i > kNetDim) indexFault(i, kNetDim);
  if (j < 1 || j > kNetDim) indexFault(j, kNetDim);
  return ns.cmn[static_cast<std::size_t>(j - 1) * kNetDim + static_cast<std::size_t>(i - 1)];
}

[[noreturn]] void dimensionStop(State& st) {
  stopWith(st.listing(), "(1X,44HERROR - - NETWORK ARRAY DIMENSIONS TOO SMALL)");
}

// Entry s of a solution vector of neqt unknowns.
cx& entry(std::span<cx> v, int s, int neqt) {
  if (s < 1 || s > neqt) indexFault(s, neqt);
  return v[static_cast<std::size_t>(s)];
}

// The structure solve of the caller, each solution checked before anything
// is computed or listed from it. A value that is not finite comes from an
// exactly singular matrix (its PIVOT( line of zero is listed above) or from
// values beyond the range of the numbers: the run stops rather than list
// tables of NaN.
class CheckedSolve final : public StructureSolve {
 public:
  explicit CheckedSolve(StructureSolve& inner) : inner_(inner) {}
  void operator()(State& st, std::span<cx> v) override {
    inner_(st, v);
    check(st, v);
  }
  void many(State& st, std::span<cx> vs, int count, std::size_t stride) override {
    inner_.many(st, vs, count, stride);
    for (int q = 0; q < count; ++q) check(st, vs.subspan(static_cast<std::size_t>(q) * stride));
  }
  void convert(State& st, std::span<cx> v) override { inner_.convert(st, v); }
  // v(1..neq+neq2) = the solution `solved` of v at hand, converted, or v
  // solved here.
  void solveOrTake(State& st, std::span<cx> v, std::span<const cx> solved) {
    if (solved.empty()) {
      (*this)(st, v);
      return;
    }
    const std::size_t neqt = static_cast<std::size_t>(st.netcx.neq + st.netcx.neq2);
    std::copy(solved.begin() + 1, solved.begin() + static_cast<std::ptrdiff_t>(neqt) + 1, v.begin() + 1);
    convert(st, v);
    check(st, v);
  }

 private:
  static void check(State& st, std::span<const cx> v) {
    const int neqt = st.netcx.neq + st.netcx.neq2;
    for (int i = 1; i <= neqt; ++i) {
      if (!finite(v[static_cast<std::size_t>(i)])) {
        stopWith(st.listing(),
                 "(///,10X,'ERROR - THE SOLUTION FOR THE CURRENTS IS NOT FINITE - THE INTERACTION MATRIX IS',"
                 "/,10X,'SINGULAR (A PIVOT OF ZERO) OR HOLDS VALUES BEYOND THE RANGE OF THE NUMBERS')");
      }
    }
  }

  StructureSolve& inner_;
};

// The structure solutions for a unit field on each segment of segs(1..count),
// all at once: solution q is the vector at (q - 1) * (neqt + 1) of the
// result (its entry 0 unused), read through `entry`.
class UnitSolutions {
 public:
  template <class Segment>
  UnitSolutions(State& st, StructureSolve& solveConvert, int count, Segment segs, int neqt)
      : neqt_(neqt), stride_(static_cast<std::size_t>(neqt) + 1), v_(stride_ * static_cast<std::size_t>(count)) {
    for (int q = 1; q <= count; ++q) entry(solution(q), segs(q), neqt) = cx(1.0, 0.0);
    solveConvert.many(st, v_, count, stride_);
  }
  cx at(int q, int s) { return entry(solution(q), s, neqt_); }

 private:
  std::span<cx> solution(int q) {
    return std::span<cx>(v_).subspan(static_cast<std::size_t>(q - 1) * stride_, stride_);
  }
  int neqt_;
  std::size_t stride_;
  std::vector<cx> v_;
};

constexpr std::string_view kPortRow = "THE NETWORK PORT";
constexpr std::string_view kSourceRow = "THE VOLTAGE SOURCE (EX CARD)";

// The row of a port or source on segment s with voltage v and current i;
// nothing when an exactly zero current or voltage has no impedance or
// admittance, or a voltage and current too large for their product have no
// power.
std::optional<PortRow> rowOf(const Data& d, int s, cx v, cx i) {
  PortRow r;
  r.tag = d.itag[s];
  r.seg = s;
  r.voltage = v;
  r.current = i;
  r.impedance = v / i;
  r.admittance = i / v;
  r.power = 0.5 * std::real(v * std::conj(i));
  if (!finite(r.impedance) || !finite(r.admittance) || !std::isfinite(r.power)) return std::nullopt;
  return r;
}

// Adds the row of the port or source `what` to the table. A row that has no
// finite impedance, admittance or power is not listed: the table up to it is
// handed to the reports, and the run stops naming the segment and the two
// values.
template <class Table>
PortRow& addRow(State& st, Table& table, void (Report::*publish)(const Table&), std::string_view what, int s, cx v,
                cx i) {
  const std::optional<PortRow> r = rowOf(st.data, s, v, i);
  if (!r) {
    st.reports.publish(publish, table);
    stopWith(st.listing(),
             "(///,10X,'ERROR - ',A,' ON SEGMENT',I6,' HAS VOLTAGE',1P,2E12.5,' AND CURRENT',2E12.5,"
             "/,10X,'- NO FINITE IMPEDANCE, ADMITTANCE OR POWER')",
             what, s, v, i);
  }
  st.netcx.zinput = r->impedance;
  table.rows.push_back(*r);
  return table.rows.back();
}

// Relative asymmetry of the short-circuit admittances between the network
// port segments and the applied-field source segments.
void asymmetryReport(State& st, StructureSolve& solveConvert, int neqt) {
  const Netcx& nc = st.netcx;
  const Vsorc& vs = st.vsorc;
  NetSolve& ns = st.netsolve;
  int m = 0;
  auto add = [&](int s) {
    for (int k = 1; k <= m; ++k) {
      if (ns.ipnt[k] == s) return;
    }
    if (m == kNetDim) dimensionStop(st);
    ns.ipnt[++m] = s;
  };
  for (int j = 1; j <= nc.nnet; ++j) {
    add(nc.netseg1[j]);
    add(nc.netseg2[j]);
  }
  for (int l = 1; l <= vs.naf; ++l) add(vs.afseg[l]);
  if (m < 2) return;

  UnitSolutions unit(
      st, solveConvert, m, [&](int q) { return ns.ipnt[q]; }, neqt);
  for (int q = 1; q <= m; ++q) {
    const int sq = ns.ipnt[q];
    for (int p = 1; p <= m; ++p) cmnAt(ns, p, q) = unit.at(q, ns.ipnt[p]) / st.data.seglen[sq];
  }
  double sum = 0.0;
  double rmax = 0.0;
  int segp = 0;
  int segq = 0;
  for (int p = 2; p <= m; ++p) {
    for (int q = 1; q < p; ++q) {
      const cx c = cmnAt(ns, p, q);
      const double r = std::abs((c - cmnAt(ns, q, p)) / c);
      sum = sum + r * r;
      if (r >= rmax) {
        rmax = r;
        segp = ns.ipnt[p];
        segq = ns.ipnt[q];
      }
    }
  }
  const double rms = std::sqrt(2.0 * sum / static_cast<double>(m * (m - 1)));
  st.diagnostics.note(AsymmetryNote{rmax, segp, segq, rms});
}

// Row of cmn for the port on segment s: a source port (isrc = the first
// applied-field source on s) at kNetDim + 1 - k for the k-th source port,
// any other port at its position among the non-source ports. A new source
// port captures the source voltage.
int portRow(State& st, int s, int& isrc) {
  const Vsorc& vs = st.vsorc;
  NetSolve& ns = st.netsolve;
  isrc = 0;
  for (int l = 1; l <= vs.naf; ++l) {
    if (vs.afseg[l] == s) {
      isrc = l;
      break;
    }
  }
  if (isrc != 0) {
    for (int k = 1; k <= ns.ntsc; ++k) {
      if (ns.ntsca[k] == s) return kNetDim + 1 - k;
    }
    if (ns.nteq + ns.ntsc >= kNetDim) dimensionStop(st);
    ++ns.ntsc;
    ns.ntsca[ns.ntsc] = s;
    ns.vsrc[ns.ntsc] = vs.afvolt[isrc];
    return kNetDim + 1 - ns.ntsc;
  }
  for (int k = 1; k <= ns.nteq; ++k) {
    if (ns.nteqa[k] == s) return k;
  }
  if (ns.nteq + ns.ntsc >= kNetDim) dimensionStop(st);
  ++ns.nteq;
  ns.nteqa[ns.nteq] = s;
  return ns.nteq;
}

// Builds and factors the reduced network matrix and its right-hand side.
void buildNetworks(State& st, StructureSolve& solveConvert, int neqt) {
  const Netcx& nc = st.netcx;
  const Vsorc& vs = st.vsorc;
  const Data& d = st.data;
  NetSolve& ns = st.netsolve;
  for (cx& c : ns.cmn) c = 0.0;
  ns.rhnx.fill(0.0);
  ns.nteq = 0;
  ns.ntsc = 0;

  for (int j = 1; j <= nc.nnet; ++j) {
    // Short-circuit admittance parameters of the two-port.
    cx y11;
    cx y12;
    cx y22;
    if (nc.nettype[j] == 1) {
      y11 = cx(nc.netprm1[j], nc.netprm2[j]);
      y12 = cx(nc.netprm3[j], nc.netprm4[j]);
      y22 = cx(nc.netprm5[j], nc.netprm6[j]);
    } else {
      // Lossless line of impedance netprm1 and length netprm2 (m), with the
      // shunt admittances of its two ends; a crossed line reverses port two.
      const double betal = (kTwoPi / d.wavlen) * nc.netprm2[j];
      const double y0 = 1.0 / (nc.netprm1[j] * std::sin(betal));
      // A zero impedance or sin(beta l) = 0 gives no admittance; one whose
      // square overflows (a length of 1E-300 m) cannot be solved with.
      if (!std::isfinite(y0 * y0)) {
        stopWith(st.listing(),
                 "(1X,'ERROR - - TRANSMISSION LINE FROM SEGMENT',I5,' TO SEGMENT',I5,"
                 "' HAS ZERO IMPEDANCE OR SIN(BETA*LENGTH) = 0',/,1X,'(TL CARD IMPEDANCE=',1P,E12.5,"
                 "' OHMS, LENGTH=',E12.5,' METERS)')",
                 nc.netseg1[j], nc.netseg2[j], nc.netprm1[j], nc.netprm2[j]);
      }
      y11 = cx(nc.netprm3[j], nc.netprm4[j] - y0 * std::cos(betal));
      y22 = cx(nc.netprm5[j], nc.netprm6[j] - y0 * std::cos(betal));
      y12 = cx(0.0, nc.nettype[j] == 3 ? -y0 : y0);
    }
    const int s1 = nc.netseg1[j];
    const int s2 = nc.netseg2[j];
    int i1 = 0;
    int i2 = 0;
    const int r1 = portRow(st, s1, i1);
    const int r2 = portRow(st, s2, i2);
    if (i1 != 0) {
      ns.rhnx[r1] += y11 * vs.afvolt[i1] / d.wavlen;
      ns.rhnx[r2] += y12 * vs.afvolt[i1] / d.wavlen;
    } else {
      cmnAt(ns, r1, r1) -= y11 * d.seglen[s1];
      cmnAt(ns, r1, r2) -= y12 * d.seglen[s1];
    }
    if (i2 != 0) {
      ns.rhnx[r1] += y12 * vs.afvolt[i2] / d.wavlen;
      ns.rhnx[r2] += y22 * vs.afvolt[i2] / d.wavlen;
    } else {
      cmnAt(ns, r2, r2) -= y22 * d.seglen[s2];
      cmnAt(ns, r2, r1) -= y12 * d.seglen[s2];
    }
  }

  // The structure's response between the non-source ports; row p holds the
  // response to a field on port p (the transposed orientation of factr).
  UnitSolutions unit(
      st, solveConvert, ns.nteq, [&](int p) { return ns.nteqa[p]; }, neqt);
  for (int p = 1; p <= ns.nteq; ++p) {
    for (int k = 1; k <= ns.nteq; ++k) cmnAt(ns, p, k) += unit.at(p, ns.nteqa[k]);
  }
  factr(st, ns.nteq, ns.cmn.data(), ns.ipnt.data1(), kNetDim);
}

// Solves with the networks coupled in; hands the connection-point table to
// the reports.
void solveWithNetworks(State& st, CheckedSolve& solveConvert, std::span<cx> einc, std::span<const cx> solved,
                       int neqt) {
  Netcx& nc = st.netcx;
  const Data& d = st.data;
  NetSolve& ns = st.netsolve;
  std::span<cx> rhs(ns.rhs);
  for (int i = 1; i <= neqt; ++i) rhs[static_cast<std::size_t>(i)] = einc[static_cast<std::size_t>(i)];
  solveConvert.solveOrTake(st, rhs, solved);
  for (int p = 1; p <= ns.nteq; ++p) ns.rhnt[p] = ns.rhnx[p] + entry(rhs, ns.nteqa[p], neqt);
  solve(st, ns.nteq, ns.cmn.data(), ns.ipnt.data1(), ns.rhnt.data1(), kNetDim);
  for (int p = 1; p <= ns.nteq; ++p) {
    if (!finite(ns.rhnt[p])) {
      stopWith(st.listing(),
               "(///,10X,'ERROR - THE NETWORK EQUATIONS HAVE NO FINITE SOLUTION - THEIR MATRIX IS SINGULAR',"
               "/,10X,'(A PIVOT OF ZERO) OR HOLDS VALUES BEYOND THE RANGE OF THE NUMBERS')");
    }
  }
  for (int p = 1; p <= ns.nteq; ++p) entry(einc, ns.nteqa[p], neqt) -= ns.rhnt[p];
  solveConvert(st, einc);

  ConnectionPointsRecord table;
  table.freq_mhz = st.save.freq_mhz;
  table.excitation = st.seq.inc;
  table.quiet = nc.netquiet == 1;
  for (int p = 1; p <= ns.nteq; ++p) {
    const int s = ns.nteqa[p];
    const PortRow& r = addRow(st, table, &Report::connectionPoints, kPortRow, s, ns.rhnt[p] * d.seglen[s] * d.wavlen,
                              entry(einc, s, neqt) * d.wavlen);
    nc.pnetloss = nc.pnetloss - r.power;
  }
  for (int k = 1; k <= ns.ntsc; ++k) {
    const int s = ns.ntsca[k];
    const PortRow& r =
        addRow(st, table, &Report::connectionPoints, kPortRow, s, ns.vsrc[k], entry(einc, s, neqt) * d.wavlen);
    nc.pnetloss = nc.pnetloss - r.power;
  }
  st.reports.publish(&Report::connectionPoints, table);
}

// The input parameters of every voltage source, handed to the reports.
void inputParameters(State& st, std::span<cx> einc, int neqt) {
  Netcx& nc = st.netcx;
  const Vsorc& vs = st.vsorc;
  const Data& d = st.data;
  const Crnt& cr = st.crnt;
  NetSolve& ns = st.netsolve;
  InputParametersRecord table;
  table.freq_mhz = st.save.freq_mhz;
  table.excitation = st.seq.inc;
  table.structure = st.tally.structures;
  for (int l = 1; l <= vs.naf; ++l) {
    const int s = vs.afseg[l];
    int k = 0;
    for (int q = 1; q <= ns.ntsc; ++q) {
      if (ns.ntsca[q] == s) {
        k = q;
        break;
      }
    }
    cx cur;
    if (k != 0) {
      // The source also feeds the networks on its segment.
      const int col = kNetDim + 1 - k;
      cx sum = 0.0;
      for (int p = 1; p <= ns.nteq; ++p) sum += cmnAt(ns, p, col) * ns.rhnt[p];
      cur = (entry(einc, s, neqt) + ns.rhnx[col] - sum) * d.wavlen;
    } else {
      cur = entry(einc, s, neqt) * d.wavlen;
    }
    const PortRow& r = addRow(st, table, &Report::inputParameters, kSourceRow, s, vs.afvolt[l], cur);
    nc.pinput = nc.pinput + r.power;
    if (k != 0) nc.pnetloss = nc.pnetloss + r.power;
  }
  for (int l = 1; l <= vs.ncsd; ++l) {
    // The current at the first end of the segment, s = -seglen/2.
    const int s = vs.csdseg[l];
    const double theta = kPi * d.seglen[s];
    const cx a(cr.ca_re[s], cr.ca_im[s]);
    const cx b(cr.cb_re[s], cr.cb_im[s]);
    const cx c(cr.cc_re[s], cr.cc_im[s]);
    PortRow& r = addRow(st, table, &Report::inputParameters, kSourceRow, s, vs.csdvolt[l],
                        (a + c * std::cos(theta) - b * std::sin(theta)) * d.wavlen);
    r.slope_source = true;
    nc.pinput = nc.pinput + r.power;
  }
  st.reports.publish(&Report::inputParameters, table);
}

}  // namespace

void lineLengths(State& st) {
  Netcx& n = st.netcx;
  const Data& d = st.data;
  for (int j = 1; j <= n.nnet; ++j) {
    if (n.nettype[j] < 2 || n.netprm2[j] > 0.0) continue;
    const int s1 = n.netseg1[j], s2 = n.netseg2[j];
    const double dx = d.posx[s2] - d.posx[s1];
    const double dy = d.posy[s2] - d.posy[s1];
    const double dz = d.posz[s2] - d.posz[s1];
    n.netprm2[j] = std::sqrt(dx * dx + dy * dy + dz * dz) * d.wavlen;
  }
}

NetworkDataRecord networkData(const State& st) {
  const Netcx& n = st.netcx;
  const Data& d = st.data;
  NetworkDataRecord r;
  r.freq_mhz = st.save.freq_mhz;
  for (int j = 1; j <= n.nnet; ++j) {
    NetworkEntry e;
    e.type = n.nettype[j];
    e.seg1 = n.netseg1[j];
    e.seg2 = n.netseg2[j];
    e.tag1 = d.itag[e.seg1];
    e.tag2 = d.itag[e.seg2];
    e.p1 = n.netprm1[j];
    e.p2 = n.netprm2[j];
    e.p3 = n.netprm3[j];
    e.p4 = n.netprm4[j];
    e.p5 = n.netprm5[j];
    e.p6 = n.netprm6[j];
    r.networks.push_back(e);
  }
  return r;
}

void StructureSolve::many(State& st, std::span<cx> vs, int count, std::size_t stride) {
  for (int q = 0; q < count; ++q) (*this)(st, vs.subspan(static_cast<std::size_t>(q) * stride, stride));
}

void netwk(State& st, StructureSolve& solveConvert, std::span<cx> einc, std::span<const cx> solved) {
  Netcx& nc = st.netcx;
  const int neqt = nc.neq + nc.neq2;
  if (neqt < 0 || einc.size() < static_cast<std::size_t>(neqt) + 1 ||
      st.netsolve.rhs.size() < static_cast<std::size_t>(neqt) + 1 ||
      (!solved.empty() && solved.size() < static_cast<std::size_t>(neqt) + 1)) {
    throw std::logic_error("netwk: solution vector shorter than neq + neq2 = " + std::to_string(neqt));
  }
  nc.pinput = 0.0;
  nc.pnetloss = 0.0;
  CheckedSolve checked(solveConvert);
  if (nc.netfact == 0) {
    if (nc.asymprint != 0) asymmetryReport(st, checked, neqt);
    if (nc.nnet != 0) buildNetworks(st, checked, neqt);
  }
  if (nc.nnet != 0) {
    solveWithNetworks(st, checked, einc, solved, neqt);
  } else {
    checked.solveOrTake(st, einc, solved);
    st.netsolve.ntsc = 0;
  }
  if (st.vsorc.naf + st.vsorc.ncsd == 0) return;
  inputParameters(st, einc, neqt);
}

}  // namespace zav
