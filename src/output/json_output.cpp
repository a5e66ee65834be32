/*
 * Turns the records of a run into one JSON document without holding its large parts in memory.
 * Converter functions make a JSON value of each record; its text goes at once to an unnamed spool
 * file, and the document remembers which byte ranges of the spool belong to which array. Ranges
 * are grouped by frequency and, within a frequency, by record family, so records may arrive in the
 * order the run makes them. Only the records of the geometry sections are kept as they are until
 * the end. The final write closes a near-field request still open, then copies the ranges between
 * the fixed keys of the document; a failed write to the spool throws and stops further appending.
 */
#include "output/json_output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

#include "output/text_fields.hpp"

namespace zav {

namespace {

using nlohmann::ordered_json;

// A record as JSON text. Texts from the deck (comments, card images) may
// hold bytes that are no UTF-8; each such byte becomes U+FFFD rather than
// failing the document (nlohmann's strict default throws, and the run
// aborted).
std::string jsonText(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

// A part that is infinite or not a number comes out as null, the library's text for such values,
// so a reader has to expect null wherever a number may stand.
ordered_json complexValue(cx z) { return {{"re", z.real()}, {"im", z.imag()}}; }

// Holds the value twice, as real and imaginary part and as the magnitude and phase of the record;
// the latter two are taken over and not computed again here.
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

// Shared by the connection points and the input parameters, so a key changed here changes in both.
// Starting from array() makes a record without rows give [] and not null.
ordered_json portRows(const std::vector<PortRow>& rows) {
  ordered_json out = ordered_json::array();
  for (const PortRow& r : rows) {
    // The braces make an object because each inner pair starts with a string; a pair starting with
    // anything else would turn the whole row into an array.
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

// A network's type 1 gives "network" and 2 gives "line"; any other number falls through to
// "crossed_line". The six parameters stay an unnamed array in the order p1 to p6, as the braces
// there hold plain numbers.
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

// The "print" flags are only passed on: the segments and patches of the record are written
// whatever the flags say. Positions and lengths are in wavelengths, so they can be compared
// between frequencies only after scaling.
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
    // The two tangential components carry magnitude and phase, the x, y and z components just the
    // real and imaginary parts.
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

// The structure's number is not part of this text; an entry of "structures" is known by its place
// in the array. The number is kept apart by the document to size the list of sections.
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

// A magnitude and phase (degrees) without the complex value they come from.
ordered_json polarValue(double magnitude, double phase) { return {{"mag", magnitude}, {"phase_deg", phase}}; }

ordered_json farGroundOf(const PatternRecord& r) {
  // No far ground gives null, so the "far_ground" key of a pattern is there in either case.
  if (!r.has_far_ground) return nullptr;
  const FarGround& g = r.far_ground;
  // The two flags are written first and tell which of the optional keys follow. Screen and cliff
  // do not exclude each other: with both set, both groups of keys appear. The ground constants at
  // the end are written in either case.
  ordered_json out = {{"screen", g.screen}, {"cliff", g.cliff}};
  if (g.screen) {
    out["radials"] = g.nradial;
    out["screen_length_m"] = g.screen_len;
    out["screen_radius_m"] = g.screen_rad;
  }
  if (g.cliff) {
    out["cliff_kind"] = withoutTrailingBlanks(g.cliff_kind);
    out["cliff_distance_m"] = g.cliff_dist;
    out["cliff_height_m"] = g.cliff_hgt;
  }
  out["relative_dielectric_constant"] = g.eps;
  out["conductivity_s_per_m"] = g.sig;
  return out;
}

// The gain a normalized gain table is relative to, by its RP mode (1 to 5).
const char* const kNormalizedGain[] = {"", "major", "minor", "vertical", "horizontal", "total"};

// Made for one direction at a time, as the element function of a batch. The unit of the two fields
// is not in their keys, since it depends on the pattern's range; "field_unit" in the pattern's
// head gives it.
ordered_json patternPointOf(const PatternPoint& p) {
  return {{"theta_deg", p.theta},
          {"phi_deg", p.phi},
          {"gain1_db", p.gain1},
          {"gain2_db", p.gain2},
          {"total_db", p.gain_total},
          {"axial_ratio", p.axial_ratio},
          {"tilt_deg", p.tilt},
          {"sense", withoutTrailingBlanks(p.sense)},
          {"e_theta", polarValue(p.eth_magnitude, p.eth_phase)},
          {"e_phi", polarValue(p.eph_magnitude, p.eph_phase)}};
}

ordered_json groundPointOf(const GroundFieldPoint& p) {
  return {{"rho_m", p.rho},
          {"phi_deg", p.phi},
          {"z_m", p.z},
          {"e_theta_v_per_m", phasorValue(p.eth)},
          {"e_phi_v_per_m", phasorValue(p.eph)},
          {"e_radial_v_per_m", phasorValue(p.erd)}};
}

ordered_json normalizedGainOf(const NormalizedGain& n) {
  return {{"theta_deg", n.theta}, {"phi_deg", n.phi}, {"gain_db", n.gain}};
}

// A pattern without its tables of directions: "points", "ground_points"
// and the "gains" of "normalized" hold null, for a writer that adds them
// one direction at a time.
ordered_json patternHeadOf(const PatternRecord& r) {
  // The order of the keys here is their order in the document, because the writer of a pattern
  // walks this object. The keys set to null are placeholders: assigning to one later fills it
  // where it stands, while a new key goes to the end.
  ordered_json out = {{"excitation", r.excitation},
                      {"mode", r.mode},
                      {"far_ground", farGroundOf(r)},
                      {"gain", r.gain_kind == 0 ? "power" : "directive"},
                      {"axes", r.axis_mode == 0 ? "major_minor" : "vertical_horizontal"},
                      // Without a range the field is the far field times the
                      // distance, in volts; at a range, the field there.
                      {"field_unit", r.ranged ? "V/m" : "V"},
                      {"range_m", r.ranged ? ordered_json(r.range) : ordered_json(nullptr)},
                      {"points", nullptr},
                      {"ground_points", nullptr},
                      {"average", nullptr},
                      {"normalized", nullptr},
                      {"complete", r.complete}};
  // A new key, so it follows "complete" in the document. Without a range it is missing, whereas
  // "range_m" is then there as null.
  if (r.ranged) out["range_factor"] = polarValue(r.range_factor, r.range_phase);
  if (r.averaged) out["average"] = {{"gain", r.average_gain}, {"solid_angle_pi_sr", r.solid_angle}};
  // The mode indexes the table of names unchecked, so it must lie in 0 to 5: 0 leaves "normalized"
  // null, 3 gives "vertical".
  if (r.norm_mode != 0) {
    out["normalized"] = {{"gain", kNormalizedGain[r.norm_mode]}, {"factor_db", r.norm_factor}, {"gains", nullptr}};
  }
  return out;
}

// The rows are built whole in memory, unlike those of a radiation pattern. "largest_current_a" is
// the record's factor, and "truncated" is passed on from the record.
ordered_json receivingPatternOf(const ReceivingPatternRecord& r) {
  ordered_json rows = ordered_json::array();
  for (const ReceivingRow& w : r.rows) {
    rows.push_back({{"theta_deg", w.theta}, {"phi_deg", w.phi}, {"db", w.db}, {"ratio", w.ratio}});
  }
  return {{"segment", r.seg},
          {"largest_current_a", r.factor},
          {"incidence", incidenceOf(r.incidence)},
          {"truncated", r.truncated},
          {"directions", rows}};
}

// Each row has its own frequency, which is why the summary stands beside the frequency entries and
// not inside one.
ordered_json impedanceSummaryOf(const ImpedanceSummaryRecord& r) {
  ordered_json rows = ordered_json::array();
  for (const ImpedanceRow& w : r.rows) {
    rows.push_back({{"freq_mhz", w.freq_mhz},
                    {"resistance_ohm", w.resistance},
                    {"reactance_ohm", w.reactance},
                    {"magnitude_ohm", w.magnitude},
                    {"phase_deg", w.phase},
                    {"normalized_resistance", w.norm_resistance},
                    {"normalized_reactance", w.norm_reactance},
                    {"normalized_magnitude", w.norm_magnitude}});
  }
  return {
      {"segment", r.source_seg}, {"normalization_ohm", r.normalization}, {"truncated", r.truncated}, {"rows", rows}};
}

// The diagnostic notes, each with its kind and values.

ordered_json noteValues(const StepLimitNote& n) { return {{"note", "kernel_step_limit"}, {"z", n.z}}; }
ordered_json noteValues(const Rom2StepLimitNote& n) {
  return {{"note", "sommerfeld_segment_step_limit"}, {"z_wl", n.z}};
}
ordered_json noteValues(const Rom2ReversedNote&) { return {{"note", "sommerfeld_segment_reversed"}}; }
ordered_json noteValues(const SmallPivotNote& n) {
  return {{"note", "small_pivot"}, {"row", n.row}, {"magnitude_squared", n.magnitude2}};
}
ordered_json noteValues(const AsymmetryNote& n) {
  return {{"note", "admittance_asymmetry"},
          {"max_relative", n.max_relative},
          {"segment1", n.segment1},
          {"segment2", n.segment2},
          {"rms_relative", n.rms_relative}};
}
// The inner arrays follow the record's rows in order, each value as an object of real and
// imaginary part. The finished row is moved into the result to spare a copy.
ordered_json noteValues(const Rom1StepLimitNote& n) {
  ordered_json rows = ordered_json::array();
  for (const auto& g : n.rows) {
    ordered_json row = ordered_json::array();
    for (const cx& v : g) row.push_back(complexValue(v));
    rows.push_back(std::move(row));
  }
  return {{"note", "sommerfeld_step_limit"},
          {"lambda", complexValue(n.lambda)},
          {"z", n.z},
          {"dz", n.dz},
          {"contour_start", complexValue(n.cont_a)},
          {"contour_end", complexValue(n.cont_b)},
          {"romberg_values", rows}};
}
ordered_json noteValues(const GshankNoConvergenceNote& n) {
  ordered_json rows = ordered_json::array();
  // The two elements are objects and not pairs starting with a string, so the braces give an array
  // of two values here.
  for (const auto& q : n.rows) rows.push_back({complexValue(q[0]), complexValue(q[1])});
  return {{"note", "sommerfeld_no_convergence"}, {"last_two", rows}};
}
ordered_json noteValues(const HankelAtZeroNote&) { return {{"note", "hankel_at_zero"}}; }
// "value" and "limit" are written even when they are 0, while the elements, the card line and the
// frequency are left out at 0. A reader must therefore test for the key and not assume it.
ordered_json noteValues(const ModelNote& n) {
  ordered_json out = {{"note", "model"}, {"kind", n.kind}, {"severe", n.severe}, {"text", n.text}};
  // The elements and figures the check names; the others are left out.
  if (n.segment != 0) out["segment"] = n.segment;
  // Tested on the segment and not on the tag: a segment with tag 0 still gets its "tag": 0, and a
  // tag never appears without its segment.
  if (n.segment != 0) out["tag"] = n.tag;
  if (n.segment2 != 0) out["segment2"] = n.segment2;
  if (n.segment2 != 0) out["tag2"] = n.tag2;
  if (n.patch != 0) out["patch"] = n.patch;
  if (n.card_line != 0) out["card_line"] = n.card_line;
  out["value"] = n.value;
  out["limit"] = n.limit;
  if (n.freq_mhz != 0.0) out["freq_mhz"] = n.freq_mhz;
  return out;
}
ordered_json noteValues(const NotesNotShownNote& n) {
  return {{"note", "model_notes_not_shown"}, {"kind", n.kind}, {"count", n.count}};
}
// The name of the counted kind is read from a note of that kind, so it cannot drift from the name
// the note itself is written with. If noteOfKind gives a SmallPivotNote, "kind" is "small_pivot".
// The lambda returns by value, so the name outlives the temporary object it is read from.
ordered_json noteValues(const NotesNotListedNote& n) {
  const Diagnostic counted = noteOfKind(n.kind);
  const ordered_json kind = std::visit([](const auto& c) { return noteValues(c)["note"]; }, counted);
  return {{"note", "notes_not_listed"}, {"kind", kind}, {"count", n.count}};
}

// Where a reader of the run saw the note. For the listing and console streams the stream alone
// decides; a note of the error stream counts as shown only if its own flag says so.
const char* shownOn(const Diagnostic& d) {
  switch (streamOf(d)) {
    case NoteStream::listing:
      return "listing";
    case NoteStream::console:
      return "console";
    case NoteStream::errors:
      break;
  }
  // get_if gives null for another kind of note. Only these two kinds are asked for a flag, so a
  // different kind on the error stream yields "none".
  const auto* m = std::get_if<ModelNote>(&d);
  const auto* h = std::get_if<NotesNotShownNote>(&d);
  return (m != nullptr && m->shown) || (h != nullptr && h->shown) ? "errors" : "none";
}

ordered_json diagnosticOf(const Diagnostic& d) {
  // The visit picks the overload of the kind held, so a new kind of Diagnostic needs its own
  // noteValues before this compiles. "shown_on" is added afterwards and thus stands last in the
  // object.
  ordered_json out = std::visit([](const auto& n) { return noteValues(n); }, d);
  out["shown_on"] = shownOn(d);
  return out;
}

ordered_json notesOf(const std::vector<Diagnostic>& notes) {
  ordered_json out = ordered_json::array();
  for (const Diagnostic& d : notes) out.push_back(diagnosticOf(d));
  return out;
}

// One flag selects the row of keys, as the record uses the same three fields fx, fy and fz for
// both kinds. With magnetic set, fx is written as "hx_a_per_m", else as "ex_v_per_m".
ordered_json nearPointOf(const NearFieldPoint& p, bool magnetic) {
  // The components' keys carry their unit: E in volts per metre, H in
  // amperes per metre.
  const char* const keys[2][3] = {{"ex_v_per_m", "ey_v_per_m", "ez_v_per_m"},
                                  {"hx_a_per_m", "hy_a_per_m", "hz_a_per_m"}};
  const auto& key = keys[magnetic ? 1 : 0];
  ordered_json point = {{"x_m", p.x},
                        {"y_m", p.y},
                        {"z_m", p.z},
                        {key[0], phasorValue(p.fx)},
                        {key[1], phasorValue(p.fy)},
                        {key[2], phasorValue(p.fz)}};
  // The kernels' notes of the point, listed before its line; rare.
  if (!p.kernel_notes.empty()) point["notes"] = notesOf(p.kernel_notes);
  return point;
}

// A near-field request up to its points; the points, then "complete" and
// the "stop_notes" of the point an error stopped at, follow as its parts
// arrive.
ordered_json nearFieldHeadOf(const NearFieldRecord& r) {
  // Returned as a whole object although the record stays open: the caller strips the braces and
  // goes on with the points. A key added here therefore lands before "points".
  return {{"excitation", r.excitation}, {"field", r.magnetic ? "magnetic" : "electric"}, {"spherical", r.spherical}};
}

ordered_json couplingOf(const CouplingRecord& r) {
  ordered_json pairs = ordered_json::array();
  for (const CouplingPair& p : r.pairs) {
    ordered_json pair = {{"tag1", p.tag1},
                         {"position1", p.pos1},
                         {"segment1", p.seg1},
                         {"tag2", p.tag2},
                         {"position2", p.pos2},
                         {"segment2", p.seg2},
                         {"y11_s", complexValue(p.y11)},
                         {"y22_s", complexValue(p.y22)},
                         {"y12_s", complexValue(p.y12)},
                         {"coupling_factor", p.factor},
                         {"valid", p.valid}};
    // The matching results exist just for a valid pair. For others the three keys are missing,
    // while the admittances and the factor are still written.
    if (p.valid) {
      pair["max_coupling_db"] = p.max_coupling_db;
      pair["load_impedance_ohm"] = complexValue(p.load_impedance);
      pair["input_impedance_ohm"] = complexValue(p.input_impedance);
    }
    pairs.push_back(std::move(pair));
  }
  return {{"pairs", pairs}};
}

// The ground of the environment by its kind (EnvironmentRecord::ground).
const char* const kGroundKind[] = {"free_space", "perfect", "reflection_coefficient", "sommerfeld"};

// The ground number indexes the table of names unchecked and must lie in 0 to 3. The order of that
// table matters for the test below as well: 2 and 3, the reflection coefficient and Sommerfeld
// grounds, are the ones that have material constants.
ordered_json environmentOf(const EnvironmentRecord& r) {
  ordered_json out = {{"ground", kGroundKind[r.ground]}, {"complete", r.complete}};
  if (r.screen) {
    out["radials"] = r.nradial;
    out["screen_length_m"] = r.screen_len;
    out["screen_radius_m"] = r.screen_rad;
  }
  // Free space (0) and perfect ground (1) get none of these keys, rather than zeros that could be
  // taken for values.
  if (r.ground >= 2) {
    out["relative_dielectric_constant"] = r.eps;
    out["conductivity_s_per_m"] = r.sig;
    out["complex_dielectric_constant"] = complexValue(r.epsc);
  }
  return out;
}

// The LD types by number.
const char* const kLoadType[] = {"series", "parallel", "series_per_m", "parallel_per_m", "impedance", "wire"};

// The type both names the load and decides which figures are written, so it must lie in 0 to 5.
ordered_json loadingOf(const LoadingRecord& r) {
  ordered_json rows = ordered_json::array();
  for (const LoadRow& w : r.rows) {
    ordered_json row = {{"type", kLoadType[w.type]}, {"tag", w.tag}, {"first", w.first}, {"last", w.last}};
    if (w.type <= 3) {
      // Per metre for the types 2 and 3.
      const std::string per = w.type >= 2 ? "_per_m" : "";
      // The unit suffix is joined to the key: a load of type 0 gives "resistance_ohm", one of type
      // 2 gives "resistance_ohm_per_m". The three figures share the suffix.
      row["resistance_ohm" + per] = w.resistance;
      row["inductance_h" + per] = w.inductance;
      row["capacitance_f" + per] = w.capacitance;
    } else if (w.type == 4) {
      row["impedance_ohm"] = complexValue(w.impedance);
    } else {
      row["conductivity_s_per_m"] = w.conductivity;
    }
    rows.push_back(std::move(row));
  }
  // Holds the table of names at six entries, the number the branches above are written for. Adding
  // a type means changing the table, the branches and this line together.
  static_assert(std::size(kLoadType) == 6);
  // 0 becomes "cards", 1 becomes "ngf_section" and any other number "none".
  return {{"structure", r.structure},
          {"loading", r.loading == 0   ? "cards"
                      : r.loading == 1 ? "ngf_section"
                                       : "none"},
          {"loads", rows},
          {"loaded_twice", r.loaded_twice},
          {"complete", r.complete}};
}

ordered_json portAdmittanceOf(const PortAdmittanceRecord& r) {
  ordered_json ports = ordered_json::array();
  for (const PortId& p : r.ports)
    ports.push_back({{"tag", p.tag}, {"segment", p.seg}, {"slope_source", p.slope_source}});
  // The matrix is stored row after row, so the record must hold at least n times n values. With
  // two ports, row 1 and column 0 read y[2]. Rows and columns follow the order of "ports".
  const std::size_t n = r.ports.size();
  ordered_json rows = ordered_json::array();
  for (std::size_t i = 0; i < n; ++i) {
    ordered_json row = ordered_json::array();
    for (std::size_t j = 0; j < n; ++j) row.push_back(complexValue(r.y[i * n + j]));
    rows.push_back(std::move(row));
  }
  return {{"ports", ports}, {"y_s", rows}};
}

// The structure side: what the geometry section of each structure made.

ordered_json xyz(double x, double y, double z) { return {x, y, z}; }

// The two kinds share just the "kind" key. The cone angle of a spiral is in radians, the pitch
// angle of a helix in degrees, as their keys say.
ordered_json helixOf(const HelixRecord& r) {
  if (r.spiral) return {{"kind", "spiral"}, {"cone_angle_rad", r.cone}};
  return {{"kind", "helix"}, {"pitch_angle_deg", r.pitch}, {"wire_per_turn_m", r.wire_per_turn}};
}

// Blocks of a matrix on file: their number, the columns (or rows) of each
// and of the last.
ordered_json blocksOf(const char* per, const char* last, int blocks, int each, int inLast) {
  // The caller passes the two keys because the same three counts describe blocks of rows in one
  // place and blocks of columns in another.
  return {{"blocks", blocks}, {per, each}, {last, inLast}};
}

// The summary of the NGF file a GF card read.
ordered_json ngfReadOf(const NgfFileRecord& r) {
  ordered_json out = {{"segments", r.segments},           {"patches", r.patches},
                      {"symmetric_sections", r.sections}, {"core_storage", r.core_storage},
                      {"storage_case", r.matcase},        {"matrix_size", r.matrix_size},
                      {"freq_mhz", r.freq_mhz},           {"ground", kGroundKind[r.ground]}};
  // The same rule as for the environment: the constants appear for the grounds 2 and 3. The
  // complex constant is not among them here.
  if (r.ground >= 2) {
    out["relative_dielectric_constant"] = r.eps;
    out["conductivity_s_per_m"] = r.sig;
  }
  ordered_json comments = ordered_json::array();
  for (const std::string& line : r.comments) comments.push_back(withoutTrailingBlanks(line));
  out["comments"] = comments;
  // null says that the record has no segment table; a table without segments would give [].
  out["segment_ends"] = nullptr;
  if (r.segment_table) {
    ordered_json ends = ordered_json::array();
    int seg = 0;
    for (const NgfSegmentEnds& e : r.segment_ends) {
      // The ends carry no number of their own. They are numbered by position, the first one 1, so
      // their order in the record must be that of the segments.
      ends.push_back({{"segment", ++seg}, {"end1_m", xyz(e.x1, e.y1, e.z1)}, {"end2_m", xyz(e.x2, e.y2, e.z2)}});
    }
    out["segment_ends"] = ends;
  }
  return out;
}

ordered_json ngfWrittenOf(const NgfSavedRecord& r) { return {{"unit", r.unit}, {"core_storage", r.core_storage}}; }

ordered_json ngfPlanOf(const NgfPlanRecord& r) {
  ordered_json out = {{"new_unknowns", r.new_unknowns},
                      {"storage_case", r.icasx},
                      {"b_by_rows", nullptr},
                      {"b_by_columns_c_d_by_rows", nullptr}};
  // With storage case 1 both block descriptions stay null; any other case fills both.
  if (r.icasx != 1) {
    out["b_by_rows"] = blocksOf("rows_per_block", "rows_in_last_block", r.nblkbx, r.rowsbx, r.rowslbx);
    out["b_by_columns_c_d_by_rows"] = blocksOf("per_block", "in_last_block", r.nblkbl, r.rcblkbl, r.rclastbl);
  }
  return out;
}

// The storage plan of the interaction matrix; the blocks as far as they
// were planned (the listing shows the same).
ordered_json storagePlanOf(const StoragePlanRecord& r) {
  ordered_json out = {
      {"rows", r.nrow},         {"columns", r.ncol},    {"matrix_area", r.area},         {"plan", r.plan},
      {"file_blocks", nullptr}, {"lu_blocks", nullptr}, {"insufficient", r.insufficient}};
  // The plan number alone is not enough: a plan that stopped before its block width was known has
  // 0 columns per block, and its blocks stay null. Plan 5 passes both tests and can have both
  // descriptions.
  if (r.plan >= 3 && r.colsblk > 0) {
    out["file_blocks"] = blocksOf("columns_per_block", "columns_in_last_block", r.nblocks, r.colsblk, r.colslast);
  }
  if (r.plan == 5 && r.colssym > 0) {
    out["lu_blocks"] = blocksOf("columns_per_block", "columns_in_last_block", r.nblksym, r.colssym, r.colslsym);
  }
  return out;
}

// The kind of symmetry the cells of a structure have.
const char* symmetryOf(const ConnectionRecord& r) {
  // A single cell has no symmetry, even when the flag is set, so this test must come first. After
  // it the sign decides: a positive flag means planes, a negative one rotation.
  if (r.cells == 1 || r.symflag == 0) return "none";
  return r.symflag > 0 ? "planes" : "rotation";
}

ordered_json connectionOf(const ConnectionRecord& r) {
  // The ground number is read by its sign: 0 is no plane, a positive number a plane with wire ends
  // joined to their image, a negative one a plane without such joints.
  ordered_json out = {
      {"ground_plane", r.ground != 0}, {"wire_ends_joined_to_image", r.ground > 0}, {"totals", nullptr}};
  // "totals" stays null when the record was not counted, so that a reader does not take unset
  // counts for zeros.
  if (r.counted) {
    ordered_json totals = {{"segments", r.nseg},       {"segments_per_cell", r.nsegcell}, {"symmetry_flag", r.symflag},
                           {"patches", r.npat},        {"patches_per_cell", r.npatcell},  {"cells", r.cells},
                           {"symmetry", symmetryOf(r)}};
    out["totals"] = totals;
  }
  out["junctions"] = nullptr;
  // null stands for a record without a junction table, [] for a table that found no junction.
  if (r.junction_table) {
    ordered_json junctions = ordered_json::array();
    for (const Junction& j : r.junctions) junctions.push_back({{"junction", j.number}, {"ends", j.ends}});
    out["junctions"] = junctions;
  }
  out["junctions_complete"] = r.junctions_walked;
  return out;
}

// What end `end` of segment seg is joined to, with its listed code: free,
// the ground, a patch, or another segment, whose end 1 or 2 the sign of the
// link tells (for end 1 of seg: -i end 1 of i, +i end 2; for end 2: +i
// end 1, -i end 2).
ordered_json endConnection(int seg, int end, int listed, const EndJoin& join) {
  // "code" is the number as listed, while the target below comes from the join itself, so a reader
  // does not have to decode the number.
  ordered_json out = {{"code", listed}};
  if (join.onPatch()) {
    out["to"] = "patch";
    out["patch"] = join.patch;
  } else if (join.free()) {
    out["to"] = "free";
  } else if (join.onGround(seg)) {
    out["to"] = "ground";
  } else {
    // Reached only after patch, free end and ground are ruled out, which leaves a real neighbour
    // to ask for.
    out["to"] = "segment";
    out["segment"] = join.neighbour(seg);
    // Traced for end 1: code -7 makes both comparisons true, so it is end 1 of the neighbour; code
    // +7 makes them differ, so it is end 2. For end 2 the results swap: +7 gives end 1 and -7
    // gives end 2.
    out["end"] = (join.code < 0) == (end == 1) ? 1 : 2;
  }
  return out;
}

// The segment table's connection codes and the patch table's tangents: what
// "structures" does not already hold.
ordered_json segmentTableOf(const SegmentationRecord& r) {
  // Each end takes its listed code and its join from matching fields: end 1 from "before" and
  // end1, end 2 from "after" and end2. Swapping one of them would pair a code with the wrong
  // target.
  ordered_json segs = ordered_json::array();
  for (const SegmentRow& s : r.segments) {
    segs.push_back({{"segment", s.seg},
                    {"end1", endConnection(s.seg, 1, s.before, s.end1)},
                    {"end2", endConnection(s.seg, 2, s.after, s.end2)}});
  }
  ordered_json patches = ordered_json::array();
  for (const PatchRow& p : r.patches) {
    patches.push_back(
        {{"patch", p.patch}, {"tangent1", xyz(p.t1x, p.t1y, p.t1z)}, {"tangent2", xyz(p.t2x, p.t2y, p.t2z)}});
  }
  return {{"segments", segs}, {"patches", patches}, {"complete", r.complete}};
}

// One entry per geometry section, numbered as the structures are; a record
// goes to the entry of its section.
class Sections {
 public:
  // The number of entries is the highest section number found in any of the eight lists, so the
  // entries can be made before a record is placed. A section that some list does not mention keeps
  // its null or empty array. With no records at all the result is [].
  explicit Sections(const RunRecords& records) {
    int last = 0;
    const auto reach = [&last](int n) { last = std::max(last, n); };
    // This list names its field "number", the others "structure"; both count sections from 1.
    for (const StructureRecord& r : records.structures) reach(r.number);
    for (const auto& r : records.segmentations) reach(r.structure);
    for (const auto& r : records.connections) reach(r.structure);
    for (const auto& r : records.helices) reach(r.structure);
    for (const auto& r : records.ngf_files) reach(r.structure);
    for (const auto& r : records.ngf_saved) reach(r.structure);
    for (const auto& r : records.ngf_plans) reach(r.structure);
    for (const auto& r : records.storage_plans) reach(r.structure);
    for (int n = 1; n <= last; ++n) {
      // Gives the keys their order and their empty form: null where a section has at most one
      // record, [] where it can have several.
      entries_.push_back({{"structure", n},
                          {"ngf_read", nullptr},
                          {"helices", ordered_json::array()},
                          {"connection", nullptr},
                          {"segment_table", nullptr},
                          {"ngf_plan", nullptr},
                          {"storage_plans", ordered_json::array()},
                          {"ngf_written", ordered_json::array()}});
    }
  }
  // For keys that hold one record. A second record of the same section replaces the first.
  template <class R, class F>
  void set(const char* key, const std::vector<R>& records, F toJson) {
    for (const R& r : records) entry(r.structure)[key] = toJson(r);
  }
  // For keys that hold an array; the records of a section keep the order in which they arrived.
  template <class R, class F>
  void add(const char* key, const std::vector<R>& records, F toJson) {
    for (const R& r : records) entry(r.structure)[key].push_back(toJson(r));
  }
  ordered_json json() const { return ordered_json(entries_); }

 private:
  // A record of no section (a number below 1) throws std::out_of_range.
  ordered_json& entry(int structure) { return entries_.at(static_cast<std::size_t>(structure - 1)); }
  // Indexed by the section number less 1: section 1 is entry 0.
  std::vector<ordered_json> entries_;
};

// The keys must be spelled as in the entries made by the constructor. A different spelling would
// add a second key and leave the prepared one empty. Single records use set, repeated ones add, to
// match the form prepared there.
ordered_json sectionsOf(const RunRecords& records) {
  Sections s(records);
  s.set("ngf_read", records.ngf_files, ngfReadOf);
  s.add("helices", records.helices, helixOf);
  s.set("connection", records.connections, connectionOf);
  s.set("segment_table", records.segmentations, segmentTableOf);
  s.set("ngf_plan", records.ngf_plans, ngfPlanOf);
  s.add("storage_plans", records.storage_plans, storagePlanOf);
  s.add("ngf_written", records.ngf_saved, ngfWrittenOf);
  return s.json();
}

// The families of a frequency entry, in the document's order.
enum Family : std::size_t {
  kExcitations,
  kNetworkData,
  kConnectionPoints,
  kInputParameters,
  kCurrents,
  kPowerBudgets,
  kReceivingPatterns,
  kPatterns,
  kNearFields,
  kCouplings,
  kEnvironments,
  kLoadings,
  kPortAdmittances,
  // Not a family but their number, so it has to stay last.
  kFamilies
};
// The header sizes the array of families by its own constant; this keeps the two from drifting
// apart.
static_assert(kFamilies == JsonDocument::kFamilyCount);

// The place of a key is the value of its family. A family added or moved above needs the same
// change here; one without a key would leave a null pointer at the end for the writer to use.
const char* const kFamilyKeys[kFamilies] = {
    "excitations",   "network_data",       "connection_points", "input_parameters", "currents",
    "power_budgets", "receiving_patterns", "patterns",          "near_fields",      "couplings",
    "environments",  "loadings",           "port_admittances"};

// The members of a JSON object as text, without its braces.
std::string members(const ordered_json& object) {
  // The compact text has its braces as the first and last characters, with no blanks around them:
  // {"a":1} becomes "a":1. An empty object is two characters long and gives an empty string.
  const std::string text = jsonText(object);
  return text.size() > 2 ? text.substr(1, text.size() - 2) : std::string();
}

}  // namespace

// A file that holds the text of the records until the document is put
// together: unnamed, in the document's folder where the system allows it
// (else in the temporary folder), so it vanishes with the process.
class JsonDocument::Spool {
 public:
  // The name is kept for failure messages alone; the file itself is made in the folder without
  // one. Access is limited to the user, and the descriptor is not passed on to a program started
  // by this process.
  Spool(const std::string& folder, std::string name) : name_(std::move(name)) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    f_ = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
    // After a successful fdopen the stream owns the descriptor and closes it. When fdopen fails
    // the descriptor is still ours and has to be closed here, before the fallback is tried.
    if (f_ == nullptr && fd >= 0) ::close(fd);
    if (f_ == nullptr) f_ = std::tmpfile();
    if (f_ == nullptr) fail();
  }
  ~Spool() {
    if (f_ != nullptr) std::fclose(f_);
  }
  // The stream has one owner; a copy would close it a second time.
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  long size() const { return size_; }
  // Appends `text`; where it lies is [before, size()).
  void put(std::string_view text) {
    // Writes at the end, where the stream is left after each put and copy. Since the stream
    // buffers, a full disk may show itself at a later put or only at the flush in copy.
    if (std::fwrite(text.data(), 1, text.size(), f_) != text.size()) fail();
    size_ += static_cast<long>(text.size());
  }
  // Copies [from, to) to `out`.
  void copy(long from, long to, Sink& out) {
    // The flush brings buffered text to the file and reports a write that fails late. A stream
    // open for both also needs a flush or a seek between writing and reading.
    if (std::fflush(f_) != 0 || std::fseek(f_, from, SEEK_SET) != 0) fail();
    std::string buffer(std::size_t{1} << 20, '\0');
    while (from < to) {
      // At most 1 MiB is held at a time: a range of 2.5 MiB goes out in pieces of 1, 1 and 0.5
      // MiB. An empty range copies nothing.
      const std::size_t n = std::min(buffer.size(), static_cast<std::size_t>(to - from));
      if (std::fread(buffer.data(), 1, n, f_) != n) fail();
      out.put(std::string_view(buffer.data(), n));
      from += static_cast<long>(n);
    }
    // Back to the end, so that the next put appends and does not overwrite the records; it is also
    // the positioning required between reading and writing.
    if (std::fseek(f_, 0, SEEK_END) != 0) fail();
  }

 private:
  // A failure is the document's: it cannot be written.
  [[noreturn]] void fail() { throw FileFailure{nullptr, name_, systemReason(errno != 0 ? errno : EIO)}; }
  // The document's name, not the spool's, as that is the file the user asked for.
  std::string name_;
  std::FILE* f_ = nullptr;
  long size_ = 0;
};

// Ranges must be added in rising order. Adding [0, 100) and then [100, 150) leaves the one range
// [0, 150), so a long record written in batches costs a single entry as long as nothing else was
// written between them.
void JsonDocument::Pieces::add(long from, long to) {
  if (!ranges.empty() && ranges.back().second == from) {
    ranges.back().second = to;  // the next text of the same array: one range
  } else {
    ranges.emplace_back(from, to);
  }
}

JsonDocument::JsonDocument(const std::string& name) {
  // A bare file name has no parent path, and the current folder stands in for it.
  const std::filesystem::path folder = std::filesystem::path(name).parent_path();
  spool_ = std::make_unique<Spool>(folder.empty() ? "." : folder.string(), name);
}
// Defined here because the spool's type is complete only in this file, which deleting it requires.
JsonDocument::~JsonDocument() = default;

// Adds text to one array of the document. With `continues` false it starts a new element, with
// true it goes on with the last one and puts no separator before it.
void JsonDocument::append(Pieces& to, const std::string& text, bool continues) {
  if (failed_) return;  // the run stops with the failure; nothing more is kept
  try {
    // Taken before the separator is written, so the comma belongs to the element's range: with the
    // spool at 30 and a text of 5 characters, a second element lies in [30, 37). Copying the
    // ranges one after another thus gives the array with its commas.
    const long from = spool_->size();
    if (!continues && !to.empty()) spool_->put(",\n");
    spool_->put(text);
    to.add(from, spool_->size());
  } catch (const FileFailure&) {
    // Set before the failure goes on, so that a record arriving while the run winds down, or the
    // closing of a near field, does not write to the spool again.
    failed_ = true;
    throw;
  }
}

// Gives the index of the frequency's entry, made at its first record; the entries therefore stand
// in the order of first appearance. Frequencies must be equal to the last bit to share an entry.
std::size_t JsonDocument::groupOf(double freq_mhz) {
  // Most records belong to the frequency of the one before.
  for (std::size_t i = groups_.size(); i-- > 0;) {
    if (groups_[i].freq_mhz == freq_mhz) return i;
  }
  groups_.emplace_back();
  groups_.back().freq_mhz = freq_mhz;
  return groups_.size() - 1;
}

// Ends the open near-field record with what its last part reported. Does nothing when none is
// open, so callers need not ask first.
void JsonDocument::closeNearField() {
  if (openNear_ == kNone) return;
  std::string tail = "],\"complete\":" + std::string(nearComplete_ ? "true" : "false");
  if (!nearStopNotes_.empty()) tail += ",\"stop_notes\":" + jsonText(notesOf(nearStopNotes_));
  // Continues the record, so no comma comes before the tail. If a diagnostic was written since the
  // last points, the tail simply becomes a further range of the same array.
  append(groups_[openNear_].families[kNearFields], tail + "}", true);
  // Marks the record as closed; without it the next call would write the tail a second time.
  openNear_ = kNone;
  nearStopNotes_.clear();
}

// The text of one record put into the spool a batch at a time (at most
// about a megabyte is held), so that a record of millions of directions
// or points is never held whole as text.
class JsonDocument::TextBatch {
 public:
  // Holds references to the document and to one array, so no frequency entry may be added while a
  // batch is in use. The destructor does not flush: text still held is lost unless flush is called
  // at the end.
  TextBatch(JsonDocument& doc, Pieces& to, bool continues = false) : doc_(doc), to_(to), continues_(continues) {}
  TextBatch(const TextBatch&) = delete;
  TextBatch& operator=(const TextBatch&) = delete;
  void put(const std::string& text) {
    text_ += text;
    // The limit is tested after adding, so the text held can exceed it by the length of one put.
    if (text_.size() >= kBatch) flush();
  }
  // A JSON array of the items, one element a line.
  template <class T, class F>
  void array(const std::vector<T>& items, F element) {
    // The brackets and commas go through the same batch, so a long array may be split at any
    // element. Without items the text is [].
    put("[");
    for (std::size_t k = 0; k < items.size(); ++k) put((k > 0 ? ",\n" : "") + jsonText(element(items[k])));
    put("]");
  }
  // Puts what is held into the spool (the end of the record's text, or a batch).
  void flush() {
    if (text_.empty()) return;
    doc_.append(to_, text_, continues_);
    // Only the first batch of a record may be preceded by a comma; one before a later batch would
    // fall into the middle of the record.
    continues_ = true;
    text_.clear();
  }

 private:
  static constexpr std::size_t kBatch = std::size_t{1} << 20;
  JsonDocument& doc_;
  Pieces& to_;
  bool continues_;
  std::string text_;
};

template <class R, class F>
void JsonDocument::addRecord(std::size_t k, const R& r, F toText) {
  // A record of another kind ends the near-field request before it, since its remaining parts
  // would have arrived first.
  closeNearField();
  append(family(r.freq_mhz, k), toText(r), false);
}

void JsonDocument::structure(const StructureRecord& r) {
  closeNearField();
  append(structures_, jsonText(structureOf(r)), false);
  // The full record is already in the spool. The number has to stay, so that a structure without
  // other section records still gets its entry.
  sections_.structures.push_back(StructureRecord{r.number, {}, {}});  // its number alone
}
void JsonDocument::excitation(const ExcitationRecord& r) {
  addRecord(kExcitations, r, [](const auto& x) { return jsonText(excitationOf(x)); });
}
void JsonDocument::networkData(const NetworkDataRecord& r) {
  addRecord(kNetworkData, r, [](const auto& x) { return jsonText(networkDataOf(x)); });
}
void JsonDocument::connectionPoints(const ConnectionPointsRecord& r) {
  addRecord(kConnectionPoints, r, [](const auto& x) { return jsonText(connectionPointsOf(x)); });
}
void JsonDocument::inputParameters(const InputParametersRecord& r) {
  addRecord(kInputParameters, r, [](const auto& x) { return jsonText(inputParametersOf(x)); });
}
void JsonDocument::currents(const CurrentsRecord& r) {
  addRecord(kCurrents, r, [](const auto& x) { return jsonText(currentsOf(x)); });
}
void JsonDocument::powerBudget(const PowerBudgetRecord& r) {
  addRecord(kPowerBudgets, r, [](const auto& x) { return jsonText(powerBudgetOf(x)); });
}
void JsonDocument::receivingPattern(const ReceivingPatternRecord& r) {
  addRecord(kReceivingPatterns, r, [](const auto& x) { return jsonText(receivingPatternOf(x)); });
}
// A pattern, its tables written a direction at a time.
void JsonDocument::pattern(const PatternRecord& r) {
  closeNearField();
  // The reference stays good until the last flush, because nothing in between adds a frequency
  // entry.
  Pieces& to = family(r.freq_mhz, kPatterns);
  TextBatch out(*this, to);
  out.put("{");
  bool first = true;
  // Kept in a variable because the loop walks its members by reference; a temporary would be gone
  // before the first one is read.
  const ordered_json head = patternHeadOf(r);
  for (const auto& [key, value] : head.items()) {
    out.put((first ? "" : ",") + jsonText(ordered_json(key)) + ":");
    first = false;
    if (key == "points") {
      // Replaces the placeholder by the rows. These two tables are written even when empty, as [],
      // so the null of the head never reaches the document.
      out.array(r.points, patternPointOf);
    } else if (key == "ground_points") {
      out.array(r.ground_points, groundPointOf);
    } else if (key == "normalized" && !value.is_null()) {
      // The object is rebuilt without its "gains" placeholder and left open, so that the rows can
      // follow one by one. A key added to "normalized" in the head must be added here too, or it
      // is dropped. A pattern without normalization takes the last branch and gives null.
      out.put("{" + members({{"gain", value["gain"]}, {"factor_db", value["factor_db"]}}) + ",\"gains\":");
      out.array(r.normalized, normalizedGainOf);
      out.put("}");
    } else {
      out.put(jsonText(value));
    }
  }
  out.put("}");
  // Puts out the rest, which for a small pattern is the whole record.
  out.flush();
}
void JsonDocument::coupling(const CouplingRecord& r) {
  addRecord(kCouplings, r, [](const auto& x) { return jsonText(couplingOf(x)); });
}
void JsonDocument::portAdmittance(const PortAdmittanceRecord& r) {
  addRecord(kPortAdmittances, r, [](const auto& x) { return jsonText(portAdmittanceOf(x)); });
}
void JsonDocument::environment(const EnvironmentRecord& r) {
  addRecord(kEnvironments, r, [](const auto& x) { return jsonText(environmentOf(x)); });
}
void JsonDocument::loading(const LoadingRecord& r) {
  addRecord(kLoadings, r, [](const auto& x) { return jsonText(loadingOf(x)); });
}

// Called once for each part of a request. The first part writes the head and opens "points"; each
// part adds its points; the end is left to closeNearField, as a part cannot tell whether another
// follows. A part marked as continuing with no request open starts a new record.
void JsonDocument::nearField(const NearFieldRecord& r) {
  // The parts of one request make one record: its points, then how it ended.
  if (!r.continues || openNear_ == kNone) {
    closeNearField();
    openNear_ = groupOf(r.freq_mhz);
    // Leaves the object and its array open in the spool. The separator from the previous request,
    // if there is one, is put here.
    append(groups_[openNear_].families[kNearFields], "{" + members(nearFieldHeadOf(r)) + ",\"points\":[", false);
    nearPoints_ = 0;
  }
  // Goes on inside the open array, so the batch puts no comma of its own. The commas between
  // points come from the count, which runs on across the parts: after a part of two points, the
  // first point of the next part finds 2 and puts one.
  TextBatch out(*this, groups_[openNear_].families[kNearFields], true);
  for (const NearFieldPoint& p : r.points) {
    out.put((nearPoints_++ > 0 ? ",\n" : "") + jsonText(nearPointOf(p, r.magnetic)));
  }
  out.flush();
  // Overwritten by each part, so the record ends with the state of the last one.
  nearComplete_ = r.complete;
  nearStopNotes_ = r.stop_notes;
}

void JsonDocument::impedanceSummary(const ImpedanceSummaryRecord& r) {
  // Summaries belong to no frequency and go to an array of their own.
  closeNearField();
  append(summaries_, jsonText(impedanceSummaryOf(r)), false);
}

// Does not close an open near field: notes can arrive between its parts, and the points then go on
// in a new range after the note.
void JsonDocument::diagnostic(const Diagnostic& d) { append(diagnostics_, jsonText(diagnosticOf(d)), false); }

// This and the six functions below keep a copy of the record and do not touch the spool. The list
// of sections can be made only when the highest section number is known, so these records wait in
// memory until the document is written.
void JsonDocument::storagePlan(const StoragePlanRecord& r) { sections_.storage_plans.push_back(r); }
void JsonDocument::ngfFile(const NgfFileRecord& r) { sections_.ngf_files.push_back(r); }
void JsonDocument::ngfSaved(const NgfSavedRecord& r) { sections_.ngf_saved.push_back(r); }
void JsonDocument::ngfPlan(const NgfPlanRecord& r) { sections_.ngf_plans.push_back(r); }
void JsonDocument::segmentation(const SegmentationRecord& r) { sections_.segmentations.push_back(r); }
void JsonDocument::connection(const ConnectionRecord& r) { sections_.connections.push_back(r); }
void JsonDocument::helix(const HelixRecord& r) { sections_.helices.push_back(r); }

// The separators are already inside the ranges, so nothing goes between them. No range gives [].
void JsonDocument::copyArray(const Pieces& p, Sink& out) {
  out.put("[");
  for (const auto& [from, to] : p.ranges) spool_->copy(from, to, out);
  out.put("]");
}

void JsonDocument::write(Sink& out, const RunDescription& run) {
  // Must come before anything is copied, or a request still open would be left without its closing
  // brackets.
  closeNearField();
  const ordered_json head = {{"program", "zav2d"},
                             {"version", ZAV_VERSION},
                             {"deck", run.deck},
                             {"listing", run.listing},
                             {"complete", run.complete}};
  // Explains the endings of the keys to a reader of the document. A converter that introduces a
  // new ending needs a line here as well.
  const ordered_json units = {{"_mhz", "megahertz"},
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
                              {"_pct", "percent"},
                              {"_db", "decibels (gains: relative to an isotropic radiator)"},
                              {"_v_per_m", "volts per metre"},
                              {"_s_per_m", "siemens per metre"},
                              {"_pi_sr", "multiples of pi steradians"},
                              {"_h", "henrys"},
                              {"_f", "farads"},
                              {"_ohm_per_m", "ohms per metre"},
                              {"_h_per_m", "henrys per metre"},
                              {"_f_per_m", "farads per metre"},
                              {"_rad", "radians"}};
  // The braces are left off the head so that the other members can follow in the same object, up
  // to the closing brace of the last put.
  out.put("{" + members(head) + ",\n\"units\":" + jsonText(units) + ",\n\"structures\":");
  copyArray(structures_, out);
  out.put(",\n\"frequencies\":[");
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    const Group& g = groups_[i];
    out.put(std::string(i > 0 ? ",\n" : "\n") + "{\"freq_mhz\":" + jsonText(ordered_json(g.freq_mhz)));
    // Each family is written for each frequency, as [] when it has no records, so a reader finds
    // the same keys in every entry.
    for (std::size_t k = 0; k < kFamilies; ++k) {
      out.put(std::string(",\n\"") + kFamilyKeys[k] + "\":");
      copyArray(g.families[k], out);
    }
    out.put("}");
  }
  out.put("],\n\"impedance_summaries\":");
  copyArray(summaries_, out);
  // Made at this moment from the records kept in memory; it is held whole as text, unlike the
  // arrays around it.
  out.put(",\n\"sections\":" + jsonText(sectionsOf(sections_)) + ",\n\"diagnostics\":");
  copyArray(diagnostics_, out);
  out.put("}\n");
}

std::string jsonDocument(const RunRecords& records, const RunDescription& run) {
  JsonDocument doc("document.json");  // its spool in the working folder
  // The currents first, so that the frequencies follow the order in which
  // the run solved them (every solution has its currents).
  for (const auto& r : records.currents) doc.currents(r);
  // A frequency without currents gets its entry from the first list below that mentions it, after
  // those solved with currents.
  for (const auto& r : records.structures) doc.structure(r);
  for (const auto& r : records.excitations) doc.excitation(r);
  for (const auto& r : records.network_data) doc.networkData(r);
  for (const auto& r : records.connection_points) doc.connectionPoints(r);
  for (const auto& r : records.input_parameters) doc.inputParameters(r);
  for (const auto& r : records.power_budgets) doc.powerBudget(r);
  for (const auto& r : records.receiving_patterns) doc.receivingPattern(r);
  for (const auto& r : records.patterns) doc.pattern(r);
  // The parts of a request must follow each other in this list, because a continuing part is
  // joined to the request that is open at that moment. The last request is closed by the next
  // record of another family, or by the writing at the end.
  for (const auto& r : records.near_fields) doc.nearField(r);
  for (const auto& r : records.couplings) doc.coupling(r);
  for (const auto& r : records.environments) doc.environment(r);
  for (const auto& r : records.loadings) doc.loading(r);
  for (const auto& r : records.port_admittances) doc.portAdmittance(r);
  for (const auto& r : records.impedance_summaries) doc.impedanceSummary(r);
  for (const auto& r : records.storage_plans) doc.storagePlan(r);
  for (const auto& r : records.ngf_files) doc.ngfFile(r);
  for (const auto& r : records.ngf_saved) doc.ngfSaved(r);
  for (const auto& r : records.ngf_plans) doc.ngfPlan(r);
  for (const auto& r : records.segmentations) doc.segmentation(r);
  for (const auto& r : records.connections) doc.connection(r);
  for (const auto& r : records.helices) doc.helix(r);
  // Diagnostics form one array in the order of the record list; their place among the other
  // records of the run is not kept.
  for (const auto& d : records.diagnostics) doc.diagnostic(d);
  StringSink text;
  doc.write(text, run);
  return text.text();
}

}  // namespace zav
