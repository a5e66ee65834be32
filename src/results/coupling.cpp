#include "results/coupling.hpp"

#include <cmath>

#include "geometry/tags.hpp"
#include "listing/stop.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

constexpr double kSmallCoupling = 0.009999999776482582;  // 0.01 (single)

// The segment of coupling entry k; a segment number beyond the structure
// (possible with tag 0, which names segments by number) stops the run.
int couplingSegment(State& st, int k) {
  const int s = isegno(st, st.yparm.cp_tag[k], st.yparm.cp_seg[k]);
  if (s > st.data.nseg) {
    stopWith(st.listing(), "(///,10X,'ERROR - COUPLING SEGMENT',I6,' OUTSIDE THE STRUCTURE')", s);
  }
  return s;
}

// The isolation table of the complete set: each pair as a two-port, its
// maximum available gain under a simultaneous conjugate match and the load
// and input impedances that realise it.
CouplingRecord isolationTable(State& st) {
  const Yparm& y = st.yparm;
  CouplingRecord r;
  r.freq_mhz = st.save.freq_mhz;
  const int npm1 = y.cp_count - 1;
  for (int i = 1; i <= npm1; ++i) {
    for (int j = i + 1; j <= y.cp_count; ++j) {
      CouplingPair& pair = r.pairs.emplace_back();
      pair.tag1 = y.cp_tag[i];
      pair.pos1 = y.cp_seg[i];
      pair.seg1 = isegno(st, pair.tag1, pair.pos1);
      pair.tag2 = y.cp_tag[j];
      pair.pos2 = y.cp_seg[j];
      pair.seg2 = isegno(st, pair.tag2, pair.pos2);
      const cx y11 = y.cp_y11[i];
      const cx y22 = y.cp_y11[j];
      const cx y12 = (y.cp_y12[(i - 1) * npm1 + j - 1] + y.cp_y12[(j - 1) * npm1 + i]) * 0.5;
      pair.y11 = y11;
      pair.y22 = y22;
      pair.y12 = y12;
      const cx p = y12 * y12;
      const double pm = std::abs(p);
      const double c = pm / (2.0 * y11.real() * y22.real() - p.real());
      pair.factor = c;
      if (c < 0.0 || c > 1.0) continue;
      double gmax;
      if (c < kSmallCoupling) {
        gmax = (c + 0.25 * c * c * c) * 0.5;
      } else {
        gmax = (1.0 - std::sqrt(1.0 - c * c)) / c;
      }
      const cx rho = gmax * std::conj(p) / pm;
      const cx q = (1.0 - rho) / (1.0 + rho);
      const cx yl = (q + 1.0) * y22.real() - y22;
      const cx zl = 1.0 / yl;
      const cx yin = y11 - p / (y22 + yl);
      const cx zin = 1.0 / yin;
      pair.valid = true;
      pair.max_coupling_db = db10(gmax);
      pair.load_impedance = zl;
      pair.input_impedance = zin;
    }
  }
  return r;
}

}  // namespace

void couple(State& st, std::span<const cx> cur, double wlam) {
  Yparm& y = st.yparm;
  const Vsorc& vs = st.vsorc;
  if (vs.naf != 1 || vs.ncsd != 0) return;
  // A complete set waits for a new CP card, which restarts it.
  if (y.cp_index >= y.cp_count) return;
  const int j = couplingSegment(st, y.cp_index + 1);
  if (vs.afseg[1] != j) return;
  ++y.cp_index;
  const cx v = vs.afvolt[1];
  y.cp_y11[y.cp_index] = wlam * cur[static_cast<std::size_t>(j)] / v;
  int l1 = (y.cp_index - 1) * (y.cp_count - 1);
  for (int k = 1; k <= y.cp_count; ++k) {
    if (k == y.cp_index) continue;
    const int l = couplingSegment(st, k);
    ++l1;
    y.cp_y12[l1] = wlam * cur[static_cast<std::size_t>(l)] / v;
  }
  if (y.cp_index < y.cp_count) return;
  st.reports.publish(&Report::coupling, isolationTable(st));
}

}  // namespace zav
