// Start-up: the console text and the opening of the deck and the listing.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace zav {

struct State;

// Writes the console start-up text: credits and the limits of the build.
void startupText(State& st);

// Opens the deck (st.io.deck) and the listing (st.io.listing) named by args
// (deck, listing; further names ignored), asking on the console (answers read
// from `answers`) when they are missing or cannot be opened. Returns false
// when console input ends at the input-file prompt: nothing is open then.
// On success writes the closing empty console record, then starts the run
// (startRun).
bool openFiles(State& st, const std::vector<std::string>& args, std::istream& answers);

// The start of a run whose deck and listing are open: stamps the start time
// (of the RUN TIME figure) and sets the slot capacity.
void startRun(State& st);

}  // namespace zav
