// The drawing primitives of the SVG pictures: numbers and text as SVG
// wants them, lines and polylines, the document frame, axis ticks, and a
// graph of curves against a common x axis.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zav::svg {

// Colours of the curves, in order.
inline constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
const char* colour(std::size_t k);

std::string num(double v);  // %.6g
std::string escaped(std::string_view text);
std::string text(double x, double y, std::string_view s, std::string_view attrs = "");
std::string line(double x1, double y1, double x2, double y2, std::string_view attrs);
// "x1,y1 x2,y2 ..." of the points.
std::string points(const std::vector<std::pair<double, double>>& pts);
// The whole document, its title written at the top.
std::string document(double w, double h, const std::string& title, const std::string& body);
// Text of about `size` pixels: its width, as a sans-serif font sets it on
// average (for placing legends clear of the plot).
double textWidth(std::string_view s, double size = 12);

// Tick values at a step of 1, 2 or 5 times a power of ten, about six over
// lo..hi, and the range widened out to whole steps.
struct Ticks {
  double lo = 0, hi = 1, step = 1;
  std::vector<double> values;
};
Ticks ticks(double lo, double hi);
// The range of values, widened when it is a single value.
std::pair<double, double> range(const std::vector<double>& v);

struct Curve {
  std::string label;
  std::vector<double> x, y;
};

// A marked point of a graph (the minimum SWR): a ring at (x, y) and a note.
struct Mark {
  double x = 0, y = 0;
  std::string note;
};

struct GraphAxes {
  std::string xLabel, yLabel;
  std::optional<double> yFrom;  // the bottom of the y axis (1 for the SWR); else from the values
};

// A graph of curves against a common x axis: axes rounded out to whole
// ticks (the largest value is below a labelled tick, not on the frame),
// grid, one polyline per curve, the marks, and the legend to the right,
// as wide as its longest label.
std::string graph(const std::string& title, const GraphAxes& axes, const std::vector<Curve>& curves,
                  const std::vector<Mark>& marks = {});

}  // namespace zav::svg
