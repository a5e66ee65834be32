// Radiation-pattern listing. The structures are short dipoles whose current
// coefficients are set directly (no solution): their gains, polarization and
// averages have closed forms. Listing lines are written out from the layouts
// by hand; rows are read back by the columns of their layout.
#include "results/pattern.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"
#include "support/process.hpp"

namespace zav {
namespace {

using Vec = std::array<double, 3>;

const double kPi = 3.14159265358979323846;
const double kEta = 376.7300109863281;  // free-space impedance as the gains use it
const cx kJ(0.0, 1.0);

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// One pattern line, read by the columns of
// (1X,F7.2,F9.2,3X,3F8.2,F11.5,F9.2,2X,A6,2(1P,E15.5,0P,F9.2)).
struct Row {
  double theta, phi, g1, g2, gtot, axrat, tilt;
  std::string sense;
  double ethm, etha, ephm, epha;
};

Row parseRow(const std::string& l) {
  auto num = [&](std::size_t at, std::size_t w) { return std::stod(l.substr(at, w)); };
  Row r;
  r.theta = num(1, 7);
  r.phi = num(8, 9);
  r.g1 = num(20, 8);
  r.g2 = num(28, 8);
  r.gtot = num(36, 8);
  r.axrat = num(44, 11);
  r.tilt = num(55, 9);
  r.sense = l.substr(66, 6);
  r.ethm = num(72, 15);
  r.etha = num(87, 9);
  r.ephm = num(96, 15);
  r.epha = num(111, 9);
  return r;
}

// Field magnitude times distance (volts) of a short dipole of length len
// wavelengths carrying a (amperes per wavelength), broadside, at wavelength
// lambda metres: (eta / 4 pi) k I L with I = a lambda, L = len lambda,
// k = 2 pi / lambda.
double broadside(double len, double a, double lambda) { return 29.97922085 * 2.0 * kPi * len * a * lambda; }

// Power radiated by that dipole: (eta pi / 3) (I L / lambda)^2 watts.
double dipolePower(double len, double a, double lambda) {
  const double m = a * len * lambda;
  return kEta * kPi / 3.0 * m * m;
}

const std::string kHeading2 = "  - - ANGLES - -" + sp(7) + "    - POWER GAINS -" + sp(7) + "- - - POLARIZATION - - -" +
                              sp(4) + "- - - E(THETA) - - -" + sp(4) + "- - - E(PHI) - - -";
std::string heading3(const std::string& a, const std::string& b) {
  return "  THETA" + sp(5) + "PHI" + sp(7) + a + sp(2) + b + sp(3) + "TOTAL" + sp(6) + "AXIAL" + sp(5) + "TILT" +
         sp(3) + "SENSE" + sp(5) + "MAGNITUDE" + sp(4) + "PHASE " + sp(5) + "MAGNITUDE" + sp(4) + "PHASE ";
}
const std::string kHeading4 = " DEGREES  DEGREES " + sp(6) + "DB" + sp(6) + "DB" + sp(6) + "DB" + sp(8) + "RATIO" +
                              sp(5) + "DEG." + sp(8) + sp(6) + "VOLTS/M" + sp(4) + "DEGREES" + sp(6) + "VOLTS/M" +
                              sp(4) + "DEGREES";

class Pattern : public ::testing::Test {
 protected:
  void SetUp() override {
    st = std::make_unique<State>();
    auto s = std::make_unique<StringSink>();
    out = s.get();
    st->io.listing = std::move(s);
    st->data.wavlen = 1.0;
    st->gnd.farmode = 0;
  }

  // A short segment of length len (wavelengths) along the unit vector u,
  // centred at c, with uniform current a.
  int dipole(const Vec& u, cx a, double len = 0.01, const Vec& c = {0.0, 0.0, 0.0}) {
    Data& d = st->data;
    const int i = ++d.nseg;
    d.posx[i] = c[0];
    d.posy[i] = c[1];
    d.posz[i] = c[2];
    d.seglen[i] = len;
    d.segrad[i] = 1e-5;
    d.dirx[i] = u[0];
    d.diry[i] = u[1];
    st->angl.dirz[i] = u[2];
    st->crnt.ca_re[i] = a.real();
    st->crnt.ca_im[i] = a.imag();
    return i;
  }

  void grid(int nth, double th0, double dth, int nph, double ph0, double dph) {
    Fpat& p = st->fpat;
    p.n_theta = nth;
    p.th_start = th0;
    p.th_step = dth;
    p.n_phi = nph;
    p.ph_start = ph0;
    p.ph_step = dph;
  }

