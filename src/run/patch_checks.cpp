#include "run/patch_checks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "run/model_notes.hpp"
#include "state/end_join.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// Patch side (square root of the area) against the shortest wavelength of
// the sweep. From a convergence study of plane-wave scattering by closed
// cubes of 0.5 and 1 wavelength: patches of 0.2 wavelength put the back and
// forward scattering 0.5 to 0.8 dB off the converged value, 0.33 wavelength
// 1.5 dB, 0.5 wavelength 6.6 dB.
constexpr double kLargePatch = 0.2;      // wavelengths: a warning above
constexpr double kVeryLargePatch = 0.4;  // wavelengths: a severe warning above
// Relative margin on the thresholds: a patch of exactly 0.2 wavelength
// (0.2 m at 299.8 MHz) is not above 0.2 for the rounding of its area.
constexpr double kRounding = 1e-6;

// A wire end lies on a patch when it is within the patch's outline and
// within this fraction of the patch's side (or two wire radii) of its plane.
constexpr double kOnPlane = 0.01;
// The outline of a patch as the checks take it: the square of its area with
// sides along t1 and t2 (the patch records keep no corners), widened by this
// fraction so that an end on the shared edge of two patches is on both.
constexpr double kOutlineSlack = 1e-6;

// A patch edge is shared when a neighbour's centre lies beyond it: along the
// edge's outward direction u at least kBeyond of the patch's side away, at
// most kReach times the mean side of the two, within kAcross of the mean
// side sideways in the patch's plane and kOff of it out of the plane (a
// neighbour on the next face of a box, or a patch of a finer ring).
constexpr double kBeyond = 0.25;
constexpr double kReach = 2.5;
constexpr double kAcross = 0.75;
constexpr double kOff = 0.75;

struct Vec {
  double x = 0.0, y = 0.0, z = 0.0;
};
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, const Vec& a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }

// One patch in metres: centre, tangents, normal, side of its square.
struct Patch {
  Vec c, t1, t2, n;
  double side = 0.0;
};

std::vector<Patch> patches(const Data& d) {
  std::vector<Patch> out(static_cast<std::size_t>(d.npat) + 1);
  for (int k = 1; k <= d.npat; ++k) {
    const int s = d.patchSlot(k);
    Patch& p = out[static_cast<std::size_t>(k)];
    p.c = {d.posx[s], d.posy[s], d.posz[s]};
    p.t1 = {d.tan1x(s), d.tan1y(s), d.tan1z(s)};
    p.t2 = {d.tan2x[s], d.tan2y[s], d.tan2z[s]};
    p.n = {p.t1.y * p.t2.z - p.t1.z * p.t2.y, p.t1.z * p.t2.x - p.t1.x * p.t2.z, p.t1.x * p.t2.y - p.t1.y * p.t2.x};
    p.side = std::sqrt(std::max(d.patarea(s), 0.0));
  }
  return out;
}

// The patches bucketed by their centres in cubes of one edge, so that the
// patches near a point are found without comparing every pair.
class PatchGrid {
 public:
  PatchGrid(const std::vector<Patch>& p, double cell) : p_(p), cell_(cell > 0.0 ? cell : 1.0) {
    for (std::size_t k = 1; k < p.size(); ++k) cells_[key(p[k].c)].push_back(static_cast<int>(k));
  }
  // Calls f(k) for every patch whose centre is in the cube of the point or
  // in one of the 26 around it.
  template <class F>
  void near(const Vec& at, F f) const {
    const auto [i, j, k] = index(at);
    for (std::int64_t a = i - 1; a <= i + 1; ++a) {
      for (std::int64_t b = j - 1; b <= j + 1; ++b) {
        for (std::int64_t c = k - 1; c <= k + 1; ++c) {
          const auto it = cells_.find(pack(a, b, c));
          if (it == cells_.end()) continue;
          for (const int q : it->second) f(q);
        }
      }
    }
  }

