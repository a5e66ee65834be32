#include "output/svg_plots.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace zav {

namespace {

// Colours of the curves, in order.
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string text(double x, double y, std::string_view s, std::string_view attrs = "") {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" " + std::string(attrs) + ">" + escaped(s) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view attrs) {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\" " +
         std::string(attrs) + "/>\n";
}

std::string document(double w, double h, const std::string& title, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(w) +
         "\" height=\"" + num(h) + "\" viewBox=\"0 0 " + num(w) + " " + num(h) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n<title>" + escaped(title) +
         "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" +
         text(w / 2, 24, title, "text-anchor=\"middle\" font-size=\"16\"") + body + "</svg>\n";
}

// Tick values covering lo..hi at a step of 1, 2 or 5 times a power of ten.
std::vector<double> ticks(double lo, double hi) {
  const double span = hi - lo;
  const double raw = span / 6.0;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  double step = p;
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * p >= raw) {
      step = m * p;
      break;
    }
  }
  std::vector<double> t;
  for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step)
    t.push_back(std::fabs(v) < step * 1e-9 ? 0 : v);
  return t;
}

// The range of values, widened when it is a single value.
std::pair<double, double> range(const std::vector<double>& v) {
  double lo = *std::min_element(v.begin(), v.end()), hi = *std::max_element(v.begin(), v.end());
  if (!(hi > lo)) {
    const double pad = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
    lo -= pad;
    hi += pad;
  }
  return {lo, hi};
}

struct Curve {
  std::string label;
  std::vector<double> x, y;
};

// A graph of curves against a common x axis: axes, ticks, grid, one
// polyline per curve, a legend.
std::string graph(const std::string& title, const std::string& xLabel, const std::string& yLabel,
                  const std::vector<Curve>& curves) {
  constexpr double kW = 800, kH = 500, kLeft = 90, kRight = 170, kTop = 50, kBottom = 60;
  std::vector<double> xs, ys;
  for (const Curve& c : curves) {
    xs.insert(xs.end(), c.x.begin(), c.x.end());
    ys.insert(ys.end(), c.y.begin(), c.y.end());
  }
  // Plain names, not structured bindings: the lambdas below capture them.
  const std::pair<double, double> xr = range(xs), yr = range(ys);
  const double x0 = xr.first, x1 = xr.second, y0 = yr.first, y1 = yr.second;
  const double pw = kW - kLeft - kRight, ph = kH - kTop - kBottom;
  auto px = [&](double v) { return kLeft + (v - x0) / (x1 - x0) * pw; };
  auto py = [&](double v) { return kTop + ph - (v - y0) / (y1 - y0) * ph; };

  std::string b = "<g class=\"axes\">\n";
  for (const double t : ticks(x0, x1)) {
    b += line(px(t), kTop, px(t), kTop + ph, "stroke=\"#ddd\"");
    b += text(px(t), kTop + ph + 18, num(t), "text-anchor=\"middle\"");
  }
  for (const double t : ticks(y0, y1)) {
    b += line(kLeft, py(t), kLeft + pw, py(t), "stroke=\"#ddd\"");
    b += text(kLeft - 6, py(t) + 4, num(t), "text-anchor=\"end\"");
  }
  b += "<rect x=\"" + num(kLeft) + "\" y=\"" + num(kTop) + "\" width=\"" + num(pw) + "\" height=\"" + num(ph) +
       "\" fill=\"none\" stroke=\"black\"/>\n";
  b += text(kLeft + pw / 2, kH - 18, xLabel, "text-anchor=\"middle\"");
  b +=
      text(22, kTop + ph / 2, yLabel, "text-anchor=\"middle\" transform=\"rotate(-90 22 " + num(kTop + ph / 2) + ")\"");
  b += "</g>\n";

  std::string legend = "<g class=\"legend\">\n";
  for (std::size_t k = 0; k < curves.size(); ++k) {
    const std::string colour = kColours[k % std::size(kColours)];
    std::string pts;
    for (std::size_t i = 0; i < curves[k].x.size(); ++i) {
      if (!pts.empty()) pts += ' ';
      pts += num(px(curves[k].x[i])) + "," + num(py(curves[k].y[i]));
    }
    b += "<polyline class=\"curve\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\" points=\"" + pts +
         "\"><title>" + escaped(curves[k].label) + "</title></polyline>\n";
    const double ly = kTop + 10 + 20.0 * static_cast<double>(k);
    legend += line(kW - kRight + 15, ly, kW - kRight + 40, ly, "stroke=\"" + colour + "\" stroke-width=\"2\"");
    legend += text(kW - kRight + 46, ly + 4, curves[k].label);
  }
  return document(kW, kH, title, b + legend + "</g>\n");
}

