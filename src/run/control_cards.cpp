#include "run/control_cards.hpp"

#include <algorithm>
#include <cmath>

#include "geometry/tags.hpp"
#include "input/cards.hpp"
#include "listing/stop.hpp"
#include "parallel/memory.hpp"
#include "report/plot_records.hpp"
#include "run/physical_bounds.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

void lowerIgo(State& st, int n) { st.ctl.igo = std::min(st.ctl.igo, n); }

[[noreturn]] void refuseWithNgf(State& st, const std::string& mnemonic) {
  stopWith(st.listing(), "(/,9H ERROR - ,A2,32H CARD IS NOT ALLOWED WITH N.G.F.)", mnemonic);
}

// The largest number of frequencies, incidence directions, near-field
// points or pattern points one card may ask for. Beyond it a run would go
// on for days (a pattern that is only averaged lists nothing meanwhile):
// such a count is a slip of the pen, refused with its card.
constexpr double kMaxRequest = 1.0e8;

void refuseHugeRequest(State& st, const ControlCard& c, double count) {
  if (count > kMaxRequest) {
    stopWith(
        st.listing(),
        "(///,10X,'ERROR - THE ',A2,' CARD ASKS FOR',1P,E12.5,' FREQUENCIES, DIRECTIONS',' OR POINTS - MORE THAN',E12.5)",
        c.mnemonic, count, kMaxRequest);
  }
}

// A count from a card as the loops run it: at least once.
double runs(int n) { return n < 1 ? 1.0 : static_cast<double>(n); }

void cardFR(State& st, const ControlCard& c) {
  Control& k = st.ctl;
  if (ngfInUse(st)) refuseWithNgf(st, c.mnemonic);
  k.ifrq = c.i1;
  refuseHugeRequest(st, c, runs(c.i2));
  k.nfrq = c.i2 == 0 ? 1 : c.i2;
  k.swept = 0;
  // The sweep's first and last frequencies bound every one between them.
  const double last = c.i1 == 1 ? c.f1 * std::pow(c.f2, k.nfrq - 1) : c.f1 + (k.nfrq - 1) * c.f2;
  refuseFrequencyOutOfRange(st, "FR CARD", c.f1);
  refuseFrequencyOutOfRange(st, "FR CARD", last);
  st.save.freq_mhz = c.f1;
  k.delfrq = c.f2;
  if (k.iped == 1) k.zpnorm = 0.0;
  k.igo = 1;
  k.iflow = 1;
}

void cardLD(State& st, const ControlCard& c) {
  Control& k = st.ctl;
  Zload& z = st.zload;
  if (k.iflow != 3) {
    // A new set of loads replaces the stored one.
    z.load_count = 0;
    k.iflow = 3;
    lowerIgo(st, 2);
    if (c.i1 == -1) return;  // the structure is unloaded
    z.load_count = 1;
  } else {
    if (z.load_count >= kMaxLoads) {
      stopWith(st.listing(), "(///,10X,'NUMBER OF LOADING CARDS EXCEEDS STORAGE ALLOTTED')");
    }
    ++z.load_count;
  }
  const int n = z.load_count;
  z.ldtyp[n] = c.i1;
  z.ldtag[n] = c.i2;
  z.ldtagf[n] = c.i3;
  z.ldtagt[n] = c.i4 == 0 ? c.i3 : c.i4;
  z.zlr[n] = c.f1;
  z.zli[n] = c.f2;
  z.zlc[n] = c.f3;
  if (z.ldtagf[n] > z.ldtagt[n]) {
    stopWith(
        st.listing(),
        "(///,10X,'DATA FAULT ON LOADING CARD NO.=',I5,5X,          'ITAG STEP1=',I5,'  IS GREATER THAN ITAG STEP2=',I5)",
        n, z.ldtagf[n], z.ldtagt[n]);
  }
}

