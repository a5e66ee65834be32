// Segment lookup by tag and position.
#pragma once

namespace zav {
struct State;
// The m-th segment (ascending numbers) carrying tag; with tag 0, m itself.
// Stops the run when m <= 0 or no such segment exists.
int isegno(State& st, int tag, int m);
}  // namespace zav
