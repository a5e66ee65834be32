// Run-driver state and the requests stored by the control cards.
#pragma once

#include <complex>
#include <string>

#include "state/arrays.hpp"
#include "state/numbers.hpp"
#include "state/structure.hpp"

namespace zav {

inline constexpr int kCommentLines = 5;     // comment lines kept per structure
inline constexpr int kCommentColumns = 76;  // columns 3-78 of a comment card
inline constexpr int kMaxCoupling = 5;      // segments of one coupling set (CP)

// Record of the run driver: progress, frequency sweep, kernel options,
// print controls and the excitation parameters of the control cards.
struct Control {
  // Progress state: the first step of the solution sequence to redo
  // (1 frequency, 2 matrix, 3 excitation and currents, 4 near fields,
  // 5 pattern). Cards lower it, execution raises it.
  int igo = 1;
  // Kind of the last card that began or continued a group: 1 FR/KH/EK, 2 CP,
  // 3 LD, 4 GN, 5 EX, 6 NT/TL, 7 XQ for currents, 8 NE/NH, 9 GD, 10 RP,
  // 11 XQ after field requests, 12 WG.
  int iflow = 1;
  int nfrq = 1;  // number of frequencies
  // Frequencies of the sweep the last execution ran, while no FR card has
  // come since (0 otherwise): a further execution card runs at the last
  // frequency of that sweep only.
  int swept = 0;
  int ifrq = 0;         // stepping rule: 1 multiplicative, else additive
  double delfrq = 0.0;  // frequency step (MHz, or factor with ifrq = 1)
  double rkh = 1.0;     // wavelengths beyond which the approximate integration is used
  int iexk = 0;         // 1: extended thin-wire kernel

  // Current print control (PT): -2 all, -1 none, 0 selected segments,
  // 1 selected in receiving-pattern form, 2 as 1 and the normalized
  // receiving pattern, 3 that pattern only. Segments of tag iptag at
  // positions iptagf..iptagt.
  int iptflg = -2, iptag = 0, iptagf = 0, iptagt = 0;
  // Charge print control (PQ): -1 none, -2 all, other values selected.
  int iptflq = -1, iptaq = 0, iptaqf = 0, iptaqt = 0;

  int iped = 0;         // input-impedance summary: 0 none, 1 listed, 2 normalized to zpnorm
  double zpnorm = 0.0;  // normalization impedance of the summary (ohms)

  // Excitation type of the last EX card: 0 applied-field voltage source,
  // 1-3 plane wave (linear, right, left elliptic), 4 current source,
  // 5 current-slope-discontinuity voltage source.
  int exc_type = 0;
  // EX types 1-4: incidence directions (theta and phi counts); F1-F5 of the
  // card (plane wave: theta, phi, eta, theta step, phi step in degrees;
  // current source: x, y, z in metres, alpha, beta in degrees); F6 (axial
  // ratio, or the source moment); the first theta and phi of the loop.
  int nthi = 0, nphi = 0;
  double xpr1 = 0.0, xpr2 = 0.0, xpr3 = 0.0, xpr4 = 0.0, xpr5 = 0.0;
  double src_moment = 0.0;
  double thetis = 0.0, phiss = 0.0;

  int irngf = 0;  // matrix entries reserved for the NGF blocks while WG asks for a file
  int llneg = 0;  // conversion state of a negative conductivity (frequency loop)

  int mpcnt = 0;           // control cards read for the current structure
  std::string ain = "  ";  // mnemonic of the current card
  std::string infile;      // input deck name, 80 characters
  std::string outfile;     // listing name, 80 characters
  double extim = 0.0;      // processor time at start-up, seconds
};

// The excitation types of the EX card; the numbers are the card's.
enum class ExcitationType : int {
  applied_field = 0,        // voltage source as an applied field
  linear_wave = 1,          // plane wave, linear polarization
  right_elliptic_wave = 2,  // plane wave, right-hand elliptic
  left_elliptic_wave = 3,   // plane wave, left-hand elliptic
  current_source = 4,       // elementary current source
  slope_discontinuity = 5,  // voltage source as a current-slope discontinuity
};

// A const view of the excitation in force (the last EX card): the one place
// that says which kind of source drives the structure.
class Excitation {
 public:
  explicit Excitation(const Control& k) : type_(static_cast<ExcitationType>(k.exc_type)) {}
  ExcitationType type() const { return type_; }
  bool planeWave() const {
    return type_ == ExcitationType::linear_wave || type_ == ExcitationType::right_elliptic_wave ||
           type_ == ExcitationType::left_elliptic_wave;
  }
  bool currentSource() const { return type_ == ExcitationType::current_source; }
  // Voltage sources on segments (either model): the structure has ports.
  bool voltageSources() const {
    return type_ == ExcitationType::applied_field || type_ == ExcitationType::slope_discontinuity;
  }

