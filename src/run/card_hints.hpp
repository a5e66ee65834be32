// Hints for the error stream after an error stop on a card: the mistakes
// users make most (a blank line, a missing CE or GE card, a forgotten
// radius, a tab between fields, a mistyped card name, a segment position
// left out), told from the stop's message, the card as written and the
// structure read so far. The listing keeps its fixed message; the hint is
// only on the error stream.
#pragma once

#include <string>
#include <string_view>

namespace zav {

struct State;
struct RunStop;

// The hint for the stop with `message` (one line, as RunStop holds it) on
// the card last read; empty when none applies.
std::string cardHint(const State& st, const std::string& message);

// The card's text for the error stream: every byte that is not printable
// (a tab excepted) as \xNN, so that a binary deck writes text.
std::string printable(std::string_view card);

// Names the card last read in a stop that names none yet: its line, the
// card as written and its hint. Nothing before the first card.
void placeOnCard(const State& st, RunStop& stop);

}  // namespace zav
