// rdpat: the radiation pattern as a record.
//
// Gains are 10 log10 of gcop |E|^2, with |E| the far field of ffld (field
// times distance per wavelength): for voltage sources and the current source
// gcon = 2 pi wavlen^2 / (eta pin), the power gain, and for a plane wave
// 4 pi / (1 + axial ratio^2), the scattering cross-section over wavelength
// squared. The polarization ellipse of (E-theta, E-phi) gives the major- and
// minor-axis fields, the axial ratio, the tilt and the sense.
#include "results/pattern.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "ground/environment.hpp"
#include "ground/ground.hpp"
#include "listing/stop.hpp"
#include "parallel/thread_pool.hpp"
#include "results/far_field.hpp"
#include "results/ground_field.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

constexpr double kDipolePower = 394.510009765625;  // 394.51 (single): eta pi / 3
constexpr double kHorizon = 90.01000213623047;     // 90.01 (single), degrees
constexpr double kHalfDegToRad = 0.00872664626;    // half a degree in radians
constexpr double kInvPi = 0.31830988614222805;
constexpr double kSmall = 1.0e-20;

// Far-field ground parameters of the cliff and screen options, with the
// cliff set up in gnd for a cliff.
void farGround(State& st, PatternRecord& r) {
  Gnd& g = st.gnd;
  const Save& sv = st.save;
  const double wavlen = st.data.wavlen;
  FarGround& f = r.far_ground;
  r.has_far_ground = true;
  f.screen = g.farmode >= static_cast<int>(FarFieldMode::radial_screen);
  f.nradial = g.nradial;
  f.screen_len = sv.screen_len;
  f.screen_rad = sv.screen_rad;
  if (g.mode() == FarFieldMode::radial_screen) return;
  f.cliff = true;
  f.cliff_kind =
      (g.mode() == FarFieldMode::linear_cliff || g.mode() == FarFieldMode::screen_linear_cliff) ? "LINEAR" : "CIRCLE";
  f.cliff_dist = sv.cliff_dist;
  f.cliff_hgt = sv.cliff_hgt;
  f.eps = sv.eps_far;
  f.sig = sv.sig_far;
  setUpCliff(g, sv, wavlen);
  // A second medium of no dielectric constant and no conductivity has no
  // surface impedance: its reflected fields would not be finite.
  if (!std::isfinite(g.zsurf2.real()) || !std::isfinite(g.zsurf2.imag())) {
    st.reports.publish(&Report::pattern, r);
    stopWith(
        st.listing(),
        "(///,10X,'ERROR - THE SECOND GROUND MEDIUM HAS NO SURFACE IMPEDANCE - GIVE ITS',' DIELECTRIC CONSTANT OR CONDUCTIVITY (GN F3, F4 OR GD F1, F2)')");
  }
}

// Polarization ellipse of the field (E-theta, E-phi) given by magnitudes,
// squares and phases (degrees).
struct Ellipse {
  double emajr2 = 0.0, eminr2 = 0.0;  // squared major- and minor-axis fields
  double axrat = 0.0;                 // axial ratio, minor over major
  double tilta = 0.0;                 // tilt of the major axis from theta, degrees
  const char* isens = "      ";       // sense of rotation
};

Ellipse ellipse(double ethm, double ethm2, double etha, double ephm, double ephm2, double epha) {
  Ellipse el;
  if (!(ephm2 > kSmall || ethm2 > kSmall)) return el;
  double dfaz = epha - etha;
  const double dfaz2 = epha < 0.0 ? dfaz + 360.0 : dfaz - 360.0;
  if (std::abs(dfaz) > std::abs(dfaz2)) dfaz = dfaz2;
  double tstor1 = ethm2 - ephm2;
  // The phase difference is in degrees: its cosine needs it in radians.
  double tstor2 = 2.0 * ephm * ethm * std::cos(dfaz * kDegToRad);
  double tilta = 0.5 * atgn2(tstor2, tstor1);
  const double s = std::sin(tilta);
  tstor1 = tstor1 * s * s;
  tstor2 = tstor2 * s * std::cos(tilta);
  el.emajr2 = ethm2 + tstor2 - tstor1;
  el.eminr2 = ephm2 + tstor1 - tstor2;
  if (el.eminr2 < 0.0) el.eminr2 = 0.0;
  el.axrat = std::sqrt(el.eminr2 / el.emajr2);
  el.tilta = tilta * kRadToDeg;
  if (el.axrat <= 1.0e-5) {
    el.isens = "LINEAR";
  } else if (dfaz > 0.0) {
    el.isens = "LEFT  ";
  } else {
    el.isens = "RIGHT ";
  }
  return el;
}

