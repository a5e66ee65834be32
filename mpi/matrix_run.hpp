// The ranks of an MPI run with --distribute matrix: every rank runs the
// whole deck with the same state, and the matrices are held over all of
// them (DistributedMatrix). Rank 0 writes the listing, the console text and
// every file; the other ranks compute the same run unseen.
#pragma once

#include <string>
#include <vector>

#include "mpi/distributed_matrix.hpp"

namespace zav {

struct RunOptions;

// The ranks of this machine (those that share its cores and memory).
int ranksOnThisMachine();

// What stops a matrix run before it starts, the same on every rank (empty
// when it may run): a grid that is not the ranks' number, names missing
// from the command line (rank 0 alone would read the console), a deck that
// cannot be read or that writes or reads an NGF file (the file holds the
// factors of one process's matrix).
std::string matrixRunRefusal(const ProcessGrid& grid, int ranks, const std::vector<std::string>& names);

// On a rank other than 0: the deck by its absolute name, the listing to
// /dev/null, no side files, and the console, the error stream and the files
// the run writes in the working directory (the plot file) in a folder of
// its own, removed at the end. The error stream stays reachable, as
// faultStream(), for the message of a fault that ends the run.
class UnseenRank {
 public:
  UnseenRank(std::vector<std::string>& names, RunOptions& options);
  ~UnseenRank();
  UnseenRank(const UnseenRank&) = delete;
  UnseenRank& operator=(const UnseenRank&) = delete;
  int faultStream() const { return errors_; }

 private:
  std::string folder_;
  int errors_ = -1;
};

}  // namespace zav
