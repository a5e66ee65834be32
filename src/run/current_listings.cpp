/*
 * Writes the excitation and network parts of the listing from the shared run state. Neither
 * function is a pure printer: the first also hands back converted excitation arguments through its
 * array, and the second stores computed line lengths in the network data. Both leave early when
 * there is nothing to show.
 */
#include "run/current_listings.hpp"

#include <cmath>
#include <complex>

#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "report/listing_report.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

using cx = std::complex<double>;

// Line types of the network kinds 1 (NT), 2 (straight line), 3 (crossed
// line), each printed as a six-character and a two-character piece.
constexpr std::string_view kLineType6[] = {"      ", "STRAIG", "CROSSE"};
// Indexed together with kLineType6, so the two tables must stay in step: entry 1 joins to
// STRAIGHT, entry 2 to CROSSED.
constexpr std::string_view kLineType2[] = {"  ", "HT", "D "};

// The kind of a network for the passes of the network table: a crossed line
// counts as a line.
int passKind(int nettype) { return nettype == 3 ? 2 : nettype; }

}  // namespace

void excitationListing(State& st, std::array<double, 7>& a) {
  const Control& k = st.ctl;
  const int type = k.exc_type;
  if (type < 1 || type > 4) return;
  // A positive iptflg silences the heading and line of a plane wave, but a is still filled below;
  // a current source is listed regardless.
  if (k.iptflg <= 0 || type == 4) write(st.listing(), "(///,40X,'- - - EXCITATION - - -')");
  a[4] = k.xpr4 * kDegToRad;
  a[5] = k.xpr5 * kDegToRad;
  const double wl = st.data.wavlen;
  if (type == 4) {
    // Only a receives scaled values; the listing below takes the card's own metres and degrees
    // from k.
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
  // Each pass picks the kind for the following one, and 0 ends the loop. The limit of two is
  // needed because with mixed kinds the second pass leaves out the first kind again and would
  // select it once more.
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
      // Integer division matches types to the pass: with kind 2, types 2 and 3 both give 1 and
      // type 1 gives 0; with kind 1, only type 1 gives 1.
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
        // Positions are in wavelengths, so centres 0.25 apart at a wavelength of 4 m give 1 m.
        // Once stored, a positive length skips this step on later calls.
        n.netprm2[j] = std::sqrt(dx * dx + dy * dy + dz * dz) * d.wavlen;
      }
      // Types outside 1 to 3 fall back to the blank entry, which keeps the index inside both name
      // tables.
      const int name = t >= 1 && t <= 3 ? t - 1 : 0;
      write(st.listing(), "(4X,4(I5,1X),1P,6(3X,E11.4),3X,A6,A2)", d.itag[s1], s1, d.itag[s2], s2, n.netprm1[j],
            n.netprm2[j], n.netprm3[j], n.netprm4[j], n.netprm5[j], n.netprm6[j], kLineType6[name], kLineType2[name]);
    }
    kind = next;
  }
}

}  // namespace zav
