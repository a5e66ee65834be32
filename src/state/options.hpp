// Options of a run given on the command line rather than in the deck. None
// of them changes a result; the capacity of the matrix area decides whether
// the matrix is kept in memory or on files, which the listing shows in its
// storage-plan lines.
#pragma once

#include <string>

#include "state/progress.hpp"

namespace zav {

// The classic capacity of the matrix area, in complex entries: 7500 x 7500.
inline constexpr int kIresrv = 56250000;

// The capacity of the matrix area for a machine whose process may still take
// availableBytes (availableMemory()), shared among `workers` workers of a
// sweep: four fifths of it less 512 MiB, for the rest of the run, at least
// kIresrv and at most the largest int.
int defaultCapacity(long long availableBytes, int workers);

class SweepTeam;
class MatrixTeam;
class SystemObserver;

// Record of the run options.
struct RunOptions {
  // Threads of the run (the fill, the factorization and the loops over
  // field points), the calling thread included; 1 runs everything on the
  // calling thread. The program sets it from --threads or the usable cores.
  int threads = 1;
  // Capacity of the matrix area in complex entries (--core): what the
  // storage plan may hold in memory. The default here is the area of
  // 7500 x 7500 entries; the program sets it from --core or from the
  // machine's memory (defaultCapacity). A smaller value sends smaller
  // matrices to the matrix files, a larger one keeps larger matrices in
  // memory.
  int core = kIresrv;
  // The capacity was asked for (--core), rather than a default: a plan it
  // cannot hold stops with a message naming --core.
  bool core_given = false;
  // Directory of the matrix files (--scratch); empty: TMPDIR, else /tmp.
  std::string scratch;
  // Workers that share out the frequencies of each sweep, each with a State
  // of its own and `threads` threads; 1 solves every frequency in this run.
  int jobs = 1;
  // Another team of workers to share the sweeps out to (the ranks of an MPI
  // run); null: `jobs` threads of this process. Not owned.
  SweepTeam* team = nullptr;
  // The team of processes that holds every matrix of the run, each its own
  // blocks (the ranks of an MPI run with --distribute matrix); null: this
  // process holds it, in memory or on matrix files. Not owned.
  MatrixTeam* matrix_team = nullptr;
  // Shown the matrix and the excitations of every frequency solved here
  // (state/system_observer.hpp); null: nobody. Not owned.
  SystemObserver* system = nullptr;
  // No warnings on the error stream (they are still counted and recorded)
  // and no progress line.
  bool quiet = false;
  // Told the progress of the run (null: nobody); returning false stops the
  // run cleanly with the records made so far.
  ProgressFunction progress;
  // Side files written from the result records at a normal end; empty for
  // none: the JSON document, the Touchstone file, the folder of CSV tables.
  std::string json_file;
  std::string touchstone_file;
  std::string csv_dir;
  std::string plot_dir;   // the folder of SVG pictures
  std::string html_file;  // the HTML report
  double z0 = 50.0;       // reference impedance of the Touchstone file and the SWR picture (ohms)
};

}  // namespace zav
