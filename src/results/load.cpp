#include "results/load.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string_view>

#include "listing/stop.hpp"
#include "results/zint.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// Angular frequency times wavelength: 2 pi times 299.8e6 m/s.
constexpr double kOmegaLambda = 1883698955.0;
// Values at or below this magnitude drop the terms that divide by them.
constexpr double kTiny = 1.0e-20;
// Impedance per unit length (ohms per wavelength) that a card of type
// 0..5 with reals f1, f2, f3 puts on a segment of length len and radius rad
// (wavelengths); wavlen in metres, omega = kOmegaLambda / wavlen.
//   0 series R L C:          (R + j w L + 1 / (j w C)) / len
//   1 parallel R L C:        1 / (len (1/R + 1/(j w L) + j w C))
//   2 series per metre:      R wavlen + j W L + 1 / (j W C len^2),   W = kOmegaLambda
//   3 parallel per metre:    1 / (1/(R wavlen) + 1/(j W L) + j W C len^2)
//   4 fixed impedance:       (f1 + j f2) / len
//   5 wire conductivity f1:  zint(f1 wavlen, rad)
// A term dividing by f1, f2 or f3 is left out when that value is at most
// kTiny in magnitude; the other terms are always present.
cx loadImpedance(int type, double f1, double f2, double f3, double len, double rad, double wavlen) {
  const double omega = kOmegaLambda / wavlen;
  cx z;
  switch (type) {
    case 0:
      z = f1 + cx(0.0, omega * f2);
      if (std::abs(f3) > kTiny) z += 1.0 / cx(0.0, omega * f3);
      return z / len;
    case 1: {
      cx y;
      if (std::abs(f1) > kTiny) y += 1.0 / f1;
      if (std::abs(f2) > kTiny) y += 1.0 / cx(0.0, omega * f2);
      y += cx(0.0, omega * f3);
      return 1.0 / (len * y);
    }
    case 2:
      z = f1 * wavlen + cx(0.0, kOmegaLambda * f2);
      if (std::abs(f3) > kTiny) z += 1.0 / cx(0.0, kOmegaLambda * f3 * (len * len));
      return z;
    case 3: {
      cx y;
      if (std::abs(f1) > kTiny) y += 1.0 / (f1 * wavlen);
      if (std::abs(f2) > kTiny) y += 1.0 / cx(0.0, kOmegaLambda * f2);
      y += cx(0.0, kOmegaLambda * f3 * (len * len));
      return 1.0 / y;
    }
    case 4:
      return cx(f1, f2) / len;
    default:
      return zint(f1 * wavlen, rad);
  }
}

}  // namespace

void load(State& st, LoadingRecord& r, const Arr1<int, kMaxLoads>& ldtyp, const Arr1<int, kMaxLoads>& ldtag,
          const Arr1<int, kMaxLoads>& ldtagf, const Arr1<int, kMaxLoads>& ldtagt, const Arr1<double, kMaxLoads>& zlr,
          const Arr1<double, kMaxLoads>& zli, const Arr1<double, kMaxLoads>& zlc) {
  Data& d = st.data;
  Zload& z = st.zload;
  r.loading = 0;
  // An error at a card hands the table of the cards before it to the
  // reports first.
  auto stop = [&st, &r](std::string_view layout, const auto&... a) {
    st.reports.publish(&Report::loading, r);
    stopWith(st.listing(), layout, a...);
  };
  for (int i = d.isegnew; i <= d.nseg; ++i) z.seg_load_z[i] = 0.0;
  z.iwarn = 0;

  for (z.istep = 1; z.istep <= z.load_count; ++z.istep) {
    const int k = z.istep;
    const int type = ldtyp[k];
    // Types below 0 have no meaning either (LD -1 only clears a set when
    // it opens one); they are refused like those above 5.
    if (type > 5 || type < 0) {
      stop("(/,10X,46HIMPROPER LOAD TYPE CHOOSEN, REQUESTED TYPE IS ,I3)", type);
    }
    z.jump = type + 1;
    const int tag = ldtag[k];
    const int first = ldtagf[k];
    const int last = ldtagt[k];
    z.ichk = 0;
    z.l1 = d.isegnew;
    z.l2 = d.nseg;
    if (tag == 0 && (first != 0 || last != 0)) {
      // Absolute segment numbers; this also refuses first <= 0.
      z.l1 = first;
      z.l2 = last;
      if (d.nsegngf >= first) {
        stop("(63H ERROR - LOADING MAY NOT BE ADDED TO SEGMENTS IN N.G.F. SECTION)");
      }
    }
    // Segment numbers beyond nseg name no segment and are passed over.
    const int l2 = std::min(z.l2, d.nseg);
    int count = 0;  // position among the segments of the tag
    for (int i = z.l1; i <= l2; ++i) {
      if (tag != 0) {
        if (d.itag[i] != tag) continue;
        if (first != 0) {
          ++count;
          if (count < first || count > last) continue;
        }
      }
      z.zt = loadImpedance(type, zlr[k], zli[k], zlc[k], d.seglen[i], d.segrad[i], d.wavlen);
      // A parallel circuit of no element, a wire of zero or negative
      // conductivity: no finite impedance, and the matrix would hold
      // infinities. An impedance whose square overflows (a resistance of
      // 1E160 ohms, a conductivity of 1E-160) cannot be factored either:
      // the solution would be NaN.
      if (!std::isfinite(std::norm(z.zt))) {
        stop(
            "(/,10X,'LOADING DATA CARD ERROR, LOAD NO.',I5,' OF TYPE',I2,' GIVES NO FINITE IMPEDANCE ON SEGMENT',I6,/,10X,'(LD CARD VALUES',1P,3E13.5,')')",
            k, type, i, zlr[k], zli[k], zlc[k]);
      }
      const cx old = z.seg_load_z[i];
      if (std::abs(old.real()) + std::abs(old.imag()) > kTiny) z.iwarn = 1;
      z.seg_load_z[i] = old + z.zt;
      z.ichk = 1;
    }
    if (z.ichk == 0) {
      stop("(/,10X,50HLOADING DATA CARD ERROR, NO SEGMENT HAS AN ITAG = ,I5)", tag);
    }
    LoadRow& row = r.rows.emplace_back();
    row.type = type;
    row.tag = tag;
    row.first = first;
    row.last = last;
    if (type <= 3) {
      row.resistance = zlr[k];
      row.inductance = zli[k];
      row.capacitance = zlc[k];
    } else if (type == 4) {
      row.impedance = cx(zlr[k], zli[k]);
    } else {
      row.conductivity = zlr[k];
    }
  }
  r.loaded_twice = z.iwarn != 0;

  // A symmetric structure is loaded through its first cell: the other cells
  // get copies, replacing anything placed on them.
  // These are the cells the geometry built, also when the solution does not
  // use them (a ground screen the structure is not centred on): the deck
  // means the same loads in every environment.
  const int cell = st.seq.symsaved != 0 ? st.seq.built_nsegcell : d.nsegcell;
  if (d.nsegngf + 2 * d.npatngf != 0 || cell <= 0) return;
  const int ncell = d.nseg / cell;
  for (int m = 1; m < ncell; ++m) {
    for (int i = 1; i <= cell; ++i) z.seg_load_z[i + m * cell] = z.seg_load_z[i];
  }
}

}  // namespace zav