  void perfectGround() {
    st->gnd.gndkind = 2;
    st->gnd.gndmethod = 1;
  }

  std::vector<std::string> lines() const { return out->lines(); }

  // The pattern lines: those after the last heading line, up to an empty line.
  std::vector<Row> rows() const {
    std::vector<Row> r;
    const std::vector<std::string> l = lines();
    std::size_t i = 0;
    while (i < l.size() && l[i] != kHeading4) ++i;
    for (++i; i < l.size() && !l[i].empty(); ++i) r.push_back(parseRow(l[i]));
    return r;
  }

  // Index of the first line equal to s, or -1.
  long find(const std::string& s) const {
    const std::vector<std::string> l = lines();
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i] == s) return static_cast<long>(i);
    }
    return -1;
  }

  std::unique_ptr<State> st;
  StringSink* out = nullptr;
};

// ---- Listing and gains ----------------------------------------------------------

TEST_F(Pattern, ShortDipoleHasDirectivityOnePointFiveBroadside) {
  // A 0.01-wavelength z dipole fed with the power it radiates: power gain
  // 10 log10(1.5 sin^2 theta), linear polarization along theta.
  dipole({0.0, 0.0, 1.0}, 1.0);
  st->fpat.pin_pat = dipolePower(0.01, 1.0, 1.0);
  grid(3, 0.0, 45.0, 1, 0.0, 0.0);
  rdpat(*st);
  const std::vector<std::string> l = lines();
  ASSERT_GE(l.size(), 8u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3], sp(48) + "- - - RADIATION PATTERNS - - -");
  EXPECT_EQ(l[4], "");
  EXPECT_EQ(l[5], kHeading2);
  EXPECT_EQ(l[6], heading3(" MAJOR", " MINOR"));
  EXPECT_EQ(l[7], kHeading4);
  ASSERT_EQ(l.size(), 11u);
  // Broadside: the field is j (eta / 4 pi) k I L, 1.88365 V at phase 90.
  EXPECT_EQ(l[10],
            "   90.00     0.00       1.76 -999.99    1.76    0.00000     0.00  LINEAR    1.88365E+00    90.00"
            "    0.00000E+00     0.00");
  const std::vector<Row> r = rows();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].gtot, -999.99);  // along the axis: no field, no sense
  EXPECT_EQ(r[0].sense, "      ");
  EXPECT_NEAR(r[1].gtot, 10.0 * std::log10(1.5 * 0.5), 0.006);
  // At 45 degrees: sin(theta) times the array factor of the uniform
  // current, sin(pi L cos theta) / (pi L cos theta).
  const double u = kPi * 0.01 * std::sqrt(0.5);
  EXPECT_NEAR(r[1].ethm, broadside(0.01, 1.0, 1.0) * std::sqrt(0.5) * std::sin(u) / u, 1e-5);
  EXPECT_NEAR(r[2].gtot, 10.0 * std::log10(1.5), 0.006);
}

TEST_F(Pattern, ZeroFieldListsTheFloorGainsAndNoSense) {
  dipole({0.0, 0.0, 1.0}, 0.0);
  st->fpat.pin_pat = 1.0;
  grid(1, 90.0, 0.0, 1, 0.0, 0.0);
  rdpat(*st);
  const std::vector<std::string> l = lines();
  EXPECT_EQ(l.back(), "   90.00     0.00    -999.99 -999.99 -999.99    0.00000     0.00" + sp(12) +
                          "0.00000E+00     0.00    0.00000E+00     0.00");
}

struct GainCase {
  const char* what;
  int exc_type;
  int gain_kind;
  double src_moment;
  double loss, netloss;  // pwr_loss, pnet_pat in units of the dipole power
  double want;           // total gain at broadside, dB
};

