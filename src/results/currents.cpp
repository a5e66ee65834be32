/*
 * Turns a solved excitation into a record that reports can list. solvedCurrents walks the solution
 * vector, segments first and patches after them, and marks which segments the two print selections
 * pick. storeReceivingMagnitude later reads those marks back from the record instead of applying
 * the selection again. powerBudgetOf works from the source and network powers in the state and
 * takes the structure loss as an argument.
 */
#include "results/currents.hpp"

#include <cmath>

#include "listing/stop.hpp"
#include "state/state.hpp"

namespace zav {

Phasor phasor(cx value) { return Phasor{value, std::abs(value), cang(value)}; }

// Each of the first three reals is stored both as an angle and as a coordinate, and src_moment as
// both axial ratio and moment, without a test of the type. A reader has to choose the meaning from
// in.type.
Incidence incidenceOf(const Control& k) {
  Incidence in;
  in.type = k.exc_type;
  in.theta = in.x = k.xpr1;
  in.phi = in.y = k.xpr2;
  in.eta = in.z = k.xpr3;
  in.alpha = k.xpr4;
  in.beta = k.xpr5;
  in.axial_ratio = in.moment = k.src_moment;
  return in;
}

namespace {

// A PT or PQ selection: every segment (mode -2), none (-1), or the segments
// of tag `tag` (any tag for 0) at positions first..last among them.
class Selection {
 public:
  Selection(int mode, int tag, int first, int last) : mode_(mode), tag_(tag), first_(first), last_(last) {}
  // Called for the segments in order.
  bool selects(int segTag) {
    // The answer depends on count_, so call this exactly once per segment, in order, with a
    // separate object for each selection. With tag 5 and positions 2..3, segment tags 5, 7, 5, 5,
    // 5 give no, no, yes, yes, no.
    if (mode_ == -2) return true;
    if (mode_ == -1) return false;
    if (tag_ != 0 && segTag != tag_) return false;
    ++count_;
    return count_ >= first_ && count_ <= last_;
  }

 private:
  int mode_, tag_, first_, last_;
  int count_ = 0;
};

}  // namespace

CurrentsRecord solvedCurrents(const State& st) {
  const Control& k = st.ctl;
  const Data& d = st.data;
  const Zload& z = st.zload;
  const auto& v = st.crnt.cvec;
  CurrentsRecord r;
  r.freq_mhz = st.save.freq_mhz;
  r.excitation = st.seq.inc;
  r.incidence = incidenceOf(k);
  r.print.currents = k.iptflg;
  r.print.charges = k.iptflq;

  const bool loaded = z.load_count != 0 || z.ngf_loaded != 0;
  Selection currents(k.iptflg, k.iptag, k.iptagf, k.iptagt);
  Selection charges(k.iptflq, k.iptaq, k.iptaqf, k.iptaqt);
  const double chargeScale = 1.0e-6 / st.save.freq_mhz;
  r.segments.reserve(static_cast<std::size_t>(d.nseg > 0 ? d.nseg : 0));
  for (int i = 1; i <= d.nseg; ++i) {
    SegmentCurrent s;
    s.seg = i;
    s.tag = d.itag[i];
    s.x = d.posx[i];
    s.y = d.posy[i];
    s.z = d.posz[i];
    s.length = d.seglen[i];
    s.current = phasor(d.wavlen * v[static_cast<std::size_t>(i)]);
    // The argument is j times the coefficient B, which sets the slope of the current at the
    // segment centre.
    s.charge = phasor(chargeScale * cx(-st.crnt.cb_im[i], st.crnt.cb_re[i]));
    s.current_selected = currents.selects(s.tag);
    s.charge_selected = charges.selects(s.tag);
    const double zr = z.seg_load_z[i].real();
    if (loaded && std::abs(zr) >= 1.0e-20) {
      const double cmag = s.current.magnitude;
      // The load is per wavelength, so times the length it is in ohms, and the 0.5 takes the
      // current as a peak value. 100 ohms per wavelength on 0.1 wavelength carrying 2 A loses 20
      // W. Selection plays no part here.
      r.structure_loss = r.structure_loss + zr * 0.5 * d.seglen[i] * cmag * cmag;
    }
    r.segments.push_back(s);
  }

  for (int p = 1; p <= d.npat; ++p) {
    const int s = d.patchSlot(p);
    // Patch components follow the segments in threes: with 10 segments, patch 1 occupies entries
    // 11 to 13 and at is 13.
    const auto at = static_cast<std::size_t>(d.nseg + 3 * p);
    PatchCurrent pc;
    pc.patch = p;
    pc.x = d.posx[s];
    pc.y = d.posy[s];
    pc.z = d.posz[s];
    pc.ex = v[at - 2];
    pc.ey = v[at - 1];
    pc.ez = v[at];
    pc.t1 = phasor(pc.ex * d.tan1x(s) + pc.ey * d.tan1y(s) + pc.ez * d.tan1z(s));
    pc.t2 = phasor(pc.ex * d.tan2x[s] + pc.ey * d.tan2y[s] + pc.ez * d.tan2z[s]);
    r.patches.push_back(pc);
  }
  return r;
}

void storeReceivingMagnitude(State& st, const CurrentsRecord& r) {
  Sequence& q = st.seq;
  if (r.print.currents < 2 || q.inc > kMaxRcvPattern) return;
  // Later matches overwrite earlier ones, so the last selected segment wins; with none selected,
  // the stored values stay as they were.
  for (const SegmentCurrent& s : r.segments) {
    if (!s.current_selected) continue;
    q.rcvmag[q.inc] = s.current.magnitude;
    q.isave = s.seg;
  }
}

PowerBudgetRecord powerBudgetOf(const State& st, double structureLoss) {
  const Netcx& n = st.netcx;
  // Sources that cancel (or underflow) put no power in: the efficiency
  // would be zero divided by zero.
  if (n.pinput == 0.0) {
    stopWith(*st.io.listing, "(///,10X,'ERROR - INPUT POWER IS ZERO - THE VOLTAGE SOURCES DRIVE NO CURRENT')");
  }
  PowerBudgetRecord b;
  b.freq_mhz = st.save.freq_mhz;
  b.input = n.pinput;
  b.structure_loss = structureLoss;
  b.network_loss = n.pnetloss;
  // Radiated power is what remains after both losses: 2 W in, 0.1 W network loss and 0.4 W
  // structure loss leave 1.5 W, an efficiency of 75 percent.
  b.radiated = n.pinput - n.pnetloss - structureLoss;
  b.efficiency = b.radiated * 100.0 / n.pinput;
  return b;
}

}  // namespace zav
