#include "output/svg_pattern.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "output/svg_draw.hpp"

namespace zav {

namespace {

using svg::escaped;
using svg::num;
using svg::text;

constexpr double kDegree = 0.017453292519943295;

// The gain listed for a polarization without any field, dB.
constexpr double kNoField = -999.0;

// A pattern table that is one cut: every direction at one phi (a cut in
// theta) or at one theta (a cut in phi), two directions or more.
struct Cut {
  enum Kind { azimuth, elevation, theta } kind = azimuth;
  double fixed = 0.0;  // the fixed angle, degrees
  double lo = 0.0;     // the range of the varying angle, degrees
  double hi = 0.0;
  double step = 0.0;  // between the first two directions
  bool full = false;  // the cut goes round the whole circle
};

double varying(const Cut& cut, const PatternPoint& p) { return cut.kind == Cut::azimuth ? p.phi : p.theta; }

std::optional<Cut> cutOf(const PatternRecord& r) {
  if (r.mode == 1 || r.points.size() < 2) return std::nullopt;
  bool samePhi = true, sameTheta = true;
  for (const PatternPoint& p : r.points) {
    samePhi = samePhi && p.phi == r.points.front().phi;
    sameTheta = sameTheta && p.theta == r.points.front().theta;
  }
  if (samePhi == sameTheta) return std::nullopt;  // a grid of both angles (or one direction listed twice)
  Cut c;
  c.fixed = samePhi ? r.points.front().phi : r.points.front().theta;
  c.kind = samePhi ? Cut::theta : Cut::azimuth;
  c.lo = c.hi = varying(c, r.points.front());
  for (const PatternPoint& p : r.points) {
    c.lo = std::min(c.lo, varying(c, p));
    c.hi = std::max(c.hi, varying(c, p));
  }
  if (c.kind == Cut::theta && c.lo >= -90.0 && c.hi <= 90.0) c.kind = Cut::elevation;
  c.step = std::fabs(varying(c, r.points[1]) - varying(c, r.points[0]));
  c.full = c.hi - c.lo + c.step >= 360.0 - 1e-6;
  return c;
}

// The screen direction (x right, y up) of an angle of the cut: theta from
// the zenith, positive toward the cut's phi (to the right); phi from the x
// axis (to the right) counter-clockwise, as seen from above.
std::pair<double, double> direction(const Cut& cut, double angle) {
  const double a = angle * kDegree;
  return cut.kind == Cut::azimuth ? std::make_pair(std::cos(a), std::sin(a)) : std::make_pair(std::sin(a), std::cos(a));
}

// The angles the chart covers: the whole circle, or the cut's range.
std::pair<double, double> sectorOf(const Cut& cut) {
  return cut.full ? std::make_pair(0.0, 360.0) : std::make_pair(cut.lo, cut.hi);
}

// What the spoke of an angle is labelled: degrees above the horizon on an
// elevation chart, else the cut's own angle.
std::string spokeLabel(const Cut& cut, double a) {
  const double shown = std::round((cut.kind == Cut::elevation ? 90.0 - std::fabs(a) : a) * 1e6) / 1e6;
  return num(shown == 0.0 ? 0.0 : shown) + "\u00b0";  // no "-0"
}

// The pattern's annotations: the largest total gain and its direction, the
// front-to-back ratio (the largest gain over the gain in the opposite
// direction: phi + 180 at the same theta, which a cut in theta has at
// -theta), and the -3 dB beamwidth of the main lobe (linearly interpolated
// between the listed directions; closed round the circle for a full cut).
struct Summary {
  std::size_t best = 0;
  std::optional<double> frontToBack, beamwidth;
};

Summary summaryOf(const PatternRecord& r, const Cut& cut) {
  Summary s;
  const std::vector<PatternPoint>& pts = r.points;
  const std::size_t n = pts.size();
  for (std::size_t k = 1; k < n; ++k) {
    if (pts[k].gain_total > pts[s.best].gain_total) s.best = k;
  }
  const PatternPoint& top = pts[s.best];
  for (const PatternPoint& p : pts) {
    const bool opposite = cut.kind == Cut::azimuth ? std::fabs(std::remainder(p.phi - top.phi - 180.0, 360.0)) < 1e-6
                                                   : top.theta != 0.0 && std::fabs(p.theta + top.theta) < 1e-6;
    if (opposite && p.gain_total > kNoField) s.frontToBack = top.gain_total - p.gain_total;
  }
  const double level = top.gain_total - 3.0;
  const auto edge = [&](int dir) -> std::optional<double> {
    std::size_t i = s.best;
    double travelled = 0.0;
    for (std::size_t count = 0; count < n; ++count) {
      const long j0 = static_cast<long>(i) + dir;
      if ((j0 < 0 || j0 >= static_cast<long>(n)) && !cut.full) return std::nullopt;
      const std::size_t j = static_cast<std::size_t>((j0 + static_cast<long>(n)) % static_cast<long>(n));
      const double da = std::fabs(std::remainder(varying(cut, pts[j]) - varying(cut, pts[i]), 360.0));
      if (pts[j].gain_total < level) {
        return travelled + da * (pts[i].gain_total - level) / (pts[i].gain_total - pts[j].gain_total);
      }
      travelled += da;
      i = j;
    }
    return std::nullopt;
  };
  const std::optional<double> left = edge(-1), right = edge(1);
  if (left && right) s.beamwidth = *left + *right;
  return s;
}

// The names of the two polarization gains of a pattern.
std::pair<std::string, std::string> gainNames(const PatternRecord& r) {
  if (r.axis_mode == 1) return {"vertical", "horizontal"};
  return {"major axis", "minor axis"};
}

std::string gainUnit(const PatternRecord& r) { return r.gain_kind == 0 ? "dBi" : "dBi (directive)"; }

// A polar chart of one cut: the gains (dB) as the radius on rings 10 dB
// apart, from a floor 40 dB below the largest gain (lower gains sit on the
// floor) to the largest gain rounded up to 5 dB, over the part of the
// circle the cut covers, scaled to fill the chart.
std::string polarPicture(const PatternRecord& r, const Cut& cut, const std::string& title) {
  constexpr double kPlotX = 40, kPlotY = 60, kPlotW = 520, kPlotH = 500, kRange = 40;
  double top = -999.0;
  for (const PatternPoint& p : r.points) top = std::max({top, p.gain1, p.gain2, p.gain_total});
  top = 5.0 * std::ceil(top / 5.0);
  const double floor = top - kRange;
  const auto [from, to] = sectorOf(cut);
  // The sector's extent in units of the outer ring (the centre included),
  // and 0.14 more for the spoke labels.
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (double a = from;; a = std::min(a + 1.0, to)) {
    const auto [x, y] = direction(cut, a);
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
    if (a >= to) break;
  }
  constexpr double kLabelRoom = 0.14;
  const double scale =
      std::min(kPlotW / (x1 - x0 + 2 * kLabelRoom), kPlotH / (y1 - y0 + 2 * kLabelRoom));  // pixels per outer radius
  // The picture as large as the sector needs: a half disc is half as high.
  const double usedW = (x1 - x0 + 2 * kLabelRoom) * scale, usedH = (y1 - y0 + 2 * kLabelRoom) * scale;
  const double kW = kPlotX + usedW + 290, kH = kPlotY + usedH + 70;
  const double cx = kPlotX + usedW / 2 - (x0 + x1) / 2 * scale;
  const double cy = kPlotY + usedH / 2 + (y0 + y1) / 2 * scale;
  const auto radius = [&](double db) { return (std::clamp(db, floor, top) - floor) / kRange * scale; };
  const auto at = [&](double angle, double rad) {
    const auto [x, y] = direction(cut, angle);
    return std::make_pair(cx + rad * x, cy - rad * y);
  };

  // The sector as a clip path for the rings.
  std::string wedge = "M " + num(cx) + " " + num(cy);
  for (double a = from;; a = std::min(a + 1.0, to)) {
    const auto [x, y] = at(a, scale + 1);
    wedge += " L " + num(x) + " " + num(y);
    if (a >= to) break;
  }
  std::string b = "<defs><clipPath id=\"sector\"><path d=\"" + wedge + " Z\"/></clipPath></defs>\n";
  b += "<g class=\"axes\">\n<g clip-path=\"url(#sector)\">\n";
  for (double db = top; db > floor + 1e-9; db -= 10.0) {
    b += "<circle class=\"ring\" cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(radius(db)) +
         "\" fill=\"none\" stroke=\"#bbb\"/>\n";
  }
  b += "</g>\n";
  const double spokeStep = to - from < 180.0 ? 15.0 : 30.0;
  for (double a = std::ceil(from / spokeStep - 1e-9) * spokeStep; a <= to + 1e-9; a += spokeStep) {
    if (cut.full && a >= 360.0 - 1e-9) break;
    const auto [x, y] = at(a, scale);
    b += svg::line(cx, cy, x, y, "stroke=\"#ddd\"");
    const auto [lx, ly] = at(a, scale * (1 + 0.09));
    b += text(lx, ly + 4, spokeLabel(cut, a), "class=\"spoke\" text-anchor=\"middle\" font-size=\"11\"");
  }
  // Ring labels along the direction of the lowest total gain, where the
  // curves are nearest the centre, on a white halo.
  std::size_t low = 0;
  for (std::size_t k = 1; k < r.points.size(); ++k) {
    if (r.points[k].gain_total < r.points[low].gain_total) low = k;
  }
  // Set off the direction by a few pixels, clear of its spoke and its label.
  const double lowAngle = varying(cut, r.points[low]);
  const auto [ux, uy] = direction(cut, lowAngle);
  for (double db = top; db > floor + 1e-9; db -= 10.0) {
    const auto [x0r, y0r] = at(lowAngle, radius(db));
    const double x = x0r - 9 * uy, y = y0r - 9 * ux;
    b += text(x, y + 4, num(db) + " dBi",
              "class=\"ring-label\" text-anchor=\"middle\" font-size=\"10\" fill=\"#555\" stroke=\"white\" "
              "stroke-width=\"3\" paint-order=\"stroke\"");
  }
  b += "</g>\n";

  // The curves: the total wide and light underneath, the polarizations
  // dashed and dotted over it, so that equal curves all stay visible. A
  // polarization without any field in the cut has no curve.
  const auto [name1, name2] = gainNames(r);
  struct Gain {
    std::string name;
    double PatternPoint::*member;
    const char* style;
    const char* colour;
  };
  std::vector<Gain> gains = {
      {"total", &PatternPoint::gain_total, "stroke-width=\"4\" stroke-opacity=\"0.45\"", "#2ca02c"},
      {name1, &PatternPoint::gain1, "stroke-width=\"2\" stroke-dasharray=\"7 4\"", "#1f77b4"},
      {name2, &PatternPoint::gain2, "stroke-width=\"2\" stroke-dasharray=\"2 3\"", "#d62728"}};
  std::erase_if(gains, [&](const Gain& g) {
    return std::all_of(r.points.begin(), r.points.end(),
                       [&](const PatternPoint& p) { return p.*g.member <= kNoField; });
  });
  const double legendX = kPlotX + usedW + 30;
  std::string legend = "<g class=\"legend\">\n";
  for (std::size_t k = 0; k < gains.size(); ++k) {
    std::vector<std::pair<double, double>> pts;
    for (const PatternPoint& p : r.points) pts.push_back(at(varying(cut, p), radius(p.*gains[k].member)));
    // Round the whole circle, unless the last direction is the first again.
    const double last = varying(cut, r.points.back()), first = varying(cut, r.points.front());
    if (cut.full && std::fabs(std::remainder(last - first, 360.0)) > 1e-6) pts.push_back(pts.front());
    const std::string stroke = std::string("stroke=\"") + gains[k].colour + "\" " + gains[k].style;
    b += "<polyline class=\"curve\" fill=\"none\" " + stroke + " points=\"" + svg::points(pts) + "\"><title>" +
         escaped(gains[k].name) + "</title></polyline>\n";
    const double ly = kPlotY + 10 + 20.0 * static_cast<double>(k);
    legend += svg::line(legendX, ly, legendX + 30, ly, stroke);
    legend += text(legendX + 36, ly + 4, gains[k].name + " gain", "class=\"legend-label\"");
  }
  legend += "</g>\n";

  // The figures of the cut.
  const Summary s = summaryOf(r, cut);
  const PatternPoint& best = r.points[s.best];
  const std::string where =
      cut.kind == Cut::azimuth ? "phi = " + num(best.phi) + "\u00b0"
      : cut.kind == Cut::elevation
          ? num(90.0 - std::fabs(best.theta)) + "\u00b0 elevation (theta = " + num(best.theta) + "\u00b0)"
          : "theta = " + num(best.theta) + "\u00b0";
  std::vector<std::string> figures = {"maximum " + num(best.gain_total) + " " + gainUnit(r), "at " + where};
  figures.push_back(s.frontToBack ? "front-to-back " + num(std::round(*s.frontToBack * 100) / 100) + " dB"
                                  : "front-to-back: not in the cut");
  figures.push_back(s.beamwidth ? "\u22123 dB beamwidth " + num(std::round(*s.beamwidth * 10) / 10) + "\u00b0"
                                : "\u22123 dB beamwidth: wider than the cut");
  std::string notes = "<g class=\"annotation\">\n";
  for (std::size_t k = 0; k < figures.size(); ++k) {
    notes += text(legendX, kPlotY + 100 + 18.0 * static_cast<double>(k), figures[k]);
  }
  notes += "</g>\n";
  const auto [bx, by] = at(varying(cut, best), radius(best.gain_total));
  b += "<circle class=\"maximum\" cx=\"" + num(bx) + "\" cy=\"" + num(by) +
       "\" r=\"5\" fill=\"none\" stroke=\"black\" stroke-width=\"1.5\"/>\n";

  std::string caption;
  if (cut.kind == Cut::azimuth) {
    caption = "azimuth: phi (degrees) at theta = " + num(cut.fixed) + "\u00b0";
  } else if (cut.kind == Cut::elevation) {
    caption = "elevation (degrees above the horizon) toward phi = " + num(cut.fixed) + "\u00b0" +
              (cut.lo < 0.0 ? " (right) and phi = " + num(cut.fixed + 180.0) + "\u00b0 (left)" : "");
  } else {
    caption = "theta (degrees from the zenith) at phi = " + num(cut.fixed) + "\u00b0";
  }
  b += text(kPlotX + usedW / 2, kH - 40, caption, "class=\"caption\" text-anchor=\"middle\"");
  b += text(kPlotX + usedW / 2, kH - 22,
            "radius: gain (" + gainUnit(r) + "), the centre " + num(floor) + " " + gainUnit(r) + " and below",
            "text-anchor=\"middle\" font-size=\"11\"");
  return svg::document(kW, kH, title, b + legend + notes);
}

// Why a pattern table has no picture, or empty when it is a cut.
std::string notCut(const PatternRecord& r) {
  if (r.mode == 1) return "is of the fields near the ground";
  if (r.points.size() < 2) return "is one direction";
  std::vector<double> thetas, phis;
  for (const PatternPoint& p : r.points) {
    if (std::find(thetas.begin(), thetas.end(), p.theta) == thetas.end()) thetas.push_back(p.theta);
    if (std::find(phis.begin(), phis.end(), p.phi) == phis.end()) phis.push_back(p.phi);
  }
  return "is a grid of " + std::to_string(thetas.size()) + " theta by " + std::to_string(phis.size()) +
         " phi directions, not one cut";
}

}  // namespace

std::vector<SvgPicture> cutPictures(const RunRecords& records, std::vector<std::string>& notes) {
  std::vector<SvgPicture> out;
  for (std::size_t k = 0; k < records.patterns.size(); ++k) {
    const PatternRecord& r = records.patterns[k];
    const std::optional<Cut> cut = cutOf(r);
    if (!cut) {
      // One direction is drawn against frequency (gain.svg) over a sweep.
      if (r.points.size() >= 2 || r.mode == 1) {
        notes.push_back("pattern " + std::to_string(k + 1) + " at " + num(r.freq_mhz) + " MHz " + notCut(r) +
                        ": no pattern_" + std::to_string(k + 1) + ".svg");
      }
      continue;
    }
    const char* kinds[] = {"azimuth cut at theta = ", "elevation cut at phi = ", "theta cut at phi = "};
    const std::string title = "Radiation pattern " + std::to_string(k + 1) + " at " + num(r.freq_mhz) +
                              " MHz: " + kinds[cut->kind] + num(cut->fixed) + " degrees";
    out.push_back({"pattern_" + std::to_string(k + 1) + ".svg", polarPicture(r, *cut, title)});
  }
  return out;
}

}  // namespace zav
