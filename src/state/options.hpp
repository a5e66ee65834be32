// Options of a run given on the command line rather than in the deck. None
// of them changes a result or a character of the listing.
#pragma once

namespace zav {

// Record of the run options.
struct RunOptions {
  // Threads of the interaction-matrix fill; 1 fills on the calling thread.
  int fill_threads = 1;
  // No segmentation warnings on the error stream (they are still counted).
  bool quiet = false;
};

}  // namespace zav