// The input parameters of the sweep: per source (tag, segment) the
// impedance at each frequency, the last solution of a frequency counting.
using Sweep = std::map<std::pair<int, int>, std::map<double, cx>>;

Sweep sweepOf(const std::vector<InputParametersRecord>& inputs) {
  Sweep s;
  for (const InputParametersRecord& r : inputs) {
    for (const PortRow& p : r.rows) s[{p.tag, p.seg}][r.freq_mhz] = p.impedance;
  }
  return s;
}

std::string sourceName(const std::pair<int, int>& source) {
  return "tag " + std::to_string(source.first) + ", segment " + std::to_string(source.second);
}

// The impedance and SWR pictures of one sweep; `n` is "" or "_N".
std::vector<SvgPicture> sweepPictures(const std::vector<InputParametersRecord>& inputs, double z0,
                                      const std::string& n) {
  const Sweep sweep = sweepOf(inputs);
  std::size_t freqs = 0;
  for (const auto& [source, byFreq] : sweep) freqs = std::max(freqs, byFreq.size());
  if (freqs < 2) return {};
  std::vector<Curve> rx, swr;
  for (const auto& [source, byFreq] : sweep) {
    Curve r{"R, " + sourceName(source), {}, {}}, x{"X, " + sourceName(source), {}, {}};
    Curve s{sourceName(source), {}, {}};
    for (const auto& [f, z] : byFreq) {
      r.x.push_back(f);
      r.y.push_back(z.real());
      x.x.push_back(f);
      x.y.push_back(z.imag());
      const double g = std::abs((z - z0) / (z + z0));
      s.x.push_back(f);
      s.y.push_back(g < 1.0 ? (1.0 + g) / (1.0 - g) : 1e6);  // a reflection of 1 or more: off the scale
    }
    rx.push_back(r);
    rx.push_back(x);
    swr.push_back(s);
  }
  return {
      {"impedance" + n + ".svg", graph("Input impedance against frequency", "frequency (MHz)", "impedance (ohms)", rx)},
      {"swr" + n + ".svg", graph("SWR against frequency (Z0 = " + num(z0) + " ohms)", "frequency (MHz)", "SWR", swr)}};
}

// The gain listed for a polarization without any field, dB.
constexpr double kNoField = -999.0;

// A pattern table that is one cut: every direction at one phi (the cut in
// theta) or at one theta (the cut in phi), two directions or more.
struct Cut {
  bool inTheta = false;  // theta varies at a fixed phi
  double fixed = 0.0;    // the fixed angle, degrees
};

std::optional<Cut> cutOf(const PatternRecord& r) {
  if (r.points.size() < 2) return std::nullopt;
  bool samePhi = true, sameTheta = true;
  for (const PatternPoint& p : r.points) {
    samePhi = samePhi && p.phi == r.points.front().phi;
    sameTheta = sameTheta && p.theta == r.points.front().theta;
  }
  if (samePhi == sameTheta) return std::nullopt;  // a grid of both angles (or one direction listed twice)
  return Cut{samePhi, samePhi ? r.points.front().phi : r.points.front().theta};
}

