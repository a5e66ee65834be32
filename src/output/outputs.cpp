#include "output/outputs.hpp"

#include <filesystem>
#include <memory>
#include <system_error>

#include "listing/files.hpp"
#include "listing/sink.hpp"
#include "output/csv_tables.hpp"
#include "output/html_report.hpp"
#include "output/planned_outputs.hpp"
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

// Puts the JSON document together in its file.
void writeJson(OpenFiles& files, const std::string& path, JsonDocument& doc, const RunDescription& run) {
  std::string reason;
  auto f = files.createOutput(path, "JSON file", reason, FileCommit::renamed);
  if (!f) throw OutputFailure{"cannot write " + path + ": " + reason};
  doc.write(*f, run);
  f->close();
}

// Puts the HTML report together in its file, around the JSON document.
void writeHtml(OpenFiles& files, const std::string& path, JsonDocument& doc, const RunDescription& run, double z0) {
  if (!htmlReportAvailable()) throw OutputFailure{"cannot write " + path + ": this build has no HTML report"};
  std::string reason;
  auto f = files.createOutput(path, "HTML report", reason, FileCommit::renamed);
  if (!f) throw OutputFailure{"cannot write " + path + ": " + reason};
  writeHtmlReport(*f, doc, run, z0);
  f->close();
}

// Creates the folder `dir` (and its parents) when it is missing.
void makeFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw OutputFailure{"cannot make the folder " + dir.string() + ": " + ec.message()};
}

// Patterns of more directions than this are not kept for the pictures
// (no cut or one-direction gain has so many): a full-sphere table of
// millions of directions is never held twice.
constexpr std::size_t kMaxDrawnDirections = 100000;

// Keeps what the pictures draw: the structures, their sources, loads and
// ground, and the patterns that may be cuts.
class PictureRecords : public Report {
 public:
  explicit PictureRecords(RunRecords& records) : records_(records) {}
  void structure(const StructureRecord& r) override { records_.structures.push_back(r); }
  void inputParameters(const InputParametersRecord& r) override { records_.input_parameters.push_back(r); }
  void loading(const LoadingRecord& r) override { records_.loadings.push_back(r); }
  void environment(const EnvironmentRecord& r) override { records_.environments.push_back(r); }  // the ground
  void pattern(const PatternRecord& r) override {
    // A pattern too large to draw keeps its place (pattern_N.svg numbers
    // the patterns of the run) without its directions.
    records_.patterns.push_back(r.points.size() <= kMaxDrawnDirections ? r : PatternRecord{});
  }

 private:
  RunRecords& records_;
};

// Keeps the input parameters and port admittances of every sweep.
class SweepCollector : public Report {
 public:
  explicit SweepCollector(std::vector<SweepSolutions>& sweeps) : sweeps_(sweeps) {}
  void execution(const ExecutionRecord& r) override {
    inSweep_ = r.sweep > 0;
    if (inSweep_) sweeps_.push_back({r, {}, {}});
  }
  void inputParameters(const InputParametersRecord& r) override {
    if (inSweep_) sweeps_.back().inputs.push_back(r);
  }
  void portAdmittance(const PortAdmittanceRecord& r) override {
    if (inSweep_) sweeps_.back().ports.push_back(r);
  }

 private:
  std::vector<SweepSolutions>& sweeps_;
  bool inSweep_ = false;  // the records that follow belong to the last sweep
};

std::string sweepName(const SweepSolutions& s) {
  return "sweep " + std::to_string(s.execution.sweep) + " (the " + std::to_string(s.execution.frequencies) +
         " frequenc" + (s.execution.frequencies == 1 ? "y" : "ies") + " of the " + s.execution.card +
         " on data card no. " + std::to_string(s.execution.card_number) + ")";
}

