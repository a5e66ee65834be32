// A State reading a deck held in memory and listing into memory.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "listing/sink.hpp"
#include "state/state.hpp"

namespace zav::testing {

struct MemoryRun {
  std::unique_ptr<State> st = std::make_unique<State>();
  // Both sinks are owned by st->io; these pointers dangle once st is destroyed or its sinks are
  // replaced.
  StringSink* listing = nullptr;
  StringSink* console = nullptr;

  explicit MemoryRun(const std::string& deck = "") {
    st->io.deck = std::make_unique<std::istringstream>(deck);
    auto l = std::make_unique<StringSink>();
    // The pointer is taken before the move, which leaves l null.
    listing = l.get();
    st->io.listing = std::move(l);
    auto c = std::make_unique<StringSink>();
    console = c.get();
    st->io.console = std::move(c);
  }
  // Swaps only the deck stream: reading starts at the new text's first character, and lines
  // already listed stay.
  void setDeck(const std::string& deck) { st->io.deck = std::make_unique<std::istringstream>(deck); }
  std::vector<std::string> lines() const { return listing->lines(); }
};

}  // namespace zav::testing
