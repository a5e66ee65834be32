#include "run/current_listings.hpp"

#include <cmath>
#include <complex>

#include "listing/plot_records.hpp"
#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

using cx = std::complex<double>;

// Line types of the network kinds 1 (NT), 2 (straight line), 3 (crossed
// line), each printed as a six-character and a two-character piece.
constexpr std::string_view kLineType6[] = {"      ", "STRAIG", "CROSSE"};
constexpr std::string_view kLineType2[] = {"  ", "HT", "D "};

// One line of the current or charge table: segment, tag, centre and length
// (wavelengths), the complex value, its magnitude and phase (degrees).
void segmentLine(State& st, int i, cx v, double mag, double ph) {
  const Data& d = st.data;
  write(st.listing(), "(1X,2I5,3F9.4,F9.5,1X,1P,3E12.4,0P,F9.3)", i, d.itag[i], d.posx[i], d.posy[i], d.posz[i],
        d.seglen[i], v, mag, ph);
}

// The kind of a network for the passes of the network table: a crossed line
// counts as a line.
int passKind(int nettype) { return nettype == 3 ? 2 : nettype; }

}  // namespace

std::string_view polarizationName(int type) {
  switch (type) {
    case 1:
      return "LINEAR";
    case 2:
      return "RIGHT ";
    case 3:
      return "LEFT  ";
    default:
      return "      ";
  }
}

void excitationListing(State& st, std::array<double, 7>& a) {
  const Control& k = st.ctl;
  const int type = k.exc_type;
  if (type < 1 || type > 4) return;
  if (k.iptflg <= 0 || type == 4) write(st.listing(), "(///,40X,'- - - EXCITATION - - -')");
  a[4] = k.xpr4 * kDegToRad;
  a[5] = k.xpr5 * kDegToRad;
  const double wl = st.data.wavlen;
  if (type == 4) {
    a[1] = k.xpr1 / wl;
    a[2] = k.xpr2 / wl;
    a[3] = k.xpr3 / wl;
    a[6] = k.src_moment / (wl * wl);
    write(
        st.listing(),
        "(/,31X,'POSITION (METERS)',14X,'ORIENTATION (DEG)=',/,28X, 'X',12X,'Y',12X,'Z',10X,'ALPHA',5X,'BETA',4X,'DIPOLE MOMENT',//    ,4X,'CURRENT SOURCE',1X,3(3X,F10.5),1X,2(3X,F7.2),4X,F8.3)",
        k.xpr1, k.xpr2, k.xpr3, k.xpr4, k.xpr5, k.src_moment);
    return;
  }
  a[1] = k.xpr1 * kDegToRad;
  a[2] = k.xpr2 * kDegToRad;
  a[3] = k.xpr3 * kDegToRad;
  a[6] = k.src_moment;
  if (k.iptflg <= 0) {
    write(
        st.listing(),
        "(/,4X,'PLANE WAVE',4X,'THETA=',F7.2,' DEG,  PHI=',F7.2,    ' DEG,  ETA=',F7.2,' DEG,  TYPE -',A6,'=  AXIAL RATIO=',F6.3)",
        k.xpr1, k.xpr2, k.xpr3, polarizationName(type), k.src_moment);
  }
}

void networkListing(State& st) {
  Netcx& n = st.netcx;
  const Data& d = st.data;
  if (n.nnet <= 0) return;
  write(st.listing(), "(///,44X,'- - - NETWORK DATA - - -')");
  int kind = passKind(n.nettype[1]);
  for (int pass = 1; pass <= 2 && kind != 0; ++pass) {
    if (kind == 2) {
      write(
          st.listing(),
          "(/,6X,'- FROM -    - TO -',11X,'TRANSMISSION LINE',15X,    '-  -  SHUNT ADMITTANCES (MHOS)  -  -',14X,'LINE',/,6X,'TAG  SEG.','   TAG  SEG.',6X,'IMPEDANCE',6X,'LENGTH',12X,'- END ONE -',17X, '- END TWO -',12X,'TYPE',/,6X,'NO.   NO.   NO.   NO.',9X,'OHMS',  8X,'METERS',9X,'REAL',10X,'IMAG.',9X,'REAL',10X,'IMAG.')");
    } else {
      write(
          st.listing(),
          "(/,6X,'- FROM -',4X,'- TO -',26X,'-  -  ADMITTANCE MATRIX',' ELEMENTS (MHOS)  -  -',/,6X,'TAG  SEG.   TAG  SEG.',13X,'(ON',  'E,ONE)',19X,'(ONE,TWO)',19X,'(TWO,TWO)',/ ,6X,'NO.   NO.   NO',  '.   NO.',8X,'REAL',10X,'IMAG.',9X,'REAL',10X,'IMAG.',9X,'REAL',   10X,'IMAG.')");
    }
    int next = 0;  // kind of the last network this pass leaves out
    for (int j = 1; j <= n.nnet; ++j) {
      const int t = n.nettype[j];
      if (t / kind != 1) {
        next = passKind(t);
        continue;
      }
      const int s1 = n.netseg1[j], s2 = n.netseg2[j];
      if (t >= 2 && n.netprm2[j] <= 0.0) {
        // A line of no given length spans the distance between the centres
        // of its port segments.
        const double dx = d.posx[s2] - d.posx[s1];
        const double dy = d.posy[s2] - d.posy[s1];
        const double dz = d.posz[s2] - d.posz[s1];
        n.netprm2[j] = std::sqrt(dx * dx + dy * dy + dz * dz) * d.wavlen;
      }
      const int name = t >= 1 && t <= 3 ? t - 1 : 0;
      write(st.listing(), "(4X,4(I5,1X),1P,6(3X,E11.4),3X,A6,A2)", d.itag[s1], s1, d.itag[s2], s2, n.netprm1[j],
            n.netprm2[j], n.netprm3[j], n.netprm4[j], n.netprm5[j], n.netprm6[j], kLineType6[name], kLineType2[name]);
    }
    kind = next;
  }
}

