#include "output/json_output.hpp"

#include <nlohmann/json.hpp>
#include <vector>

namespace zav {

namespace {

using nlohmann::ordered_json;

ordered_json complexValue(cx z) { return {{"re", z.real()}, {"im", z.imag()}}; }

ordered_json phasorValue(const Phasor& p) {
  return {{"re", p.value.real()}, {"im", p.value.imag()}, {"mag", p.magnitude}, {"phase_deg", p.phase}};
}

ordered_json incidenceOf(const Incidence& i) {
  return {{"type", i.type},
          {"theta_deg", i.theta},
          {"phi_deg", i.phi},
          {"eta_deg", i.eta},
          {"axial_ratio", i.axial_ratio},
          {"x_m", i.x},
          {"y_m", i.y},
          {"z_m", i.z},
          {"alpha_deg", i.alpha},
          {"beta_deg", i.beta},
          {"moment", i.moment}};
}

ordered_json portRows(const std::vector<PortRow>& rows) {
  ordered_json out = ordered_json::array();
  for (const PortRow& r : rows) {
    out.push_back({{"tag", r.tag},
                   {"segment", r.seg},
                   {"voltage_v", complexValue(r.voltage)},
                   {"current_a", complexValue(r.current)},
                   {"impedance_ohm", complexValue(r.impedance)},
                   {"admittance_s", complexValue(r.admittance)},
                   {"power_w", r.power},
                   {"slope_source", r.slope_source}});
  }
  return out;
}

ordered_json excitationOf(const ExcitationRecord& r) {
  return {{"excitation", r.excitation}, {"incidence", incidenceOf(r.incidence)}};
}

ordered_json networkDataOf(const NetworkDataRecord& r) {
  ordered_json nets = ordered_json::array();
  for (const NetworkEntry& n : r.networks) {
    nets.push_back({{"type", n.type == 1   ? "network"
                             : n.type == 2 ? "line"
                                           : "crossed_line"},
                    {"tag1", n.tag1},
                    {"segment1", n.seg1},
                    {"tag2", n.tag2},
                    {"segment2", n.seg2},
                    {"parameters", {n.p1, n.p2, n.p3, n.p4, n.p5, n.p6}}});
  }
  return {{"networks", nets}};
}

ordered_json connectionPointsOf(const ConnectionPointsRecord& r) {
  return {{"excitation", r.excitation}, {"ports", portRows(r.rows)}};
}

ordered_json inputParametersOf(const InputParametersRecord& r) {
  return {{"excitation", r.excitation}, {"sources", portRows(r.rows)}};
}

ordered_json currentsOf(const CurrentsRecord& r) {
  ordered_json segs = ordered_json::array();
  for (const SegmentCurrent& s : r.segments) {
    segs.push_back({{"segment", s.seg},
                    {"tag", s.tag},
                    {"x_wl", s.x},
                    {"y_wl", s.y},
                    {"z_wl", s.z},
                    {"length_wl", s.length},
                    {"current_a", phasorValue(s.current)},
                    {"charge_c_per_m", phasorValue(s.charge)}});
  }
  ordered_json patches = ordered_json::array();
  for (const PatchCurrent& p : r.patches) {
    patches.push_back({{"patch", p.patch},
                       {"x_wl", p.x},
                       {"y_wl", p.y},
                       {"z_wl", p.z},
                       {"t1_a_per_m", phasorValue(p.t1)},
                       {"t2_a_per_m", phasorValue(p.t2)},
                       {"ex_a_per_m", complexValue(p.ex)},
                       {"ey_a_per_m", complexValue(p.ey)},
                       {"ez_a_per_m", complexValue(p.ez)}});
  }
  return {{"excitation", r.excitation},
          {"incidence", incidenceOf(r.incidence)},
          {"print", {{"currents", r.print.currents}, {"charges", r.print.charges}}},
          {"segments", segs},
          {"patches", patches},
          {"structure_loss_w", r.structure_loss}};
}

ordered_json powerBudgetOf(const PowerBudgetRecord& r) {
  return {{"input_w", r.input},
          {"radiated_w", r.radiated},
          {"structure_loss_w", r.structure_loss},
          {"network_loss_w", r.network_loss},
          {"efficiency_pct", r.efficiency}};
}

ordered_json structureOf(const StructureRecord& r) {
  ordered_json segs = ordered_json::array();
  for (const StructureSegment& s : r.segments) {
    segs.push_back({{"segment", s.seg},
                    {"tag", s.tag},
                    {"end1_m", {s.x1, s.y1, s.z1}},
                    {"end2_m", {s.x2, s.y2, s.z2}},
                    {"radius_m", s.radius}});
  }
  ordered_json patches = ordered_json::array();
  for (const StructurePatch& p : r.patches) {
    patches.push_back(
        {{"patch", p.patch}, {"centre_m", {p.x, p.y, p.z}}, {"normal", {p.nx, p.ny, p.nz}}, {"area_m2", p.area}});
  }
  return {{"segments", segs}, {"patches", patches}};
}

// The entries of one frequency group, one array per record family.
struct Group {
  double freq_mhz;
  ordered_json entry;
};

// Adds the records of one family to the group of their frequency (a new
// group for a frequency not seen before).
template <class R, class F>
void addFamily(std::vector<Group>& groups, const char* key, const std::vector<R>& records, F toJson) {
  for (const R& r : records) {
    Group* g = nullptr;
    for (Group& h : groups) {
      if (h.freq_mhz == r.freq_mhz) g = &h;
    }
    if (g == nullptr) {
      groups.push_back({r.freq_mhz, {{"freq_mhz", r.freq_mhz}}});
      g = &groups.back();
    }
    g->entry[key].push_back(toJson(r));
  }
}

const char* const kFamilies[] = {"excitations",      "network_data", "connection_points",
                                 "input_parameters", "currents",     "power_budgets"};

}  // namespace

std::string jsonDocument(const RunRecords& records, const RunDescription& run) {
  std::vector<Group> groups;
  // The currents come first so that the groups follow the order in which
  // the run solved the frequencies (every solution lists its currents).
  addFamily(groups, "currents", records.currents, currentsOf);
  addFamily(groups, "excitations", records.excitations, excitationOf);
  addFamily(groups, "network_data", records.network_data, networkDataOf);
  addFamily(groups, "connection_points", records.connection_points, connectionPointsOf);
  addFamily(groups, "input_parameters", records.input_parameters, inputParametersOf);
  addFamily(groups, "power_budgets", records.power_budgets, powerBudgetOf);

  ordered_json freqs = ordered_json::array();
  for (Group& g : groups) {
    ordered_json e = {{"freq_mhz", g.freq_mhz}};
    for (const char* key : kFamilies) e[key] = g.entry.contains(key) ? g.entry[key] : ordered_json::array();
    freqs.push_back(std::move(e));
  }

  ordered_json structures = ordered_json::array();
  for (const StructureRecord& r : records.structures) structures.push_back(structureOf(r));

  ordered_json doc = {{"program", "zav2d"},
                      {"version", ZAV_VERSION},
                      {"deck", run.deck},
                      {"listing", run.listing},
                      {"units",
                       {{"_mhz", "megahertz"},
                        {"_m", "metres"},
                        {"_m2", "square metres"},
                        {"_wl", "wavelengths at the frequency of the entry"},
                        {"_deg", "degrees"},
                        {"_v", "volts"},
                        {"_a", "amperes"},
                        {"_a_per_m", "amperes per metre"},
                        {"_c_per_m", "coulombs per metre"},
                        {"_ohm", "ohms"},
                        {"_s", "siemens (mhos)"},
                        {"_w", "watts"},
                        {"_pct", "percent"}}},
                      {"structures", structures},
                      {"frequencies", freqs}};
  return doc.dump(1) + "\n";
}

}  // namespace zav
