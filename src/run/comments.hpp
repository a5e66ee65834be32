// The comment section at the head of each structure.
#pragma once

namespace zav {

struct State;

// Reads the comment cards (CM ... CE) of a structure, lists the banner and
// every comment, and keeps the text in csave. Returns false when the deck
// ends before a comment card: the run then ends as at an EN card. A card
// with another label is listed and stops the run.
bool readComments(State& st);

}  // namespace zav
