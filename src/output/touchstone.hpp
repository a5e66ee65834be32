// The Touchstone (version 1.1) file of a frequency sweep (--touchstone FILE,
// --z0 OHMS): the reflection coefficient at the voltage source of each
// frequency, S11 = (Z - Z0) / (Z + Z0) of the input impedance the run listed.
#pragma once

#include <string>

#include "state/results.hpp"

namespace zav {

// The file's text, or an empty text with `error` set when the run does not
// give one port: no voltage source, or more than one.
std::string touchstoneFile(const RunRecords& records, double z0, const std::string& deck, std::string& error);

}  // namespace zav
