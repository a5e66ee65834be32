// The streams a run reads and writes.
#pragma once

#include <istream>
#include <memory>

#include "listing/sink.hpp"

namespace zav {

struct Streams {
  std::unique_ptr<std::istream> deck;  // the input deck
  std::unique_ptr<Sink> listing;       // the run listing
  std::unique_ptr<Sink> console;       // standard output
  std::unique_ptr<Sink> errors;        // standard error (the card-error stop line)
  std::unique_ptr<Sink> plot;          // plot-data file, open once a PL card asked for it
};

}  // namespace zav
