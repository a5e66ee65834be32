// The slot capacity shared by segments and patches.
#pragma once

namespace zav {
struct State;
// Stops the run with the dimension message when `added` more elements would
// take nseg + npat beyond nslots. Every operation that stores segments or
// patches calls it with the number it is about to add, before it writes any
// of them; the geometry driver calls it with 0 after each card.
void checkSlots(State& st, long long added);
}  // namespace zav