// The Touchstone file of the run's first sweep with voltage sources.
void writeTouchstone(OpenFiles& files, const RunOptions& o, const std::vector<SweepSolutions>& sweeps,
                     const RunDescription& run, const std::string& incomplete, std::vector<std::string>& notes) {
  const SweepSolutions* chosen = nullptr;
  int others = 0;
  for (const SweepSolutions& s : sweeps) {
    if (s.inputs.empty()) continue;
    if (chosen == nullptr) {
      chosen = &s;
    } else {
      ++others;
    }
  }
  if (chosen == nullptr && !incomplete.empty()) return;  // the run stopped before it solved any
  RunRecords one;
  std::string comment;
  if (chosen != nullptr) {
    one.input_parameters = chosen->inputs;
    one.port_admittances = chosen->ports;
    comment = "holds " + sweepName(*chosen);
    if (others > 0) {
      notes.push_back("--touchstone " + o.touchstone_file + " " + comment + "; the " + std::to_string(others) +
                      " later sweep" + (others == 1 ? " is" : "s are") + " not in it");
    }
  }
  if (!incomplete.empty()) comment += (comment.empty() ? "" : "\n! ") + std::string("incomplete: ") + incomplete;
  std::string error;
  const std::string text = touchstoneFile(one, o.z0, run.deck, comment, error);
  if (!error.empty()) throw OutputFailure{error};
  const int named = touchstonePorts(o.touchstone_file);
  const int ports = chosen == nullptr ? 0 : static_cast<int>(chosen->inputs.front().rows.size());
  if (named > 0 && named != ports) {
    throw OutputFailure{"--touchstone " + o.touchstone_file + ": the " + sweepName(*chosen) + " has " +
                        std::to_string(ports) + " ports; name the file .s" + std::to_string(ports) + "p"};
  }
  writeWhole(files, o.touchstone_file, "Touchstone file", text);
}

}  // namespace

bool wantsOutputs(const RunOptions& o) {
  return !o.json_file.empty() || !o.touchstone_file.empty() || !o.csv_dir.empty() || !o.plot_dir.empty() ||
         !o.html_file.empty();
}

void SideFiles::attach(Reports& reports, OpenFiles& files) {
  files_ = &files;
  // One document for the JSON file and the HTML report, which holds it.
  if (!o_.json_file.empty() || !o_.html_file.empty()) {
    auto json = std::make_unique<JsonDocument>(!o_.json_file.empty() ? o_.json_file : o_.html_file);
    json_ = json.get();
    reports.add(std::move(json));
  }
  if (!o_.plot_dir.empty()) reports.add(std::make_unique<PictureRecords>(records_));
  if (!o_.touchstone_file.empty() || !o_.plot_dir.empty()) reports.add(std::make_unique<SweepCollector>(sweeps_));
  if (!o_.csv_dir.empty()) {
    auto csv = std::make_unique<CsvTables>(files, o_.csv_dir);
    csv_ = csv.get();
    reports.add(std::move(csv));
  }
}

std::string SideFiles::finish(const RunDescription& run, const std::string& incomplete,
                              std::vector<std::string>& notes) {
  OpenFiles& files = *files_;
  try {
    try {
      // A document whose spool failed stopped the run with that failure.
      if (json_ != nullptr && !json_->failed()) {
        if (!o_.json_file.empty()) writeJson(files, o_.json_file, *json_, run);
        if (!o_.html_file.empty()) writeHtml(files, o_.html_file, *json_, run, o_.z0);
      }
      if (csv_ != nullptr) csv_->finish(incomplete);
    } catch (const FileFailure& failure) {
      throw OutputFailure{"cannot write " + failure.name + ": " + failure.reason};
    }
    if (!o_.plot_dir.empty()) {
      makeFolder(o_.plot_dir);
      std::vector<std::vector<InputParametersRecord>> sweeps;
      for (const SweepSolutions& s : sweeps_) sweeps.push_back(s.inputs);
      for (const SvgPicture& p : svgPictures(records_, sweeps, o_.z0, notes)) {
        writeWhole(files, std::filesystem::path(o_.plot_dir) / p.name, "picture", p.text);
      }
    }
    if (!o_.touchstone_file.empty()) writeTouchstone(files, o_, sweeps_, run, incomplete, notes);
  } catch (const OutputFailure& failure) {
    return failure.message;
  }
  return {};
}

}  // namespace zav
