/*
 * Builds SVG markup as plain strings, from single numbers and elements up to a whole graph. A
 * graph gathers the values of its curves, takes their range, rounds it out to ticks, and maps data
 * to pixels through the resulting axis limits. Grid, curves, marks and legend are then joined and
 * wrapped in the document frame. Nothing is kept between calls. Text content is escaped on the way
 * in, while attribute strings and bodies go in as they are, so callers must pass valid markup
 * there.
 */
#include "output/svg_draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zav::svg {

// Wraps round the six colours: curve 6 gets the colour of curve 0 again.
const char* colour(std::size_t k) { return kColours[k % std::size(kColours)]; }

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// Works character by character, so the "&" of an entity just added is not escaped a second time.
// Apostrophes pass unchanged, so an attribute holding this text needs double quotes.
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

std::string text(double x, double y, std::string_view s, std::string_view attrs) {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" " + std::string(attrs) + ">" + escaped(s) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view attrs) {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\" " +
         std::string(attrs) + "/>\n";
}

std::string points(const std::vector<std::pair<double, double>>& pts) {
  std::string out;
  for (const auto& [x, y] : pts) {
    if (!out.empty()) out += ' ';
    out += num(x) + "," + num(y);
  }
  return out;
}

// The white rectangle comes before title and body because SVG paints in document order; later it
// would cover them. The title is escaped in both places, the second time by text().
std::string document(double w, double h, const std::string& title, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(w) +
         "\" height=\"" + num(h) + "\" viewBox=\"0 0 " + num(w) + " " + num(h) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n<title>" + escaped(title) +
         "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" +
         text(w / 2, 24, title, "text-anchor=\"middle\" font-size=\"16\"") + body + "</svg>\n";
}

double textWidth(std::string_view s, double size) {
  // Count characters, not the bytes of UTF-8 sequences.
  double n = 0;
  // Continuation bytes have the form 10xxxxxx and count as nothing, so a degree sign of two bytes
  // is one character.
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
  // Takes 0.6 of the font size per character: ten characters at size 12 give 72 pixels.
  return n * size * 0.6;
}

// Needs hi > lo, since the logarithm of a zero span is not finite; range() widens a single value
// for this. For 0..23 the raw step is 3.83 and the power 1, so the step becomes 5 and the ticks
// run 0, 5, ... 25.
Ticks ticks(double lo, double hi) {
  Ticks t;
  const double raw = (hi - lo) / 6.0;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  // Stands when even 5 times the power is too small: a raw step of 7 gives 10.
  t.step = 10 * p;
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * p >= raw) {
      t.step = m * p;
      break;
    }
  }
  // Out to whole steps, a value within a millionth of a step of a tick
  // counting as on it.
  t.lo = std::floor(lo / t.step + 1e-6) * t.step;
  t.hi = std::ceil(hi / t.step - 1e-6) * t.step;
  const long n = std::lround((t.hi - t.lo) / t.step);
  for (long k = 0; k <= n; ++k) {
    const double v = t.lo + static_cast<double>(k) * t.step;
    // Rounding can leave a tiny remainder where zero is meant, which would be printed as a label
    // like 1e-17.
    t.values.push_back(std::fabs(v) < t.step * 1e-9 ? 0 : v);
  }
  return t;
}

// The list must not be empty, as both iterators are dereferenced. A lone 50 becomes 45..55, and a
// lone 0 becomes -1..1.
std::pair<double, double> range(const std::vector<double>& v) {
  double lo = *std::min_element(v.begin(), v.end()), hi = *std::max_element(v.begin(), v.end());
  if (!(hi > lo)) {
    const double pad = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
    lo -= pad;
    hi += pad;
  }
  return {lo, hi};
}

namespace {

// Two curves over the same abscissae whose values differ by at most `tol`.
bool coincide(const Curve& a, const Curve& b, double tol) {
  // The abscissae must match exactly, which also makes the lengths equal; each y list is taken to
  // be as long as its x list.
  if (a.x != b.x) return false;
  for (std::size_t i = 0; i < a.y.size(); ++i) {
    if (std::fabs(a.y[i] - b.y[i]) > tol) return false;
  }
  return true;
}

}  // namespace

