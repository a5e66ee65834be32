#include "output/svg_plots.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "output/svg_draw.hpp"
#include "output/svg_pattern.hpp"
#include "output/svg_smith.hpp"
#include "output/svg_structure.hpp"

namespace zav {

namespace {

using svg::Curve;
using svg::num;

// The gain listed for a polarization without any field, dB.
constexpr double kNoField = -999.0;

// The names of the two polarization gains of a pattern.
std::pair<std::string, std::string> gainNames(const PatternRecord& r) {
  if (r.axis_mode == 1) return {"vertical", "horizontal"};
  return {"major axis", "minor axis"};
}

// The unit of a pattern's gains: dB over an isotropic radiator, of the power
// gain or the directive gain.
std::string gainUnit(const PatternRecord& r) { return r.gain_kind == 0 ? "dBi" : "dBi (directive)"; }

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

// The SWR drawn for a reflection of 1 or more, and the top of its axis:
// the SWR of a mismatched source runs off any useful scale.
constexpr double kSwrCeiling = 100.0;

// The impedance, SWR and Smith pictures of one sweep; `n` is "" or "_N".
std::vector<SvgPicture> sweepPictures(const std::vector<InputParametersRecord>& inputs, double z0,
                                      const std::string& n) {
  const Sweep sweep = sweepOf(inputs);
  std::size_t freqs = 0;
  for (const auto& [source, byFreq] : sweep) freqs = std::max(freqs, byFreq.size());
  if (freqs < 2) return {};
  std::vector<Curve> rx, swr;
  std::vector<svg::Mark> minima;
  std::vector<SmithCurve> smith;
  for (const auto& [source, byFreq] : sweep) {
    Curve r{"R, " + sourceName(source), {}, {}}, x{"X, " + sourceName(source), {}, {}};
    Curve s{sourceName(source), {}, {}};
    SmithCurve c{sourceName(source), {}, {}};
    for (const auto& [f, z] : byFreq) {
      r.x.push_back(f);
      r.y.push_back(z.real());
      x.x.push_back(f);
      x.y.push_back(z.imag());
      const double g = std::abs((z - z0) / (z + z0));
      s.x.push_back(f);
      s.y.push_back(g < 1.0 ? std::min((1.0 + g) / (1.0 - g), kSwrCeiling) : kSwrCeiling);
      c.freq_mhz.push_back(f);
      c.impedance.push_back(z);
    }
    const std::size_t k = static_cast<std::size_t>(std::min_element(s.y.begin(), s.y.end()) - s.y.begin());
    minima.push_back({s.x[k], s.y[k],
                      "minimum SWR " + num(std::round(s.y[k] * 1000) / 1000) + " at " + num(s.x[k]) + " MHz" +
                          (sweep.size() > 1 ? " (" + sourceName(source) + ")" : "")});
    rx.push_back(r);
    rx.push_back(x);
    swr.push_back(s);
    smith.push_back(c);
  }
  return {{"impedance" + n + ".svg",
           svg::graph("Input impedance against frequency", {"frequency (MHz)", "impedance (ohms)", {}}, rx)},
          {"swr" + n + ".svg", svg::graph("SWR against frequency (Z0 = " + num(z0) + " ohms)",
                                          {"frequency (MHz)", "SWR", 1.0}, swr, minima)},
          {"smith" + n + ".svg", smithPicture(smith, z0)}};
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
  return {{"gain.svg", svg::graph(title, {"frequency (MHz)", "gain (" + unit + ")", {}}, curves)}};
}

}  // namespace

std::vector<SvgPicture> svgPictures(const RunRecords& records,
                                    const std::vector<std::vector<InputParametersRecord>>& sweeps, double z0,
                                    std::vector<std::string>& notes) {
  std::vector<SvgPicture> out;
  for (std::size_t k = 0; k < records.structures.size(); ++k) {
    const StructureRecord& r = records.structures[k];
    const bool several = records.structures.size() > 1;
    const std::string n = several ? "_" + std::to_string(k + 1) : "";
    out.push_back(
        {"structure" + n + ".svg",
         structurePicture(records, r,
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
  for (SvgPicture& p : cutPictures(records, notes)) out.push_back(std::move(p));
  for (SvgPicture& p : gainPictures(records)) out.push_back(std::move(p));
  return out;
}

}  // namespace zav
