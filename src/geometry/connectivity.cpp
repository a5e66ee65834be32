#include "geometry/connectivity.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "geometry/patches.hpp"
#include "listing/stop.hpp"
#include "state/end_join.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// A stop in the middle of the connection: the summary as far as it got is
// handed to the reports first, so that its lines come before the message.
template <class... A>
[[noreturn]] void stopAfter(State& st, const ConnectionRecord& rec, std::string_view layout, const A&... a) {
  st.reports.publish(&Report::connection, rec);
  stopWith(st.listing(), layout, a...);
}

// Symmetry counts that contradict each other cannot be solved.
[[noreturn]] void symmetryError(State& st, const ConnectionRecord& rec) {
  stopAfter(st, rec, "(' GEOMETRY DATA ERROR--SYMMETRY CELL COUNTS ARE INCONSISTENT')");
}

[[noreturn]] void connectionError(State& st, const ConnectionRecord& rec, int seg) {
  stopAfter(st, rec, "(47H CONNECT - SEGMENT CONNECTION ERROR FOR SEGMENT,I5)", seg);
}

[[noreturn]] void ngfLimit(State& st, const ConnectionRecord& rec, int limit) {
  stopAfter(st, rec,
            "(' ERROR - NO. NEW SEGMENTS CONNECTED TO N.G.F. SEGMENTS ','OR PATCHES EXCEEDS LIMIT OF',"
            "I5)",
            limit);
}

[[noreturn]] void belowGround(State& st, const ConnectionRecord& rec, int seg) {
  stopAfter(st, rec, "(30H GEOMETRY DATA ERROR-- SEGMENT,I5,21H EXTENDS BELOW GROUND)", seg);
}

struct P3 {
  double x, y, z;
};

// End 1 or end 2 of segment s in the input form.
P3 endPoint(const Data& d, int s, int e) {
  if (e == 1) return {d.posx[s], d.posy[s], d.posz[s]};
  return {d.seglen[s], d.dirx[s], d.diry[s]};
}

// Two points touch when |dx| + |dy| + |dz| does not exceed the tolerance.
bool touches(const P3& a, const P3& b, double tol) {
  return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) <= tol;
}

// A uniform grid of cells over the segment ends, so that the partner of an
// end is found among the ends near it instead of among all ends. The grid
// only narrows the candidates: every candidate is still tested with the
// exact touch test, and the partner chosen is the one the full search in
// its order would choose. A query box is widened beyond the tolerance by
// more than the rounding of the touch test, and the cell index is monotone
// in the coordinate, so no end that touches can lie in a cell outside the
// box. The cell size follows the typical tolerance (four times the median);
// a query whose box would hold more cells than it is worth visiting (the
// tolerance of a segment far longer than most) scans all ends instead.
class EndGrid {
 public:
  EndGrid(const Data& d, double cellTol) : d_(d) {
    const int n = 2 * d.nseg;
    h_ = cellTol > 0.0 && std::isfinite(cellTol) ? 4.0 * cellTol : 1.0;
    maxCells_ = n / 8 > 64 ? n / 8 : 64;
    std::size_t b = 1;
    while (b < static_cast<std::size_t>(2 * n + 2)) b <<= 1;
    head_.assign(b, -1);
    next_.assign(static_cast<std::size_t>(n), -1);
    cell_.assign(static_cast<std::size_t>(n), Cell{0, 0, 0});
    in_.assign(static_cast<std::size_t>(n), false);
    for (int s = 1; s <= d.nseg; ++s) {
      insert(s, 1);
      insert(s, 2);
    }
  }

  // The end moved (snapped to the ground): file it under its new cell.
  void moved(int s, int e) {
    remove(s, e);
    insert(s, e);
  }