TEST_F(Pattern, GainFactorsForEveryExcitationKind) {
  // The same short dipole at a wavelength of 2 m. Voltage sources: power
  // gain with the dipole's power as input power, directive gain over the
  // power left after the losses. Current source: its input power is the
  // power radiated by a dipole of its moment, I L = 0.04 A m here, so the
  // gain is again 1.5. Plane waves: 4 pi / (1 + axial ratio^2) |E|^2.
  const double lambda = 2.0, len = 0.01, a = 1.0;
  const double e2 = std::pow(broadside(len, a, lambda) / lambda, 2.0);  // |E|^2 per wavelength, ffld's units
  const double moment = a * lambda * len * lambda;
  const GainCase cases[] = {
      {"applied-field source", 0, 0, 0.0, 0.0, 0.0, 10.0 * std::log10(1.5)},
      {"slope-discontinuity source", 5, 0, 0.0, 0.0, 0.0, 10.0 * std::log10(1.5)},
      {"directive gain, lossless", 0, 1, 0.0, 0.0, 0.0, 10.0 * std::log10(1.5)},
      {"directive gain, half lost", 0, 1, 0.0, 0.3, 0.2, 10.0 * std::log10(1.5 / 0.5)},
      {"power gain with losses", 5, 0, 0.0, 0.3, 0.2, 10.0 * std::log10(1.5)},
      {"current source", 4, 0, moment, 0.0, 0.0, 10.0 * std::log10(1.5)},
      {"plane wave, linear", 1, 0, 0.0, 0.0, 0.0, 10.0 * std::log10(4.0 * kPi * e2)},
      {"plane wave, right elliptic", 2, 0, 0.5, 0.0, 0.0, 10.0 * std::log10(4.0 * kPi / 1.25 * e2)},
      {"plane wave, left elliptic", 3, 1, 2.0, 0.0, 0.0, 10.0 * std::log10(4.0 * kPi / 5.0 * e2)},
  };
  for (const GainCase& c : cases) {
    SetUp();
    st->data.wavlen = lambda;
    dipole({0.0, 0.0, 1.0}, a, len);
    const double p0 = dipolePower(len, a, lambda);
    st->ctl.exc_type = c.exc_type;
    st->ctl.src_moment = c.src_moment;
    st->fpat.gain_kind = c.gain_kind;
    st->fpat.pin_pat = c.exc_type == 4 ? 123.0 : p0;  // the current source sets its own
    st->fpat.pwr_loss = c.loss * p0;
    st->fpat.pnet_pat = c.netloss * p0;
    grid(1, 90.0, 0.0, 1, 0.0, 0.0);
    rdpat(*st);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u) << c.what;
    EXPECT_NEAR(r[0].gtot, c.want, 0.006) << c.what;
    EXPECT_NEAR(r[0].ethm, broadside(len, a, lambda), 1e-5) << c.what;
    if (c.exc_type == 4) {
      EXPECT_NEAR(st->fpat.pin_pat, p0, 5e-6 * p0);  // 394.51 against eta pi / 3
    }
  }
  // The heading names the gain kind.
  SetUp();
  dipole({0.0, 0.0, 1.0}, 1.0);
  st->fpat.pin_pat = 1.0;
  st->fpat.gain_kind = 1;
  st->fpat.axis_mode = 1;
  grid(1, 90.0, 0.0, 1, 0.0, 0.0);
  rdpat(*st);
  const std::vector<std::string> l = lines();
  EXPECT_EQ(l[5], "  - - ANGLES - -" + sp(7) + "- DIRECTIVE GAINS -" + sp(7) + "- - - POLARIZATION - - -" + sp(4) +
                      "- - - E(THETA) - - -" + sp(4) + "- - - E(PHI) - - -");
  EXPECT_EQ(l[6], heading3(" VERT.", " HOR. "));
}

// ---- Polarization -----------------------------------------------------------------

struct PolCase {
  cx eth, eph;  // relative field components
};