// The names of the two polarization gains of a pattern.
std::pair<std::string, std::string> gainNames(const PatternRecord& r) {
  if (r.axis_mode == 1) return {"vertical", "horizontal"};
  return {"major axis", "minor axis"};
}

// The unit of a pattern's gains: dB over an isotropic radiator, of the power
// gain or the directive gain.
std::string gainUnit(const PatternRecord& r) { return r.gain_kind == 0 ? "dBi" : "dBi (directive)"; }

// A polar picture of one cut: the gains (dB) as the radius on rings 10 dB
// apart, from a floor 40 dB below the largest gain (lower gains sit on the
// floor) to the largest gain rounded up. A cut in theta is drawn with theta
// from the top (the z axis) clockwise, a cut in phi with phi from the right
// (the x axis) counter-clockwise, as seen from above.
std::string polarPicture(const PatternRecord& r, const Cut& cut, const std::string& title) {
  constexpr double kW = 760, kH = 640, kCx = 320, kCy = 340, kR = 250, kRange = 40;
  double top = -999.0;
  for (const PatternPoint& p : r.points) top = std::max({top, p.gain1, p.gain2, p.gain_total});
  top = 5.0 * std::ceil(top / 5.0);
  const double floor = top - kRange;
  const auto at = [&](double angle, double db) {
    const double rad = (std::clamp(db, floor, top) - floor) / kRange * kR;
    const double a = angle * 0.017453292519943295;
    return cut.inTheta ? std::make_pair(kCx + rad * std::sin(a), kCy - rad * std::cos(a))
                       : std::make_pair(kCx + rad * std::cos(a), kCy - rad * std::sin(a));
  };
  std::string b = "<g class=\"axes\">\n";
  // Rings every 10 dB down from the top, labelled just below the 0 degree
  // spoke, clear of the spoke labels.
  for (double db = top; db > floor + 1e-9; db -= 10.0) {
    const double rad = (db - floor) / kRange * kR;
    b += "<circle class=\"ring\" cx=\"" + num(kCx) + "\" cy=\"" + num(kCy) + "\" r=\"" + num(rad) +
         "\" fill=\"none\" stroke=\"#bbb\"/>\n";
    b += text(kCx + rad * 0.966 - 2, kCy + rad * 0.259 + 4, num(db) + " " + gainUnit(r),
              "text-anchor=\"end\" font-size=\"10\" fill=\"#666\"");
  }
  for (int angle = 0; angle < 360; angle += 30) {
    const auto [x, y] = at(angle, top);
    b += line(kCx, kCy, x, y, "stroke=\"#ddd\"");
    const auto [lx, ly] = at(angle, top + 0.07 * kRange);
    b += text(lx, ly + 4, std::to_string(angle) + "\u00b0", "text-anchor=\"middle\" font-size=\"11\"");
  }
  const std::string varying = cut.inTheta ? "theta" : "phi";
  b += text(kCx, kH - 14,
            varying + " (degrees) at " + (cut.inTheta ? "phi" : "theta") + " = " + num(cut.fixed) +
                " degrees; radius: gain (" + gainUnit(r) + "), centre " + num(floor) + " " + gainUnit(r),
            "text-anchor=\"middle\"");
  b += "</g>\n";

  const auto [name1, name2] = gainNames(r);
  const std::pair<std::string, double PatternPoint::*> gains[] = {
      {name1, &PatternPoint::gain1}, {name2, &PatternPoint::gain2}, {"total", &PatternPoint::gain_total}};
  std::string legend = "<g class=\"legend\">\n";
  for (std::size_t k = 0; k < std::size(gains); ++k) {
    const std::string colour = kColours[k];
    std::string pts;
    for (const PatternPoint& p : r.points) {
      const auto [x, y] = at(cut.inTheta ? p.theta : p.phi, p.*gains[k].second);
      if (!pts.empty()) pts += ' ';
      pts += num(x) + "," + num(y);
    }
    b += "<polyline class=\"curve\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\" points=\"" + pts +
         "\"><title>" + escaped(gains[k].first) + "</title></polyline>\n";
    const double ly = 70 + 20.0 * static_cast<double>(k);
    legend += line(kW - 150, ly, kW - 125, ly, "stroke=\"" + colour + "\" stroke-width=\"2\"");
    legend += text(kW - 119, ly + 4, gains[k].first + " gain");
  }
  return document(kW, kH, title, b + legend + "</g>\n");
}