  // Calls f(s, e) for every end that may lie within `reach` of p; returns
  // false when the box is too large and the caller must scan all ends.
  template <class F>
  bool near(const P3& p, double reach, F&& f) const {
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z) || std::isnan(reach)) return true;
    if (!std::isfinite(reach) || reach > h_ * static_cast<double>(maxCells_)) return false;
    std::int64_t lo[3], hi[3];
    const double c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      double a = c[k] - 2.0 * reach;
      a = a - std::fabs(a) * 1.0e-15;
      double b = c[k] + 2.0 * reach;
      b = b + std::fabs(b) * 1.0e-15;
      lo[k] = index(a);
      hi[k] = index(b);
    }
    const double cells = (static_cast<double>(hi[0] - lo[0]) + 1.0) * (static_cast<double>(hi[1] - lo[1]) + 1.0) *
                         (static_cast<double>(hi[2] - lo[2]) + 1.0);
    if (cells > static_cast<double>(maxCells_)) return false;
    for (std::int64_t ix = lo[0]; ix <= hi[0]; ++ix) {
      for (std::int64_t iy = lo[1]; iy <= hi[1]; ++iy) {
        for (std::int64_t iz = lo[2]; iz <= hi[2]; ++iz) {
          const Cell cl{ix, iy, iz};
          for (int k = head_[bucket(cl)]; k >= 0; k = next_[static_cast<std::size_t>(k)]) {
            if (cell_[static_cast<std::size_t>(k)] == cl) f(k / 2 + 1, k % 2 + 1);
          }
        }
      }
    }
    return true;
  }

 private:
  struct Cell {
    std::int64_t x, y, z;
    bool operator==(const Cell&) const = default;
  };

  std::int64_t index(double v) const {
    const double q = std::floor(v / h_);
    constexpr double lim = 4503599627370496.0;  // 2^52: every integer below is exact
    if (!(q > -lim)) return -static_cast<std::int64_t>(lim);
    if (!(q < lim)) return static_cast<std::int64_t>(lim);
    return static_cast<std::int64_t>(q);
  }

  std::size_t bucket(const Cell& c) const {
    std::uint64_t k = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ULL;
    k ^= static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4FULL;
    k ^= static_cast<std::uint64_t>(c.z) * 0x165667B19E3779F9ULL;
    k ^= k >> 29;
    return static_cast<std::size_t>(k) & (head_.size() - 1);
  }

  void insert(int s, int e) {
    const P3 p = endPoint(d_, s, e);
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return;  // touches nothing
    const std::size_t k = static_cast<std::size_t>(2 * (s - 1) + (e - 1));
    cell_[k] = Cell{index(p.x), index(p.y), index(p.z)};
    const std::size_t b = bucket(cell_[k]);
    next_[k] = head_[b];
    head_[b] = static_cast<int>(k);
    in_[k] = true;
  }

  void remove(int s, int e) {
    const int k = 2 * (s - 1) + (e - 1);
    if (!in_[static_cast<std::size_t>(k)]) return;
    int* link = &head_[bucket(cell_[static_cast<std::size_t>(k)])];
    while (*link != k) link = &next_[static_cast<std::size_t>(*link)];
    *link = next_[static_cast<std::size_t>(k)];
    in_[static_cast<std::size_t>(k)] = false;
  }

  const Data& d_;
  double h_;
  int maxCells_;
  std::vector<int> head_, next_;
  std::vector<Cell> cell_;
  std::vector<bool> in_;
};

// The partner of end `e` of segment j at point p: the first segment in the
// cyclic order j+1, ..., nseg, 1, ..., j-1 with an end touching p; end 1 of
// that segment is tried before end 2. Returns the segment with the sign of
// the code for an end-1 search (-i end 1, +i end 2), 0 when none touches.
int partner(const Data& d, const EndGrid& grid, int j, const P3& p, double tol) {
  const int n = d.nseg;
  int best = 0;
  int bestRank = n;
  auto consider = [&](int i, int e) {
    if (i == j) return;
    const int rank = i > j ? i - j - 1 : i - j - 1 + n;
    if (rank >= bestRank) return;
    if (touches(p, endPoint(d, i, e), tol)) {
      best = i;
      bestRank = rank;
    }
  };
  if (!grid.near(p, tol, consider)) {
    for (int i = 1; i <= n; ++i) {
      consider(i, 1);
      consider(i, 2);
    }
  }
  if (best == 0) return 0;
  return touches(p, endPoint(d, best, 1), tol) ? -best : best;
}

// The tolerance of a segment end against a patch centre: 0.001 of the sum of
// the absolute components of the segment's end-to-end vector.
double patchTolerance(const Data& d, int s) {
  return 0.001 *
         (std::fabs(d.seglen[s] - d.posx[s]) + std::fabs(d.dirx[s] - d.posy[s]) + std::fabs(d.diry[s] - d.posz[s]));
}

