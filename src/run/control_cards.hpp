// The program control cards: defaults, and the action of each card.
#pragma once

namespace zav {

struct State;
struct ControlCard;

// What the structure loop does after a control card.
enum class CardAction {
  next,           // read the next card
  execute,        // run the solution sequence from step igo
  nextStructure,  // NX: the next structure begins with its comments
  endRun,         // EN (or the end of the deck)
};

// True while the structure came from an NGF file.
bool ngfInUse(const State& st);

// Defaults of the control section, set after each geometry section.
void controlDefaults(State& st);

// Stores what the card asks for, lowers igo, sets iflow; stops the run with
// the card's message on an error. Returns the next action of the driver.
CardAction controlCard(State& st, const ControlCard& c);

}  // namespace zav
