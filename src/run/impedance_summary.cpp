#include "run/impedance_summary.hpp"

#include <cmath>
#include <complex>

#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "report/listing_report.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

void storeImpedance(State& st) {
  Control& k = st.ctl;
  Summary& s = st.summary;
  const int mhz = st.seq.mhz;
  if (mhz > kMaxSummaryRows) return;
  const std::complex<double> z = st.netcx.zinput;
  s.zsum_re[mhz] = z.real();
  s.zsum_im[mhz] = z.imag();
  s.zsum_mag[mhz] = std::abs(z);
  s.zsum_ph[mhz] = cang(z);
  if (k.iped != 2 && s.zsum_mag[mhz] > k.zpnorm) k.zpnorm = s.zsum_mag[mhz];
}

SummaryTable summaryTable(const State& st) {
  const Control& k = st.ctl;
  const Vsorc& vs = st.vsorc;
  SummaryTable t;
  t.iseg = vs.ncsd > 0 ? vs.csdseg[vs.ncsd] : vs.afseg[vs.naf];
  t.zpnorm = k.zpnorm;
  t.nfrq = k.nfrq;
  t.ifrq = k.ifrq;
  t.delfrq = k.delfrq;
  t.freq_mhz = st.save.freq_mhz;
  t.rows = st.summary;
  return t;
}

void impedanceSummary(State& st) { writeImpedanceSummary(st.listing(), summaryTable(st)); }

void writeImpedanceSummary(Sink& out, const SummaryTable& t) {
  const Summary& s = t.rows;
  write(
      out,
      "(///,36X,32H- - - INPUT IMPEDANCE DATA - - -,/   ,45X,18HSOURCE SEGMENT NO.,I4,/  ,45X,21HNORMALIZATION FACTOR=,1P,E12.5,//  ,7X,5HFREQ.,13X,34H-  -  UNNORMALIZED IMPEDANCE  -  -,21X,   32H-  -  NORMALIZED IMPEDANCE  -  -,/    ,19X,10HRESISTANCE,4X,9HREACTANCE,6X,9HMAGNITUDE,4X,5HPHASE,7X,10HRESISTANCE,4X,9HREACTANCE,6X,  9HMAGNITUDE,4X,5HPHASE,/    ,8X,3HMHZ,11X,4HOHMS,10X,4HOHMS,11X,  4HOHMS,5X,7HDEGREES,47X,7HDEGREES,/)",
      t.iseg, t.zpnorm);
  int rows = t.nfrq;
  if (rows > kMaxSummaryRows) {
    rows = kMaxSummaryRows;
    write(out, "(///,4X,62HSTORAGE FOR IMPEDANCE NORMALIZATION TOO SMALL, ARRAY TRUNCATED)");
  }
  const double fmhz = t.freq_mhz;
  double f;
  if (t.ifrq == 1) {
    f = fmhz / std::pow(t.delfrq, t.nfrq - 1);
  } else {
    f = fmhz - (t.nfrq - 1) * t.delfrq;
  }
  for (int i = 1; i <= rows; ++i) {
    write(out, "(3X,F9.3,2X,1P,2(2X,E12.5),3X,E12.5,2X,0P,F7.2,2X,1P,2(2X,  E12.5),3X,E12.5,2X,0P,F7.2)", f,
          s.zsum_re[i], s.zsum_im[i], s.zsum_mag[i], s.zsum_ph[i], s.zsum_re[i] / t.zpnorm, s.zsum_im[i] / t.zpnorm,
          s.zsum_mag[i] / t.zpnorm, s.zsum_ph[i]);
    if (t.ifrq == 1) {
      f = f * t.delfrq;
    } else {
      f = f + t.delfrq;
    }
  }
}

void receivingPattern(State& st) {
  Control& k = st.ctl;
  const Sequence& q = st.seq;
  // Counts from the card may be large: the product is formed wide.
  const long long directions = static_cast<long long>(k.nthi) * k.nphi;
  int n = directions > kMaxRcvPattern ? kMaxRcvPattern : static_cast<int>(directions);
  if (directions > kMaxRcvPattern) {
    write(st.listing(), "(///,4X,'RECEIVING PATTERN STORAGE TOO SMALL,ARRAY TRUNCA','TED')");
  }
  double factor = q.rcvmag[1];
  for (int i = 2; i <= n; ++i) {
    if (q.rcvmag[i] > factor) factor = q.rcvmag[i];
  }
  // No current in any direction: nothing to normalize by.
  if (!(factor > 0.0)) {
    stopWith(
        st.listing(),
        "(///,10X,'ERROR - THE RECEIVED CURRENT IS ZERO IN EVERY DIRECTION - NO NORMALIZED',' RECEIVING PATTERN')");
  }
  write(
      st.listing(),
      "(///,32X,'- - - NORMALIZED RECEIVING PATTERN - - -',/,41X, 'NORMALIZATION FACTOR=',1P,E11.4,/,41X,'ETA=',0P,F7.2,' DEGREES', /,41X,'TYPE -',A6,/,41X,'AXIAL RATIO=',F6.3,/,41X,'SEGMENT NO.=', I5,//,21X,'THETA',6X,'PHI',9X,'-  PATTERN  -',/,21X,'(DEG)',5X,   '(DEG)',8X,'DB',8X,'MAGNITUDE',/)",
      factor, k.xpr3, polarizationName(k.exc_type), k.src_moment, q.isave);
  for (int j = 1; j <= k.nphi; ++j) {
    // Rows past the last stored value list nothing; phi returns to phiss
    // after them all the same, so the walk stops at the first such row.
    if (static_cast<long long>(j - 1) * k.nthi + 1 > n) break;
    for (int i = 1; i <= k.nthi; ++i) {
      const long long m = static_cast<long long>(j - 1) * k.nthi + i;
      if (m > n) break;
      const double v = q.rcvmag[static_cast<int>(m)] / factor;
      write(st.listing(), "(20X,2(F7.2,3X),1X,F7.2,4X,1P,E11.4)", k.xpr1, k.xpr2, db20(v), v);
      k.xpr1 = k.xpr1 + k.xpr4;
    }
    k.xpr1 = k.thetis;
    k.xpr2 = k.xpr2 + k.xpr5;
  }
  k.xpr2 = k.phiss;
}

}  // namespace zav