void currentListing(State& st) {
  const Control& k = st.ctl;
  const Data& d = st.data;
  const Zload& z = st.zload;
  Sequence& q = st.seq;
  Fpat& fp = st.fpat;
  // The loss sum starts from zero also without segments (patches only):
  // there is nothing to lose then, and the power budget and the pattern
  // read it.
  fp.pwr_loss = 0.0;
  if (d.nseg <= 0) return;

  if (k.iptflg != -1) {
    if (k.iptflg <= 0) {
      write(st.listing(), "(///,29X,'- - - CURRENTS AND LOCATION - - -',//,33X,       'DISTANCES IN WAVELENGTHS')");
      write(
          st.listing(),
          "(  //,2X,'SEG.',2X,'TAG',4X,'COORD. OF SEG. CENTER',5X,     'SEG.',12X,'- - - CURRENT (AMPS) - - -',/,2X,'NO.',3X,'NO.',      5X,'X',8X,'Y',8X,'Z',6X,'LENGTH',5X,'REAL',8X,'IMAG.',7X,'MAG.',  8X,'PHASE')");
    } else if ((k.iptflg == 1 || k.iptflg == 2) && q.inc == 1) {
      write(
          st.listing(),
          "(///,33X,'- - - RECEIVING PATTERN PARAMETERS - - -',/,43X, 'ETA=',F7.2,' DEGREES',/,43X,'TYPE -',A6,/,43X,'AXIAL RATIO=',     F6.3,//,11X,'THETA',6X,'PHI',10X,'-  CURRENT  -',9X,'SEG',/,     11X,'(DEG)',5X,'(DEG)',7X,'MAGNITUDE',4X,'PHASE',6X,'NO.',/)",
          k.xpr3, polarizationName(k.exc_type), k.src_moment);
    }
  }

  const bool loaded = z.load_count != 0 || z.ngf_loaded != 0;
  const int jump = k.iptflg + 1;
  int count = 0;  // position among the segments of tag iptag
  for (int i = 1; i <= d.nseg; ++i) {
    const cx curi = d.wavlen * st.crnt.cvec[static_cast<std::size_t>(i)];
    const double cmag = std::abs(curi);
    const double ph = cang(curi);
    const double zr = z.seg_load_z[i].real();
    if (loaded && std::abs(zr) >= 1.0e-20) {
      fp.pwr_loss = fp.pwr_loss + zr * 0.5 * d.seglen[i] * cmag * cmag;
    }
    // A current line for every segment (PT -2) or for the selected ones
    // (PT 0); the other modes print receiving-pattern lines or nothing.
    bool currentLine = jump < 0;
    if (!currentLine) {
      if (jump == 0) continue;
      if (k.iptag != 0 && d.itag[i] != k.iptag) continue;
      ++count;
      if (count < k.iptagf || count > k.iptagt) continue;
      currentLine = k.iptflg == 0;
    }
    if (currentLine) {
      segmentLine(st, i, curi, cmag, ph);
      currentPlotRecord(st, curi, cmag, ph);
      continue;
    }
    if (k.iptflg >= 2 && q.inc <= kMaxRcvPattern) {
      q.rcvmag[q.inc] = cmag;
      q.isave = i;
    }
    if (k.iptflg != 3) {
      write(st.listing(), "(10X,2(F7.2,3X),1X,1P,E11.4,3X,0P,F7.2,4X,I5)", k.xpr1, k.xpr2, cmag, ph, i);
    }
  }
}

