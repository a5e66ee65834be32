#include "results/coupling.hpp"

#include <cmath>

#include "geometry/tags.hpp"
#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

using cx = std::complex<double>;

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

void isolationTable(State& st) {
  Yparm& y = st.yparm;
  write(
      st.listing(),
      "(///,36X,26H- - - ISOLATION DATA - - -,//,6X,24H- - COUPLING BETWEEN - -,8X,7HMAXIMUM,15X,32H- - - FOR MAXIMUM COUPLING - - -,/,12X,4HSEG.,14X,4HSEG.,3X,8HCOUPLING,4X,25HLOAD IMPEDANCE (2ND SEG.),7X,15HINPUT IMPEDANCE,/,2X,8HTAG/SEG.,3X,3HNO.,4X,8HTAG/SEG.,3X,3HNO.,6X,4H(DB),8X,4HREAL,9X,5HIMAG.,9X,4HREAL,9X,5HIMAG.)");
  const int npm1 = y.cp_count - 1;
  for (int i = 1; i <= npm1; ++i) {
    const int itt1 = y.cp_tag[i];
    const int its1 = y.cp_seg[i];
    const int isg1 = isegno(st, itt1, its1);
    for (int j = i + 1; j <= y.cp_count; ++j) {
      const int itt2 = y.cp_tag[j];
      const int its2 = y.cp_seg[j];
      const int isg2 = isegno(st, itt2, its2);
      const cx y11 = y.cp_y11[i];
      const cx y22 = y.cp_y11[j];
      const cx y12 = (y.cp_y12[(i - 1) * npm1 + j - 1] + y.cp_y12[(j - 1) * npm1 + i]) * 0.5;
      const cx p = y12 * y12;
      const double pm = std::abs(p);
      const double c = pm / (2.0 * y11.real() * y22.real() - p.real());
      if (c < 0.0 || c > 1.0) {
        write(st.listing(), "(2(1X,I4,1X,I4,1X,I5,2X),45H**ERROR** COUPLING IS NOT BETWEEN 0 AND 1. (=,1P,E12.5,1H))",
              itt1, its1, isg1, itt2, its2, isg2, c);
        continue;
      }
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
      const double dbc = db10(gmax);
      write(st.listing(), "(2(1X,I4,1X,I4,1X,I5,2X),F9.3,2X,1P,2(2X,E12.5,1X,E12.5))", itt1, its1, isg1, itt2, its2,
            isg2, dbc, zl, zin);
    }
  }
}

}  // namespace

void couple(State& st, std::span<const std::complex<double>> cur, double wlam) {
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
  isolationTable(st);
}

}  // namespace zav