TEST_F(Pattern, PolarizationEllipseMatchesTheStokesParameters) {
  // Crossed x and y dipoles seen from straight above: E-theta and E-phi are
  // in the ratio of their currents. Axial ratio tan(chi) with
  // sin 2 chi = V / I, tilt psi = atan2(U, Q) / 2, left-hand sense for
  // V > 0 (E-phi leading); major and minor field squared (I +- sqrt(Q^2 +
  // U^2)) / 2.
  const PolCase cases[] = {
      {1.0, 0.0},
      {1.0, 1.0},
      {1.0, kJ},
      {1.0, -kJ},
      {1.0, 0.5 * kJ},
      {0.0, 1.0},
      {{0.8, 0.0}, {0.3, 0.5}},
      {{0.2, -0.6}, {-0.7, 0.1}},
      {-1.0, 0.4 * kJ},
  };
  for (const PolCase& c : cases) {
    for (int axis = 0; axis <= 1; ++axis) {
      SetUp();
      dipole({1.0, 0.0, 0.0}, c.eth);
      dipole({0.0, 1.0, 0.0}, c.eph);
      st->fpat.pin_pat = dipolePower(0.01, 1.0, 1.0);
      st->fpat.axis_mode = axis;
      grid(1, 0.0, 0.0, 1, 0.0, 0.0);
      rdpat(*st);
      const std::vector<Row> r = rows();
      ASSERT_EQ(r.size(), 1u);
      const cx a = c.eth, b = c.eph;
      const double i = std::norm(a) + std::norm(b), q = std::norm(a) - std::norm(b);
      const double u = 2.0 * (std::conj(a) * b).real(), v = 2.0 * (std::conj(a) * b).imag();
      const double ar = std::tan(0.5 * std::asin(std::abs(v) / i));
      const std::string at = "E-theta " + std::to_string(a.real()) + "," + std::to_string(a.imag()) + " E-phi " +
                             std::to_string(b.real()) + "," + std::to_string(b.imag());
      EXPECT_NEAR(r[0].axrat, ar, 1.5e-5) << at;
      if (ar < 0.999) {
        double tilt = 0.5 * std::atan2(u, q) * 180.0 / kPi;
        EXPECT_NEAR(r[0].tilt, tilt, 0.006) << at;
      }
      const char* sense = std::abs(v) < 1e-9 ? "LINEAR" : (v > 0.0 ? "LEFT  " : "RIGHT ");
      EXPECT_EQ(r[0].sense, sense) << at;
      // Gains of the pair: 1.5 times the squared fields relative to a unit
      // dipole.
      const double root = std::sqrt(q * q + u * u);
      auto db = [](double x) { return x < 1e-12 ? -999.99 : 10.0 * std::log10(1.5 * x); };
      const double g1 = axis == 1 ? db(std::norm(a)) : db(0.5 * (i + root));
      const double g2 = axis == 1 ? db(std::norm(b)) : db(0.5 * (i - root));
      EXPECT_NEAR(r[0].g1, g1, 0.006) << at << " axis " << axis;
      EXPECT_NEAR(r[0].g2, g2, 0.006) << at << " axis " << axis;
      EXPECT_NEAR(r[0].gtot, db(i), 0.006) << at;
    }
  }
}

// ---- Average ----------------------------------------------------------------------

TEST_F(Pattern, AveragePowerGainOverTheSphere) {
  // A current source's dipole (wavelength 2 m) over the whole sphere in
  // 5-degree theta and 30-degree phi steps: the average power gain is 1 to
  // the accuracy of the theta bands. Average only: no pattern lines.
  st->data.wavlen = 2.0;
  dipole({0.0, 0.0, 1.0}, 1.0);
  st->ctl.exc_type = 4;
  st->ctl.src_moment = 1.0 * 0.01 * 4.0;
  grid(37, 0.0, 5.0, 13, 0.0, 30.0);
  st->fpat.avg_mode = 2;
  rdpat(*st);
  const std::vector<std::string> l = lines();
  EXPECT_TRUE(rows().empty());
  ASSERT_GE(l.size(), 4u);
  const std::string avg = l[l.size() - 3];
  ASSERT_EQ(avg.size(), 95u) << avg;
  EXPECT_EQ(avg.substr(0, 22), "   AVERAGE POWER GAIN=");
  EXPECT_NEAR(std::stod(avg.substr(22, 12)), 1.0, 2e-3) << avg;
  EXPECT_EQ(avg.substr(34), sp(7) + "SOLID ANGLE USED IN AVERAGING=( 4.0000)*PI STERADIANS.");
  EXPECT_EQ(l[l.size() - 4], "");
  EXPECT_EQ(l[l.size() - 2], "");
  EXPECT_EQ(l[l.size() - 1], "");
}

TEST_F(Pattern, OverGroundOnlyTheUpperHalfIsListedAndAveraged) {
  // A short vertical dipole on a perfect ground fed with its free-space
  // power: the field doubles above the ground, nothing below; over the
  // requested sphere (solid angle 4 pi) the average is 2. Theta steps of
  // 2.4 degrees put the horizon on the edge between two bands (86.4 + 1.2
  // and 91.2 - 1.2), so the bands of the listed directions cover the upper
  // half exactly.
  dipole({0.0, 0.0, 1.0}, 1.0, 0.01, {0.0, 0.0, 0.005});
  st->fpat.pin_pat = dipolePower(0.01, 1.0, 1.0);
  perfectGround();
  grid(76, 0.0, 2.4, 5, 0.0, 90.0);
  st->fpat.avg_mode = 1;
  rdpat(*st);
  const std::vector<Row> r = rows();
  ASSERT_EQ(r.size(), 5u * 38u);
  EXPECT_NEAR(r[37].theta, 88.8, 1e-9);
  EXPECT_EQ(r[38].theta, 0.0);
  EXPECT_EQ(r[38].phi, 90.0);
  EXPECT_NEAR(r[37].gtot, 10.0 * std::log10(4.0 * 1.5 * std::pow(std::sin(88.8 * kPi / 180.0), 2.0)),
              0.006);  // the field doubled near the horizon
  const std::vector<std::string> l = lines();
  const std::string avg = l[l.size() - 3];
  EXPECT_NEAR(std::stod(avg.substr(22, 12)), 2.0, 3e-3) << avg;
  EXPECT_NE(avg.find("=( 4.0000)*PI"), std::string::npos) << avg;
}