// The ground flag of GE: the symmetry checked against
// the ground (a symmetry the ground breaks is dropped).
void groundAndSymmetry(State& st, const ConnectionRecord& rec) {
  Data& d = st.data;
  if (d.symflag < -2 || d.symflag > 2) {
    d.nsegcell = d.nseg;
    d.npatcell = d.npat;
    d.symflag = 0;
    return;
  }
  if (d.symflag == 2) {
    d.nsegcell = 2 * d.nsegcell;
    d.npatcell = 2 * d.npatcell;
  }
  if (d.nseg < d.nsegcell) symmetryError(st, rec);
  if (d.nsegcell == d.nseg && d.npatcell == d.npat) d.symflag = 0;
}

// The touch tolerance of segment j: 0.001 of its length.
double endTolerance(const Data& d, int j) {
  const double xd = d.seglen[j] - d.posx[j];
  const double yd = d.dirx[j] - d.posy[j];
  const double zd = d.diry[j] - d.posz[j];
  return 0.001 * std::sqrt(xd * xd + yd * yd + zd * zd);
}

// The cell size of the end grid: the median of the finite, positive
// tolerances (0 when there is none).
double medianTolerance(const Data& d) {
  std::vector<double> tols;
  tols.reserve(static_cast<std::size_t>(d.nseg));
  for (int j = 1; j <= d.nseg; ++j) {
    const double tol = endTolerance(d, j);
    if (std::isfinite(tol) && tol > 0.0) tols.push_back(tol);
  }
  if (tols.empty()) return 0.0;
  auto mid = tols.begin() + static_cast<std::ptrdiff_t>(tols.size() / 2);
  std::nth_element(tols.begin(), mid, tols.end());
  return *mid;
}

// End e of segment j on the ground (ground flag > 0): an end below the ground
// stops the run; an end within the tolerance of z = 0 is snapped to it and
// joined to its image. True when the end was grounded.
bool groundEnd(State& st, const ConnectionRecord& rec, EndGrid& grid, int j, int e, double tol) {
  Data& d = st.data;
  double& z = e == 1 ? d.posz[j] : d.diry[j];
  if (z <= -tol) belowGround(st, rec, j);
  if (!(z <= tol)) return false;  // an end not a number is not grounded
  if (e == 2 && endJoin(d, j, 1).onGround(j)) {
    stopAfter(st, rec, "(29H GEOMETRY DATA ERROR--SEGMENT,I5,16H LIES IN GROUND ,6HPLANE.)", j);
  }
  setEndJoin(d, j, e, segmentJoin(j));
  z = 0.0;
  grid.moved(j, e);
  return true;
}

// End e of segment j joined to the end that touches it, or left free (0).
void joinEnd(Data& d, const EndGrid& grid, int j, int e, double tol) {
  int c = d.nseg >= 2 ? partner(d, grid, j, endPoint(d, j, e), tol) : 0;
  // End 2 meeting end 1 of i is the forward sense: the sign flips.
  if (e == 2) c = -c;
  // An NGF segment left without a partner keeps its attachment to an NGF
  // patch.
  const bool keepsNgfPatch = c == 0 && j < d.isegnew;
  setEndJoin(d, j, e, keepsNgfPatch ? patchJoin(endJoin(d, j, e).patch) : segmentJoin(c));
}

// Every segment end: ground contact, then the partner search.
void connectSegmentEnds(State& st, const ConnectionRecord& rec, EndGrid& grid) {
  Data& d = st.data;
  for (int j = 1; j <= d.nseg; ++j) {
    d.ngfpos[j] = 0;
    const double tol = endTolerance(d, j);
    for (int e = 1; e <= 2; ++e) {
      if (rec.ground > 0 && groundEnd(st, rec, grid, j, e, tol)) continue;
      joinEnd(d, grid, j, e, tol);
    }
  }
}