// At least one curve with a point is needed, since range() cannot take an empty list.
std::string graph(const std::string& title, const GraphAxes& axes, const std::vector<Curve>& curves,
                  const std::vector<Mark>& marks) {
  constexpr double kPlotW = 560, kH = 500, kLeft = 90, kTop = 50, kBottom = 60;
  double legendW = 0;
  // 31 is the 25 pixel line sample and a gap of 6, matching the label offset used below.
  for (const Curve& c : curves) legendW = std::max(legendW, textWidth(c.label) + 31);
  for (const Mark& m : marks) legendW = std::max(legendW, textWidth(m.note));
  const double kRight = legendW + 40;
  const double kW = kLeft + kPlotW + kRight;
  std::vector<double> xs, ys;
  for (const Curve& c : curves) {
    xs.insert(xs.end(), c.x.begin(), c.x.end());
    ys.insert(ys.end(), c.y.begin(), c.y.end());
  }
  // Counts the given bottom as a value, so the axis reaches it even when the curves lie well
  // above.
  if (axes.yFrom) ys.push_back(*axes.yFrom);
  const auto [xa, xb] = range(xs);
  const auto [ya, yb] = range(ys);
  const Ticks tx = ticks(xa, xb);
  Ticks ty = ticks(ya, yb);
  if (axes.yFrom && ty.lo < *axes.yFrom) {
    // The axis starts at its given bottom; the ticks from there.
    ty.lo = *axes.yFrom;
    // With a bottom of 1 and values up to 23, the ticks 0, 5, ... 25 lose the 0 and gain a 1 in
    // front.
    std::erase_if(ty.values, [&](double v) { return v < ty.lo - 1e-9 * ty.step; });
    if (ty.values.empty() || ty.values.front() > ty.lo + 1e-9 * ty.step) ty.values.insert(ty.values.begin(), ty.lo);
  }
  const double x0 = tx.lo, x1 = tx.hi, y0 = ty.lo, y1 = ty.hi;
  const double pw = kPlotW, ph = kH - kTop - kBottom;
  const auto px = [&](double v) { return kLeft + (v - x0) / (x1 - x0) * pw; };
  // SVG's y grows downward, so the value is subtracted from the bottom edge of the plot.
  const auto py = [&](double v) { return kTop + ph - (v - y0) / (y1 - y0) * ph; };

  std::string b = "<g class=\"axes\">\n";
  for (const double t : tx.values) {
    b += line(px(t), kTop, px(t), kTop + ph, "stroke=\"#ddd\"");
    b += line(px(t), kTop + ph, px(t), kTop + ph + 5, "stroke=\"black\"");
    b += text(px(t), kTop + ph + 18, num(t), "class=\"tick x\" text-anchor=\"middle\"");
  }
  for (const double t : ty.values) {
    b += line(kLeft, py(t), kLeft + pw, py(t), "stroke=\"#ddd\"");
    b += line(kLeft - 5, py(t), kLeft, py(t), "stroke=\"black\"");
    b += text(kLeft - 8, py(t) + 4, num(t), "class=\"tick y\" text-anchor=\"end\"");
  }
  b += "<rect class=\"plot\" x=\"" + num(kLeft) + "\" y=\"" + num(kTop) + "\" width=\"" + num(pw) + "\" height=\"" +
       num(ph) + "\" fill=\"none\" stroke=\"black\"/>\n";
  b += text(kLeft + pw / 2, kH - 18, axes.xLabel, "text-anchor=\"middle\"");
  b += text(22, kTop + ph / 2, axes.yLabel,
            "text-anchor=\"middle\" transform=\"rotate(-90 22 " + num(kTop + ph / 2) + ")\"");
  b += "</g>\n";

  std::string legend = "<g class=\"legend\">\n";
  for (std::size_t k = 0; k < curves.size(); ++k) {
    std::vector<std::pair<double, double>> pts;
    for (std::size_t i = 0; i < curves[k].x.size(); ++i) pts.emplace_back(px(curves[k].x[i]), py(curves[k].y[i]));
    // A curve on an earlier one is dashed, its dashes in the gaps of the
    // earlier ones', so that both colours show.
    int under = 0;
    // The tolerance is 0.4 % of the y axis, about 1.6 pixels of the 390 pixel height and less than
    // the stroke width.
    for (std::size_t j = 0; j < k; ++j) under += coincide(curves[j], curves[k], 0.004 * (y1 - y0)) ? 1 : 0;
    // One curve beneath gives dashes of 6 with gaps of 6, starting in a gap; two beneath widen the
    // gaps to 12.
    const std::string dash =
        under == 0 ? ""
                   : " stroke-dasharray=\"6 " + num(6.0 * under) + "\" stroke-dashoffset=\"" + num(6.0 * under) + "\"";
    b += "<polyline class=\"curve\" fill=\"none\" stroke=\"" + std::string(colour(k)) + "\" stroke-width=\"2\"" + dash +
         " points=\"" + points(pts) + "\"><title>" + escaped(curves[k].label) + "</title></polyline>\n";
    const double ly = kTop + 10 + 20.0 * static_cast<double>(k);
    const double lx = kLeft + pw + 15;
    legend += line(lx, ly, lx + 25, ly, "stroke=\"" + std::string(colour(k)) + "\" stroke-width=\"2\"");
    legend += text(lx + 31, ly + 4, curves[k].label, "class=\"legend-label\"");
  }
  legend += "</g>\n";
  std::string notes;
  for (std::size_t k = 0; k < marks.size(); ++k) {
    const Mark& m = marks[k];
    // Marks take no part in the axis ranges, so a point outside them would be drawn off the plot.
    b += "<circle class=\"mark\" cx=\"" + num(px(m.x)) + "\" cy=\"" + num(py(m.y)) +
         "\" r=\"6\" fill=\"none\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
    // Notes continue the legend's 20 pixel rows after one empty row: with two curves the labels
    // sit at 64 and 84, the first note at 124.
    notes += text(kLeft + pw + 15, kTop + 34 + 20.0 * static_cast<double>(curves.size() + k), m.note,
                  "class=\"annotation\"");
  }
  return document(kW, kH, title, b + notes + legend);
}

}  // namespace zav::svg