 private:
  // The cube index of one coordinate. Coordinates beyond 2^40 cells (or not
  // finite) share the last cube: the key keeps 21 bits of each index anyway,
  // and a conversion of a larger value to an integer would be undefined.
  std::int64_t cube(double x) const {
    constexpr double kLast = 1099511627776.0;  // 2^40
    const double q = std::floor(x / cell_);
    if (!(q > -kLast)) return static_cast<std::int64_t>(-kLast);
    if (!(q < kLast)) return static_cast<std::int64_t>(kLast);
    return static_cast<std::int64_t>(q);
  }
  std::array<std::int64_t, 3> index(const Vec& v) const { return {cube(v.x), cube(v.y), cube(v.z)}; }
  static std::uint64_t pack(std::int64_t a, std::int64_t b, std::int64_t c) {
    const auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v) & 0x1FFFFF; };
    return (u(a) << 42) | (u(b) << 21) | u(c);
  }
  std::uint64_t key(const Vec& v) const {
    const auto [i, j, k] = index(v);
    return pack(i, j, k);
  }
  const std::vector<Patch>& p_;
  double cell_;
  std::unordered_map<std::uint64_t, std::vector<int>> cells_;
};

double largestSide(const std::vector<Patch>& p) {
  double s = 0.0;
  for (std::size_t k = 1; k < p.size(); ++k) s = std::max(s, p[k].side);
  return s;
}

// True when the edge of patch p on the side of u has a neighbour beyond it,
// or lies in the ground plane that closes the surface by its image.
bool edgeShared(const std::vector<Patch>& ps, const PatchGrid& grid, int p, const Vec& u, bool groundPlane) {
  const Patch& a = ps[static_cast<std::size_t>(p)];
  const Vec mid = a.c + (0.5 * a.side) * u;
  if (groundPlane && std::fabs(mid.z) <= kBeyond * a.side && std::fabs(a.n.z) < 1.0 - 1e-3) return true;
  bool shared = false;
  grid.near(mid, [&](int q) {
    if (shared || q == p) return;
    const Patch& b = ps[static_cast<std::size_t>(q)];
    const double mean = 0.5 * (a.side + b.side);
    const Vec v = b.c - a.c;
    const double along = dot(v, u), off = dot(v, a.n);
    const Vec side = v - along * u - off * a.n;
    shared = along > kBeyond * a.side && along <= kReach * mean && norm(side) <= kAcross * mean &&
             std::fabs(off) <= kOff * mean;
  });
  return shared;
}

// Patch edges with no neighbour beyond them: the surface is open there.
void openSurface(State& st, const std::vector<Patch>& ps) {
  const Data& d = st.data;
  if (d.npat == 0) return;
  // A neighbour counted lies within 3.3 largest sides of the edge's middle.
  const PatchGrid grid(ps, 3.5 * largestSide(ps));
  int free = 0, first = 0;
  for (int p = 1; p <= d.npat; ++p) {
    const Patch& a = ps[static_cast<std::size_t>(p)];
    for (const Vec& u : {a.t1, -1.0 * a.t1, a.t2, -1.0 * a.t2}) {
      if (edgeShared(ps, grid, p, u, d.gnd_plane != 0)) continue;
      ++free;
      if (first == 0) first = p;
    }
  }
  if (free == 0) return;
  NoteKind k(st, "open_patch_surface");
  k.note({.patch = first, .value = static_cast<double>(free), .limit = 0.0},
         "('zav2d: warning: the patch surface is open: ',I0,' patch edges are not shared with a neighbour (the "
         "first on patch ',I0,'); patches model closed bodies, and on an open surface the patch current is only the "
         "physical-optics current: model a thin plate as a wire grid')",
         free, first);
}