// Wires on new patches: the first segment with an end at a patch's centre
// is attached and the patch divided into four.
void attachWiresToPatches(State& st, const EndGrid& grid) {
  Data& d = st.data;
  std::vector<double> ptol(static_cast<std::size_t>(d.nseg) + 1, 0.0);
  double maxPtol = 0.0;
  bool finite = true;
  for (int s = 1; s <= d.nseg; ++s) {
    ptol[static_cast<std::size_t>(s)] = patchTolerance(d, s);
    const double t = ptol[static_cast<std::size_t>(s)];
    if (!std::isfinite(t)) finite = false;
    if (t > maxPtol) maxPtol = t;
  }
  if (!finite) maxPtol = INFINITY;  // the grid cannot bound such a reach: scan all
  for (int p = d.ipatnew; p <= d.npat; ++p) {
    const int slot = d.patchSlot(p);
    const P3 c{d.posx[slot], d.posy[slot], d.posz[slot]};
    int best = 0;
    auto consider = [&](int s, int e) {
      if (best != 0 && s >= best) return;
      if (touches(endPoint(d, s, e), c, ptol[static_cast<std::size_t>(s)])) best = s;
    };
    if (!grid.near(c, maxPtol, consider)) {
      for (int s = 1; s <= d.nseg && best == 0; ++s) {
        consider(s, 1);
        consider(s, 2);
      }
    }
    if (best == 0) continue;
    const int end = touches(endPoint(d, best, 1), c, ptol[static_cast<std::size_t>(best)]) ? 1 : 2;
    setEndJoin(d, best, end, patchJoin(p));
    subph(st, p, 0);
  }
}

// New wires on NGF patches: the NGF patch is replaced by four new ones at
// the end of the list.
void attachWiresToNgfPatches(State& st, const ConnectionRecord& rec) {
  Data& d = st.data;
  Segj& sj = st.segj;
  for (int m = 1; m <= d.npatngf; ++m) {
    const int slot = d.patchSlot(m);
    const P3 c{d.posx[slot], d.posy[slot], d.posz[slot]};
    for (int s = d.isegnew; s <= d.nseg; ++s) {
      const double tol = patchTolerance(d, s);
      const bool at1 = touches(endPoint(d, s, 1), c, tol);
      if (!at1 && !touches(endPoint(d, s, 2), c, tol)) continue;
      if (sj.nconpat >= 10) ngfLimit(st, rec, 10);
      setEndJoin(d, s, at1 ? 1 : 2, patchJoin(d.npat + 1));
      sj.nconpat += 1;
      sj.conpat[sj.nconpat] = m;
      subph(st, m, 1);
      break;
    }
  }
}

// The totals and the symmetry the cell counts give, handed to the reports
// first; counts that do not make whole cells of a known kind stop the run.
void totalsAndSymmetry(State& st, ConnectionRecord& rec) {
  const Data& d = st.data;
  rec.counted = true;
  rec.nseg = d.nseg;
  rec.nsegcell = d.nsegcell;
  rec.symflag = d.symflag;
  rec.npat = d.npat;
  rec.npatcell = d.npatcell;
  // An empty structure is one cell.
  const int cellSize = d.nsegcell + d.npatcell;
  rec.cells = cellSize != 0 ? (d.nseg + d.npat) / cellSize : 1;
  if (rec.cells != 1 && d.symflag == 0) symmetryError(st, rec);
}

// Segment s as an NGF segment joined to new structure: its place in the
// list of such segments (once).
void addNgfConnection(State& st, const ConnectionRecord& rec, int s) {
  Data& d = st.data;
  Segj& sj = st.segj;
  if (sj.nconseg >= 256) ngfLimit(st, rec, 256);
  sj.nconseg += 1;
  sj.conseg[sj.nconseg] = s;
  d.ngfpos[s] = sj.nconseg;
}

// A ring of connection codes being walked.
struct Ring {
  int n = 0;            // ends in the ring
  P3 sum{};             // sum of their points
  bool newSeg = false;  // a segment beyond the NGF segments takes part
};

// The ring of connection codes through end `end` of segment j, collected in
// segj.bfseg (signed: - end 1, + end 2) with the sum of its end points.
// False when the ring leads to a lower segment, which has walked it already.
bool walkRing(State& st, const ConnectionRecord& rec, int j, int end, Ring& ring) {
  const Data& d = st.data;
  Segj& sj = st.segj;
  int e = end == 1 ? -1 : 1;
  int c = endJoin(d, j, end).code;
  ring.n = 1;
  sj.bfseg[1] = e * j;
  ring.sum = endPoint(d, j, end);
  ring.newSeg = false;
  for (;;) {
    if (c > 0) {
      e = -e;
    } else {
      c = -c;
    }
    if (c == j) return true;
    if (c < j) return false;  // handled from a lower segment
    if (c > d.nseg) connectionError(st, rec, c);
    if (ring.n >= kMaxJunction) connectionError(st, rec, c);
    ring.n += 1;
    sj.bfseg[ring.n] = e * c;
    const P3 q = endPoint(d, c, e > 0 ? 2 : 1);
    ring.sum.x = ring.sum.x + q.x;
    ring.sum.y = ring.sum.y + q.y;
    ring.sum.z = ring.sum.z + q.z;
    if (c > d.nsegngf) ring.newSeg = true;
    const int cur = c;
    c = endJoin(d, cur, e > 0 ? 2 : 1).code;
    if (c == 0) connectionError(st, rec, cur);  // the ring is broken at this segment (free or on a patch)
  }
}

