#include "output/outputs.hpp"

#include "output/csv_tables.hpp"
#include "output/output_file.hpp"
#include "output/svg_plots.hpp"
#include "output/touchstone.hpp"

namespace zav {

bool wantsOutputs(const RunOptions& o) {
  return !o.json_file.empty() || !o.touchstone_file.empty() || !o.csv_dir.empty() || !o.plot_dir.empty();
}

std::string writeOutputs(const RunRecords& records, const RunOptions& o, const RunDescription& run) {
  if (!o.json_file.empty()) {
    if (std::string e = writeWhole(o.json_file, jsonDocument(records, run)); !e.empty()) return e;
  }
  if (!o.csv_dir.empty()) {
    if (std::string e = makeFolder(o.csv_dir); !e.empty()) return e;
    for (const CsvTable& t : csvTables(records)) {
      if (std::string e = writeWhole(std::filesystem::path(o.csv_dir) / t.name, t.text); !e.empty()) return e;
    }
  }
  if (!o.plot_dir.empty()) {
    if (std::string e = makeFolder(o.plot_dir); !e.empty()) return e;
    for (const SvgPicture& p : svgPictures(records, o.z0)) {
      if (std::string e = writeWhole(std::filesystem::path(o.plot_dir) / p.name, p.text); !e.empty()) return e;
    }
  }
  if (!o.touchstone_file.empty()) {
    std::string error;
    const std::string text = touchstoneFile(records, o.z0, run.deck, error);
    if (!error.empty()) return error;
    if (std::string e = writeWhole(o.touchstone_file, text); !e.empty()) return e;
  }
  return {};
}

}  // namespace zav
