/*
 * Turns the result records of a run into rows of CSV tables, one file per kind of result. Each
 * record method formats its cells as text and passes them to row with the sink from table(), which
 * creates the file and its header on first use, so a table without rows leaves no file. Header and
 * rows are built separately and agree only by column order. execution and pattern also keep
 * counters that later rows carry. finish closes the files; the destructor abandons them.
 */
#include "output/csv_tables.hpp"

#include <filesystem>
#include <vector>

#include "listing/files.hpp"
#include "output/text_fields.hpp"
#include "state/numbers.hpp"

namespace zav {

namespace {

// The values index both open_ and kCsvTableNames, so their order must match the order of the
// names.
enum Table : std::size_t { kCurrents, kImpedance, kPowerBudget, kPatterns, kGroundFields, kNearE, kNearH };

// Cells are joined unquoted, so none may hold a comma. The first must not be empty: a separator is
// written only once the line has text, and {"", "a", "b"} would give "a,b", one column short.
// Callers put the frequency first.
void row(Sink& out, const std::vector<std::string>& cells) {
  std::string line;
  for (const std::string& c : cells) {
    if (!line.empty()) line += ',';
    line += c;
  }
  out.put(line + "\n");
}

std::string n(int v) { return std::to_string(v); }
std::string x(double v) { return exactText(v); }
// A gain in dB; the listing's floor (a polarization without any field) is
// no number at all: an empty field.
std::string gain(double db) { return db == kDbFloor ? std::string() : exactText(db); }

// The four columns of one complex field component: its real and imaginary
// parts, magnitude and phase.
std::string phasorColumns(const std::string& name, const std::string& unit) {
  // Every name gets a leading comma, so the result can only follow an existing column: "ex" with
  // "_v_per_m" gives ",ex_re_v_per_m,ex_im_v_per_m,ex_mag_v_per_m,ex_phase_deg".
  std::string h;
  for (const char* part : {"re", "im", "mag"}) h += "," + name + "_" + part + unit;
  return h + "," + name + "_phase_deg";
}

// Appends in the column order of phasorColumns; change both together.
void addPhasor(std::vector<std::string>& cells, const Phasor& c) {
  cells.insert(cells.end(), {x(c.value.real()), x(c.value.imag()), x(c.magnitude), x(c.phase)});
}

std::string nearFieldHeader(bool magnetic) {
  const std::string f = magnetic ? "h" : "e";
  const std::string unit = magnetic ? "_a_per_m" : "_v_per_m";
  std::string header = "freq_mhz,excitation,x_m,y_m,z_m";
  for (const char* axis : {"x", "y", "z"}) header += phasorColumns(f + axis, unit);
  return header;
}

// The components stand in the order in which pattern adds them: eth, eph, erd.
std::string groundFieldHeader() {
  std::string header = "freq_mhz,excitation,rho_m,phi_deg,z_m";
  for (const char* f : {"e_theta", "e_phi", "e_radial"}) header += phasorColumns(f, "_v_per_m");
  return header;
}

// The header row of each table.
std::string headerOf(std::size_t k) {
  switch (k) {
    case kCurrents:
      return "freq_mhz,excitation,segment,tag,x_wl,y_wl,z_wl,length_wl,current_re_a,current_im_a,current_mag_a,"
             "current_phase_deg,charge_re_c_per_m,charge_im_c_per_m";
    case kImpedance:
      return "freq_mhz,excitation,tag,segment,voltage_re_v,voltage_im_v,current_re_a,current_im_a,impedance_re_ohm,"
             "impedance_im_ohm,admittance_re_s,admittance_im_s,power_w,execution,sweep";
    case kPowerBudget:
      return "freq_mhz,input_w,radiated_w,structure_loss_w,network_loss_w,efficiency_pct";
    case kPatterns:
      // The two polarization gains are the major- and minor-axis ones, or
      // the vertical and horizontal ones, as the axes column says.
      return "freq_mhz,excitation,axes,theta_deg,phi_deg,gain1_db,gain2_db,total_db,axial_ratio,tilt_deg,sense,"
             "e_theta_mag,e_theta_phase_deg,e_phi_mag,e_phi_phase_deg,pattern";
    case kGroundFields:
      return groundFieldHeader();
    case kNearE:
      return nearFieldHeader(false);
    // Serves kNearH, and would also give any new table without a case of its own the magnetic
    // header.
    default:
      return nearFieldHeader(true);
  }
}

}  // namespace

CsvTables::CsvTables(OpenFiles& files, std::string folder) : files_(files), folder_(std::move(folder)) {}

// finish leaves the entries of open_ set, so abandon is also called on files it has closed.
CsvTables::~CsvTables() {
  for (auto& f : open_) {
    if (f) f->abandon();
  }
}

// The header goes out right after creation, ahead of any row. If creation fails, the entry stays
// null and FileFailure carries the file name and the reason.
Sink& CsvTables::table(std::size_t k) {
  if (!open_[k]) {
    const std::string name = (std::filesystem::path(folder_) / kCsvTableNames[k]).string();
    std::string reason;
    open_[k] = files_.createOutput(name, "CSV file", reason, FileCommit::renamed);
    if (!open_[k]) throw FileFailure{nullptr, name, reason};
    open_[k]->put(headerOf(k) + "\n");
  }
  return *open_[k];
}

// Has to come before the inputParameters records of the same execution, whose rows take both
// values from here.
void CsvTables::execution(const ExecutionRecord& r) {
  ++execution_;
  sweep_ = r.sweep;
}

void CsvTables::currents(const CurrentsRecord& r) {
  for (const SegmentCurrent& s : r.segments) {
    row(table(kCurrents), {x(r.freq_mhz), n(r.excitation), n(s.seg), n(s.tag), x(s.x), x(s.y), x(s.z), x(s.length),
                           x(s.current.value.real()), x(s.current.value.imag()), x(s.current.magnitude),
                           x(s.current.phase), x(s.charge.value.real()), x(s.charge.value.imag())});
  }
}

void CsvTables::inputParameters(const InputParametersRecord& r) {
  for (const PortRow& p : r.rows) {
    // A sweep number of 0 or less becomes an empty last field, which keeps the column count at 15.
    row(table(kImpedance),
        {x(r.freq_mhz), n(r.excitation), n(p.tag), n(p.seg), x(p.voltage.real()), x(p.voltage.imag()),
         x(p.current.real()), x(p.current.imag()), x(p.impedance.real()), x(p.impedance.imag()), x(p.admittance.real()),
         x(p.admittance.imag()), x(p.power), n(execution_), sweep_ > 0 ? n(sweep_) : std::string()});
  }
}

void CsvTables::powerBudget(const PowerBudgetRecord& b) {
  row(table(kPowerBudget),
      {x(b.freq_mhz), x(b.input), x(b.radiated), x(b.structure_loss), x(b.network_loss), x(b.efficiency)});
}

void CsvTables::pattern(const PatternRecord& r) {
  // Counts records, not rows: one without points still uses up a number, so the pattern column can
  // skip values.
  ++patterns_;
  const std::string axes = r.axis_mode == 0 ? "major_minor" : "vertical_horizontal";
  for (const PatternPoint& p : r.points) {
    row(table(kPatterns), {x(r.freq_mhz), n(r.excitation), axes, x(p.theta), x(p.phi), gain(p.gain1), gain(p.gain2),
                           gain(p.gain_total), x(p.axial_ratio), x(p.tilt), withoutTrailingBlanks(p.sense),
                           x(p.eth_magnitude), x(p.eth_phase), x(p.eph_magnitude), x(p.eph_phase), n(patterns_)});
  }
  for (const GroundFieldPoint& p : r.ground_points) {
    std::vector<std::string> cells = {x(r.freq_mhz), n(r.excitation), x(p.rho), x(p.phi), x(p.z)};
    for (const Phasor* c : {&p.eth, &p.eph, &p.erd}) addPhasor(cells, *c);
    row(table(kGroundFields), cells);
  }
}

void CsvTables::nearField(const NearFieldRecord& r) {
  for (const NearFieldPoint& p : r.points) {
    std::vector<std::string> cells = {x(r.freq_mhz), n(r.excitation), x(p.x), x(p.y), x(p.z)};
    for (const Phasor* c : {&p.fx, &p.fy, &p.fz}) addPhasor(cells, *c);
    row(table(r.magnetic ? kNearH : kNearE), cells);
  }
}

void CsvTables::finish(const std::string& incomplete) {
  for (auto& f : open_) {
    if (!f) continue;
    // The note must precede close; it becomes the last line of each table opened, and its leading
    // # sets it apart from the data rows.
    if (!incomplete.empty()) f->put("# incomplete: " + incomplete + "\n");
    f->close();
  }
}

}  // namespace zav
