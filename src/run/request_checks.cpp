#include "run/request_checks.hpp"

#include <algorithm>
#include <cmath>
#include <complex>

#include "ground/ground.hpp"
#include "run/model_notes.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// The ground wave of RP 1 uses the surface-impedance approximation. Against
// the Sommerfeld integral its error over a ground of complex relative
// permittivity eps is close to 6.3 / |eps| dB at 5 to 100 wavelengths
// (1.0 to 1.4 dB at |eps| 4.4, 0.25 to 0.41 dB at |eps| 15.8, 0.04 dB over
// sea water): below |eps| 13 it passes about 0.5 dB.
constexpr double kGroundWaveEps = 13.0;

void executionAfterSweep(State& st) {
  const Control& k = st.ctl;
  if (k.swept <= 1 || k.nfrq != 1) return;
  NoteKind n(st, "execution_after_sweep");
  const double f = st.save.freq_mhz;
  n.note({.card_line = st.reader.line, .value = f, .limit = static_cast<double>(k.swept), .freq_mhz = f},
         "('zav2d: warning: the ',A,' card of line ',I0,' runs at',1P,E11.4,' MHz only, the last of the ',I0,"
         "' frequencies of the sweep before it; repeat the FR card before it to run it over the sweep')",
         k.ain, st.reader.line, f, k.swept);
}

// |eps| of the ground at `mhz`, formed as the environment forms it.
double groundEps(const Save& sv, double mhz) {
  const double wl = kCvel / mhz;
  const std::complex<double> eps = sv.gnd_sig < 0.0
                                       ? std::complex<double>(sv.gnd_epsr, sv.gnd_sig)
                                       : std::complex<double>(sv.gnd_epsr, -(sv.gnd_sig * wl * kCondFactor));
  return std::abs(eps);
}

void groundWave(State& st) {
  if (st.gnd.farmode != 1) return;
  const Ground g = groundOf(st);
  if (!g.present() || g.perfect()) return;
  // The frequencies this execution runs: the sweep of the FR card, or the
  // one frequency in force. The lowest |eps| is at the highest frequency.
  const Control& k = st.ctl;
  double f = st.save.freq_mhz, fmax = f;
  for (int m = 2; m <= k.nfrq; ++m) {
    f = k.ifrq == 1 ? f * k.delfrq : st.save.freq_mhz + (m - 1) * k.delfrq;
    fmax = std::max(fmax, f);
  }
  if (!(fmax > 0.0)) return;  // the frequency loop stops on it
  double lowest = groundEps(st.save, fmax), at = fmax;
  if (st.save.gnd_sig < 0.0) at = st.save.freq_mhz;  // a frequency-independent eps
  if (!(lowest < kGroundWaveEps)) return;
  NoteKind n(st, "ground_wave_approximation");
  n.note({.card_line = st.reader.line, .value = lowest, .limit = kGroundWaveEps, .freq_mhz = at},
         "('zav2d: warning: the ground wave of the ',A,' card of line ',I0,' is the surface-impedance "
         "approximation: over this ground (|eps| ',F0.2,' at',1P,E11.4,' MHz, below 13) expect it about',0P,F4.1,"
         "' dB high at 5 to 100 wavelengths')",
         k.ain, st.reader.line, lowest, at, 6.3 / lowest);
}

}  // namespace

void checkRequest(State& st) {
  executionAfterSweep(st);
  groundWave(st);
}

}  // namespace zav
