// Connection of segment ends, ground contacts, wires on patches.
#pragma once

namespace zav {
struct State;
// iflg: ground flag of the GE card (0 none, > 0 ground with ends joined to
// their image, < 0 ground without that joining).
void conect(State& st, int iflg);
}  // namespace zav
