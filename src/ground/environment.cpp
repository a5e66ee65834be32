#include "ground/environment.hpp"

#include <algorithm>
#include <cmath>
#include <complex>

#include "ground/grid.hpp"
#include "ground/ground.hpp"
#include "listing/stop.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

inline constexpr double kScreenFactor = 2367.067;  // radial-screen factor times the number of radials

// The height of the lowest wire end above the ground, in wavelengths (1 for
// a structure without segments: nothing is near the ground).
double lowestWireEnd(const State& st) {
  const Data& d = st.data;
  double low = 1.0;
  for (int i = 1; i <= d.nseg; ++i) low = std::min(low, d.posz[i] - 0.5 * d.seglen[i] * std::fabs(st.angl.dirz[i]));
  return low;
}

// The near table of the tables st.ggrid: built when the ground needs it and a
// wire end comes below its reach (kept when it is already built for this
// ground), otherwise dropped, so that grid 1 serves every distance.
void nearTable(State& st) {
  NearGrid& ng = st.neargrid;
  const Ggrid& gg = st.ggrid;
  if (!needsNearGrid(gg.gridepsc) || !(lowestWireEnd(st) < nearGridReach(gg))) {
    ng.nr = 0;
    return;
  }
  if (ng.nr == 0 || ng.epsc != gg.gridepsc) kgridNear(st.somm, gg, ng, st.diagnostics);
}

// The Sommerfeld ground of step 2: the interpolation tables for this
// frequency (once only after a negative conductivity, whose dielectric
// constant is fixed), checked against the dielectric constant of the
// frequency, and the factor of the quasi-static image.
void sommerfeldGround(State& st, EnvironmentRecord& r, bool solvedHere) {
  Control& k = st.ctl;
  const Save& sv = st.save;
  const cx epsc = st.seq.epsc;
  // A frequency left to another worker of a shared sweep needs no tables:
  // the next frequency builds its own. Only the tables built after a
  // negative conductivity serve the later frequencies too.
  if (k.llneg == 0 && !solvedHere) return;
  if (k.llneg == 0 || k.llneg == 1) {
    if (k.llneg == 1) k.llneg = 2;
    // A stop of the table set-up is noted on the console: the listing still
    // shows the environment as far as it got.
    try {
      kgrid(st.somm, st.ggrid, st.diagnostics, sv.freq_mhz, sv.gnd_epsr, sv.gnd_sig);
      st.diagnostics.endRow();
    } catch (...) {
      st.diagnostics.endRow();
      st.reports.publish(&Report::environment, r);
      throw;
    }
  }
  st.gnd.epsratio = (epsc - 1.0) / (epsc + 1.0);
  if (!(std::norm((st.ggrid.gridepsc - epsc) / epsc) < 1.0e-6)) {
    st.reports.publish(&Report::environment, r);
    stopWith(
        st.listing(),
        "(/,29H ERROR IN GROUND PARAMETERS -,/,41H COMPLEX DIELECTRIC CONSTANT FROM FILE IS,1P,2E12.5,/,32X,9HREQUESTED,2E12.5)",
        st.ggrid.gridepsc, epsc);
  }
  try {
    nearTable(st);
  } catch (...) {
    st.reports.publish(&Report::environment, r);
    throw;
  }
  r.sommerfeld_tables = true;
}

}  // namespace

void setUpEnvironment(State& st, bool solvedHere) {
  Gnd& g = st.gnd;
  const Ground ground = groundOf(st);
  Save& sv = st.save;
  Sequence& q = st.seq;
  const double wl = st.data.wavlen;
  EnvironmentRecord r;
  r.freq_mhz = sv.freq_mhz;
  r.complete = true;
  if (!ground.present()) {
    r.ground = 0;
    st.reports.publish(&Report::environment, r);
    return;
  }
  g.epsratio = {1.0, 0.0};
  if (ground.perfect()) {
    r.ground = 1;
    st.reports.publish(&Report::environment, r);
    return;
  }
  r.ground = ground.sommerfeld() ? 3 : 2;
  r.complete = false;
  // A negative conductivity is minus the imaginary part of the dielectric
  // constant; it becomes a conductivity at this frequency and stays one.
  if (sv.gnd_sig < 0.0) {
    st.ctl.llneg = 1;
    sv.gnd_sig = -sv.gnd_sig / (kCondFactor * wl);
  }
  q.epsc = cx(sv.gnd_epsr, -(sv.gnd_sig * wl * kCondFactor));
  // A conductivity so large at this frequency that the dielectric constant
  // (or its square) overflows: the surface impedance and every reflected
  // field would be garbage.
  if (!std::isfinite(std::norm(q.epsc))) {
    st.reports.publish(&Report::environment, r);
    stopWith(
        st.listing(),
        "(///,10X,'ERROR - GN CARD: RELATIVE DIELECTRIC CONST.=',1P,E12.5,' AND CONDUCTIVITY=',E12.5,' MHOS/METER',/,10X,'GIVE A COMPLEX DIELECTRIC CONSTANT THAT IS NOT FINITE AT',E12.5,' MHZ')",
        sv.gnd_epsr, sv.gnd_sig, st.save.freq_mhz);
  }
  g.zsurf = 1.0 / std::sqrt(q.epsc);
  // A ground with no dielectric constant and no conductivity (GN 0 with
  // F1 = F2 = 0) has no surface impedance: every reflected field and every
  // table after it would be infinite or not a number.
  if (!std::isfinite(g.zsurf.real()) || !std::isfinite(g.zsurf.imag())) {
    st.reports.publish(&Report::environment, r);
    stopWith(
        st.listing(),
        "(///,10X,'ERROR - GROUND OF RELATIVE DIELECTRIC CONST.=',1P,E12.5,' AND CONDUCTIVITY=',E12.5,' HAS NO SURFACE IMPEDANCE')",
        sv.gnd_epsr, sv.gnd_sig);
  }
  st.gwav.gw_u = g.zsurf;
  st.gwav.gw_u2 = g.zsurf * g.zsurf;
  if (g.nradial != 0) {
    const int nr = g.nradial;
    g.scrlen = sv.screen_len / wl;
    g.scrrad = sv.screen_rad / wl;
    g.scrfac = cx(0.0, kScreenFactor) / static_cast<double>(nr);
    g.scrrn = nr * g.scrrad;
    r.screen = true;
    r.nradial = nr;
    r.screen_len = sv.screen_len;
    r.screen_rad = sv.screen_rad;
  }
  if (ground.sommerfeld()) sommerfeldGround(st, r, solvedHere);
  r.eps = sv.gnd_epsr;
  r.sig = sv.gnd_sig;
  r.epsc = q.epsc;
  r.complete = true;
  st.reports.publish(&Report::environment, r);
}

void setUpCliff(Gnd& g, const Save& sv, double wavlen) {
  g.cliffd = sv.cliff_dist / wavlen;
  g.cliffh = sv.cliff_hgt / wavlen;
  g.zsurf2 = std::sqrt(1.0 / cx(sv.eps_far, -(kCondFactor * wavlen * sv.sig_far)));
}

}  // namespace zav
