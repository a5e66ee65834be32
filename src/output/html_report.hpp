// The HTML report of a run (--html FILE): one self-contained page, every
// script and style inside it, that shows the run's JSON document (the same
// document as --json) per frequency: the structure in 3D with its currents,
// the radiation patterns in 3D and as polar cuts, the impedance, SWR, return
// loss and Smith charts of a sweep, and the tables.
#pragma once

#include <optional>
#include <string>

#include "output/json_output.hpp"
#include "state/results.hpp"

namespace zav {

// True when this build embedded the page's scripts.
bool htmlReportAvailable();

// The page, or nullopt when the build has none. `z0` is the reference
// impedance (ohms) of its SWR, return-loss and Smith charts.
std::optional<std::string> htmlReport(const RunRecords& records, const RunDescription& run, double z0);

}  // namespace zav