// Polar pictures of every pattern table that is a cut: pattern_N.svg, N
// counting every pattern of the run.
std::vector<SvgPicture> cutPictures(const RunRecords& records) {
  std::vector<SvgPicture> out;
  for (std::size_t k = 0; k < records.patterns.size(); ++k) {
    const PatternRecord& r = records.patterns[k];
    const std::optional<Cut> cut = r.mode == 1 ? std::nullopt : cutOf(r);
    if (!cut) continue;
    const std::string title = "Radiation pattern " + std::to_string(k + 1) + " at " + num(r.freq_mhz) +
                              " MHz: " + (cut->inTheta ? "theta cut at phi = " : "phi cut at theta = ") +
                              num(cut->fixed) + " degrees";
    out.push_back({"pattern_" + std::to_string(k + 1) + ".svg", polarPicture(r, *cut, title)});
  }
  return out;
}

// The gains against frequency of the patterns of one direction only (RP
// with one direction over a sweep): per direction the three gains, the
// last pattern of a frequency counting. Needs two frequencies or more.
std::vector<SvgPicture> gainPictures(const RunRecords& records) {
  // Per direction and gain names, the gains at each frequency.
  struct Direction {
    std::string names[3];
    std::map<double, PatternPoint> byFreq;
  };
  std::map<std::pair<double, double>, Direction> directions;
  std::string unit;
  for (const PatternRecord& r : records.patterns) {
    if (r.mode == 1 || r.points.size() != 1) continue;
    const PatternPoint& p = r.points.front();
    Direction& d = directions[{p.theta, p.phi}];
    const auto [name1, name2] = gainNames(r);
    d.names[0] = name1;
    d.names[1] = name2;
    d.names[2] = "total";
    d.byFreq[r.freq_mhz] = p;
    unit = gainUnit(r);
  }
  std::vector<std::pair<std::pair<double, double>, const Direction*>> swept;
  for (const auto& [direction, d] : directions) {
    if (d.byFreq.size() >= 2) swept.emplace_back(direction, &d);
  }
  std::vector<Curve> curves;
  for (const auto& [direction, d] : swept) {
    const std::string where = swept.size() == 1 ? "" : " (" + num(direction.first) + ", " + num(direction.second) + ")";
    double PatternPoint::*const members[] = {&PatternPoint::gain1, &PatternPoint::gain2, &PatternPoint::gain_total};
    for (int g = 0; g < 3; ++g) {
      // A polarization without any field (listed as -999.99 dB) has no curve.
      Curve c{d->names[g] + where, {}, {}};
      for (const auto& [f, p] : d->byFreq) {
        if (p.*members[g] <= kNoField) continue;
        c.x.push_back(f);
        c.y.push_back(p.*members[g]);
      }
      if (!c.x.empty()) curves.push_back(std::move(c));
    }
  }
  if (curves.empty()) return {};
  const std::string title = swept.size() == 1 ? "Gain against frequency at theta = " + num(swept[0].first.first) +
                                                    ", phi = " + num(swept[0].first.second) + " degrees"
                                              : "Gain against frequency (theta, phi in degrees)";
  return {{"gain.svg", graph(title, "frequency (MHz)", "gain (" + unit + ")", curves)}};
}

// One view of the structure: the coordinates a and b (0 x, 1 y, 2 z) of
// every point, to a panel at (left, top) of side `size`.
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

// What the drawing of one structure marks: the segments of its voltage
// sources and of its loads, by segment number.
struct Marks {
  std::vector<int> sources, loads;
};

