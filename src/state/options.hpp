// Options of a run given on the command line rather than in the deck. None
// of them changes a result or a character of the listing.
#pragma once

namespace zav {

// Record of the run options.
struct RunOptions {
  // Threads of the interaction-matrix fill; 1 fills on the calling thread.
  int fill_threads = 1;
  // Workers that share out the frequencies of each sweep, each with a State
  // of its own; 1 solves every frequency on the calling thread.
  int jobs = 1;
};

}  // namespace zav