 private:
  ExcitationType type_;
};

// Record `fpat`: radiation-pattern and near-field requests.
struct Fpat {
  // Pattern request (RP, or XQ with I1 != 0); farmode lives in Gnd.
  int n_theta = 0, n_phi = 0;             // point counts
  double th_start = 0.0, ph_start = 0.0;  // first angles, degrees
  double th_step = 0.0, ph_step = 0.0;    // steps, degrees
  double pat_range = 0.0;                 // range for the fields (m); below 1e-20 none
  double gain_norm = 0.0;                 // normalization gain (dB) when its magnitude exceeds 1e-20
  int gain_kind = 0;                      // 0 power gain, 1 directive gain
  int avg_mode = 0;                       // 0 none, 1 average and list, 2 average only
  int norm_mode = 0;                      // 0 none, 1 major, 2 minor, 3 vertical, 4 horizontal, 5 total
  int axis_mode = 0;                      // 0 major/minor axis gains, 1 vertical/horizontal gains

  // Near-field request (NE, NH).
  int nf_mode = -1;                              // -1 none, 0 rectangular, 1 spherical point grid
  int nf_magnetic = 0;                           // 0 electric (NE), 1 magnetic (NH)
  int nf_nx = 0, nf_ny = 0, nf_nz = 0;           // point counts
  double nf_x0 = 0.0, nf_y0 = 0.0, nf_z0 = 0.0;  // first point
  double nf_dx = 0.0, nf_dy = 0.0, nf_dz = 0.0;  // steps
  int nf_line = 0;                               // deck line of the card that made the request

  // Pattern power reference (watts), set before each pattern.
  double pin_pat = 0.0, pnet_pat = 0.0, pwr_loss = 0.0;
};

// Record `save`: ground constants as entered, the frequency, the comment count.
struct Save {
  double gnd_epsr = 0.0;    // relative dielectric constant of the ground (GN F1)
  double gnd_sig = 0.0;     // conductivity S/m (GN F2); negative: -Im(eps)
  double screen_len = 0.0;  // radial-wire length, metres (GN F3 with radials)
  double screen_rad = 0.0;  // radial-wire radius, metres (GN F4 with radials)
  // Second medium of the far field (GN without radials, or GD): relative
  // dielectric constant, conductivity (S/m), cliff distance and height (m).
  double eps_far = 0.0, sig_far = 0.0, cliff_dist = 0.0, cliff_hgt = 0.0;
  double freq_mhz = kCvel;  // current frequency, MHz
  int comment_count = 1;    // comment lines stored, 1..5
  // Pivots of the factored matrix, one per equation (mode k of a symmetric
  // structure from position (k - 1) * npeq + 1).
  Arr1<int, 2 * kMaxSlots> pivots;
};

// Record `csave`: the comment lines of the structure, 76 characters each.
struct Csave {
  Arr1<std::string, kCommentLines> comment_text;
};

// Record `plot`: the plot-data request (PL card; the geometry end card's
// plot option sets plot_kind and plot_opt1 to 1).
struct Plot {
  int plot_kind = 0;  // 0 nothing, 1 currents (and GE segment records), 2 near fields, 3 pattern
  int plot_opt1 = 0;
  int plot_opt2 = 0;
  int plot_opt3 = 0;
};

// Record `yparm`: the coupling segments (CP).
struct Yparm {
  int cp_count = 0;                        // segments in the set, 0..5
  int cp_index = 0;                        // progress of the coupling calculation
  Arr1<int, kMaxCoupling> cp_tag, cp_seg;  // tag and position of each segment
  // Short-circuit admittances (mhos) measured by couple: the self admittance
  // of each segment, and for the excitation of segment k the admittances to
  // the other cp_count - 1 segments in order, at positions
  // (k - 1)(cp_count - 1) + 1 .. k(cp_count - 1).
  Arr1<std::complex<double>, kMaxCoupling> cp_y11;
  Arr1<std::complex<double>, kMaxCoupling*(kMaxCoupling - 1)> cp_y12;
};

}  // namespace zav
