// The one way a run ends early: the message goes to the listing, then a
// RunStop unwinds to the driver, which flushes the listing and exits with 1.
// The stop carries the same message as one line of text, so that the
// program can repeat it on the error stream.
#pragma once

#include <string>
#include <string_view>

#include "listing/writer.hpp"

namespace zav {

struct RunStop {
  int status = 1;
  std::string stopText;  // written as "STOP <text>" on the error stream when not empty
  std::string message;   // the listed message as one line: lines joined, blanks trimmed
  // The card the run stopped on, named where the stop is caught: its line
  // of the deck (0 none), the card as written, a hint for the error stream.
  int card_line = 0;
  std::string card{};
  std::string hint{};
  // The stop is about that card (it cannot be read, or its mnemonic has no
  // place there), not only found while it was the last card read.
  bool at_card = false;
};

// The lines of a captured message joined by one blank each, leading and
// trailing blanks and empty lines dropped.
std::string oneLine(const StringSink& text);

// The message a layout and its items write, as one line.
template <class... A>
std::string stopMessage(std::string_view layout, const A&... a) {
  StringSink text;
  write(text, layout, a...);
  return oneLine(text);
}

template <class... A>
[[noreturn]] void stopWith(Sink& listing, std::string_view layout, const A&... a) {
  write(listing, layout, a...);
  throw RunStop{1, {}, stopMessage(layout, a...)};
}

// An error stop about the card read last, as stopWith.
template <class... A>
[[noreturn]] void stopAtCard(Sink& listing, std::string_view layout, const A&... a) {
  write(listing, layout, a...);
  throw RunStop{1, {}, stopMessage(layout, a...), 0, {}, {}, true};
}

// A card that cannot be read: the message, the card's text under it, and
// "STOP CARD ERROR" on the error stream (which shows the card as written).
template <class... A>
[[noreturn]] void stopOnCard(Sink& listing, std::string_view card, std::string_view layout, const A&... a) {
  write(listing, layout, a...);
  write(listing, "(' ***** TEXT -->  ',A80)", card);
  throw RunStop{1, "CARD ERROR", stopMessage(layout, a...), 0, {}, {}, true};
}

}  // namespace zav
