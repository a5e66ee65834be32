// A deck run by several workers that share out the frequencies of its
// sweeps (zav2d --jobs N, or the ranks of an MPI run), listed exactly as the
// serial run lists it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/sweep_share.hpp"
#include "state/tally.hpp"

namespace zav {

struct RunOptions;
struct State;

// What one worker's run left: the chunks of its text, how it ended, and the
// counts of the console's end line.
struct WorkerOutput {
  ChunkLog log;
  WorkerEnd end;
  Tally tally;
};

// Runs the whole deck as one worker of a shared run, with a State of its
// own: its text goes to out.log, cut into chunks; `share` decides which
// frequency bodies it solves. An error stop or a fault inside a body it
// solved is told to the share, so that the others stop working past it.
void runWorker(WorkerOutput& out, SweepShare& share, const std::string& deck, const RunOptions& options);

// The workers of a shared run, and how their outputs come back.
class SweepTeam {
 public:
  virtual ~SweepTeam() = default;
  // Runs the deck on every worker of the team; the outputs in worker order.
  virtual std::vector<WorkerOutput> run(const std::string& deck, const RunOptions& options) = 0;
};

// True when the deck asks for something that ties one frequency to the
// work of another (a numerical Green's function file written or read): its
// sweeps run serially.
bool sweepsMustBeSerial(std::string_view deck);

// Runs the rest of the open deck on st.options.team, or on st.options.jobs
// threads of this process, and writes the merged listing, console text,
// error-stream text and plot data to st's streams and the records to its
// added reports. An error stop of the merged run ends as the serial run's
// stop does (RunStop, after its message).
void runSharedDeck(State& st);

}  // namespace zav
