// The result tables of a run as CSV files (--csv DIR), one file per table,
// a header row with the units in the column names, numbers with all their
// digits: currents.csv, impedance.csv (the input parameters of every
// source at every frequency), power_budget.csv, patterns.csv (every
// direction of every pattern), ground_fields.csv (every point of the fields
// near the ground of RP 1), near_electric_fields.csv and
// near_magnetic_fields.csv (every point of the near-field requests).
#pragma once

#include <string>
#include <vector>

#include "state/results.hpp"

namespace zav {

struct CsvTable {
  std::string name;  // file name, "currents.csv"
  std::string text;  // header and rows, lines ended by LF
};

std::vector<CsvTable> csvTables(const RunRecords& records);

}  // namespace zav
