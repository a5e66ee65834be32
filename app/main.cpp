// zav2d: run a deck, write its listing.
//
//   zav2d [OPTIONS] [DECK [LISTING]]    prompts on the console for what is missing
//   zav2d --help | --version
//
// The options are the rows of one table (command_line.cpp); the --help text
// and the man page, generated from it at build time, come from the same rows.
//
// Exit status: 0 after a normal end of the run; 1 after an error stop (the
// message is in the listing and on the error stream), after a program
// fault, a side file that cannot be written, or when console input ends at
// the input-file prompt (no deck was run); 2 for an unknown or malformed
// option, or more than two file names.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>

#include "command_line.hpp"
#include "parallel/memory.hpp"
#include "progress_line.hpp"

#ifdef ZAV_MPI
#include <mpi.h>

#include "mpi/mpi_team.hpp"
#include "output/outputs.hpp"
#endif

namespace {

// The program after its command line.
int runCommandLine(CommandLine& cl) {
  // Unless --threads says otherwise, the usable cores are shared out among
  // the workers, at least one thread each, so that the two never
  // oversubscribe the machine.
  if (!cl.threads_given) cl.run.threads = std::max(1, std::min(zav::usableCores(), kMaxThreads) / cl.run.jobs);
  if (!cl.run.core_given) cl.run.core = zav::defaultCapacity(zav::availableMemory(), cl.run.jobs);
  if (cl.help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("zav2d (ZAVORAN) %s, built with %s\n", ZAV_VERSION, ZAV_COMPILER);
    return 0;
  }
  // Progress on the error stream: plain lines when asked for, else one line
  // rewritten in place on a terminal; none under --quiet.
  if (!cl.run.quiet && (cl.progress_lines || isatty(fileno(stderr)) != 0)) {
    cl.run.progress = progressOnErrors(cl.progress_lines);
  }
  // A file-size limit (ulimit -f) then makes a write to a matrix file fail
  // with a message of ours instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // What the run cannot hold ends it with its name; an allocation outside
  // every named one (there may be no memory left even for a message) with a
  // fixed text.
  try {
    return zav::runProgram(cl.names, cl.run, std::cin);
  } catch (const zav::OutOfMemory& x) {
    std::fprintf(stderr, "zav2d: %s\n", x.what());
  } catch (const std::bad_alloc&) {
    std::fputs("zav2d: out of memory\n", stderr);
  }
  return 1;
}

#ifdef ZAV_MPI
// An MPI run: rank 0 is the program and shares the sweeps out to the team of
// all ranks; every other rank serves as a worker until rank 0 releases it.
// One rank alone is the plain program.
int runRanks(CommandLine& cl) {
  zav::MpiTeam team(cl.dynamic_balance);
  if (team.size() == 1) return runCommandLine(cl);
  // The side files read the result records, which stay with the rank that
  // made them: refused rather than written from some of the frequencies.
  if (zav::wantsOutputs(cl.run)) {
    if (team.rank() == 0) {
      std::fputs(
          "zav2d: the side files of --json, --csv and --touchstone are not written by an MPI run of"
          " several ranks (use --jobs on one machine)\n",
          stderr);
    }
    return 2;
  }
  if (team.rank() != 0) {
    if (!cl.threads_given) cl.run.threads = std::max(1, std::min(zav::usableCores(), kMaxThreads));
    if (!cl.run.core_given) cl.run.core = zav::defaultCapacity(zav::availableMemory(), 1);
    if (!cl.help && !cl.version) team.serve(cl.run);
    return 0;
  }
  cl.run.team = &team;
  const int status = runCommandLine(cl);
  team.release();
  return status;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef ZAV_MPI
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  CommandLine cl;
  const int status = readCommandLine(argc, argv, cl) ? runRanks(cl) : 2;
  MPI_Finalize();
  return status;
#else
  CommandLine cl;
  if (!readCommandLine(argc, argv, cl)) return 2;
  return runCommandLine(cl);
#endif
}
