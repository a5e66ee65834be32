// The side files a run was asked for, written from its result records.
#pragma once

#include <string>
#include <vector>

#include "output/json_output.hpp"
#include "state/options.hpp"
#include "state/results.hpp"

namespace zav {

class OpenFiles;

// True when the options ask for any side file (the run must keep its records).
bool wantsOutputs(const RunOptions& options);

// Writes every side file the options ask for, each through a checked file
// made under a temporary name and renamed when complete; none may be the
// deck or another output of the run (`files` knows them). Returns an empty
// string, or what went wrong with the first file that could not be written
// ("cannot write out.json: No such file or directory"). `notes` gets what
// the user should know of the files (a pattern without a picture).
std::string writeOutputs(const RunRecords& records, const RunOptions& options, const RunDescription& run,
                         OpenFiles& files, std::vector<std::string>& notes);

}  // namespace zav
