// rdpat: the radiation-pattern listing.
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

#include "listing/plot_records.hpp"
#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "parallel/thread_pool.hpp"
#include "results/far_field.hpp"
#include "results/ground_field.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

using cx = std::complex<double>;

constexpr double kDipolePower = 394.510009765625;  // 394.51 (single): eta pi / 3
constexpr double kFourPi = 12.566370616;
constexpr double kHorizon = 90.01000213623047;   // 90.01 (single), degrees
constexpr double kHalfDegToRad = 0.00872664626;  // half a degree in radians
constexpr double kInvPi = 0.31830988614222805;
constexpr double kSmall = 1.0e-20;

// Name pairs: gain kind, axis pair, normalized gain; 6 characters each.
constexpr const char* kIgtp[] = {"    - ", "POWER ", "- DIRE", "CTIVE "};
constexpr const char* kIgax[] = {" MAJOR", " MINOR", " VERT.", " HOR. "};
constexpr const char* kIgntp[] = {" MAJOR", " AXIS ", " MINOR", " AXIS ", "   VER",
                                  "TICAL ", " HORIZ", "ONTAL ", "      ", "TOTAL "};

// Far-field ground parameters of the cliff and screen options.
void groundHeader(State& st) {
  Gnd& g = st.gnd;
  const Save& sv = st.save;
  const double wavlen = st.data.wavlen;
  Sink& out = st.listing();
  write(out, "(///,31X,39H- - - FAR FIELD GROUND PARAMETERS - - -,//)");
  if (g.farmode > 3) {
    write(
        out,
        "(40X,25HRADIAL WIRE GROUND SCREEN,/,40X,I5,6H WIRES,/,40X,12HWIRE LENGTH=,F8.2,7H METERS,/,40X,12HWIRE RADIUS=,1P,E10.3,     7H METERS)",
        g.nradial, sv.screen_len, sv.screen_rad);
  }
  if (g.farmode == 4) return;
  const char* hclif = (g.farmode == 2 || g.farmode == 5) ? "LINEAR" : "CIRCLE";
  g.cliffd = sv.cliff_dist / wavlen;
  g.cliffh = sv.cliff_hgt / wavlen;
  g.zsurf2 = std::sqrt(1.0 / cx(sv.eps_far, -(kCondFactor * wavlen * sv.sig_far)));
  write(
      out,
      "(40X,A6,6H CLIFF,/,40X,14HEDGE DISTANCE=,F9.2,7H METERS,/,40X,7HHEIGHT=,F8.2,7H METERS,/,40X,15HSECOND MEDIUM -,/,40X,27HRELATIVE DIELECTRIC CONST.=,F7.3,/,40X,13HCONDUCTIVITY=,1P,E10.3,     5H MHOS)",
      hclif, sv.cliff_dist, sv.cliff_hgt, sv.eps_far, sv.sig_far);
  // A second medium of no dielectric constant and no conductivity has no
  // surface impedance: its reflected fields would not be finite.
  if (!std::isfinite(g.zsurf2.real()) || !std::isfinite(g.zsurf2.imag())) {
    stopWith(
        out,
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
void normalizedTable(State& st, long stored, double gmax) {
  const Fpat& p = st.fpat;
  Patstore& ps = st.patstore;
  Sink& out = st.listing();
  const int pair = (p.norm_mode >= 1 && p.norm_mode <= 5) ? p.norm_mode : 1;
  write(
      out,
      "(//,37X,31H- - - - NORMALIZED GAIN - - - -,//,37X,2A6,4HGAIN,/,38X,22HNORMALIZATION FACTOR =,F9.2,3H DB,//,3(4X,14H- - ANGLES - -,6X,4HGAIN,7X),/,3(4X,5HTHETA,5X,3HPHI,8X,2HDB,8X),/,3(3X,7HDEGREES,2X,7HDEGREES,16X))",
      kIgntp[2 * pair - 2], kIgntp[2 * pair - 1], gmax);
  int m = 0;
  for (int k = 1; k <= stored; ++k) {
    if (ps.gains[k] != kGainSkipped) ps.shown[++m] = k;
  }
  const int lines = (m + 2) / 3;
  const int empty = 3 * lines - m;
  const int start3 = empty == 2 ? 2 * lines : 2 * lines + 1;
  // Adds theta, phi and the normalized value of table entry j to a line.
  auto entry = [&](ItemList& line, int j) {
    const int k = ps.shown[j];
    addItem(line, p.th_start + static_cast<double>((k - 1) % p.n_theta) * p.th_step);
    addItem(line, p.ph_start + static_cast<double>((k - 1) / p.n_theta) * p.ph_step);
    addItem(line, ps.gains[k] - gmax);
  };
  ItemList line;
  for (int i = 1; i <= lines; ++i) {
    line.clear();
    entry(line, i);
    if (i < lines || empty < 2) entry(line, lines + i);
    if (i < lines || empty < 1) entry(line, start3 + i - 1);
    writeItems(out, "(3(1X,2F9.2,1X,F9.2,6X))", line);
  }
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
  const Gnd& g = cs.gnd;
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
      if (g.farmode == 1) {
        if (p.pat_range == 0.0 && thet == 0.0) continue;
        gfld(cs, p.pat_range / wavlen, pha, thet / wavlen, pf.eth, pf.eph, pf.erd, g.zsurf, g.gndkind);
      } else if (!(g.gndkind == 2 && thet > kHorizon)) {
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
  if (g.farmode >= 4 && (g.nradial == 0 || g.gndmethod == 1 || !(g.scrrn > 0.0))) {
    stopWith(
        out,
        "(///,10X,'RADIAL WIRE GROUND SCREEN REQUESTED (RP I1 =',I2,') WITHOUT RADIAL',' WIRES OF NONZERO RADIUS ON A FINITE GROUND')",
        g.farmode);
  }

  // Header.
  if (g.farmode > 1) groundHeader(st);
  const bool ranged = p.pat_range >= kSmall;
  double exrm = 0.0, exra = 0.0;
  if (g.farmode == 1) {
    write(
        out,
        "(///,28X,40H - - - RADIATED FIELDS NEAR GROUND - - -,//,8X,20H- - - LOCATION - - -,10X,16H- - E(THETA) - -,8X,14H- - E(PHI) - -,8X,17H- - E(RADIAL) - -,/,7X,3HRHO,6X,3HPHI,9X,1HZ,12X,3HMAG,6X,5HPHASE,9X,3HMAG,6X,5HPHASE,9X,3HMAG,6X,5HPHASE,/,5X,6HMETERS,3X,7HDEGREES,4X,6HMETERS,8X,7HVOLTS/M,3X,7HDEGREES,6X,7HVOLTS/M,3X,7HDEGREES,6X,7HVOLTS/M,3X,7HDEGREES,/)");
  } else {
    write(out, "(///,48X,30H- - - RADIATION PATTERNS - - -)");
    if (ranged) {
      exrm = 1.0 / p.pat_range;
      const double x = p.pat_range / wavlen;
      exra = -360.0 * (x - std::trunc(x));
      write(out, "(54X,6HRANGE=,1P,E13.6,7H METERS,/,54X,12HEXP(-JKR)/R=,    E12.5,9H AT PHASE,0P,F7.2,8H DEGREES,/)",
            p.pat_range, exrm, exra);
    }
    const int gk = p.gain_kind == 1 ? 1 : 0;
    const int ax = p.axis_mode == 1 ? 1 : 0;
    write(
        out,
        "(/,2X,14H- - ANGLES - -,7X,2A6,7HGAINS -,7X,24H- - - POLARIZATION - - -,4X,20H- - - E(THETA) - - -,4X,18H- - - E(PHI) - - -, /,2X,5HTHETA,5X,3HPHI,7X,A6,2X,A6,3X,5HTOTAL,6X,5HAXIAL,5X,4HTILT,3X,5HSENSE,2(5X,9HMAGNITUDE,4X,6HPHASE ),/,2(1X,7HDEGREES,1X),3(  6X,2HDB),8X,5HRATIO,5X,4HDEG.,8X,2(6X,7HVOLTS/M,4X,7HDEGREES))",
        kIgtp[2 * gk], kIgtp[2 * gk + 1], kIgax[2 * ax], kIgax[2 * ax + 1]);
  }

  // Gain factors.
  double gcon = 0.0, gcop = 0.0;
  const bool planeWave = (k.exc_type >= 1 && k.exc_type <= 3) || k.exc_type > 5;
  if (planeWave) {
    gcon = kFourPi / (k.src_moment * k.src_moment + 1.0);
    gcop = gcon;
  } else {
    if (k.exc_type == 4) {
      // Input power of the elementary current source: the power radiated by
      // a short dipole of moment src_moment (A m), eta pi / 3 times the
      // square of the moment in wavelengths.
      const double mw = k.src_moment / wavlen;
      p.pin_pat = mw * mw * kDipolePower;
      // A moment of zero (or one whose square leaves the range of the
      // numbers) radiates no power the gains could be relative to.
      if (!(p.pin_pat > 0.0) || !std::isfinite(p.pin_pat)) {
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
      if (g.gndkind == 2 && thet > kHorizon && g.farmode != 1) {
        // Below the horizon over ground: no line, no average; the table
        // keeps one entry per direction, so the direction gets a placeholder.
        if (p.norm_mode > 0 && ++stored <= kMaxGains) ps.gains[static_cast<int>(stored)] = kGainSkipped;
        continue;
      }
      const double tha = thet * kDegToRad;
      if (g.farmode == 1) {
        // The field near the ground at range pat_range, azimuth phi and
        // height thet (metres), listed in volts per metre as gfld gives it.
        // At range and height zero the point is the origin, where the field
        // has neither a direction nor a distance.
        if (p.pat_range == 0.0 && thet == 0.0) {
          stopWith(
              out,
              "(///,10X,'ERROR - RADIATED FIELDS NEAR GROUND (RP I1 = 1) AT RANGE AND HEIGHT',' ZERO ARE NOT FINITE')");
        }
        write(out, "(3X,F9.2,2X,F7.2,2X,F9.2,1X,3(3X,1P,E11.4,2X,0P,F7.2))", p.pat_range, phi, thet, std::abs(pf.eth),
              cang(pf.eth), std::abs(pf.eph), cang(pf.eph), std::abs(pf.erd), cang(pf.erd));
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
      write(out, "(1X,F7.2,F9.2,3X,3F8.2,F11.5,F9.2,2X,A6,2(1P,E15.5,0P,F9.2))", thet, phi, g1, g2, gtot, el.axrat,
            el.tilta, el.isens, ethl, ethp, ephl, ephp);
      patternFieldPlotRecord(plotFile(st), thet, phi, ethl, ethp, ephl, ephp);
      patternGainPlotRecord(plotFile(st), thet, phi, g1, g2, gtot);
    }
  }

  if (p.avg_mode != 0) {
    const double t1 = p.th_start * kDegToRad;
    const double t2 = (p.th_start + static_cast<double>(p.n_theta - 1) * p.th_step) * kDegToRad;
    const double omega = std::abs((std::cos(t1) - std::cos(t2)) * dfi * static_cast<double>(p.n_phi - 1));
    // A request that spans no solid angle (first and last theta with equal
    // cosines, or a phi step of zero) would average zero divided by zero.
    if (!(omega > 0.0)) {
      stopWith(
          out,
          "(//,3X,'ERROR - THE AVERAGE POWER GAIN HAS NO SOLID ANGLE - FIRST AND',' LAST THETA HAVE EQUAL COSINES OR THE PHI STEP IS ZERO')");
    }
    pint = pint / omega;
    write(
        out,
        "(//,3X,19HAVERAGE POWER GAIN=,1P,E12.5,7X, 31HSOLID ANGLE USED IN AVERAGING=(,0P,F7.4,16H)*PI STERADIANS.,//)",
        pint, omega * kInvPi);
  }

  if (p.norm_mode != 0) {
    if (std::abs(p.gain_norm) > kSmall) gmax = p.gain_norm;
    normalizedTable(st, std::min<long>(stored, kMaxGains), gmax);
  }
}

}  // namespace zav
