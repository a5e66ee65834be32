// The ranks of an MPI run as the workers of a shared sweep (mpirun -n P
// zav2d DECK LISTING). Rank 0 runs the program: the console, the files, the
// merged outputs. The deck is sent to every rank; each rank runs it as one
// worker and sends the chunks of its text back to rank 0.
//
// Frequencies are shared out statically (frequency body b to rank b mod P,
// every rank a worker) or dynamically (rank 0 hands each body to the first
// rank that asks and solves none itself). Only this folder needs MPI.
#pragma once

#include <string>
#include <vector>

#include "run/shared_sweeps.hpp"

namespace zav {

class MpiTeam : public SweepTeam {
 public:
  // The team of every rank of MPI_COMM_WORLD; MPI is initialized.
  explicit MpiTeam(bool dynamic);
  std::vector<WorkerOutput> run(const std::string& deck, const RunOptions& options) override;
  // On rank 0 after the program: tells the ranks that wait for a deck that
  // none comes (the program ended before its deck, or ran it serially).
  void release();
  // On every other rank: waits for the deck, runs it as a worker and sends
  // its output to rank 0; returns when rank 0 releases the team.
  void serve(const RunOptions& options);

  int rank() const { return rank_; }
  int size() const { return size_; }

 private:
  bool dynamic_;
  int rank_ = 0, size_ = 1;
  bool released_ = false;
};

}  // namespace zav
