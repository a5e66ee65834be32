// The run driver: the structure loop over the deck.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace zav {

struct State;

// Runs every structure of the open deck: comments, geometry, control cards,
// until EN or the end of the deck, then writes the run time. An error stop
// throws RunStop after its message.
void runDeck(State& st);

// The program after option parsing: the start-up text, the files (named by
// args or asked for, answers read from `answers`) and the deck. Returns false
// when console input ended at the input-file prompt: nothing was run.
bool runProgram(State& st, const std::vector<std::string>& args, std::istream& answers);

}  // namespace zav
