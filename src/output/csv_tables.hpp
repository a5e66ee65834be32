// The result tables of a run as CSV files (--csv DIR), one file per table,
// a header row with the units in the column names, numbers with all their
// digits, a value that does not exist (the gain of a polarization without
// any field) as an empty field:
//   currents.csv, impedance.csv (the input parameters of every source at
//     every frequency, with the number of the execution card and of the
//     sweep that solved them), power_budget.csv, patterns.csv (every
//     direction of every pattern, with the pattern's number in the run),
//     ground_fields.csv (every point of the fields near the ground of RP 1),
//     near_electric_fields.csv and near_magnetic_fields.csv (every point of
//     the near-field requests).
// The rows are written as the records arrive; a table the run makes no row
// of is not written at all. A run that stops before its end leaves the rows
// made so far, closed by the line "# incomplete: ...".
#pragma once

#include <array>
#include <memory>
#include <string>

#include "listing/sink.hpp"
#include "state/report.hpp"

namespace zav {

class OpenFiles;

// The tables by file name, in the order above.
inline constexpr const char* kCsvTableNames[] = {"currents.csv",
                                                 "impedance.csv",
                                                 "power_budget.csv",
                                                 "patterns.csv",
                                                 "ground_fields.csv",
                                                 "near_electric_fields.csv",
                                                 "near_magnetic_fields.csv"};

class CsvTables : public Report {
 public:
  // The tables go to the folder `folder`, which exists; each is made as a
  // renamed output of `files` at its first row.
  CsvTables(OpenFiles& files, std::string folder);
  ~CsvTables() override;

  void execution(const ExecutionRecord& r) override;
  void currents(const CurrentsRecord& r) override;
  void inputParameters(const InputParametersRecord& r) override;
  void powerBudget(const PowerBudgetRecord& r) override;
  void pattern(const PatternRecord& r) override;
  void nearField(const NearFieldRecord& r) override;

  // Closes every table made, after the line "# incomplete: <why>" when
  // `incomplete` is not empty. Throws FileFailure when one cannot be written.
  void finish(const std::string& incomplete);

 private:
  static constexpr std::size_t kTables = std::size(kCsvTableNames);
  // The table k, made with its header row at its first use.
  Sink& table(std::size_t k);

  OpenFiles& files_;
  std::string folder_;
  std::array<std::unique_ptr<FileSink>, kTables> open_;
  int execution_ = 0;  // number of the execution card in force, 1 the first
  int sweep_ = 0;      // its sweep, 0 when it is no sweep's first
  int patterns_ = 0;   // patterns written so far
};

}  // namespace zav