// Wire ends that lie on a patch without being joined to it: the junction
// is made only at a patch centre, so no current flows from the wire into
// the surface.
void wireEndsOnPatches(State& st, const std::vector<Patch>& ps) {
  const Data& d = st.data;
  if (d.npat == 0 || d.nseg == 0) return;
  const PatchGrid grid(ps, largestSide(ps));
  NoteKind k(st, "wire_end_on_patch");
  for (int i = 1; i <= d.nseg; ++i) {
    const Vec c{d.posx[i], d.posy[i], d.posz[i]};
    const Vec dir{d.dirx[i], d.diry[i], st.angl.dirz[i]};
    for (int e = 1; e <= 2; ++e) {
      if (endJoin(d, i, e).onPatch()) continue;
      const Vec end = c + ((e == 1 ? -0.5 : 0.5) * d.seglen[i]) * dir;
      double nearest = -1.0;
      int on = 0;
      grid.near(end, [&](int q) {
        const Patch& b = ps[static_cast<std::size_t>(q)];
        const Vec r = end - b.c;
        const double half = 0.5 * b.side * (1.0 + kOutlineSlack);
        const double plane = std::max(kOnPlane * b.side, 2.0 * d.segrad[i]);
        if (std::fabs(dot(r, b.n)) > plane || std::fabs(dot(r, b.t1)) > half || std::fabs(dot(r, b.t2)) > half) {
          return;
        }
        const double dist = norm(r);
        if (on == 0 || dist < nearest) {
          nearest = dist;
          on = q;
        }
      });
      if (on == 0) continue;
      k.note({.severe = true, .segment = i, .tag = d.itag[i], .patch = on, .value = nearest, .limit = 0.0},
             "('zav2d: severe warning: end ',I0,' of segment ',I0,' (tag ',I0,') lies on patch ',I0,' but is not "
             "joined to it: it is',1P,E10.3,' m from the patch centre, and a wire is joined to a surface only at a "
             "patch centre; move the end there or make a patch centre lie under it')",
             e, i, d.itag[i], on, nearest);
    }
  }
  k.finish();
}

}  // namespace

void checkPatchGeometry(State& st) {
  const std::vector<Patch> ps = patches(st.data);
  wireEndsOnPatches(st, ps);
  openSurface(st, ps);
}

void checkPatchSize(State& st, double fmax) {
  const Data& d = st.data;
  const double shortest = kCvel / fmax;
  // The patches above each threshold, counted, and the largest of them.
  int large = 0, veryLarge = 0, largest = 0;
  double largestSide = 0.0;
  for (int k = 1; k <= d.npat; ++k) {
    const double side = std::sqrt(std::max(st.seq.bitemp[d.patchSlot(k)], 0.0)) / shortest;
    if (side > kVeryLargePatch * (1.0 + kRounding)) {
      ++veryLarge;
    } else if (side > kLargePatch * (1.0 + kRounding)) {
      ++large;
    }
    if (side > largestSide) {
      largestSide = side;
      largest = k;
    }
  }
  if (veryLarge > 0) {
    NoteKind n(st, "patch_very_large");
    n.note({.severe = true, .patch = largest, .value = largestSide, .limit = kVeryLargePatch, .freq_mhz = fmax},
           "('zav2d: severe warning: ',I0,' patches are above 0.4 wavelengths on a side at',1P,E11.4,' MHz (patch ',"
           "I0,':',E10.3,'); their current is not resolved: divide them')",
           veryLarge, fmax, largest, largestSide);
  }
  if (large > 0) {
    NoteKind n(st, "patch_large");
    n.note({.patch = veryLarge > 0 ? 0 : largest,
            .value = veryLarge > 0 ? kVeryLargePatch : largestSide,
            .limit = kLargePatch,
            .freq_mhz = fmax},
           "('zav2d: warning: ',I0,' patches are above 0.2 wavelengths on a side at',1P,E11.4,' MHz; the solution "
           "loses accuracy (0.5 dB and more in the scattered field): divide them')",
           large, fmax);
  }
}

}  // namespace zav
