// The geometry input driver: reads geometry cards up to GE.
#pragma once

namespace zav {
struct State;
// Reads and builds the geometry section; on return the structure is
// connected, in centre form, and listed.
void datagn(State& st);

// Stops the run with the dimension message when `added` more segments or
// patches would not fit in the nslots slots. Called before anything is
// stored, so no element is ever written beyond the capacity.
void needSlots(State& st, long long added);
}  // namespace zav