// ---- Normalized gain table ------------------------------------------------------

std::string entry(double th, double ph, double v) {
  return " " + fmt("%9.2f", th) + fmt("%9.2f", ph) + " " + fmt("%9.2f", v);
}

TEST_F(Pattern, NormalizedTableOfSevenDirections) {
  // Seven directions: lines of 3, 3 and 1 entries, the columns starting at
  // entries 1, 4 and 6. Total gain of a z dipole, 10 log10(sin^2 theta)
  // below its maximum at 90 degrees.
  dipole({0.0, 0.0, 1.0}, 1.0);
  st->fpat.pin_pat = dipolePower(0.01, 1.0, 1.0);
  grid(7, 0.0, 15.0, 1, 0.0, 0.0);
  st->fpat.norm_mode = 5;
  rdpat(*st);
  const std::vector<std::string> l = lines();
  const long h = find(sp(37) + "- - - - NORMALIZED GAIN - - - -");
  ASSERT_GE(h, 2);
  ASSERT_EQ(l.size(), static_cast<std::size_t>(h) + 11);
  EXPECT_EQ(l[h - 1], "");
  EXPECT_EQ(l[h - 2], "");
  EXPECT_EQ(l[h + 1], "");
  EXPECT_EQ(l[h + 2], sp(37) + "      TOTAL GAIN");
  EXPECT_EQ(l[h + 3], sp(38) + "NORMALIZATION FACTOR =     1.76 DB");
  EXPECT_EQ(l[h + 4], "");
  const std::string a = sp(4) + "- - ANGLES - -" + sp(6) + "GAIN";
  EXPECT_EQ(l[h + 5], a + sp(7) + a + sp(7) + a);
  const std::string b = sp(4) + "THETA" + sp(5) + "PHI" + sp(8) + "DB";
  EXPECT_EQ(l[h + 6], b + sp(8) + b + sp(8) + b);
  const std::string c = sp(3) + "DEGREES" + sp(2) + "DEGREES";
  EXPECT_EQ(l[h + 7], c + sp(16) + c + sp(16) + c);
  auto norm = [](double thd) { return 10.0 * std::log10(std::pow(std::sin(thd * kPi / 180.0), 2.0)); };
  const double floor = -999.99 - 10.0 * std::log10(1.5);
  EXPECT_EQ(l[h + 8], entry(0, 0, floor) + sp(6) + entry(45, 0, norm(45)) + sp(6) + entry(75, 0, norm(75)));
  EXPECT_EQ(l[h + 9], entry(15, 0, norm(15)) + sp(6) + entry(60, 0, norm(60)) + sp(6) + entry(90, 0, 0.0));
  EXPECT_EQ(l[h + 10], entry(30, 0, norm(30)));
}

TEST_F(Pattern, NormalizedTableOverGroundLeavesOutTheSkippedDirections) {
  // Theta 0 to 180 over a perfect ground in two phi cuts: only the upper
  // directions are computed, and the table shows those six, each against
  // its own angles, normalized to the given 3 dB.
  dipole({0.0, 0.0, 1.0}, 1.0, 0.01, {0.0, 0.0, 0.005});
  st->fpat.pin_pat = dipolePower(0.01, 1.0, 1.0);
  perfectGround();
  grid(5, 0.0, 45.0, 2, 0.0, 90.0);
  st->fpat.norm_mode = 3;
  st->fpat.gain_norm = 3.0;
  rdpat(*st);
  EXPECT_EQ(rows().size(), 6u);
  const std::vector<std::string> l = lines();
  const long h = find(sp(37) + "- - - - NORMALIZED GAIN - - - -");
  ASSERT_GE(h, 0);
  ASSERT_EQ(l.size(), static_cast<std::size_t>(h) + 10);
  EXPECT_EQ(l[h + 2], sp(37) + "   VERTICAL GAIN");
  EXPECT_EQ(l[h + 3], sp(38) + "NORMALIZATION FACTOR =     3.00 DB");
  // Vertical gain 10 log10(4 * 1.5 sin^2 theta) (the image doubles the
  // field), less 3 dB.
  auto g = [](double thd) { return 10.0 * std::log10(6.0 * std::pow(std::sin(thd * kPi / 180.0), 2.0)) - 3.0; };
  const double floor = -999.99 - 3.0;
  EXPECT_EQ(l[h + 8], entry(0, 0, floor) + sp(6) + entry(90, 0, g(90)) + sp(6) + entry(45, 90, g(45)));
  EXPECT_EQ(l[h + 9], entry(45, 0, g(45)) + sp(6) + entry(0, 90, floor) + sp(6) + entry(90, 90, g(90)));
}

