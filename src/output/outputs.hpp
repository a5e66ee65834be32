// The side files a run was asked for (--json, --csv, --plot, --touchstone),
// written from its result records.
#pragma once

#include <string>
#include <vector>

#include "output/json_output.hpp"
#include "state/options.hpp"
#include "state/report.hpp"
#include "state/results.hpp"

namespace zav {

class OpenFiles;
class CsvTables;

// True when the options ask for any side file (the run must keep its records).
bool wantsOutputs(const RunOptions& options);

// The input parameters and port admittances of one sweep (the frequencies
// of one FR card solved by its first execution card): the unit of the
// Touchstone file and of the impedance and SWR pictures, which never mix
// the solutions of different execution cards.
struct SweepSolutions {
  ExecutionRecord execution;
  std::vector<InputParametersRecord> inputs;
  std::vector<PortAdmittanceRecord> ports;
};

// The side files of one run. The JSON document and the CSV tables are
// written as the records arrive (the JSON's records into a spool file, put
// together at the end); the pictures and the Touchstone file at the end,
// from the few records they need. Every file is made under no name (or a hidden one)
// and takes its name when complete; none may be the deck or another output
// of the run (`files` knows them, and the outputs were booked before the
// run: bookOutputs, output/planned_outputs.hpp).
class SideFiles {
 public:
  explicit SideFiles(const RunOptions& options) : o_(options) {}
  SideFiles(const SideFiles&) = delete;
  SideFiles& operator=(const SideFiles&) = delete;

  // Adds to `reports` the reports that gather what the files need.
  void attach(Reports& reports, OpenFiles& files);

  // Writes every file. `incomplete` is empty after a normal end, else why
  // the run stopped: the files then hold what was solved, marked as
  // incomplete. Returns an empty string, or what went wrong with the first
  // file that could not be written ("cannot write out.json: No such file or
  // directory"); `notes` gets what the user should know of the files (which
  // sweep a Touchstone file holds).
  std::string finish(const RunDescription& run, const std::string& incomplete, std::vector<std::string>& notes);

 private:
  RunOptions o_;
  OpenFiles* files_ = nullptr;
  RunRecords records_;                  // what the pictures need
  std::vector<SweepSolutions> sweeps_;  // every sweep of the run, in order
  JsonDocument* json_ = nullptr;        // owned by the reports
  CsvTables* csv_ = nullptr;            // owned by the reports
};

}  // namespace zav