// The normalized gain table of the stored gains, relative to gmax. Directions
// the pattern skipped hold a placeholder and are left out, so every value
// stands against the angles of its own direction.
std::vector<NormalizedGain> normalizedGains(const State& st, long stored, double gmax) {
  const Fpat& p = st.fpat;
  const Patstore& ps = st.patstore;
  std::vector<NormalizedGain> out;
  for (int k = 1; k <= stored; ++k) {
    if (ps.gains[k] == kGainSkipped) continue;
    out.push_back(NormalizedGain{p.th_start + static_cast<double>((k - 1) % p.n_theta) * p.th_step,
                                 p.ph_start + static_cast<double>((k - 1) / p.n_theta) * p.ph_step,
                                 ps.gains[k] - gmax});
  }
  return out;
}

}  // namespace

namespace {

// Theta and phi (degrees) of row kth and column kph of the pattern grid.
double thetaOf(const Fpat& p, int kth) { return p.th_start + static_cast<double>(kth - 1) * p.th_step; }
double phiOf(const Fpat& p, int kph) { return p.ph_start + static_cast<double>(kph - 1) * p.ph_step; }

// The fields of one direction of the grid: the far field (eth, eph), or with
// farmode 1 the field near the ground (eth, eph, erd).
struct PointField {
  cx eth, eph, erd;
};

constexpr long kFieldBlock = 16384;  // directions evaluated ahead of the listing loop
constexpr long kFieldChunk = 32;     // directions of one item of the pool

// Evaluates directions q = first .. first + f.size() - 1 of the grid
// (q = (kph - 1) n_theta + kth - 1, theta fastest) side by side on the pool,
// each into its own entry of f; the listing loop then reads them in its own
// order, so every sum and every line is the serial one. Directions the loop
// skips (below the horizon over ground) or stops at (the origin near the
// ground) are left alone.
void gridFields(State& st, long first, std::vector<PointField>& f) {
  const State& cs = st;
  const Fpat& p = cs.fpat;
  const Ground ground = groundOf(cs);
  const Gnd& g = ground.parameters();
  const double wavlen = cs.data.wavlen;
  const long count = static_cast<long>(f.size());
  const long chunks = (count + kFieldChunk - 1) / kFieldChunk;
  st.pool().forEach(static_cast<int>(chunks), [&](int c, int) {
    const long end = std::min(count, (c + 1) * kFieldChunk);
    for (long k = c * kFieldChunk; k < end; ++k) {
      const long q = first + k;
      const double thet = thetaOf(p, static_cast<int>(q % p.n_theta) + 1);
      const double pha = phiOf(p, static_cast<int>(q / p.n_theta) + 1) * kDegToRad;
      PointField& pf = f[static_cast<std::size_t>(k)];
      if (g.mode() == FarFieldMode::ground_wave) {
        if (p.pat_range == 0.0 && thet == 0.0) continue;
        gfld(cs, p.pat_range / wavlen, pha, thet / wavlen, pf.eth, pf.eph, pf.erd, g.zsurf, ground.passes());
      } else if (!(ground.present() && thet > kHorizon)) {
        ffld(cs, thet * kDegToRad, pha, pf.eth, pf.eph);
      }
    }
  });
}

}  // namespace

