// The run driver: the structure loop over the deck.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace zav {

struct State;
struct FileFailure;

// The geometry section of a structure: the cards up to GE read and listed
// (datagn), the structure record handed to the reports, the geometry
// checked, and the matrix sections planned when an NGF file is in use.
void geometrySection(State& st);

// Runs every structure of the open deck: comments, geometry, control cards,
// until EN or the end of the deck, then writes the run time. An error stop
// throws RunStop after its message.
void runDeck(State& st);

// Closes the outputs at the end of a run, the plot file first and the
// listing last, so that a failure of the plot file can still be reported in
// the listing. A failed close throws FileFailure.
void closeOutputs(State& st);

// The error stop of a failed write, flush or close: the message goes to the
// listing when the listing is not the file that failed (and can still be
// written), the listing is closed, and the text for the error stream (the
// file's name and the system's reason) is returned.
std::string reportFileFailure(State& st, const FileFailure& failure);

// The program after option parsing: the start-up text, the files (named by
// args or asked for, answers read from `answers`) and the deck. Returns false
// when console input ended at the input-file prompt: nothing was run.
bool runProgram(State& st, const std::vector<std::string>& args, std::istream& answers);

}  // namespace zav
