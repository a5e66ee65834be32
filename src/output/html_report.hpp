// The HTML report of a run (--html FILE): one self-contained page, every
// script and style inside it, that shows the run's JSON document (the same
// document as --json) per frequency: the structure in 3D with its currents,
// the radiation patterns in 3D and as polar cuts, the impedance, SWR, return
// loss and Smith charts of a sweep, and the tables.
#pragma once

#include <optional>
#include <string>

#include "listing/sink.hpp"
#include "output/json_output.hpp"
#include "state/results.hpp"

namespace zav {

// True when this build embedded the page's scripts.
bool htmlReportAvailable();

// Writes the page to `out` around the document `doc` gathered over the run
// (the build has the page: htmlReportAvailable()). `z0` is the reference
// impedance (ohms) of its SWR, return-loss and Smith charts.
void writeHtmlReport(Sink& out, JsonDocument& doc, const RunDescription& run, double z0);

// The page of the records of a finished run, or nullopt when the build has
// none.
std::optional<std::string> htmlReport(const RunRecords& records, const RunDescription& run, double z0);

}  // namespace zav