void cardGN(State& st, const ControlCard& c) {
  Gnd& g = st.gnd;
  Save& sv = st.save;
  st.ctl.iflow = 4;
  if (ngfInUse(st)) refuseWithNgf(st, c.mnemonic);
  lowerIgo(st, 2);
  if (c.i1 == -1) {
    g.gndkind = 1;
    g.nradial = 0;
    g.gndmethod = 0;
    return;
  }
  if (c.i1 != 1) refuseGroundOutOfRange(st, c.f1, c.f2);  // a perfect ground takes no constants
  g.gndmethod = c.i1;
  g.nradial = c.i2;
  g.gndkind = 2;
  sv.gnd_epsr = c.f1;
  sv.gnd_sig = c.f2;
  if (c.i2 != 0) {
    if (g.gndmethod == 2) {
      stopWith(st.listing(), "(78H RADIAL WIRE G. S. APPROXIMATION MAY NOT BE USED WITH SOMMERFELD GROUND OPTION)");
    }
    sv.screen_len = c.f3;
    sv.screen_rad = c.f4;
  } else {
    sv.eps_far = c.f3;
    sv.sig_far = c.f4;
    sv.cliff_dist = c.f5;
    sv.cliff_hgt = c.f6;
  }
}

void cardEX(State& st, const ControlCard& c) {
  Control& k = st.ctl;
  Vsorc& v = st.vsorc;
  // Types beyond 0..5 have no meaning; they are refused before anything of
  // the excitation set changes.
  if (c.i1 < 0 || c.i1 > 5) {
    stopWith(st.listing(), "(///,10X,'EXCITATION TYPE',I5,' IS NOT DEFINED - TYPES ARE 0 TO 5')", c.i1);
  }
  if (k.iflow != 5) {
    v.naf = 0;
    v.ncsd = 0;
    k.iped = 0;
    k.iflow = 5;
    lowerIgo(st, 3);
  }
  st.netcx.asymprint = c.i4 / 10;
  if (c.i1 == 0 || c.i1 == 5) {
    k.exc_type = c.i1;
    st.netcx.netfact = 0;
    int& count = c.i1 == 0 ? v.naf : v.ncsd;
    if (count >= kMaxSources) {
      stopWith(st.listing(), "(///,10X,'NUMBER OF EXCITATION CARDS EXCEEDS STORAGE ALLO','TTED')");
    }
    const int seg = isegno(st, c.i2, c.i3);
    std::complex<double> volt(c.f1, c.f2);
    if (c.f1 * c.f1 + c.f2 * c.f2 < 1.0e-40) volt = {1.0, 0.0};
    ++count;
    if (c.i1 == 0) {
      v.afseg[count] = seg;
      v.afvolt[count] = volt;
    } else {
      v.csdseg[count] = seg;
      v.csdvolt[count] = volt;
    }
    k.iped = c.i4 - 10 * (c.i4 / 10);
    k.zpnorm = c.f3;
    if (c.f3 > 0.0 && k.iped == 1) k.iped = 2;
    return;
  }
  // Plane wave (1 linear, 2 right, 3 left elliptic) or current source (4).
  if (c.i1 != 4) refuseHugeRequest(st, c, runs(c.i2) * runs(c.i3));
  if (Excitation(k).voltageSources()) st.netcx.netfact = 0;
  k.exc_type = c.i1;
  k.nthi = c.i2;
  k.nphi = c.i3;
  k.xpr1 = c.f1;
  k.xpr2 = c.f2;
  k.xpr3 = c.f3;
  k.xpr4 = c.f4;
  k.xpr5 = c.f5;
  k.src_moment = c.f6;
  v.naf = 0;
  v.ncsd = 0;
  k.thetis = c.f1;
  k.phiss = c.f2;
}

