#include "output/csv_tables.hpp"

#include <charconv>
#include <initializer_list>

namespace zav {

namespace {

// A number with the digits that read back the same double.
std::string exact(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string row(std::initializer_list<std::string> cells) {
  std::string line;
  for (const std::string& c : cells) {
    if (!line.empty()) line += ',';
    line += c;
  }
  return line + "\n";
}

std::string n(int v) { return std::to_string(v); }
std::string x(double v) { return exact(v); }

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

CsvTable powerBudget(const RunRecords& records) {
  CsvTable t{"power_budget.csv", "freq_mhz,input_w,radiated_w,structure_loss_w,network_loss_w,efficiency_pct\n"};
  for (const PowerBudgetRecord& b : records.power_budgets) {
    t.text += row({x(b.freq_mhz), x(b.input), x(b.radiated), x(b.structure_loss), x(b.network_loss), x(b.efficiency)});
  }
  return t;
}

}  // namespace

std::vector<CsvTable> csvTables(const RunRecords& records) {
  return {currents(records), impedance(records), powerBudget(records)};
}

}  // namespace zav
