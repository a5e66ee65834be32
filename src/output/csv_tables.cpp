/*
 * Turns the records of a finished run into CSV texts held in memory, one table per kind of result,
 * each with its file name. Every table starts from a literal or assembled header line and gains
 * one line per data point, in the order the records hold them. The frequency is repeated on each
 * line, so a line can be read without its neighbours. Header and cells are written separately and
 * matched by position alone: a column added, dropped or moved in one must be changed in the other.
 * The records are only read, and no state is kept between tables.
 */
#include "output/csv_tables.hpp"

#include <vector>

#include "output/text_fields.hpp"

namespace zav {

namespace {

// Joins the cells with commas and ends the line. Cells go in unquoted, so none may hold a comma or
// a line break.
std::string row(const std::vector<std::string>& cells) {
  std::string line;
  for (const std::string& c : cells) {
    // The test is on the text so far, not on the cell's position, so the first cell must not be
    // empty. Later ones may be: {"7", "", "2"} gives "7,,2", which keeps the columns aligned.
    if (!line.empty()) line += ',';
    line += c;
  }
  return line + "\n";
}

std::string n(int v) { return std::to_string(v); }
std::string x(double v) { return exactText(v); }

// Segment comes before tag here, the reverse of the impedance table. Of the charge only the real
// and imaginary parts are written.
CsvTable currents(const RunRecords& records) {
  CsvTable t{"currents.csv",
             "freq_mhz,excitation,segment,tag,x_wl,y_wl,z_wl,length_wl,current_re_a,current_im_a,current_mag_a,"
             "current_phase_deg,charge_re_c_per_m,charge_im_c_per_m\n"};
  for (const CurrentsRecord& r : records.currents) {
    for (const SegmentCurrent& s : r.segments) {
      t.text += row({x(r.freq_mhz), n(r.excitation), n(s.seg), n(s.tag), x(s.x), x(s.y), x(s.z), x(s.length),
                     x(s.current.value.real()), x(s.current.value.imag()), x(s.current.magnitude), x(s.current.phase),
                     x(s.charge.value.real()), x(s.charge.value.imag())});
    }
  }
  return t;
}

CsvTable impedance(const RunRecords& records) {
  CsvTable t{"impedance.csv",
             "freq_mhz,excitation,tag,segment,voltage_re_v,voltage_im_v,current_re_a,current_im_a,impedance_re_ohm,"
             "impedance_im_ohm,admittance_re_s,admittance_im_s,power_w\n"};
  for (const InputParametersRecord& r : records.input_parameters) {
    for (const PortRow& p : r.rows) {
      t.text += row({x(r.freq_mhz), n(r.excitation), n(p.tag), n(p.seg), x(p.voltage.real()), x(p.voltage.imag()),
                     x(p.current.real()), x(p.current.imag()), x(p.impedance.real()), x(p.impedance.imag()),
                     x(p.admittance.real()), x(p.admittance.imag()), x(p.power)});
    }
  }
  return t;
}

// There is no excitation column, so budgets at the same frequency are told apart only by their
// order.
CsvTable powerBudget(const RunRecords& records) {
  CsvTable t{"power_budget.csv", "freq_mhz,input_w,radiated_w,structure_loss_w,network_loss_w,efficiency_pct\n"};
  for (const PowerBudgetRecord& b : records.power_budgets) {
    t.text += row({x(b.freq_mhz), x(b.input), x(b.radiated), x(b.structure_loss), x(b.network_loss), x(b.efficiency)});
  }
  return t;
}

// Every direction of every pattern; the two polarization gains are the
// major- and minor-axis ones, or the vertical and horizontal ones, as the
// axes column says.
CsvTable patterns(const RunRecords& records) {
  CsvTable t{"patterns.csv",
             "freq_mhz,excitation,axes,theta_deg,phi_deg,gain1_db,gain2_db,total_db,axial_ratio,tilt_deg,sense,"
             "e_theta_mag,e_theta_phase_deg,e_phi_mag,e_phi_phase_deg\n"};
  for (const PatternRecord& r : records.patterns) {
    const std::string axes = r.axis_mode == 0 ? "major_minor" : "vertical_horizontal";
    for (const PatternPoint& p : r.points) {
      // An empty sense still yields its own empty field, so the field columns after it do not
      // shift.
      t.text += row({x(r.freq_mhz), n(r.excitation), axes, x(p.theta), x(p.phi), x(p.gain1), x(p.gain2),
                     x(p.gain_total), x(p.axial_ratio), x(p.tilt), withoutTrailingBlanks(p.sense), x(p.eth_magnitude),
                     x(p.eth_phase), x(p.eph_magnitude), x(p.eph_phase)});
    }
  }
  return t;
}

// The four columns of one complex field component: its real and imaginary
// parts, magnitude and phase.
std::string phasorColumns(const std::string& name, const std::string& unit) {
  // The result begins with a comma because it is appended to a header that already has columns:
  // "ex" with "_v_per_m" gives ",ex_re_v_per_m,ex_im_v_per_m,ex_mag_v_per_m,ex_phase_deg".
  std::string h;
  for (const char* part : {"re", "im", "mag"}) h += "," + name + "_" + part + unit;
  return h + "," + name + "_phase_deg";
}

// Appends four cells in the order of phasorColumns; the two must change together.
void addPhasor(std::vector<std::string>& cells, const Phasor& c) {
  cells.insert(cells.end(), {x(c.value.real()), x(c.value.imag()), x(c.magnitude), x(c.phase)});
}

// Every point of every near-field request of one kind: the electric fields
// (volts per metre) or the magnetic ones (amperes per metre).
CsvTable nearFields(const RunRecords& records, bool magnetic) {
  const std::string f = magnetic ? "h" : "e";
  const std::string unit = magnetic ? "_a_per_m" : "_v_per_m";
  std::string header = "freq_mhz,excitation,x_m,y_m,z_m";
  for (const char* axis : {"x", "y", "z"}) header += phasorColumns(f + axis, unit);
  CsvTable t{magnetic ? "near_magnetic_fields.csv" : "near_electric_fields.csv", header + "\n"};
  for (const NearFieldRecord& r : records.near_fields) {
    // Both kinds share one list of records, so each call passes over those of the other kind.
    if (r.magnetic != magnetic) continue;
    for (const NearFieldPoint& p : r.points) {
      // Five leading cells and three components of four cells make 17, as in the header built
      // above.
      std::vector<std::string> cells = {x(r.freq_mhz), n(r.excitation), x(p.x), x(p.y), x(p.z)};
      for (const Phasor* c : {&p.fx, &p.fy, &p.fz}) addPhasor(cells, *c);
      t.text += row(cells);
    }
  }
  return t;
}

// Every point of the radiated fields near the ground (RP 1) of every
// pattern, in cylindrical coordinates, volts per metre.
CsvTable groundFields(const RunRecords& records) {
  std::string header = "freq_mhz,excitation,rho_m,phi_deg,z_m";
  for (const char* f : {"e_theta", "e_phi", "e_radial"}) header += phasorColumns(f, "_v_per_m");
  CsvTable t{"ground_fields.csv", header + "\n"};
  // These are the same records that the pattern table reads, but another list of points; a record
  // whose list is empty adds no line.
  for (const PatternRecord& r : records.patterns) {
    for (const GroundFieldPoint& p : r.ground_points) {
      std::vector<std::string> cells = {x(r.freq_mhz), n(r.excitation), x(p.rho), x(p.phi), x(p.z)};
      for (const Phasor* c : {&p.eth, &p.eph, &p.erd}) addPhasor(cells, *c);
      t.text += row(cells);
    }
  }
  return t;
}

}  // namespace

// All seven tables are returned whatever the run produced; one without data holds just its header
// line.
std::vector<CsvTable> csvTables(const RunRecords& records) {
  return {currents(records),     impedance(records),         powerBudget(records),     patterns(records),
          groundFields(records), nearFields(records, false), nearFields(records, true)};
}

}  // namespace zav
