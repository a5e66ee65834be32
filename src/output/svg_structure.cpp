#include "output/svg_structure.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "output/svg_draw.hpp"

namespace zav {

namespace {

using svg::escaped;
using svg::num;
using svg::text;
using Point = std::array<double, 3>;

// One view of the structure: the coordinates a and b (0 x, 1 y, 2 z) of
// every point.
struct View {
  const char* name;
  int a, b;
  const char* aLabel;
  const char* bLabel;
};

const View kViews[] = {{"top (looking down z)", 0, 1, "x (m)", "y (m)"},
                       {"front (looking along y)", 0, 2, "x (m)", "z (m)"},
                       {"side (looking along x)", 1, 2, "y (m)", "z (m)"}};

// The segments of the structure an LD card loads, as the loading does:
// tag 0 names segment numbers first..last (0 and 0: every segment); another
// tag its segments, or those at positions first..last along it.
std::vector<int> loadedSegments(const StructureRecord& r, const LoadRow& row) {
  std::vector<int> out;
  int position = 0;
  for (const StructureSegment& s : r.segments) {
    if (row.tag == 0) {
      if ((row.first != 0 || row.last != 0) && (s.seg < row.first || s.seg > row.last)) continue;
    } else {
      if (s.tag != row.tag) continue;
      ++position;
      if (row.first != 0 && (position < row.first || position > row.last)) continue;
    }
    out.push_back(s.seg);
  }
  return out;
}

// What the drawing of one structure shows besides its wires and patches:
// the segments of its voltage sources and of its lumped loads (a wire
// conductivity, LD 5, is a property of the wire, not marked), and its
// ground.
struct Marks {
  std::set<int> sources, loads;
  bool ground = false;
  int radials = 0;
  double radialLength = 0.0;  // metres
};

// The environment of a structure: the one made with the structure's first
// loading (a run makes the two together at each frequency), else the last.
const EnvironmentRecord* environmentOf(const RunRecords& records, int structure) {
  const std::size_t n = std::min(records.loadings.size(), records.environments.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (records.loadings[k].structure == structure) return &records.environments[k];
  }
  return records.environments.empty() ? nullptr : &records.environments.back();
}

Marks marksOf(const RunRecords& records, const StructureRecord& r) {
  Marks m;
  for (const InputParametersRecord& p : records.input_parameters) {
    if (p.structure != r.number) continue;
    for (const PortRow& row : p.rows) m.sources.insert(row.seg);
  }
  for (const LoadingRecord& l : records.loadings) {
    if (l.structure != r.number) continue;
    for (const LoadRow& row : l.rows) {
      if (row.type == 5) continue;
      for (const int seg : loadedSegments(r, row)) m.loads.insert(seg);
    }
  }
  if (const EnvironmentRecord* e = environmentOf(records, r.number); e && e->ground != 0) {
    m.ground = true;
    if (e->screen && e->nradial > 0) {
      m.radials = e->nradial;
      m.radialLength = e->screen_len;
    }
  }
  return m;
}

Point end1(const StructureSegment& s) { return {s.x1, s.y1, s.z1}; }
Point end2(const StructureSegment& s) { return {s.x2, s.y2, s.z2}; }

// The corners of a patch: the square of its area along its tangents.
std::array<Point, 4> cornersOf(const StructurePatch& p) {
  const double h = 0.5 * std::sqrt(p.area);
  const Point c{p.x, p.y, p.z}, t1{p.t1x, p.t1y, p.t1z}, t2{p.t2x, p.t2y, p.t2z};
  std::array<Point, 4> out;
  const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 3; ++i) out[k][i] = c[i] + signs[k][0] * h * t1[i] + signs[k][1] * h * t2[i];
  }
  return out;
}

// The ends of the radial wires of a ground screen, in the plane z = 0 from
// the origin, evenly spaced from the x axis.
std::vector<Point> radialEnds(const Marks& m) {
  std::vector<Point> out;
  for (int k = 0; k < m.radials; ++k) {
    const double a = 2.0 * 3.141592653589793 * k / m.radials;
    out.push_back({m.radialLength * std::cos(a), m.radialLength * std::sin(a), 0.0});
  }
  return out;
}

