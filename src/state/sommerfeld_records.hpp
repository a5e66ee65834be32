// Records of the Sommerfeld ground: the integrand constants and contour of
// the Sommerfeld integrals, the interpolation tables built from them, and the
// per-thread records of the ground correction (observation point and source
// orientation, interpolation cache).
//
// Lengths in wavelengths, free-space wavenumber k0 = 2 pi.
#pragma once

#include <array>
#include <complex>

namespace zav {

// Record `evlcom`: constants of the Sommerfeld integrands, set by kgrid from
// the complex dielectric constant eps of the ground (kg^2 = k0^2 conj(eps):
// the integrals are evaluated for the opposite time convention and the
// results conjugated back), and the point being evaluated.
struct Evlcom {
  std::complex<double> kratio{0.0, 0.0};  // k0^2 / (kg^2 + k0^2)
  std::complex<double> cdiff1{0.0, 0.0};  // (kg^2 - k0^2) / 2
  std::complex<double> cdiff2{0.0, 0.0};  // (kg^4 - k0^4) / 8
  std::complex<double> cdiff3{0.0, 0.0};  // (kg^6 - k0^6) / 16
  std::complex<double> kg{0.0, 0.0};      // principal square root of kgsq
  std::complex<double> kgsq{0.0, 0.0};    // k0^2 conj(eps)
  double k0 = 0.0;                        // 2 pi (single-precision value)
  double k0sq = 0.0;                      // k0^2
  double kgmag100 = 0.0;                  // 100 |kg|
  double kgmagsq100 = 0.0;                // 100 |kg|^2
  double kgre = 0.0;                      // Re kg
  double evz = 0.0;                       // z of the point: source height plus observer height
  double evrho = 0.0;                     // horizontal distance of the point
  int usehankel = 0;                      // 1: Hankel-function form, 0: Bessel-function form
};

// Record `cntour`: the straight contour piece being integrated, lambda(t) =
// cont_a + (cont_b - cont_a) t for 0 <= t <= 1.
struct Cntour {
  std::complex<double> cont_a{0.0, 0.0};
  std::complex<double> cont_b{0.0, 0.0};
};

inline constexpr int kSommerfeldIntegrands = 6;  // the six integrands of saoa
inline constexpr int kShanksLevels = 20;         // levels of the Shanks table of gshank
inline constexpr int kSeriesTermRows = 101;      // rows of the series term-count tables
inline constexpr int kMaxSeriesTerms = 24;       // most terms of a power series

// Number of terms of the power series of J0 (bessel) and of H0 (hankel) for
// |z|^2 below j (row j = floor(|z|^2) + 1, rows 1..101): the first k in 1..24
// whose term j^k / (4^k (k!)^2) (times 2 psi(k + 1) for hankel) is below
// 1e-6, 24 when none is.
struct SeriesTerms {
  std::array<int, kSeriesTermRows + 1> bessel{};  // slot 0 unused
  std::array<int, kSeriesTermRows + 1> hankel{};
  // 2 psi(k + 1) = 2 (-gamma + 1 + 1/2 + ... + 1/k), k = 1..24, gamma the
  // single-precision 0.57721567.
  std::array<double, kMaxSeriesTerms + 1> twopsi{};
};
SeriesTerms seriesTermCounts();

// Working storage of the Sommerfeld integral evaluation (evlua and the
// routines it calls), one per State: the constants, the contour piece, the
// series term counts, the Shanks table, and the count of non-convergence
// reports written to the console.
struct Sommerfeld {
  Evlcom evlcom;
  Cntour cntour;
  SeriesTerms terms = seriesTermCounts();
  // Shanks tables q1(i, j), q2(i, j): integrand i (1..6), level j (1..20).
  std::array<std::array<std::complex<double>, kShanksLevels + 1>, kSommerfeldIntegrands + 1> q1{}, q2{};
  long reports = 0;  // step-size limits of rom1 and gshank non-convergences reported
};

// Record `ggrid`: the interpolation tables of the four correction fields
// (components 1 ERV, 2 EZV, 3 ERH, 4 EPH) on three grids in the (R, theta)
// plane, R the distance from the image of the source point to the
// observation point and theta the elevation of that vector. Each table holds
// (radial point, angle point, component), the radial index fastest, with the
// fast radial phase and the 1/R dependence removed. Members in declared
// order: the NGF file stores the record whole.
struct Ggrid {
  std::array<std::complex<double>, 11 * 10 * 4> gtab1{};  // grid 1: R 0..0.2, theta 0..90 deg
  std::array<std::complex<double>, 17 * 5 * 4> gtab2{};   // grid 2: R 0.2..1.0, theta 0..20 deg
  std::array<std::complex<double>, 9 * 8 * 4> gtab3{};    // grid 3: R 0.2..1.0, theta 20..90 deg
  std::complex<double> gridepsc{0.0, 0.0};                // dielectric constant of the tables; 0 before the first
  // Radial step (wavelengths), angular step (radians), first radius and first
  // angle, radial and angular point counts of grids 1, 2, 3 (single-precision
  // values of 0.02, 0.05, 0.1; 10, 5, 10 deg; 0, 0.2, 0.2; 0, 0, 20 deg).
  std::array<double, 3> gr_dr{0.019999999552965164, 0.05000000074505806, 0.10000000149011612};
  std::array<double, 3> gr_dth{0.1745329201221466, 0.0872664600610733, 0.1745329201221466};
  std::array<double, 3> gr_r0{0.0, 0.20000000298023224, 0.20000000298023224};
  std::array<double, 3> gr_th0{0.0, 0.0, 0.3490658402442932};
  std::array<int, 3> gr_nr{11, 17, 9};
  std::array<int, 3> gr_nth{10, 5, 8};

