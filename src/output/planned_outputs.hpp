// The files a run will write, known from its deck and options before it
// starts: each is checked against the deck, the listing and the others, and
// its folder tried, so that a run is refused before anything is written
// rather than losing its results at the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state/options.hpp"

namespace zav {

class OpenFiles;

// A WG card of the deck and the NGF file it names (as the card reader makes
// it: upper case, NGF2D.ZAV when the card names none).
struct PlannedNgf {
  int line = 0;  // line of the deck, from 1
  std::string name;
};

// An excitation as an execution card (XQ, NE, NH, RP) finds it: the sources
// of the EX cards of its set.
struct PlannedExcitation {
  int line = 0;           // line of the execution card
  int ports = 0;          // voltage sources (EX types 0 and 5) in force
  bool incident = false;  // a plane wave or a current source (EX types 1 to 4) in force
  int ex_line = 0;        // line of the EX card that set the kind of excitation
};

// What a deck's cards say about its outputs.
struct DeckPlan {
  std::vector<PlannedNgf> ngf;
  bool plots = false;  // a PL card (the plot file PLTDAT.ZAV)
  std::vector<PlannedExcitation> excitations;
};

DeckPlan planOf(std::string_view deck);

// Books every output the run will write besides the listing (already
// booked): the NGF files of the WG cards, the plot file, and the side files
// of the options (their folders made when missing, each tried). Returns an
// empty string, or why the run is refused ("cannot write the NGF file
// OUT.LST of the WG card on line 7: it is the listing OUT.LST").
std::string bookOutputs(OpenFiles& files, const RunOptions& options, std::string_view deck);

// The number of ports a Touchstone file name asks for ("x.s2p": 2), 0 when
// it does not end in .sNp.
int touchstonePorts(const std::string& name);

}  // namespace zav
