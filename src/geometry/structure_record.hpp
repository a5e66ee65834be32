// The structure as a result record, made right after the geometry end card
// (segments in centre form, metres).
#pragma once

#include "state/results.hpp"

namespace zav {

struct State;

StructureRecord structureRecord(const State& st);

}  // namespace zav