void chargeListing(State& st) {
  const Control& k = st.ctl;
  const Data& d = st.data;
  const Crnt& c = st.crnt;
  if (d.nseg <= 0 || k.iptflq == -1) return;
  write(
      st.listing(),
      "(///,34X,28H- - - CHARGE DENSITIES - - -,//,36X,             24HDISTANCES IN WAVELENGTHS,///,2X,4HSEG.,2X,3HTAG,4X,            21HCOORD. OF SEG. CENTER,5X,4HSEG.,10X,                           31HCHARGE DENSITY (COULOMBS/METER),/,2X,3HNO.,3X,3HNO.,5X,1HX,8X, 1HY,8X,1HZ,6X,6HLENGTH,5X,4HREAL,8X,5HIMAG.,7X,4HMAG.,8X,5HPHASE)");
  const double scale = 1.0e-6 / st.save.freq_mhz;
  int count = 0;  // position among the segments of tag iptaq
  for (int i = 1; i <= d.nseg; ++i) {
    if (k.iptflq != -2) {
      if (k.iptaq != 0 && d.itag[i] != k.iptaq) continue;
      ++count;
      if (count < k.iptaqf || count > k.iptaqt) continue;
    }
    const cx qd = scale * cx(-c.cb_im[i], c.cb_re[i]);
    segmentLine(st, i, qd, std::abs(qd), cang(qd));
  }
}

void patchCurrentListing(State& st) {
  Data& d = st.data;
  if (d.npat <= 0) return;
  write(
      st.listing(),
      "(   ////,41X,38H- - - - SURFACE PATCH CURRENTS - - - -,//,   50X,23HDISTANCE IN WAVELENGTHS,/,50X,21HCURRENT IN AMPS/METER,    //,28X,26H- - SURFACE COMPONENTS - -,19X,34H- - - RECTANGULAR COMPONENTS - - -,/,6X,12HPATCH CENTER,6X,16HTANGENT VECTOR 1,3X,     16HTANGENT VECTOR 2,11X,1HX,19X,1HY,19X,1HZ,/,5X,1HX,6X,1HY,6X,   1HZ,5X,4HMAG.,7X,5HPHASE,3X,4HMAG.,7X,5HPHASE,3(4X,4HREAL,6X,      6HIMAG. ))");
  const auto& v = st.crnt.cvec;
  for (int p = 1; p <= d.npat; ++p) {
    const int s = d.patchSlot(p);
    const auto at = static_cast<std::size_t>(d.nseg + 3 * p);
    const cx ex = v[at - 2], ey = v[at - 1], ez = v[at];
    const cx e1 = ex * d.tan1x(s) + ey * d.tan1y(s) + ez * d.tan1z(s);
    const cx e2 = ex * d.tan2x[s] + ey * d.tan2y[s] + ez * d.tan2z[s];
    write(st.listing(), "(1X,I4,/,1X,3F7.3,2(1P,E11.4,0P,F8.2),1P,6E10.2)", p, d.posx[s], d.posy[s], d.posz[s],
          std::abs(e1), cang(e1), std::abs(e2), cang(e2), ex, ey, ez);
    patchPlotRecord(st, ex, ey, ez);
  }
}

void powerBudget(State& st) {
  const int type = st.ctl.exc_type;
  if (type != 0 && type != 5) return;
  const Netcx& n = st.netcx;
  const double ploss = st.fpat.pwr_loss;
  // Sources that cancel (or underflow) put no power in: the efficiency
  // would be zero divided by zero.
  if (n.pinput == 0.0) {
    stopWith(st.listing(), "(///,10X,'ERROR - INPUT POWER IS ZERO - THE VOLTAGE SOURCES DRIVE NO CURRENT')");
  }
  const double prad = n.pinput - n.pnetloss - ploss;
  const double eff = prad * 100.0 / n.pinput;
  write(
      st.listing(),
      "(///,40X,'- - - POWER BUDGET - - -',//,43X,'INPUT POWER   =',1P,E11.4,' WATTS',/ ,43X,'RADIATED POWER=',E11.4,' WATTS',      /,43X,'STRUCTURE LOSS=',E11.4,' WATTS',/,43X,'NETWORK LOSS  =',   E11.4,' WATTS',/,43X,'EFFICIENCY    =',0P,F7.2,' PERCENT')",
      n.pinput, prad, ploss, n.pnetloss, eff);
}

}  // namespace zav