TEST_F(Pattern, NormalizedTableHoldsAtMostItsCapacity) {
  // 400 x 301 = 120400 directions: the first 120000 are tabled in 40000
  // lines, the columns starting at entries 1, 40001 and 80001.
  dipole({0.0, 0.0, 1.0}, 1.0);
  st->fpat.pin_pat = dipolePower(0.01, 1.0, 1.0);
  grid(400, 0.0, 0.25, 301, 0.0, 1.0);
  st->fpat.norm_mode = 1;
  st->fpat.avg_mode = 2;  // keep the listing to the table
  rdpat(*st);
  const std::vector<std::string> l = lines();
  const long h = find(sp(37) + "- - - - NORMALIZED GAIN - - - -");
  ASSERT_GE(h, 0);
  ASSERT_EQ(l.size(), static_cast<std::size_t>(h) + 8 + 40000);
  auto g = [](double thd) { return 10.0 * std::log10(std::pow(std::sin(thd * kPi / 180.0), 2.0)); };
  // Entry 1: theta 0, phi 0; entry 40001: theta 0, phi 100; entry 80001:
  // theta 0, phi 200. Entry 40000 and its neighbours: theta 99.75.
  const double fl = -999.99 - 10.0 * std::log10(1.5);
  EXPECT_EQ(l[h + 8], entry(0, 0, fl) + sp(6) + entry(0, 100, fl) + sp(6) + entry(0, 200, fl));
  EXPECT_EQ(l.back(),
            entry(99.75, 99, g(99.75)) + sp(6) + entry(99.75, 199, g(99.75)) + sp(6) + entry(99.75, 299, g(99.75)));
}

// ---- Range, ground parameters ---------------------------------------------------

TEST_F(Pattern, RangeScalesTheFieldsAndShiftsTheirPhase) {
  // At 1000 m the fields are divided by the range and their phase shifted
  // by -360 times the fractional number of wavelengths: 0 at 1 m, a third
  // (-120 degrees) at 0.3 m, four sevenths at 0.7 m.
  for (double lambda : {1.0, 0.3, 0.7}) {
    SetUp();
    st->data.wavlen = lambda;
    dipole({0.0, 0.0, 1.0}, 1.0);
    st->fpat.pin_pat = dipolePower(0.01, 1.0, lambda);
    st->fpat.pat_range = 1000.0;
    grid(1, 90.0, 0.0, 1, 0.0, 0.0);
    rdpat(*st);
    const std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), 7u);
    EXPECT_EQ(l[4], sp(54) + "RANGE= 1.000000E+03 METERS");
    // A whole number of wavelengths: the phase is -360 times 0, a negative
    // zero.
    const double shift = lambda == 1.0 ? 0.0 : (lambda == 0.3 ? -120.0 : -360.0 * 4.0 / 7.0);
    const std::string phase = lambda == 1.0 ? "  -0.00" : fmt("%7.2f", shift);
    EXPECT_EQ(l[5], sp(54) + "EXP(-JKR)/R= 1.00000E-03 AT PHASE" + phase + " DEGREES");
    EXPECT_EQ(l[6], "");
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0].ethm, broadside(0.01, 1.0, lambda) / 1000.0, 1e-8);
    EXPECT_NEAR(r[0].etha, 90.0 + shift, 0.006);
    EXPECT_NEAR(r[0].gtot, 10.0 * std::log10(1.5), 0.006);  // gains do not depend on the range
  }
}