Marks marksOf(const RunRecords& records, const StructureRecord& r) {
  Marks m;
  for (const InputParametersRecord& p : records.input_parameters) {
    if (p.structure != r.number) continue;
    for (const PortRow& row : p.rows) m.sources.push_back(row.seg);
  }
  for (const LoadingRecord& l : records.loadings) {
    if (l.structure != r.number) continue;
    for (const LoadRow& row : l.rows) {
      for (const int seg : loadedSegments(r, row)) m.loads.push_back(seg);
    }
  }
  return m;
}

std::string structurePicture(const StructureRecord& r, const Marks& marks, const std::string& title) {
  constexpr double kSize = 300, kGap = 60, kLeft = 60, kTop = 70;
  auto coord = [](const StructureSegment& s, int end, int axis) {
    const double e1[3] = {s.x1, s.y1, s.z1}, e2[3] = {s.x2, s.y2, s.z2};
    return end == 1 ? e1[axis] : e2[axis];
  };
  auto patchCoord = [](const StructurePatch& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
  // One scale for all three views: the largest extent of the structure.
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool first = true;
  auto extend = [&](int axis, double v) {
    lo[axis] = first ? v : std::min(lo[axis], v);
    hi[axis] = first ? v : std::max(hi[axis], v);
  };
  for (const StructureSegment& s : r.segments) {
    for (int e = 1; e <= 2; ++e) {
      for (int k = 0; k < 3; ++k) extend(k, coord(s, e, k));
      first = false;
    }
  }
  for (const StructurePatch& p : r.patches) {
    for (int k = 0; k < 3; ++k) extend(k, patchCoord(p, k));
    first = false;
  }
  double span = 0.0;
  for (int k = 0; k < 3; ++k) span = std::max(span, hi[k] - lo[k]);
  if (!(span > 0.0)) span = 1.0;
  const double scale = (kSize - 20) / span;

  std::string b;
  for (int v = 0; v < 3; ++v) {
    const View& w = kViews[v];
    const double left = kLeft + v * (kSize + kGap);
    const double ca = 0.5 * (lo[w.a] + hi[w.a]), cb = 0.5 * (lo[w.b] + hi[w.b]);
    auto px = [&](double a) { return left + kSize / 2 + (a - ca) * scale; };
    auto py = [&](double bb) { return kTop + kSize / 2 - (bb - cb) * scale; };
    b += "<g class=\"view\">\n<rect x=\"" + num(left) + "\" y=\"" + num(kTop) + "\" width=\"" + num(kSize) +
         "\" height=\"" + num(kSize) + "\" fill=\"none\" stroke=\"black\"/>\n";
    b += text(left + kSize / 2, kTop - 8, w.name, "text-anchor=\"middle\"");
    b += text(left + kSize / 2, kTop + kSize + 20, w.aLabel, "text-anchor=\"middle\"");
    b += text(left - 8, kTop + kSize / 2, w.bLabel,
              "text-anchor=\"middle\" transform=\"rotate(-90 " + num(left - 8) + " " + num(kTop + kSize / 2) + ")\"");
    // Scale bar: the extent of the structure.
    b += text(left + 4, kTop + kSize - 6, "frame " + num(kSize / scale) + " m across", "font-size=\"10\"");
    for (const StructureSegment& s : r.segments) {
      b += line(px(coord(s, 1, w.a)), py(coord(s, 1, w.b)), px(coord(s, 2, w.a)), py(coord(s, 2, w.b)),
                "class=\"wire\" stroke=\"#1f77b4\" stroke-width=\"1.5\" stroke-linecap=\"round\"");
    }
    for (const StructurePatch& p : r.patches) {
      const double half = std::max(1.5, 0.5 * std::sqrt(p.area) * scale);
      b += "<rect class=\"patch\" x=\"" + num(px(patchCoord(p, w.a)) - half) + "\" y=\"" +
           num(py(patchCoord(p, w.b)) - half) + "\" width=\"" + num(2 * half) + "\" height=\"" + num(2 * half) +
           "\" fill=\"#2ca02c\" fill-opacity=\"0.3\" stroke=\"#2ca02c\"/>\n";
    }
    for (const StructureSegment& s : r.segments) {
      const auto marked = [&s](const std::vector<int>& segs) {
        return std::find(segs.begin(), segs.end(), s.seg) != segs.end();
      };
      const double a = 0.5 * (coord(s, 1, w.a) + coord(s, 2, w.a)), bb = 0.5 * (coord(s, 1, w.b) + coord(s, 2, w.b));
      if (marked(marks.loads)) {
        b += "<rect class=\"load\" x=\"" + num(px(a) - 3.5) + "\" y=\"" + num(py(bb) - 3.5) +
             "\" width=\"7\" height=\"7\" fill=\"none\" stroke=\"#ff7f0e\" stroke-width=\"1.5\"/>\n";
      }
      if (marked(marks.sources)) {
        b += "<circle class=\"source\" cx=\"" + num(px(a)) + "\" cy=\"" + num(py(bb)) +
             "\" r=\"4\" fill=\"#d62728\"/>\n";
      }
    }
    b += "</g>\n";
  }
  const double ly = kTop + kSize + 50;
  b += "<g class=\"legend\">\n" + line(kLeft, ly, kLeft + 25, ly, "stroke=\"#1f77b4\" stroke-width=\"1.5\"") +
       text(kLeft + 30, ly + 4, "wire segment") + "<rect x=\"" + num(kLeft + 140) + "\" y=\"" + num(ly - 5) +
       "\" width=\"10\" height=\"10\" fill=\"#2ca02c\" fill-opacity=\"0.3\" stroke=\"#2ca02c\"/>\n" +
       text(kLeft + 156, ly + 4, "surface patch") + "<circle cx=\"" + num(kLeft + 280) + "\" cy=\"" + num(ly) +
       "\" r=\"4\" fill=\"#d62728\"/>\n" + text(kLeft + 290, ly + 4, "voltage source") + "<rect x=\"" +
       num(kLeft + 406.5) + "\" y=\"" + num(ly - 3.5) +
       "\" width=\"7\" height=\"7\" fill=\"none\" stroke=\"#ff7f0e\" stroke-width=\"1.5\"/>\n" +
       text(kLeft + 420, ly + 4, "loaded segment (LD)") + "</g>\n";
  return document(kLeft + 3 * kSize + 2 * kGap + 30, ly + 30, title, b);
}

}  // namespace

