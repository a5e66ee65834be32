/*
 * Collects results while the solution loops run and turns them into report records when a loop
 * ends. For impedance, one row is stored per frequency, then the state is copied into a table and
 * the table becomes a record; publishing and direct listing share that last step, so their numbers
 * agree. The receiving pattern goes straight from the stored magnitudes to its record. Stored rows
 * count from 1.
 */
#include "run/impedance_summary.hpp"

#include <cmath>
#include <complex>

#include "listing/stop.hpp"
#include "report/listing_report.hpp"
#include "results/currents.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

void storeImpedance(State& st) {
  Control& k = st.ctl;
  Summary& s = st.summary;
  const int mhz = st.seq.mhz;
  // Leaving here also keeps the dropped frequencies out of zpnorm, so the maximum covers just the
  // rows that can be listed.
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
  // Takes the last csdseg entry if there is one, otherwise the last afseg entry.
  t.iseg = vs.ncsd > 0 ? vs.csdseg[vs.ncsd] : vs.afseg[vs.naf];
  t.zpnorm = k.zpnorm;
  t.nfrq = k.nfrq;
  t.ifrq = k.ifrq;
  t.delfrq = k.delfrq;
  t.freq_mhz = st.save.freq_mhz;
  t.rows = st.summary;
  return t;
}

ImpedanceSummaryRecord summaryRecord(const SummaryTable& t) {
  const Summary& s = t.rows;
  ImpedanceSummaryRecord r;
  r.source_seg = t.iseg;
  r.normalization = t.zpnorm;
  int rows = t.nfrq;
  if (rows > kMaxSummaryRows) {
    rows = kMaxSummaryRows;
    r.truncated = true;
  }
  const double fmhz = t.freq_mhz;
  double f;
  // Steps back by the full nfrq, not the clipped row count, so a truncated table still starts at
  // the first frequency. With nfrq 3 and a last frequency of 40, a factor of 2 gives 10, 20, 40
  // and an additive step of 5 gives 30, 35, 40.
  if (t.ifrq == 1) {
    f = fmhz / std::pow(t.delfrq, t.nfrq - 1);
  } else {
    f = fmhz - (t.nfrq - 1) * t.delfrq;
  }
  for (int i = 1; i <= rows; ++i) {
    ImpedanceRow row;
    row.freq_mhz = f;
    row.resistance = s.zsum_re[i];
    row.reactance = s.zsum_im[i];
    row.magnitude = s.zsum_mag[i];
    row.phase = s.zsum_ph[i];
    row.norm_resistance = s.zsum_re[i] / t.zpnorm;
    row.norm_reactance = s.zsum_im[i] / t.zpnorm;
    row.norm_magnitude = s.zsum_mag[i] / t.zpnorm;
    r.rows.push_back(row);
    if (t.ifrq == 1) {
      f = f * t.delfrq;
    } else {
      f = f + t.delfrq;
    }
  }
  return r;
}

void impedanceSummary(State& st) { st.reports.publish(&Report::impedanceSummary, summaryRecord(summaryTable(st))); }

void writeImpedanceSummary(Sink& out, const SummaryTable& t) { listImpedanceSummary(out, summaryRecord(t)); }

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
    // Published without rows before the stop. The negated test above also catches a NaN in the
    // first magnitude.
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
      // With nthi 90 and n 200, the third phi row starts at 181 and ends after 20 values.
      const long long m = static_cast<long long>(j - 1) * k.nthi + i;
      if (m > n) break;
      const double v = q.rcvmag[static_cast<int>(m)] / factor;
      r.rows.push_back(ReceivingRow{k.xpr1, k.xpr2, db20(v), v});
      k.xpr1 = k.xpr1 + k.xpr4;
    }
    // Runs after a row cut short too, so theta is back at its start on leaving.
    k.xpr1 = k.thetis;
    k.xpr2 = k.xpr2 + k.xpr5;
  }
  k.xpr2 = k.phiss;
  st.reports.publish(&Report::receivingPattern, r);
}

}  // namespace zav
