#include "run/impedance_summary.hpp"

#include <cmath>
#include <complex>

#include "listing/stop.hpp"
#include "results/currents.hpp"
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

void impedanceSummary(State& st) {
  const Control& k = st.ctl;
  const Vsorc& vs = st.vsorc;
  const Summary& s = st.summary;
  ImpedanceSummaryRecord r;
  r.source_seg = vs.ncsd > 0 ? vs.csdseg[vs.ncsd] : vs.afseg[vs.naf];
  r.normalization = k.zpnorm;
  int rows = k.nfrq;
  if (rows > kMaxSummaryRows) {
    rows = kMaxSummaryRows;
    r.truncated = true;
  }
  const double fmhz = st.save.freq_mhz;
  double f;
  if (k.ifrq == 1) {
    f = fmhz / std::pow(k.delfrq, k.nfrq - 1);
  } else {
    f = fmhz - (k.nfrq - 1) * k.delfrq;
  }
  for (int i = 1; i <= rows; ++i) {
    ImpedanceRow row;
    row.freq_mhz = f;
    row.resistance = s.zsum_re[i];
    row.reactance = s.zsum_im[i];
    row.magnitude = s.zsum_mag[i];
    row.phase = s.zsum_ph[i];
    row.norm_resistance = s.zsum_re[i] / k.zpnorm;
    row.norm_reactance = s.zsum_im[i] / k.zpnorm;
    row.norm_magnitude = s.zsum_mag[i] / k.zpnorm;
    r.rows.push_back(row);
    if (k.ifrq == 1) {
      f = f * k.delfrq;
    } else {
      f = f + k.delfrq;
    }
  }
  st.reports.publish(&Report::impedanceSummary, r);
}

void receivingPattern(State& st) {
  Control& k = st.ctl;
  const Sequence& q = st.seq;
  ReceivingPatternRecord r;
  r.freq_mhz = st.save.freq_mhz;
  r.incidence = incidenceOf(k);
  r.seg = q.isave;
  // Counts from the card may be large: the product is formed wide.
  const long long directions = static_cast<long long>(k.nthi) * k.nphi;
  int n = directions > kMaxRcvPattern ? kMaxRcvPattern : static_cast<int>(directions);
  r.truncated = directions > kMaxRcvPattern;
  double factor = q.rcvmag[1];
  for (int i = 2; i <= n; ++i) {
    if (q.rcvmag[i] > factor) factor = q.rcvmag[i];
  }
  // No current in any direction: nothing to normalize by.
  if (!(factor > 0.0)) {
    st.reports.publish(&Report::receivingPattern, r);
    stopWith(
        st.listing(),
        "(///,10X,'ERROR - THE RECEIVED CURRENT IS ZERO IN EVERY DIRECTION - NO NORMALIZED',' RECEIVING PATTERN')");
  }
  r.factor = factor;
  for (int j = 1; j <= k.nphi; ++j) {
    // Rows past the last stored value list nothing; phi returns to phiss
    // after them all the same, so the walk stops at the first such row.
    if (static_cast<long long>(j - 1) * k.nthi + 1 > n) break;
    for (int i = 1; i <= k.nthi; ++i) {
      const long long m = static_cast<long long>(j - 1) * k.nthi + i;
      if (m > n) break;
      const double v = q.rcvmag[static_cast<int>(m)] / factor;
      r.rows.push_back(ReceivingRow{k.xpr1, k.xpr2, db20(v), v});
      k.xpr1 = k.xpr1 + k.xpr4;
    }
    k.xpr1 = k.thetis;
    k.xpr2 = k.xpr2 + k.xpr5;
  }
  k.xpr2 = k.phiss;
  st.reports.publish(&Report::receivingPattern, r);
}

}  // namespace zav