std::vector<SvgPicture> svgPictures(const RunRecords& records,
                                    const std::vector<std::vector<InputParametersRecord>>& sweeps, double z0) {
  std::vector<SvgPicture> out;
  for (std::size_t k = 0; k < records.structures.size(); ++k) {
    const StructureRecord& r = records.structures[k];
    const bool several = records.structures.size() > 1;
    const std::string n = several ? "_" + std::to_string(k + 1) : "";
    out.push_back(
        {"structure" + n + ".svg",
         structurePicture(r, marksOf(records, r),
                          "Structure" + (several ? " " + std::to_string(k + 1) : std::string()) + " in three views")});
  }
  // Every sweep's pictures; only when several sweeps have them are the
  // files numbered by sweep.
  std::vector<std::pair<std::size_t, std::vector<SvgPicture>>> drawn;
  for (std::size_t k = 0; k < sweeps.size(); ++k) {
    std::vector<SvgPicture> p = sweepPictures(sweeps[k], z0, "_" + std::to_string(k + 1));
    if (!p.empty()) drawn.emplace_back(k, std::move(p));
  }
  for (auto& [k, pictures] : drawn) {
    if (drawn.size() == 1) pictures = sweepPictures(sweeps[k], z0, "");
    for (SvgPicture& p : pictures) out.push_back(std::move(p));
  }
  for (SvgPicture& p : cutPictures(records)) out.push_back(std::move(p));
  for (SvgPicture& p : gainPictures(records)) out.push_back(std::move(p));
  return out;
}

}  // namespace zav
