#include "output/touchstone.hpp"

#include <map>

#include "output/text_fields.hpp"

namespace zav {

std::string touchstoneFile(const RunRecords& records, double z0, const std::string& deck, std::string& error) {
  // One reflection coefficient per frequency: the last solution of each
  // frequency (a deck may solve one twice), in increasing frequency as the
  // format requires.
  std::map<double, cx> s11;
  for (const InputParametersRecord& r : records.input_parameters) {
    if (r.rows.size() != 1) {
      error = "--touchstone writes the one-port file of a single voltage source; the run has " +
              std::to_string(r.rows.size()) + " sources at " + exactText(r.freq_mhz) + " MHz";
      return {};
    }
    const cx z = r.rows.front().impedance;
    s11[r.freq_mhz] = (z - z0) / (z + z0);
  }
  if (s11.empty()) {
    error = "--touchstone needs a voltage source (EX type 0 or 5) and a solution; the run has none";
    return {};
  }
  std::string text = "! zav2d " ZAV_VERSION " - reflection coefficient at the voltage source\n! deck: " + deck +
                     "\n# MHZ S RI R " + exactText(z0) + "\n";
  for (const auto& [f, s] : s11) text += exactText(f) + " " + exactText(s.real()) + " " + exactText(s.imag()) + "\n";
  return text;
}

}  // namespace zav