// The ends of a closed ring moved to their mean point; the NGF segments of
// a ring with new segments join the list of connected NGF segments.
void joinRing(State& st, const ConnectionRecord& rec, const Ring& ring) {
  Data& d = st.data;
  const Segj& sj = st.segj;
  const int n = ring.n;
  const double xa = ring.sum.x / n;
  const double ya = ring.sum.y / n;
  const double za = ring.sum.z / n;
  for (int k = 1; k <= n; ++k) {
    const int m = sj.bfseg[k];
    if (m > 0) {
      d.seglen[m] = xa;
      d.dirx[m] = ya;
      d.diry[m] = za;
    } else {
      d.posx[-m] = xa;
      d.posy[-m] = ya;
      d.posz[-m] = za;
    }
  }
  if (d.nsegngf == 0 || !ring.newSeg) return;
  for (int k = 1; k <= n; ++k) {
    const int s = sj.bfseg[k] > 0 ? sj.bfseg[k] : -sj.bfseg[k];
    if (s > d.nsegngf || d.ngfpos[s] != 0) continue;
    addNgfConnection(st, rec, s);
  }
}

// Multiple junctions: each ring of connection codes walked once, from its
// lowest segment, its ends moved to their mean point; the junctions of three
// or more ends kept.
void multipleJunctions(State& st, ConnectionRecord& rec) {
  const Data& d = st.data;
  rec.junction_table = true;
  Ring ring;
  for (int j = 1; j <= d.nseg; ++j) {
    for (int end = 1; end <= 2; ++end) {
      if (endJoin(d, j, end).neighbour(j) == 0) continue;  // free, on a patch or on the ground
      if (!walkRing(st, rec, j, end, ring)) continue;
      joinRing(st, rec, ring);
      if (ring.n >= 3) {
        const int* first = st.segj.bfseg.data1();
        rec.junctions.push_back({static_cast<int>(rec.junctions.size()) + 1, std::vector<int>(first, first + ring.n)});
      }
    }
  }
  rec.junctions_walked = true;
}

// NGF segments attached to new patches join the list of connected NGF
// segments.
void ngfSegmentsOnNewPatches(State& st, const ConnectionRecord& rec) {
  const Data& d = st.data;
  for (int k = 1; k <= d.nsegngf; ++k) {
    const bool onNew = endJoin(d, k, 1).patch > d.npatngf || endJoin(d, k, 2).patch > d.npatngf;
    if (!onNew || d.ngfpos[k] != 0) continue;
    addNgfConnection(st, rec, k);
  }
}

}  // namespace

void conect(State& st, int iflg) {
  Data& d = st.data;
  st.segj.nconseg = 0;
  st.segj.nconpat = 0;
  ConnectionRecord rec;
  rec.structure = sectionBeingRead(st.tally);
  rec.ground = iflg;
  d.gnd_plane = iflg;
  if (iflg != 0) groundAndSymmetry(st, rec);
  EndGrid grid(d, medianTolerance(d));
  connectSegmentEnds(st, rec, grid);
  if (d.npat > 0 && d.nseg > 0) attachWiresToPatches(st, grid);
  if (d.npatngf > 0 && d.nseg >= d.isegnew) attachWiresToNgfPatches(st, rec);
  totalsAndSymmetry(st, rec);
  if (d.nseg > 0) {
    multipleJunctions(st, rec);
    if (d.nsegngf != 0 && d.npatngf != d.npat) ngfSegmentsOnNewPatches(st, rec);
  }
  st.reports.publish(&Report::connection, rec);
}

}  // namespace zav