TEST_F(Pattern, FarFieldGroundParameterHeaders) {
  // Screen and cliff parameters as entered (metres), the cliff converted
  // to wavelengths and the second medium's surface impedance set for the
  // far field.
  for (int mode : {2, 3, 4, 5, 6}) {
    SetUp();
    st->data.wavlen = 2.0;
    dipole({0.0, 0.0, 1.0}, 1.0, 0.01, {0.0, 0.0, 0.5});
    st->fpat.pin_pat = 1.0;
    st->gnd.gndkind = 2;
    st->gnd.zsurf = 1.0 / std::sqrt(cx(10.0, -3.0));
    st->gnd.farmode = mode;
    st->gnd.nradial = 120;
    st->gnd.scrlen = 5.0;
    st->gnd.scrrad = 0.001;
    st->gnd.scrfac = cx(0.0, 2367.067 / 120);
    st->gnd.scrrn = 120 * 0.001;
    Save& sv = st->save;
    sv.screen_len = 10.0;
    sv.screen_rad = 0.002;
    sv.eps_far = 4.0;
    sv.sig_far = 0.005;
    sv.cliff_dist = 25.0;
    sv.cliff_hgt = 3.5;
    grid(1, 45.0, 0.0, 1, 0.0, 0.0);
    rdpat(*st);
    std::vector<std::string> want = {"", "", "", sp(31) + "- - - FAR FIELD GROUND PARAMETERS - - -", "", ""};
    if (mode > 3) {
      for (const std::string& s : {sp(40) + "RADIAL WIRE GROUND SCREEN", sp(40) + "  120 WIRES",
                                   sp(40) + "WIRE LENGTH=   10.00 METERS", sp(40) + "WIRE RADIUS= 2.000E-03 METERS"}) {
        want.push_back(s);
      }
    }
    if (mode != 4) {
      const std::string kind = (mode == 2 || mode == 5) ? "LINEAR" : "CIRCLE";
      for (const std::string& s :
           {sp(40) + kind + " CLIFF", sp(40) + "EDGE DISTANCE=    25.00 METERS", sp(40) + "HEIGHT=    3.50 METERS",
            sp(40) + "SECOND MEDIUM -", sp(40) + "RELATIVE DIELECTRIC CONST.=  4.000",
            sp(40) + "CONDUCTIVITY= 5.000E-03 MHOS"}) {
        want.push_back(s);
      }
      EXPECT_DOUBLE_EQ(st->gnd.cliffd, 12.5);
      EXPECT_DOUBLE_EQ(st->gnd.cliffh, 1.75);
      // sqrt(1 / eps) with eps = 4 - j 60 lambda sigma (60 as 59.96).
      const cx z2 = 1.0 / std::sqrt(cx(4.0, -59.96 * 2.0 * 0.005));
      EXPECT_NEAR(std::abs(st->gnd.zsurf2 - z2), 0.0, 1e-7);
    }
    want.push_back("");
    want.push_back("");
    want.push_back("");
    want.push_back(sp(48) + "- - - RADIATION PATTERNS - - -");
    const std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), want.size()) << "mode " << mode;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(l[i], want[i]) << "mode " << mode << " line " << i;
    EXPECT_EQ(rows().size(), 1u) << "mode " << mode;
  }
}

// ---- Refusals ---------------------------------------------------------------------

TEST_F(Pattern, RefusedRequests) {
  // A screen option without a screen (no radial wires, wires of no radius,
  // or a perfect ground, where none is set up: the screen formula would
  // divide by zero) and an undefined mode: each stops with its message.
  struct Case {
    int farmode, nradial, gndmethod;
    double scrrn;
    std::string last;
  };
  const std::string noScreen = " WITHOUT RADIAL WIRES OF NONZERO RADIUS ON A FINITE GROUND";
  const Case cases[] = {
      {4, 0, 0, 0.0, sp(10) + "RADIAL WIRE GROUND SCREEN REQUESTED (RP I1 = 4)" + noScreen},
      {6, 0, 0, 0.0, sp(10) + "RADIAL WIRE GROUND SCREEN REQUESTED (RP I1 = 6)" + noScreen},
      {5, 30, 0, 0.0, sp(10) + "RADIAL WIRE GROUND SCREEN REQUESTED (RP I1 = 5)" + noScreen},
      {4, 30, 1, 0.03, sp(10) + "RADIAL WIRE GROUND SCREEN REQUESTED (RP I1 = 4)" + noScreen},
      {7, 0, 0, 0.0, sp(10) + "RADIATION PATTERN MODE (RP I1) =    7 IS NOT DEFINED"},
  };
  for (const Case& c : cases) {
    SetUp();
    dipole({0.0, 0.0, 1.0}, 1.0);
    st->fpat.pin_pat = 1.0;
    st->gnd.gndkind = 2;
    st->gnd.gndmethod = c.gndmethod;
    st->gnd.farmode = c.farmode;
    st->gnd.nradial = c.nradial;
    st->gnd.scrrn = c.scrrn;
    grid(1, 45.0, 0.0, 1, 0.0, 0.0);
    EXPECT_THROW(rdpat(*st), RunStop) << "mode " << c.farmode;
    const std::vector<std::string> l = lines();
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), c.last);
    EXPECT_EQ(l.size(), 4u);
  }
}

