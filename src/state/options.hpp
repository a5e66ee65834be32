// Options of a run given on the command line rather than in the deck. None
// of them changes a result or a character of the listing.
#pragma once

namespace zav {

// Record of the run options.
struct RunOptions {
  // Threads of the run (the fill, the factorization and the loops over
  // field points), the calling thread included; 1 runs everything on the
  // calling thread. The program sets it from --threads or the usable cores.
  int threads = 1;
  // Workers that share out the frequencies of each sweep, each with a State
  // of its own and `threads` threads; 1 solves every frequency in this run.
  int jobs = 1;
  // No segmentation warnings on the error stream (they are still counted).
  bool quiet = false;
};

}  // namespace zav
