// The solution steps through the library, for callers that drive them one
// by one (the benchmarks, a program that wants the matrix itself):
//
//   auto st = zav::openStructure(zav::deckFromString("CE\nGW 1 9 0 0 -.5 0 0 .5 .001\nGE 0\n"));
//   zav::scaleToFrequency(*st, 146.0);
//   zav::setUpEnvironment(*st, true);         // the ground the State asks for
//   const auto t = zav::fillAndFactor(*st);   // processor seconds
//   zav::solveMatrix(*st, rhs);
//
// The State is the caller's: its matrix area (cmb.cmat), pivots
// (save.pivots) and structure (data) can be read between the steps. Its
// listing, console and error stream are kept in memory and read by no one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ground/environment.hpp"
#include "run/solution_steps.hpp"
#include "state/state.hpp"
#include "zav/zav.hpp"

namespace zav {

// A State with the structure of `deck` (its comment cards, at least CE,
// and its geometry cards) read: the geometry section listed into memory, the
// control defaults, the geometry in metres kept for scaleToFrequency and the
// storage plan of its matrix under the options' capacity. The control cards
// after GE are not read. An error stop throws RunStop.
std::unique_ptr<State> openStructure(const Deck& deck, const RunOptions& options = {});

// The lines of the listing a State of openStructure has kept in memory so
// far, without their CR LF (none for a State whose listing is not in memory).
std::vector<std::string> listingLines(const State& st);

// runProgram on a State the caller made (its options, and any work bounds of
// a harness, set): the whole program, its console on stdout and its error
// stream on stderr. A bound passed ends it with LimitReached.
int runProgramOn(State& st, const std::vector<std::string>& names, std::istream& answers);

}  // namespace zav
