// The side files a run was asked for, written from its result records.
#pragma once

#include <string>

#include "output/json_output.hpp"
#include "state/options.hpp"
#include "state/results.hpp"

namespace zav {

// True when the options ask for any side file (the run must keep its records).
bool wantsOutputs(const RunOptions& options);

// Writes every side file the options ask for. Returns an empty string, or
// what went wrong with the first file that could not be written.
std::string writeOutputs(const RunRecords& records, const RunOptions& options, const RunDescription& run);

}  // namespace zav