void rdpat(State& st) {
  const Data& d = st.data;
  Gnd& g = st.gnd;
  Fpat& p = st.fpat;
  const Control& k = st.ctl;
  const double wavlen = d.wavlen;
  Sink& out = st.listing();

  if (g.farmode < 0 || g.farmode > 6) {
    stopWith(out, "(///,10X,'RADIATION PATTERN MODE (RP I1) =',I5,' IS NOT DEFINED')", g.farmode);
  }
  // The screen impedance divides by the number of radials times their
  // radius, which the finite ground sets up: a screen option needs radial
  // wires of nonzero radius on a finite ground.
  if (g.farmode >= 4 && (g.nradial == 0 || groundOf(st).perfect() || !(g.scrrn > 0.0))) {
    stopWith(
        out,
        "(///,10X,'RADIAL WIRE GROUND SCREEN REQUESTED (RP I1 =',I2,') WITHOUT RADIAL',' WIRES OF NONZERO RADIUS ON A FINITE GROUND')",
        g.farmode);
  }

  PatternRecord r;
  r.freq_mhz = st.save.freq_mhz;
  r.excitation = st.seq.inc;
  r.mode = g.farmode;
  r.gain_kind = p.gain_kind;
  r.axis_mode = p.axis_mode;
  r.norm_mode = p.norm_mode;
  // The part of the pattern finished so far goes to the reports before an
  // error stop.
  auto publishSoFar = [&st, &r] { st.reports.publish(&Report::pattern, r); };

  if (g.farmode > 1) farGround(st, r);
  r.headed = true;
  const bool ranged = p.pat_range >= kSmall;
  double exrm = 0.0, exra = 0.0;
  if (g.mode() != FarFieldMode::ground_wave && ranged) {
    exrm = 1.0 / p.pat_range;
    const double x = p.pat_range / wavlen;
    exra = -360.0 * (x - std::trunc(x));
    r.ranged = true;
    r.range = p.pat_range;
    r.range_factor = exrm;
    r.range_phase = exra;
  }

  // Gain factors.
  double gcon = 0.0, gcop = 0.0;
  const Excitation exc(k);
  if (exc.planeWave()) {
    gcon = kFourPi / (k.src_moment * k.src_moment + 1.0);
    gcop = gcon;
  } else {
    if (exc.currentSource()) {
      // Input power of the elementary current source: the power radiated by
      // a short dipole of moment src_moment (A m), eta pi / 3 times the
      // square of the moment in wavelengths.
      const double mw = k.src_moment / wavlen;
      p.pin_pat = mw * mw * kDipolePower;
      // A moment of zero (or one whose square leaves the range of the
      // numbers) radiates no power the gains could be relative to.
      if (!(p.pin_pat > 0.0) || !std::isfinite(p.pin_pat)) {
        publishSoFar();
        stopWith(out,
                 "(///,10X,'ERROR - EX CARD: THE CURRENT SOURCE OF MOMENT',1P,E12.5,' RADIATES',E12.5,' WATTS',"
                 "' - NO GAIN')",
                 k.src_moment, p.pin_pat);
      }
    }
    gcon = wavlen * wavlen * kTwoPi / (p.pin_pat * kEta0);
    gcop = gcon;
    if (p.gain_kind == 1) gcop = gcon * p.pin_pat / (p.pin_pat - p.pwr_loss - p.pnet_pat);
  }

  // Grid loop, theta fastest.
  Patstore& ps = st.patstore;
  long stored = 0;
  double gmax = -1.0e10;
  double pint = 0.0;
  const double dfi = p.ph_step * kDegToRad;
  const long directions = static_cast<long>(std::max(p.n_phi, 0)) * std::max(p.n_theta, 0);
  std::vector<PointField> fields;
  long fieldsFirst = 0;  // direction of fields[0]
  for (int kph = 1; kph <= p.n_phi; ++kph) {
    const double phi = phiOf(p, kph);
    for (int kth = 1; kth <= p.n_theta; ++kth) {
      const double thet = thetaOf(p, kth);
      const long q = static_cast<long>(kph - 1) * p.n_theta + (kth - 1);
      if (fields.empty() || q >= fieldsFirst + static_cast<long>(fields.size())) {
        fieldsFirst = q;
        fields.assign(static_cast<std::size_t>(std::min(kFieldBlock, directions - q)), PointField{});
        gridFields(st, q, fields);
      }
      const PointField& pf = fields[static_cast<std::size_t>(q - fieldsFirst)];
      if (groundOf(st).present() && thet > kHorizon && g.mode() != FarFieldMode::ground_wave) {
        // Below the horizon over ground: no line, no average; the table
        // keeps one entry per direction, so the direction gets a placeholder.
        if (p.norm_mode > 0 && ++stored <= kMaxGains) ps.gains[static_cast<int>(stored)] = kGainSkipped;
        continue;
      }
      const double tha = thet * kDegToRad;
      if (g.mode() == FarFieldMode::ground_wave) {
        // The field near the ground at range pat_range, azimuth phi and
        // height thet (metres), listed in volts per metre as gfld gives it.
        // At range and height zero the point is the origin, where the field
        // has neither a direction nor a distance.
        if (p.pat_range == 0.0 && thet == 0.0) {
          publishSoFar();
          stopWith(
              out,
              "(///,10X,'ERROR - RADIATED FIELDS NEAR GROUND (RP I1 = 1) AT RANGE AND HEIGHT',' ZERO ARE NOT FINITE')");
        }
        // A point on a wire's axis (a range of zero above a monopole) or so
        // far that its squared distance overflows (about 1E155 m) has no
        // finite field: it is named, not listed as NaN.
        if (!finite(pf.eth) || !finite(pf.eph) || !finite(pf.erd)) {
          publishSoFar();
          stopWith(out,
                   "(///,10X,'ERROR - RADIATED FIELDS NEAR GROUND (RP I1 = 1) AT RHO=',1P,E12.5,' M, PHI=',E12.5,"
                   "' DEG, Z=',E12.5,' M ARE NOT FINITE - A POINT ON A WIRE, OR TOO FAR')",
                   p.pat_range, phi, thet);
        }
        r.ground_points.push_back(
            GroundFieldPoint{p.pat_range, phi, thet, phasor(pf.eth), phasor(pf.eph), phasor(pf.erd)});
        continue;
      }
      const cx eth = pf.eth, eph = pf.eph;
      const double ethm2 = std::norm(eth), ethm = std::abs(eth), etha = cang(eth);
      const double ephm2 = std::norm(eph), ephm = std::abs(eph), epha = cang(eph);
      const Ellipse el = ellipse(ethm, ethm2, etha, ephm, ephm2, epha);

      const double gnmj = db10(gcop * el.emajr2);
      const double gnmn = db10(gcop * el.eminr2);
      const double gnv = db10(gcop * ethm2);
      const double gnh = db10(gcop * ephm2);
      const double gtot = db10(gcop * (ethm2 + ephm2));

      if (p.norm_mode > 0 && ++stored <= kMaxGains) {
        double gn = gnmj;
        if (p.norm_mode == 2) gn = gnmn;
        if (p.norm_mode == 3) gn = gnv;
        if (p.norm_mode == 4) gn = gnh;
        if (p.norm_mode == 5) gn = gtot;
        ps.gains[static_cast<int>(stored)] = gn;
        if (gn > gmax) gmax = gn;
      }

      if (p.avg_mode != 0) {
        const double pw = gcon * (ethm2 + ephm2);
        double t1 = tha - kHalfDegToRad * p.th_step;
        double t2 = tha + kHalfDegToRad * p.th_step;
        if (kth == 1) t1 = tha;
        if (kth == p.n_theta) t2 = tha;
        double w = std::abs((std::cos(t1) - std::cos(t2)) * dfi);
        if (kph == 1 || kph == p.n_phi) w = w * 0.5;
        pint = pint + pw * w;
        if (p.avg_mode == 2) continue;
      }

      const double g1 = p.axis_mode == 1 ? gnv : gnmj;
      const double g2 = p.axis_mode == 1 ? gnh : gnmn;
      double ethl = ethm * wavlen, ephl = ephm * wavlen;
      double ethp = etha, ephp = epha;
      if (ranged) {
        ethl = ethl * exrm;
        ephl = ephl * exrm;
        ethp = ethp + exra;
        ephp = ephp + exra;
      }
      r.points.push_back(PatternPoint{thet, phi, g1, g2, gtot, el.axrat, el.tilta, el.isens, ethl, ethp, ephl, ephp});
    }
  }

  if (p.avg_mode != 0) {
    const double t1 = p.th_start * kDegToRad;
    const double t2 = (p.th_start + static_cast<double>(p.n_theta - 1) * p.th_step) * kDegToRad;
    const double omega = std::abs((std::cos(t1) - std::cos(t2)) * dfi * static_cast<double>(p.n_phi - 1));
    // A request that spans no solid angle (first and last theta with equal
    // cosines, or a phi step of zero) would average zero divided by zero.
    if (!(omega > 0.0)) {
      publishSoFar();
      stopWith(
          out,
          "(//,3X,'ERROR - THE AVERAGE POWER GAIN HAS NO SOLID ANGLE - FIRST AND',' LAST THETA HAVE EQUAL COSINES OR THE PHI STEP IS ZERO')");
    }
    pint = pint / omega;
    r.averaged = true;
    r.average_gain = pint;
    r.solid_angle = omega * kInvPi;
  }

  if (p.norm_mode != 0) {
    if (std::abs(p.gain_norm) > kSmall) gmax = p.gain_norm;
    r.norm_factor = gmax;
    r.normalized = normalizedGains(st, std::min<long>(stored, kMaxGains), gmax);
  }
  r.complete = true;
  st.reports.publish(&Report::pattern, r);
}

}  // namespace zav