void cardNetwork(State& st, const ControlCard& c, bool line) {
  Control& k = st.ctl;
  Netcx& n = st.netcx;
  if (k.iflow != 6) {
    // A new set of networks replaces the stored one.
    n.nnet = 0;
    n.netfact = 0;
    k.iflow = 6;
    lowerIgo(st, 3);
    if (c.i2 == -1) return;  // all networks deleted
    n.nnet = 1;
  } else {
    if (n.nnet >= kMaxNetworks) {
      stopWith(st.listing(), "(///,10X,'NUMBER OF NETWORK CARDS EXCEEDS STORAGE ALLOTTE','D')");
    }
    ++n.nnet;
  }
  const int j = n.nnet;
  n.nettype[j] = line ? 2 : 1;
  n.netseg1[j] = isegno(st, c.i1, c.i2);
  n.netseg2[j] = isegno(st, c.i3, c.i4);
  // A port placed by absolute number (tag 0) beyond the last segment has
  // no equation to connect to.
  for (const int s : {n.netseg1[j], n.netseg2[j]}) {
    if (s < 1 || s > st.data.nseg) {
      stopWith(st.listing(), "(///,10X,'ERROR - NETWORK PORT ON SEGMENT',I11,' OUTSIDE THE STRUCTURE')", s);
    }
  }
  // Both ports on one segment would put the two ports of the network in
  // parallel across one gap, a one-port the card does not describe; the
  // equations would take it silently. Such a card is refused.
  if (n.netseg1[j] == n.netseg2[j]) {
    stopWith(st.listing(),
             "(///,10X,'ERROR - ',A2,' CARD HAS BOTH PORTS ON SEGMENT',I6,' - THE PORTS MUST BE ON TWO SEGMENTS')",
             c.mnemonic, n.netseg1[j]);
  }
  n.netprm1[j] = c.f1;
  n.netprm2[j] = c.f2;
  n.netprm3[j] = c.f3;
  n.netprm4[j] = c.f4;
  n.netprm5[j] = c.f5;
  n.netprm6[j] = c.f6;
  if (line && c.f1 <= 0.0) {
    n.nettype[j] = 3;  // crossed line
    n.netprm1[j] = -c.f1;
  }
}

void cardPT(State& st, const ControlCard& c) {
  Control& k = st.ctl;
  k.iptflg = c.i1;
  k.iptag = c.i2;
  k.iptagf = c.i3;
  k.iptagt = c.i4;
  if (c.i1 != -1 && c.i2 == 0) k.iptflg = -2;
  if (c.i4 == 0) k.iptagt = c.i3;
}

void cardPQ(State& st, const ControlCard& c) {
  Control& k = st.ctl;
  k.iptflq = c.i1;
  k.iptaq = c.i2;
  k.iptaqf = c.i3;
  k.iptaqt = c.i4;
  if (c.i2 == 0 && c.i1 != -1) k.iptflq = -2;
  if (c.i4 == 0) k.iptaqt = c.i3;
}

// The standard pattern request of XQ 1, 2 and 3: theta 0 to 90 degrees in
// 1-degree steps in the xz plane, the yz plane, or both.
void standardPattern(State& st, int i1) {
  Fpat& p = st.fpat;
  st.gnd.farmode = 0;
  p.pat_range = 0.0;
  p.gain_kind = 0;
  p.avg_mode = 0;
  p.norm_mode = 0;
  p.axis_mode = 0;
  p.n_theta = 91;
  p.n_phi = 1;
  p.th_start = 0.0;
  p.ph_start = 0.0;
  p.th_step = 1.0;
  p.ph_step = 0.0;
  if (i1 == 2) p.ph_start = 90.0;
  if (i1 == 3) {
    p.n_phi = 2;
    p.ph_step = 90.0;
  }
}

CardAction cardXQ(State& st, const ControlCard& c) {
  Control& k = st.ctl;
  if (k.iflow == 10 && c.i1 == 0) return CardAction::next;  // RP has run already
  if (k.nfrq == 1 && c.i1 == 0 && k.iflow > 7) return CardAction::next;
  if (c.i1 == 0) {
    k.iflow = k.iflow > 7 ? 11 : 7;
  } else {
    standardPattern(st, c.i1);
  }
  return CardAction::execute;
}

CardAction cardNearField(State& st, const ControlCard& c, bool magnetic) {
  Control& k = st.ctl;
  Fpat& p = st.fpat;
  p.nf_magnetic = magnetic ? 1 : 0;
  if (k.iflow == 8 && k.nfrq != 1) {
    write(
        st.listing(),
        "(///,10X,'WHEN MULTIPLE FREQUENCIES ARE REQUESTED, ONLY ON','E NEAR FIELD CARD CAN BE USED -',/,10X,'LAST CARD READ IS USED')");
  }
  refuseHugeRequest(st, c, runs(c.i2) * runs(c.i3) * runs(c.i4));
  p.nf_mode = c.i1;
  p.nf_line = st.reader.line;
  p.nf_nx = c.i2;
  p.nf_ny = c.i3;
  p.nf_nz = c.i4;
  p.nf_x0 = c.f1;
  p.nf_y0 = c.f2;
  p.nf_z0 = c.f3;
  p.nf_dx = c.f4;
  p.nf_dy = c.f5;
  p.nf_dz = c.f6;
  k.iflow = 8;
  return k.nfrq == 1 ? CardAction::execute : CardAction::next;
}

