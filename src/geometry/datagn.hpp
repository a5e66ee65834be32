// The geometry input driver: reads geometry cards up to GE.
#pragma once

namespace zav {
struct State;
// Reads and builds the geometry section; on return the structure is
// connected, in centre form, and listed.
void datagn(State& st);

}  // namespace zav
