// The result records of a run as one JSON document (--json FILE). Keys carry
// their units ("freq_mhz", "impedance_ohm", "x_wl"); the document's "units"
// table says what each suffix means. Numbers keep full double precision.
#pragma once

#include <string>

#include "state/results.hpp"

namespace zav {

// What the document says about the run itself.
struct RunDescription {
  std::string deck;      // the deck file as named
  std::string listing;   // the listing file as named
  bool complete = true;  // false when the run stopped before its end: the document holds what was solved
};

// The document: the run description, the units table and, per frequency
// (in the order the run first solved it), every record made at that
// frequency, family by family.
std::string jsonDocument(const RunRecords& records, const RunDescription& run);

}  // namespace zav