void cardGD(State& st, const ControlCard& c) {
  Save& sv = st.save;
  sv.eps_far = c.f1;
  sv.sig_far = c.f2;
  sv.cliff_dist = c.f3;
  sv.cliff_hgt = c.f4;
  st.ctl.iflow = 9;
}

// A pattern's table is held whole (its record, and a copy a report may
// keep): a table that cannot fit in the memory the process may take is
// refused with its card, with the memory it needs, rather than failing
// with the allocation after the work before it.
void refusePatternBeyondMemory(State& st, double directions) {
  const long long available = availableMemory();
  const Fpat& p = st.fpat;
  const std::size_t held = sizeof(PatternPoint) + (st.gnd.farmode == 1 ? sizeof(GroundFieldPoint) : 0) +
                           (p.norm_mode != 0 ? sizeof(NormalizedGain) : 0);
  const double perDirection = 2.0 * static_cast<double>(held);
  const double need = directions * perDirection;
  if (available > 0 && need > static_cast<double>(available)) {
    stopWith(st.listing(),
             "(///,10X,'ERROR - THE RP CARD ASKS FOR',1P,E12.5,' DIRECTIONS - THEIR TABLE NEEDS',E12.5,"
             "' BYTES, MORE THAN THE',E12.5,' BYTES THE PROCESS MAY TAKE')",
             directions, need, static_cast<double>(available));
  }
}

void cardRP(State& st, const ControlCard& c) {
  Fpat& p = st.fpat;
  refuseHugeRequest(st, c, runs(c.i2) * runs(c.i3));
  st.gnd.farmode = c.i1;
  p.n_theta = c.i2 == 0 ? 1 : c.i2;
  p.n_phi = c.i3 == 0 ? 1 : c.i3;
  // I4 as the digits XNDA.
  const int x = c.i4 / 1000;
  const int n = (c.i4 - 1000 * x) / 100;
  const int rest = c.i4 - 1000 * x - 100 * n;
  const int d = rest / 10;
  const int a = rest - 10 * d;
  p.avg_mode = a;
  p.gain_kind = d != 0 ? 1 : 0;
  p.norm_mode = n;
  p.axis_mode = x != 0 ? 1 : 0;
  if (p.n_theta < 2 || p.n_phi < 2 || c.i1 == 1) p.avg_mode = 0;
  p.th_start = c.f1;
  p.ph_start = c.f2;
  p.th_step = c.f3;
  p.ph_step = c.f4;
  p.pat_range = c.f5;
  p.gain_norm = c.f6;
  st.ctl.iflow = 10;
  refusePatternBeyondMemory(st, runs(c.i2) * runs(c.i3));
}

void cardKH(State& st, const ControlCard& c) {
  st.ctl.rkh = c.f1;
  lowerIgo(st, 2);
  st.ctl.iflow = 1;
}

void cardEK(State& st, const ControlCard& c) {
  st.ctl.iexk = c.i1 == -1 ? 0 : 1;
  lowerIgo(st, 2);
  st.ctl.iflow = 1;
}

void cardWG(State& st) {
  st.ctl.iflow = 12;
  if (ngfInUse(st)) {
    stopWith(st.listing(), "(48H ERROR - N.G.F. IN USE.  CANNOT WRITE NEW N.G.F.)");
  }
  // Half the matrix area (28,125,000 entries at the default capacity) is
  // kept for the NGF blocks.
  st.ctl.irngf = st.options.core / 2;
}

