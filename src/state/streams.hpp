// The streams a run reads and writes.
#pragma once

#include <functional>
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
  // Opens the plot-data destination when a PL card first asks for it; null
  // when it cannot be created. By default the file "PLTDAT.ZAV" in the
  // working directory; a library run keeps the text in memory instead.
  std::function<std::unique_ptr<Sink>()> open_plot = [] {
    return std::unique_ptr<Sink>(FileSink::create("PLTDAT.ZAV"));
  };
};

}  // namespace zav
