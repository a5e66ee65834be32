#include "output/outputs.hpp"

#include <filesystem>
#include <system_error>

#include "listing/files.hpp"
#include "listing/sink.hpp"
#include "output/csv_tables.hpp"
#include "output/html_report.hpp"
#include "output/svg_plots.hpp"
#include "output/touchstone.hpp"

namespace zav {

namespace {

// A side file that cannot be written, or a side file the run refuses.
struct OutputFailure {
  std::string message;
};

// Writes `text` whole as the output `path` (`what` names it when it would
// replace the deck or another output).
void writeWhole(OpenFiles& files, const std::filesystem::path& path, const char* what, const std::string& text) {
  std::string reason;
  auto f = files.createOutput(path.string(), what, reason, FileCommit::renamed);
  if (!f) throw OutputFailure{"cannot write " + path.string() + ": " + reason};
  try {
    f->put(text);
    f->close();
  } catch (const FileFailure& failure) {
    throw OutputFailure{"cannot write " + failure.name + ": " + failure.reason};
  }
}

// Creates the folder `dir` (and its parents) when it is missing.
void makeFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw OutputFailure{"cannot make the folder " + dir.string() + ": " + ec.message()};
}

}  // namespace

bool wantsOutputs(const RunOptions& o) {
  return !o.json_file.empty() || !o.touchstone_file.empty() || !o.csv_dir.empty() || !o.plot_dir.empty() ||
         !o.html_file.empty();
}

std::string writeOutputs(const RunRecords& records, const RunOptions& o, const RunDescription& run, OpenFiles& files,
                         std::vector<std::string>& notes) {
  try {
    if (!o.json_file.empty()) writeWhole(files, o.json_file, "JSON file", jsonDocument(records, run));
    if (!o.csv_dir.empty()) {
      makeFolder(o.csv_dir);
      for (const CsvTable& t : csvTables(records)) {
        writeWhole(files, std::filesystem::path(o.csv_dir) / t.name, "CSV file", t.text);
      }
    }
    if (!o.plot_dir.empty()) {
      makeFolder(o.plot_dir);
      for (const SvgPicture& p : svgPictures(records, o.z0, notes)) {
        writeWhole(files, std::filesystem::path(o.plot_dir) / p.name, "picture", p.text);
      }
    }
    if (!o.html_file.empty()) {
      const std::optional<std::string> page = htmlReport(records, run, o.z0);
      if (!page) throw OutputFailure{"cannot write " + o.html_file + ": this build has no HTML report"};
      writeWhole(files, o.html_file, "HTML report", *page);
    }
    if (!o.touchstone_file.empty()) {
      std::string error;
      const std::string text = touchstoneFile(records, o.z0, run.deck, error);
      if (!error.empty()) return error;
      writeWhole(files, o.touchstone_file, "Touchstone file", text);
    }
  } catch (const OutputFailure& failure) {
    return failure.message;
  }
  return {};
}

}  // namespace zav
