#include "run/segmentation_checks.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string_view>
#include <vector>

#include "ground/ground.hpp"
#include "run/model_notes.hpp"
#include "run/patch_checks.hpp"
#include "state/end_join.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// Thresholds of the warnings.
constexpr double kLongSegment = 0.1;          // wavelengths: a warning above
constexpr double kVeryLongSegment = 0.5;      // wavelengths: a severe warning above
constexpr double kShortSegment = 0.001;       // wavelengths: a warning below
constexpr double kThinWireRatio = 2.0;        // length/radius below: the thin-wire kernel breaks down
constexpr double kExtendedKernelRatio = 8.0;  // length/radius below: the extended kernel is advised
constexpr double kJoinedRadiusRatio = 5.0;    // radius ratio of joined segments above
constexpr double kLowOverGround = 0.1;        // wavelengths: a wire lower than this wants the Sommerfeld ground
// The side of a patch a wire ends on, above this fraction of the wire's
// segment: the junction takes the patches around the wire as point sources,
// and its impedance is right only when they are several times shorter than
// the joined segment (a quarter-wave monopole on a plate of patches four
// times its segment lists a reactance 15 ohms low).
constexpr double kJunctionPatchRatio = 0.25;
// Two segments closer than this many times the sum of their radii (axis to
// axis) without a junction are "close"; closer than the sum itself, their
// surfaces meet, and they cross or touch.
constexpr double kCloseRadii = 2.0;
// Ends closer than this fraction of the shorter length (|dx| + |dy| + |dz|)
// are one point, as the connection of segment ends takes them.
constexpr double kSameEnd = 0.001;

// One segment in metres: centre, unit direction, length, radius.
struct Seg {
  double c[3];
  double d[3];
  double len;
  double rad;
  double end(int k, int e) const { return c[k] + (e == 1 ? -0.5 : 0.5) * len * d[k]; }
};

// The segments of the structure, from the live records (in metres right
// after the geometry end card) or from the metre copies of the sweep.
std::vector<Seg> segments(const State& st, bool fromCopies) {
  const Data& d = st.data;
  const Sequence& q = st.seq;
  std::vector<Seg> s(static_cast<std::size_t>(d.nseg) + 1);
  for (int i = 1; i <= d.nseg; ++i) {
    Seg& g = s[static_cast<std::size_t>(i)];
    g.d[0] = d.dirx[i];
    g.d[1] = d.diry[i];
    g.d[2] = st.angl.dirz[i];
    if (fromCopies) {
      g.c[0] = q.xtemp[i];
      g.c[1] = q.ytemp[i];
      g.c[2] = q.ztemp[i];
      g.len = q.sitemp[i];
      g.rad = q.bitemp[i];
    } else {
      g.c[0] = d.posx[i];
      g.c[1] = d.posy[i];
      g.c[2] = d.posz[i];
      g.len = d.seglen[i];
      g.rad = d.segrad[i];
    }
  }
  return s;
}