// ---- Solved antennas through zav2d ---------------------------------------------

class PatternDeck : public testing::ZavProcess {
 protected:
  std::vector<std::string> runDeck(const std::string& deck) {
    testing::writeFile(path("in.dck"), deck);
    const testing::ProcessResult r = run({"in.dck", "out.lst"}, "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return testing::crlfLines(testing::readFile(path("out.lst")));
  }
  static std::vector<std::string> with(const std::vector<std::string>& l, const std::string& text) {
    std::vector<std::string> r;
    for (const std::string& s : l) {
      if (s.find(text) != std::string::npos) r.push_back(s);
    }
    return r;
  }
};

TEST_F(PatternDeck, HalfWaveDipoleRadiatesItsInputPower) {
  // A lossless dipole of 0.48 wavelengths: about 2.1 dBi broadside, and its
  // power gain averaged over the whole sphere is 1.
  const std::vector<std::string> l = runDeck(
      "CM half-wave dipole\nCE\nGW 1 21 0 0 -0.24 0 0 0.24 0.001\nGE 0\nFR 0 1 0 0 299.8\n"
      "EX 0 1 11 0 1\nRP 0 37 13 1001 0 0 5 30\nEN\n");
  const std::vector<std::string> avg = with(l, "AVERAGE POWER GAIN=");
  ASSERT_EQ(avg.size(), 1u);
  EXPECT_NEAR(std::stod(avg[0].substr(22, 12)), 1.0, 3e-3) << avg[0];
  const std::vector<std::string> broad = with(l, "   90.00     0.00 ");
  ASSERT_EQ(broad.size(), 1u);
  const Row r = parseRow(broad[0]);
  EXPECT_NEAR(r.gtot, 2.13, 0.03);
  EXPECT_EQ(r.sense, "LINEAR");
  EXPECT_EQ(r.ephm, 0.0);
}

TEST_F(PatternDeck, LoadedMonopoleOnGroundAveragesItsEfficiency) {
  // A quarter-wave monopole on a perfect ground with a 10-ohm load: its
  // radiation fills the upper half only, so over the whole sphere the
  // average power gain is the radiated over the input power, the efficiency
  // of the power budget; the directive gain exceeds the power gain by its
  // inverse.
  const std::vector<std::string> l = runDeck(
      "CM loaded monopole\nCE\nGW 1 10 0 0 0 0 0 0.25 0.001\nGE 1\nFR 0 1 0 0 299.8\nGN 1\n"
      "EX 0 1 1 0 1\nLD 0 1 1 1 10\nRP 0 76 5 0002 0 0 2.4 90\nRP 0 1 1 0010 90 0\n"
      "RP 0 1 1 0000 90 0\nEN\n");
  const std::vector<std::string> eff = with(l, "EFFICIENCY    =");
  ASSERT_FALSE(eff.empty());
  const double efficiency = std::stod(eff[0].substr(eff[0].find('=') + 1, 7)) / 100.0;
  EXPECT_GT(efficiency, 0.5);
  EXPECT_LT(efficiency, 0.95);
  const std::vector<std::string> avg = with(l, "AVERAGE POWER GAIN=");
  ASSERT_EQ(avg.size(), 1u);
  EXPECT_NEAR(std::stod(avg[0].substr(22, 12)), efficiency, 3e-3) << avg[0];
  EXPECT_NE(avg[0].find("=( 4.0000)*PI"), std::string::npos);
  const std::vector<std::string> horizon = with(l, "   90.00     0.00 ");
  ASSERT_EQ(horizon.size(), 2u);  // directive, then power gain
  const double directive = parseRow(horizon[0]).gtot, power = parseRow(horizon[1]).gtot;
  EXPECT_NEAR(directive - power, -10.0 * std::log10(efficiency), 0.011);
  EXPECT_NEAR(directive, 5.15, 0.1);  // twice the half-wave dipole's directivity
}

}  // namespace
}  // namespace zav