void addCoupling(State& st, int tag, int seg) {
  Yparm& y = st.yparm;
  if (y.cp_count >= kMaxCoupling) {
    stopWith(st.listing(), "(/,62H NUMBER OF SEGMENTS IN COUPLING CALCULATION (CP) EXCEEDS LIMIT)");
  }
  ++y.cp_count;
  y.cp_tag[y.cp_count] = tag;
  y.cp_seg[y.cp_count] = seg;
}

void cardCP(State& st, const ControlCard& c) {
  Yparm& y = st.yparm;
  if (st.ctl.iflow != 2) y.cp_count = 0;  // a new coupling set
  y.cp_index = 0;
  st.ctl.iflow = 2;
  if (c.i2 == 0) return;
  addCoupling(st, c.i1, c.i2);
  if (c.i4 != 0) addCoupling(st, c.i3, c.i4);
}

void cardPL(State& st, const ControlCard& c) {
  Plot& p = st.plot;
  p.plot_kind = c.i1;
  p.plot_opt1 = c.i2;
  p.plot_opt2 = c.i3;
  p.plot_opt3 = c.i4;
  openPlotFile(st);  // a later PL card keeps the open file
}

}  // namespace

bool ngfInUse(const State& st) { return st.matpar.icasx != 0; }

void controlDefaults(State& st) {
  Control& k = st.ctl;
  st.plot.plot_kind = 0;
  st.plot.plot_opt1 = 0;
  st.plot.plot_opt2 = 0;
  st.plot.plot_opt3 = 0;
  k.igo = 1;
  // A new structure starts new groups: without this an EX, LD, NT/TL or CP
  // card of the next structure would add to the previous structure's list
  // (whose segment numbers mean nothing there), and a structure with no EX
  // card would be driven by the previous structure's sources.
  k.iflow = 1;
  st.vsorc.naf = 0;
  st.vsorc.ncsd = 0;
  k.nfrq = 1;
  k.swept = 0;
  k.rkh = 1.0;
  k.iexk = 0;
  k.exc_type = 0;
  st.zload.load_count = 0;
  st.netcx.nnet = 0;
  st.fpat.nf_mode = -1;
  k.iptflg = -2;
  k.iptflq = -1;
  st.gnd.farmode = -1;
  st.gnd.zsurf = {1.0, 0.0};
  k.iped = 0;
  k.irngf = 0;
  st.yparm.cp_count = 0;
  st.yparm.cp_index = 0;
  k.llneg = 0;
  if (!ngfInUse(st)) {
    st.save.freq_mhz = kCvel;  // 299.8 as a single-precision value: a wavelength of 1 metre
    st.zload.ngf_loaded = 0;
    st.gnd.gndkind = 1;
    st.gnd.nradial = 0;
    st.gnd.gndmethod = 0;
  }
}

CardAction controlCard(State& st, const ControlCard& c) {
  const std::string& m = c.mnemonic;
  if (m == "FR") {
    cardFR(st, c);
  } else if (m == "LD") {
    cardLD(st, c);
  } else if (m == "GN") {
    cardGN(st, c);
  } else if (m == "EX") {
    cardEX(st, c);
  } else if (m == "NT") {
    cardNetwork(st, c, false);
  } else if (m == "TL") {
    cardNetwork(st, c, true);
  } else if (m == "PT") {
    cardPT(st, c);
  } else if (m == "PQ") {
    cardPQ(st, c);
  } else if (m == "XQ") {
    return cardXQ(st, c);
  } else if (m == "NE") {
    return cardNearField(st, c, false);
  } else if (m == "NH") {
    return cardNearField(st, c, true);
  } else if (m == "GD") {
    cardGD(st, c);
  } else if (m == "RP") {
    cardRP(st, c);
    return CardAction::execute;
  } else if (m == "KH") {
    cardKH(st, c);
  } else if (m == "EK") {
    cardEK(st, c);
  } else if (m == "NX") {
    return CardAction::nextStructure;
  } else if (m == "WG") {
    cardWG(st);
    return CardAction::execute;
  } else if (m == "CP") {
    cardCP(st, c);
  } else if (m == "PL") {
    cardPL(st, c);
  } else if (m == "EN") {
    return CardAction::endRun;
  } else {
    stopAtCard(st.listing(), "(///,10X,'FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION')");
  }
  return CardAction::next;
}

}  // namespace zav