// The closest approach of the axes of segments p and q (points p1 + s d1 and
// q1 + t d2, s and t in 0..1).
double axisDistance(const Seg& p, const Seg& q) {
  double d1[3], d2[3], r[3];
  for (int k = 0; k < 3; ++k) {
    d1[k] = p.end(k, 2) - p.end(k, 1);
    d2[k] = q.end(k, 2) - q.end(k, 1);
    r[k] = p.end(k, 1) - q.end(k, 1);
  }
  auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  double s = 0.0, t = 0.0;
  if (a <= 0.0 && e <= 0.0) {
    s = t = 0.0;
  } else if (a <= 0.0) {
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = dot(d1, r);
    if (e <= 0.0) {
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = dot(d1, d2);
      const double den = a * e - b * b;
      s = den > 0.0 ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      if (t < 0.0) {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
      } else if (t > 1.0) {
        t = 1.0;
        s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  double dist2 = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double g = (p.end(k, 1) + s * d1[k]) - (q.end(k, 1) + t * d2[k]);
    dist2 += g * g;
  }
  return std::sqrt(dist2);
}

// True when segment i is joined to segment j at one of its ends.
bool joined(const Data& d, int i, int j) {
  for (const int e : {1, 2}) {
    if (endJoin(d, i, e).neighbour(i) == j || endJoin(d, j, e).neighbour(j) == i) return true;
  }
  return false;
}

// True when p and q lie on one straight line (parts of one straight wire,
// whose gap along the line is no proximity of two wires).
bool collinear(const Seg& p, const Seg& q) {
  const double dot = p.d[0] * q.d[0] + p.d[1] * q.d[1] + p.d[2] * q.d[2];
  if (std::fabs(dot) < 1.0 - kSameEnd) return false;
  double r[3], along = 0.0;
  for (int k = 0; k < 3; ++k) {
    r[k] = q.c[k] - p.c[k];
    along += r[k] * p.d[k];
  }
  double side2 = 0.0;
  for (int k = 0; k < 3; ++k) side2 += (r[k] - along * p.d[k]) * (r[k] - along * p.d[k]);
  return std::sqrt(side2) <= kSameEnd * std::min(p.len, q.len);
}

// The length over which collinear segments p and q overlap along their
// line (zero or less for parts of one straight wire, which meet end to end).
double overlapLength(const Seg& p, const Seg& q) {
  double along = 0.0;
  for (int k = 0; k < 3; ++k) along += (q.c[k] - p.c[k]) * p.d[k];
  return 0.5 * (p.len + q.len) - std::fabs(along);
}

// True when segments i and j are neighbours across a junction: joined, both
// joined to one segment between them (a bend, a junction of several), with
// ends at one point, or parts of one straight line.
bool neighbours(const Data& d, const std::vector<Seg>& s, int i, int j) {
  if (joined(d, i, j)) return true;
  for (const int e : {1, 2}) {
    for (const int m : {endJoin(d, i, e).neighbour(i), endJoin(d, j, e).neighbour(j)}) {
      if (m >= 1 && m <= d.nseg && m != i && m != j && joined(d, m, i) && joined(d, m, j)) return true;
    }
  }
  const Seg& p = s[static_cast<std::size_t>(i)];
  const Seg& q = s[static_cast<std::size_t>(j)];
  if (collinear(p, q)) return true;
  const double tol = kSameEnd * std::min(p.len, q.len);
  for (int e = 1; e <= 2; ++e) {
    for (int f = 1; f <= 2; ++f) {
      double dist = 0.0;
      for (int k = 0; k < 3; ++k) dist += std::fabs(p.end(k, e) - q.end(k, f));
      if (dist <= tol) return true;
    }
  }
  return false;
}

void lengthAgainstRadius(State& st, const std::vector<Seg>& s) {
  const Data& d = st.data;
  NoteKind k(st, "segment_thick");
  for (int i = 1; i <= d.nseg; ++i) {
    const Seg& g = s[static_cast<std::size_t>(i)];
    if (!(g.rad > 0.0) || !(g.len / g.rad < kThinWireRatio)) continue;
    k.note({.segment = i, .tag = d.itag[i], .value = g.len / g.rad, .limit = kThinWireRatio},
           "('zav2d: warning: segment ',I0,' (tag ',I0,'): length/radius ',F0.2,' is below 2; the thin-wire "
           "approximation breaks down')",
           i, d.itag[i], g.len / g.rad);
  }
  k.finish();
}

void joinedRadiusRatio(State& st, const std::vector<Seg>& s) {
  const Data& d = st.data;
  NoteKind k(st, "joined_radius_ratio");
  for (int i = 1; i <= d.nseg; ++i) {
    for (const int e : {1, 2}) {
      const int j = endJoin(d, i, e).neighbour(i);
      if (j <= i || j > d.nseg) continue;  // each pair once; free, ground and patch ends have none
      const double a = s[static_cast<std::size_t>(i)].rad, b = s[static_cast<std::size_t>(j)].rad;
      if (!(a > 0.0) || !(b > 0.0)) continue;
      const double ratio = std::max(a, b) / std::min(a, b);
      if (!(ratio > kJoinedRadiusRatio)) continue;
      k.note({.segment = i,
              .tag = d.itag[i],
              .segment2 = j,
              .tag2 = d.itag[j],
              .value = ratio,
              .limit = kJoinedRadiusRatio},
             "('zav2d: warning: segments ',I0,' (tag ',I0,') and ',I0,' (tag ',I0,') are joined with radius ratio ',"
             "F0.2,' (above 5)')",
             i, d.itag[i], j, d.itag[j], ratio);
    }
  }
  k.finish();
}

// Segments ending on a patch whose side (twice that of the quarter the
// junction made of it) is long against the segment.
void junctionPatchSize(State& st, const std::vector<Seg>& s) {
  const Data& d = st.data;
  NoteKind k(st, "junction_patch_large");
  for (int i = 1; i <= d.nseg; ++i) {
    for (const int e : {1, 2}) {
      const int p = endJoin(d, i, e).patch;
      if (p == 0) continue;
      const double side = 2.0 * std::sqrt(d.patarea(d.patchSlot(p)));
      const double ratio = side / s[static_cast<std::size_t>(i)].len;
      if (!(ratio > kJunctionPatchRatio)) continue;
      k.note({.segment = i, .tag = d.itag[i], .patch = p, .value = ratio, .limit = kJunctionPatchRatio},
             "('zav2d: warning: segment ',I0,' (tag ',I0,') ends on a patch ',F0.2,' times its length (above 0.25); "
             "a wire junction wants patches several times shorter than its segment')",
             i, d.itag[i], ratio);
    }
  }
  k.finish();
}

// The coordinate (0 x, 1 y, 2 z) along which the segments spread widest:
// sweeping along it keeps the pairs compared few (a long wire along z
// swept in x would compare every pair).
int widestAxis(const std::vector<Seg>& s, int n) {
  int axis = 0;
  double widest = -1.0;
  for (int k = 0; k < 3; ++k) {
    double lo = 0.0, hi = 0.0;
    for (int i = 1; i <= n; ++i) {
      const double c = s[static_cast<std::size_t>(i)].end(k, 1);
      lo = i == 1 ? c : std::min(lo, c);
      hi = i == 1 ? c : std::max(hi, c);
    }
    if (hi - lo > widest) {
      widest = hi - lo;
      axis = k;
    }
  }
  return axis;
}

// Pairs of segments without a junction whose axes come within kCloseRadii
// times the sum of their radii. Pairs are found by sweeping the segments in
// the order of their lowest coordinate along the widest axis, each box
// widened by kCloseRadii radii.
void closeAndCrossing(State& st, const std::vector<Seg>& s) {
  const Data& d = st.data;
  const int n = d.nseg;
  const int ax = widestAxis(s, n);
  std::vector<double> lo(static_cast<std::size_t>(n) + 1), hi(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    const Seg& g = s[static_cast<std::size_t>(i)];
    const double m = kCloseRadii * g.rad;
    lo[static_cast<std::size_t>(i)] = std::min(g.end(ax, 1), g.end(ax, 2)) - m;
    hi[static_cast<std::size_t>(i)] = std::max(g.end(ax, 1), g.end(ax, 2)) + m;
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  std::sort(order.begin(), order.end(), [&lo](int a, int b) {
    return lo[static_cast<std::size_t>(a)] < lo[static_cast<std::size_t>(b)] ||
           (lo[static_cast<std::size_t>(a)] == lo[static_cast<std::size_t>(b)] && a < b);
  });

  NoteKind overlapping(st, "wires_overlap"), crossing(st, "wires_cross"), close(st, "wires_close");
  for (std::size_t x = 0; x < order.size(); ++x) {
    const int a = order[x];
    for (std::size_t y = x + 1; y < order.size(); ++y) {
      const int b = order[y];
      if (lo[static_cast<std::size_t>(b)] > hi[static_cast<std::size_t>(a)]) break;
      const int i = std::min(a, b), j = std::max(a, b);
      const Seg& p = s[static_cast<std::size_t>(i)];
      const Seg& q = s[static_cast<std::size_t>(j)];
      // Two wires on one line (a card given twice, a wire laid over
      // another): the ends of the one meet the other, so the pair passes for
      // a junction or one straight wire, and the solution is wrong.
      if (collinear(p, q)) {
        const double overlap = overlapLength(p, q);
        if (overlap > kSameEnd * std::min(p.len, q.len)) {
          overlapping.note({.severe = true,
                            .segment = i,
                            .tag = d.itag[i],
                            .segment2 = j,
                            .tag2 = d.itag[j],
                            .value = overlap,
                            .limit = kSameEnd * std::min(p.len, q.len)},
                           "('zav2d: severe warning: segments ',I0,' (tag ',I0,') and ',I0,' (tag ',I0,') overlap "
                           "over',1P,E10.3,' m of one line; a wire is given twice or laid over another')",
                           i, d.itag[i], j, d.itag[j], overlap);
        }
        continue;
      }
      if (neighbours(d, s, i, j)) continue;
      const double radii = p.rad + q.rad;
      const double dist = axisDistance(p, q);
      if (!(dist < kCloseRadii * radii)) continue;
      if (dist < radii) {
        crossing.note({.segment = i, .tag = d.itag[i], .segment2 = j, .tag2 = d.itag[j], .value = dist, .limit = radii},
                      "('zav2d: warning: segments ',I0,' (tag ',I0,') and ',I0,' (tag ',I0,') cross or touch "
                      "without a junction')",
                      i, d.itag[i], j, d.itag[j]);
      } else {
        close.note({.segment = i,
                    .tag = d.itag[i],
                    .segment2 = j,
                    .tag2 = d.itag[j],
                    .value = dist / std::max(p.rad, q.rad),
                    .limit = kCloseRadii},
                   "('zav2d: warning: segments ',I0,' (tag ',I0,') and ',I0,' (tag ',I0,') are ',F0.2,' radii apart "
                   "without a junction')",
                   i, d.itag[i], j, d.itag[j], dist / std::max(p.rad, q.rad));
      }
    }
  }
  overlapping.finish();
  crossing.finish();
  close.finish();
}

// The lowest and highest frequency of the sweep the FR card asked for, each
// frequency formed as the frequency loop forms it.
void sweepRange(const State& st, double& fmin, double& fmax) {
  const Control& k = st.ctl;
  const double f1 = st.seq.fmhz1;
  fmin = fmax = f1;
  double f = f1;
  for (int m = 2; m <= k.nfrq; ++m) {
    f = k.ifrq == 1 ? f * k.delfrq : f1 + (m - 1) * k.delfrq;
    fmin = std::min(fmin, f);
    fmax = std::max(fmax, f);
  }
}

void lengthAgainstWavelength(State& st, const std::vector<Seg>& s, double fmin, double fmax) {
  const Data& d = st.data;
  const double shortest = kCvel / fmax, longest = kCvel / fmin;
  NoteKind severe(st, "segment_very_long"), lng(st, "segment_long"), shrt(st, "segment_short");
  for (int i = 1; i <= d.nseg; ++i) {
    const double len = s[static_cast<std::size_t>(i)].len;
    if (len / shortest > kVeryLongSegment) {
      severe.note({.severe = true,
                   .segment = i,
                   .tag = d.itag[i],
                   .value = len / shortest,
                   .limit = kVeryLongSegment,
                   .freq_mhz = fmax},
                  "('zav2d: severe warning: segment ',I0,' (tag ',I0,') is',1P,E10.3,' wavelengths long at',E11.4,"
                  "' MHz (above 0.5); its current is not resolved')",
                  i, d.itag[i], len / shortest, fmax);
    } else if (len / shortest > kLongSegment) {
      lng.note({.segment = i, .tag = d.itag[i], .value = len / shortest, .limit = kLongSegment, .freq_mhz = fmax},
               "('zav2d: warning: segment ',I0,' (tag ',I0,') is',1P,E10.3,' wavelengths long at',E11.4,"
               "' MHz (above 0.1)')",
               i, d.itag[i], len / shortest, fmax);
    }
    if (len / longest < kShortSegment) {
      shrt.note({.segment = i, .tag = d.itag[i], .value = len / longest, .limit = kShortSegment, .freq_mhz = fmin},
                "('zav2d: warning: segment ',I0,' (tag ',I0,') is',1P,E10.3,' wavelengths long at',E11.4,"
                "' MHz (below 0.001); the solution loses accuracy')",
                i, d.itag[i], len / longest, fmin);
    }
  }
  severe.finish();
  lng.finish();
  shrt.finish();
}

void extendedKernelAdvice(State& st, const std::vector<Seg>& s) {
  const Data& d = st.data;
  if (st.ctl.iexk == 1) return;
  NoteKind k(st, "extended_kernel_advised");
  for (int i = 1; i <= d.nseg; ++i) {
    const Seg& g = s[static_cast<std::size_t>(i)];
    if (!(g.rad > 0.0)) continue;
    const double ratio = g.len / g.rad;
    if (ratio >= kThinWireRatio && ratio < kExtendedKernelRatio) {
      k.note({.segment = i, .tag = d.itag[i], .value = ratio, .limit = kExtendedKernelRatio},
             "('zav2d: warning: segment ',I0,' (tag ',I0,'): length/radius ',F0.2,' is below 8; the extended "
             "thin-wire kernel (EK card) is advised')",
             i, d.itag[i], ratio);
    }
  }
  k.finish();
}

// Over a reflection-coefficient ground without a screen, the lowest segment of each tag that
// comes within kLowOverGround wavelengths (at the lowest frequency) of it.
void lowOverGround(State& st, const std::vector<Seg>& s, double fmin) {
  const Data& d = st.data;
  // A radial-wire screen is modelled only through the reflection
  // coefficients: no advice to leave them.
  if (!groundOf(st).reflection() || st.gnd.nradial > 0) return;
  const double longest = kCvel / fmin;
  std::map<int, int> lowest;  // tag -> its lowest segment
  auto height = [&s](int i) {
    const Seg& g = s[static_cast<std::size_t>(i)];
    return std::min(g.end(2, 1), g.end(2, 2));
  };
  for (int i = 1; i <= d.nseg; ++i) {
    auto [it, added] = lowest.emplace(d.itag[i], i);
    if (!added && height(i) < height(it->second)) it->second = i;
  }
  NoteKind k(st, "low_over_reflection_ground");
  for (const auto& [tag, i] : lowest) {
    const double h = height(i) / longest;
    if (!(h < kLowOverGround)) continue;
    k.note({.segment = i, .tag = tag, .value = h, .limit = kLowOverGround, .freq_mhz = fmin},
           "('zav2d: warning: segment ',I0,' (tag ',I0,') is',1P,E10.3,' wavelengths above a reflection-coefficient "
           "ground at',E11.4,' MHz (below 0.1); the Sommerfeld ground (GN 2) is advised')",
           i, tag, h, fmin);
  }
  k.finish();
}

}  // namespace

void checkGeometry(State& st) {
  const std::vector<Seg> s = segments(st, false);
  lengthAgainstRadius(st, s);
  joinedRadiusRatio(st, s);
  junctionPatchSize(st, s);
  closeAndCrossing(st, s);
  checkPatchGeometry(st);
}

void checkSweep(State& st) {
  double fmin = 0.0, fmax = 0.0;
  sweepRange(st, fmin, fmax);
  if (!(fmin > 0.0)) return;  // the frequency loop stops on it
  const std::vector<Seg> s = segments(st, true);
  lengthAgainstWavelength(st, s, fmin, fmax);
  extendedKernelAdvice(st, s);
  lowOverGround(st, s, fmin);
  checkPatchSize(st, fmax);
}

}  // namespace zav
