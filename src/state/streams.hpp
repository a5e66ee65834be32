// The streams a run reads and writes.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "listing/files.hpp"
#include "listing/sink.hpp"

namespace zav {

struct Streams {
  std::unique_ptr<std::istream> deck;  // the input deck
  std::unique_ptr<Sink> listing;       // the run listing
  std::unique_ptr<Sink> console;       // standard output
  std::unique_ptr<Sink> errors;        // standard error (the card-error stop line)
  std::unique_ptr<Sink> plot;          // plot-data file, open once a PL card asked for it
  OpenFiles files;                     // the deck and the output files, by identity
  // Opens the plot-data destination when a PL card first asks for it; null
  // when it cannot be created, `reason` then saying why. By default the file
  // "PLTDAT.ZAV" in the working directory, refused when it is the deck or
  // another output, written as a replacement that takes the name when the
  // run ends (two runs in one folder never mix their plot data); a library
  // run keeps the text in memory instead.
  std::function<std::unique_ptr<Sink>(OpenFiles& files, std::string& reason)> open_plot = [](OpenFiles& files,
                                                                                             std::string& reason) {
    return std::unique_ptr<Sink>(files.createOutput("PLTDAT.ZAV", "plot file", reason, FileCommit::renamed));
  };
  // Books the outputs the run will write besides the listing (the NGF files
  // of its WG cards, the plot file, the side files), once the deck is open
  // and the listing named, before the listing is made: returns an empty
  // string, or why the run is refused. Null (a library run): nothing booked.
  std::function<std::string(OpenFiles& files, std::string_view deck)> book_outputs;
  // NGF files held in memory, by name, instead of on disk: a harness that
  // must not touch the file system (the fuzz targets) points it at a store
  // of its own. Null (the default): the files named on the cards.
  std::map<std::string, std::string>* ngf_memory = nullptr;
};

}  // namespace zav