// Every point drawn: segment ends, patch corners, radial ends, and a point
// of the ground plane (z = 0) when there is one.
struct Extent {
  Point lo{0, 0, 0}, hi{0, 0, 0};
  bool any = false;
  void add(const Point& p) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = any ? std::min(lo[k], p[k]) : p[k];
      hi[k] = any ? std::max(hi[k], p[k]) : p[k];
    }
    any = true;
  }
};

}  // namespace

std::string structurePicture(const RunRecords& records, const StructureRecord& r, const std::string& title) {
  constexpr double kSize = 300, kPad = 12, kGap = 80, kLeft = 80, kTop = 70;
  const Marks marks = marksOf(records, r);
  Extent e;
  for (const StructureSegment& s : r.segments) {
    e.add(end1(s));
    e.add(end2(s));
  }
  std::vector<std::array<Point, 4>> patches;
  for (const StructurePatch& p : r.patches) {
    patches.push_back(cornersOf(p));
    for (const Point& c : patches.back()) e.add(c);
  }
  const std::vector<Point> radials = radialEnds(marks);
  for (const Point& p : radials) e.add(p);
  if (marks.ground) e.add({e.lo[0], e.lo[1], 0.0});
  // One scale for the three views: the largest extent fills a panel.
  double span = 0.0;
  for (int k = 0; k < 3; ++k) span = std::max(span, e.hi[k] - e.lo[k]);
  if (!(span > 0.0)) span = 1.0;
  const double scale = (kSize - 2 * kPad) / span;

  std::string b;
  for (int v = 0; v < 3; ++v) {
    const View& w = kViews[v];
    const double left = kLeft + v * (kSize + kGap);
    const double ca = 0.5 * (e.lo[w.a] + e.hi[w.a]), cb = 0.5 * (e.lo[w.b] + e.hi[w.b]);
    const auto px = [&](double a) { return left + kSize / 2 + (a - ca) * scale; };
    const auto py = [&](double bb) { return kTop + kSize / 2 - (bb - cb) * scale; };
    const auto at = [&](const Point& p) { return std::make_pair(px(p[w.a]), py(p[w.b])); };
    b += "<g class=\"view\">\n<rect class=\"frame\" x=\"" + num(left) + "\" y=\"" + num(kTop) + "\" width=\"" +
         num(kSize) + "\" height=\"" + num(kSize) + "\" fill=\"none\" stroke=\"black\"/>\n";
    b += text(left + kSize / 2, kTop - 8, w.name, "text-anchor=\"middle\"");
    b += text(left + kSize / 2, kTop + kSize + 36, w.aLabel, "text-anchor=\"middle\"");
    b += text(left - 48, kTop + kSize / 2, w.bLabel,
              "text-anchor=\"middle\" transform=\"rotate(-90 " + num(left - 48) + " " + num(kTop + kSize / 2) + ")\"");
    // Ticks in metres along both axes, over what the panel shows.
    const double half = kSize / 2 / scale;
    const svg::Ticks ta = svg::ticks(ca - half, ca + half), tb = svg::ticks(cb - half, cb + half);
    for (const double t : ta.values) {
      if (px(t) < left - 1e-6 || px(t) > left + kSize + 1e-6) continue;
      b += svg::line(px(t), kTop + kSize, px(t), kTop + kSize + 5, "stroke=\"black\"");
      b += text(px(t), kTop + kSize + 18, num(t), "class=\"tick\" text-anchor=\"middle\" font-size=\"10\"");
    }
    for (const double t : tb.values) {
      if (py(t) < kTop - 1e-6 || py(t) > kTop + kSize + 1e-6) continue;
      b += svg::line(left - 5, py(t), left, py(t), "stroke=\"black\"");
      b += text(left - 8, py(t) + 3, num(t), "class=\"tick\" text-anchor=\"end\" font-size=\"10\"");
    }
    // The ground: a line at z = 0 across the side views; the radials.
    if (marks.ground && w.b == 2) {
      b += svg::line(left, py(0.0), left + kSize, py(0.0),
                     "class=\"ground\" stroke=\"#8c564b\" stroke-width=\"2\" stroke-dasharray=\"8 3\"");
    }
    for (const Point& p : radials) {
      const auto [x1, y1] = at({0, 0, 0});
      const auto [x2, y2] = at(p);
      b += svg::line(x1, y1, x2, y2, "class=\"radial\" stroke=\"#8c564b\" stroke-width=\"1\"");
    }
    // Patches under the wires: each its outline in this view.
    for (const auto& c : patches) {
      std::vector<std::pair<double, double>> pts;
      for (const Point& p : c) pts.push_back(at(p));
      b += "<polygon class=\"patch\" points=\"" + svg::points(pts) +
           "\" fill=\"#2ca02c\" fill-opacity=\"0.25\" stroke=\"#2ca02c\" stroke-width=\"0.6\"/>\n";
    }
    for (const StructureSegment& s : r.segments) {
      const auto [x1, y1] = at(end1(s));
      const auto [x2, y2] = at(end2(s));
      b += svg::line(x1, y1, x2, y2, "class=\"wire\" stroke=\"#1f77b4\" stroke-width=\"1.5\" stroke-linecap=\"round\"");
    }
    for (const StructureSegment& s : r.segments) {
      const Point p1 = end1(s), p2 = end2(s);
      const auto [x, y] = at({0.5 * (p1[0] + p2[0]), 0.5 * (p1[1] + p2[1]), 0.5 * (p1[2] + p2[2])});
      if (marks.loads.count(s.seg)) {
        b += "<rect class=\"load\" x=\"" + num(x - 3.5) + "\" y=\"" + num(y - 3.5) +
             "\" width=\"7\" height=\"7\" fill=\"none\" stroke=\"#ff7f0e\" stroke-width=\"1.5\"/>\n";
      }
      if (marks.sources.count(s.seg)) {
        b += "<circle class=\"source\" cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"4\" fill=\"#d62728\"/>\n";
      }
    }
    b += "</g>\n";
  }

  // The legend: only what the drawing holds.
  struct Entry {
    std::string symbol, label;
  };
  std::vector<Entry> entries;
  const auto lineSymbol = [](const char* attrs) {
    return [attrs](double x, double y) { return svg::line(x, y, x + 25, y, attrs); };
  };
  const double ly = kTop + kSize + 64;
  double lx = kLeft;
  std::string legend = "<g class=\"legend\">\n";
  const auto add = [&](const std::string& symbol, const std::string& label) {
    legend += symbol + text(lx + 31, ly + 4, label, "class=\"legend-label\"");
    lx += 31 + svg::textWidth(label) + 28;
  };
  if (!r.segments.empty()) add(lineSymbol("stroke=\"#1f77b4\" stroke-width=\"1.5\"")(lx, ly), "wire segment");
  if (!r.patches.empty()) {
    add("<rect x=\"" + num(lx + 7) + "\" y=\"" + num(ly - 5) +
            "\" width=\"10\" height=\"10\" fill=\"#2ca02c\" fill-opacity=\"0.25\" stroke=\"#2ca02c\"/>\n",
        "surface patch");
  }
  if (!marks.sources.empty()) {
    add("<circle cx=\"" + num(lx + 12) + "\" cy=\"" + num(ly) + "\" r=\"4\" fill=\"#d62728\"/>\n", "voltage source");
  }
  if (!marks.loads.empty()) {
    add("<rect x=\"" + num(lx + 8.5) + "\" y=\"" + num(ly - 3.5) +
            "\" width=\"7\" height=\"7\" fill=\"none\" stroke=\"#ff7f0e\" stroke-width=\"1.5\"/>\n",
        "loaded segment (LD)");
  }
  if (marks.ground) {
    add(lineSymbol("stroke=\"#8c564b\" stroke-width=\"2\" stroke-dasharray=\"8 3\"")(lx, ly), "ground (z = 0)");
  }
  if (marks.radials > 0) {
    add(lineSymbol("stroke=\"#8c564b\" stroke-width=\"1\"")(lx, ly),
        std::to_string(marks.radials) + " radial wires of " + num(marks.radialLength) + " m");
  }
  legend += "</g>\n";
  const double width = std::max(kLeft + 3 * kSize + 2 * kGap + 30, lx + 20);
  return svg::document(width, ly + 30, title, b + legend);
}

}  // namespace zav
