// The structure picture of --plot (structure.svg): the structure in three
// views (top, front, side) at one scale, with axis ticks in metres; patches
// as their outlines in each view (a flat plate seen edge-on is a line),
// wires over them, the ground as a line at z = 0 in the side views and its
// radial wires, voltage sources and loaded segments marked, and a legend
// of what is drawn.
#pragma once

#include <string>

#include "state/results.hpp"

namespace zav {

std::string structurePicture(const RunRecords& records, const StructureRecord& structure, const std::string& title);

}  // namespace zav
