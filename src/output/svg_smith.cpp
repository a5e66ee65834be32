/*
 * Draws impedance sweeps as one SVG Smith chart. Grid and data both pass through the same mapping
 * from the reflection plane to pixels, so a curve always lines up with the circles behind it. SVG
 * paints in document order, so the grid is written first, then the curves with their dots and
 * labels. The legend grows in a string of its own during the curve loop and is appended last.
 */
#include "output/svg_smith.hpp"

#include <algorithm>
#include <cmath>

#include "output/svg_draw.hpp"

namespace zav {

using svg::num;
using svg::text;

// Each curve's freq_mhz must be at least as long as its impedance, since both are read with one
// index. Without curves the bare chart is drawn.
std::string smithPicture(const std::vector<SmithCurve>& curves, double z0) {
  constexpr double kCx = 320, kCy = 330, kR = 250;
  double legendW = 0;
  for (const SmithCurve& c : curves) legendW = std::max(legendW, svg::textWidth(c.label) + 36);
  const double kW = kCx + kR + 60 + legendW + 30, kH = kCy + kR + 60;
  const auto px = [&](double re) { return kCx + re * kR; };
  // SVG's y grows downwards, so the sign is flipped to put positive reactance in the upper half.
  const auto py = [&](double im) { return kCy - im * kR; };
  const auto circle = [&](double re, double im, double r, const std::string& attrs) {
    return "<circle cx=\"" + num(px(re)) + "\" cy=\"" + num(py(im)) + "\" r=\"" + num(r * kR) + "\" fill=\"none\" " +
           attrs + "/>\n";
  };
  // The reactance circles reach far beyond the rim (x = 0.2 has five times its radius), so the
  // clip path keeps only their arcs inside the disc.
  std::string b = "<defs><clipPath id=\"disc\"><circle cx=\"" + num(kCx) + "\" cy=\"" + num(kCy) + "\" r=\"" + num(kR) +
                  "\"/></clipPath></defs>\n<g class=\"axes\">\n<g clip-path=\"url(#disc)\">\n";
  const double values[] = {0.2, 0.5, 1.0, 2.0, 5.0};
  // Resistance r: centre r/(1+r), radius 1/(1+r). Reactance x: centre
  // (1, 1/x), radius 1/|x|, the part inside the unit circle.
  for (const double r : values) b += circle(r / (1 + r), 0, 1 / (1 + r), "class=\"resistance\" stroke=\"#bbb\"");
  for (const double x : values) {
    for (const double s : {1.0, -1.0}) b += circle(1, s / x, 1 / x, "class=\"reactance\" stroke=\"#bbb\"");
  }
  b += "</g>\n" + svg::line(px(-1), py(0), px(1), py(0), "stroke=\"#888\"") +
       circle(0, 0, 1, "class=\"rim\" stroke=\"#444\" stroke-width=\"1.5\"");
  // Each label sits where its circle crosses the real axis on the left: r = 1 at the centre, r =
  // 0.2 at -0.667.
  for (const double r : values) {
    b += text(px((r - 1) / (r + 1)) + 3, py(0) - 4, num(r), "font-size=\"10\" fill=\"#555\"");
  }
  for (const double x : values) {
    for (const double s : {1.0, -1.0}) {
      // Where the arc of x meets the rim, a little outside it.
      const double gr = (x * x - 1) / (x * x + 1), gi = s * 2 * x / (x * x + 1);
      // For x = 2 the rim point is (0.6, 0.8) or (0.6, -0.8); the factor 1.08 moves the label 20
      // pixels outwards.
      b += text(px(gr * 1.08), py(gi * 1.08) + 4, std::string(s > 0 ? "+j" : "\u2212j") + num(x),
                "text-anchor=\"middle\" font-size=\"10\" fill=\"#555\"");
    }
  }
  b += text(px(-1) - 6, py(0) + 4, "0", "text-anchor=\"end\" font-size=\"10\" fill=\"#555\"");
  b += text(kCx, kH - 18,
            "normalized to Z0 = " + num(z0) + " ohms; resistance circles and reactance arcs in units of Z0",
            "text-anchor=\"middle\"");
  b += "</g>\n";

  std::string legend = "<g class=\"legend\">\n";
  const double lx = kCx + kR + 60;
  for (std::size_t k = 0; k < curves.size(); ++k) {
    const SmithCurve& c = curves[k];
    const std::string colour = svg::colour(k);
    std::vector<std::pair<double, double>> pts;
    for (const std::complex<double>& z : c.impedance) {
      // With z0 = 50, an impedance of 100 ohms gives 1/3, drawn at x = 403.3 on the horizontal
      // axis. The curves are outside the clipped group, so a negative resistance shows beyond the
      // rim.
      const std::complex<double> g = (z - z0) / (z + z0);
      pts.emplace_back(px(g.real()), py(g.imag()));
    }
    b += "<polyline class=\"curve\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\" points=\"" +
         svg::points(pts) + "\"><title>" + svg::escaped(c.label) + "</title></polyline>\n";
    // Every frequency a dot; the ends and about four between labelled.
    const std::size_t n = pts.size(), every = std::max<std::size_t>(1, (n + 4) / 5);
    for (std::size_t i = 0; i < n; ++i) {
      b += "<circle class=\"frequency\" cx=\"" + num(pts[i].first) + "\" cy=\"" + num(pts[i].second) +
           "\" r=\"3\" fill=\"" + colour + "\"><title>" + num(c.freq_mhz[i]) + " MHz</title></circle>\n";
      // With 21 points the step is 5, labelling indices 0, 5, 10, 15 and 20; with 11 it is 3, and
      // the last index, 10, is labelled besides 0, 3, 6 and 9.
      if (i == 0 || i + 1 == n || i % every == 0) {
        b += text(pts[i].first + 6, pts[i].second - 6, num(c.freq_mhz[i]) + " MHz",
                  "class=\"frequency-label\" font-size=\"10\" stroke=\"white\" stroke-width=\"3\" "
                  "paint-order=\"stroke\"");
      }
    }
    const double ly = 70 + 20.0 * static_cast<double>(k);
    legend += svg::line(lx, ly, lx + 25, ly, "stroke=\"" + colour + "\" stroke-width=\"2\"");
    legend += text(lx + 31, ly + 4, c.label, "class=\"legend-label\"");
  }
  legend += "</g>\n";
  return svg::document(kW, kH, "Smith chart of the input impedance (Z0 = " + num(z0) + " ohms)", b + legend);
}

}  // namespace zav
