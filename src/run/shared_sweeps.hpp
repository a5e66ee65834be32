// A deck run by several workers that share out the frequencies of its
// sweeps (zav2d --jobs N), listed exactly as the serial run lists it.
#pragma once

#include <string_view>

namespace zav {

struct State;

// True when the deck asks for something that ties one frequency to the
// work of another (a numerical Green's function file written or read): its
// sweeps run serially.
bool sweepsMustBeSerial(std::string_view deck);

// Runs the rest of the open deck with st.options.jobs workers, each with a
// State of its own, and writes the merged listing, console text and plot
// data to st's streams. An error stop of the merged run ends as the serial
// run's stop does (RunStop, after its message).
void runSharedDeck(State& st);

}  // namespace zav