  // Table of grid g (1..3), and its entry (radial ir, angle ith, component c),
  // all from 1.
  std::complex<double>* table(int g) { return g == 1 ? gtab1.data() : g == 2 ? gtab2.data() : gtab3.data(); }
  const std::complex<double>* table(int g) const {
    return g == 1 ? gtab1.data() : g == 2 ? gtab2.data() : gtab3.data();
  }
  std::complex<double>& at(int g, int ir, int ith, int c) { return table(g)[index(g, ir, ith, c)]; }
  const std::complex<double>& at(int g, int ir, int ith, int c) const { return table(g)[index(g, ir, ith, c)]; }
  int index(int g, int ir, int ith, int c) const {
    return (ir - 1) + gr_nr[g - 1] * ((ith - 1) + gr_nth[g - 1] * (c - 1));
  }
};

// The table of the Sommerfeld correction near the image of the source, for
// a ground whose correction changes over a distance far shorter than grid
// 1's radial step: built beside ggrid (never stored in an NGF file) and used
// in place of grid 1 for R below its fourth radial point (0.06 wavelength),
// where grid 1's first sub-block would interpolate through its R = 0
// column.
//
// Over such a ground the correction (in table units, the fields times
// -j 4.77147 R exp(j k0 R)) falls from its quasi-static limit at R = 0 to
// values thousands of times smaller within a few layer = 1/|kg| (the skin
// depth of the ground over 2 pi: 1.4e-3 wavelength for sea water at 7 MHz,
// 3e-7 for a metal), and then goes as 1/R. The table holds it times
// 1 + R / layer, which is smooth across that fall. Its radial variable is
// s = ln(1 + R / a), a the larger of the layer and the length that keeps the
// first evaluated point at 1e-4 wavelength, where the integrals still
// converge: uniform steps in s are short near the image and long towards
// 0.06. The angles are grid 1's, so that at R = 0.06 both tables give the
// same values.
struct NearGrid {
  static constexpr int kMaxRadial = 32;  // radial points at most
  static constexpr int kAngles = 10;     // grid 1's angles 0, 10, ..., 90 deg
  int nr = 0;                            // radial points (first R = 0, last R = rend); 0: no table
  double layer = 0.0;                    // 1 / |kg|: the table holds the correction times 1 + R / layer
  double a = 0.0;                        // length of the radial variable s = ln(1 + R / a)
  double ds = 0.0;                       // step of s
  double rend = 0.0;                     // last radius (grid 1's fourth); the table serves R < rend
  std::complex<double> epsc{0.0, 0.0};   // dielectric constant it was built for
  // (radial point, angle point, component), the radial index fastest, as in
  // ggrid.
  std::array<std::complex<double>, kMaxRadial * kAngles * 4> tab{};

  std::complex<double>& at(int ir, int ith, int c) { return tab[(ir - 1) + nr * ((ith - 1) + kAngles * (c - 1))]; }
};

// Record `incom`: observation point and source orientation of the ground
// correction, set by efld before each use.
struct Incom {
  double obsx = 0.0, obsy = 0.0, obsz = 0.0;  // observation point
  double srchor = 0.0;                        // horizontal length of the source direction; 0 below 1e-5
  double srchx = 1.0, srchy = 0.0;            // unit horizontal direction of the source (1, 0 when srchor is 0)
  int gndeval = 1;                            // 1: interpolate and integrate along the segment; 2: lump it
};

// Cache of intrp: the grid and sub-block of the last interpolation and the
// bicubic coefficients there, kept between calls (one per thread of a fill).
struct IntrpCache {
  int g = -10;                // grid of the cached coefficients (0 the near table); -10: none
  double dx = 1.0, dy = 1.0;  // its steps
  double xs = 0.0, ys = 0.0;  // its first radius and angle
  int ixs = -10, iys = -10;   // sub-block anchor
  int ixeg = 0, iyeg = 0;     // edge markers of a pulled-back last sub-block
  int nxm2 = 0, nym2 = 0;     // gr_nr - 2, gr_nth - 2
  int nxms = 0, nyms = 0;     // last anchors ((gr_nr - 1)/3)*3 + 1, ((gr_nth - 1)/3)*3 + 1
  int nd = 0, ndp = 0;        // row stride gr_nr, component stride gr_nr * gr_nth
  double xz = 0.0, yz = 0.0;  // origin of the sub-block
  // Cubic coefficients a, b, c, d of component k (0..3), angle row i (0..3).
  std::array<std::array<std::complex<double>, 4>, 4> a{}, b{}, c{}, d{};
  // Dielectric constant of the tables the coefficients came from: a cache
  // filled from other tables is never reused.
  std::complex<double> epsc{0.0, 0.0};
};

}  // namespace zav
