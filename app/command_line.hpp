// The command line of zav2d: options, file names, the --help text and the
// man page, all from one table of options.
#pragma once

#include <string>
#include <vector>

#include "zav/zav.hpp"

// What the command line asks for: the run's options, or one of the two
// answers that run nothing.
struct CommandLine {
  zav::RunOptions run;
  bool help = false;
  bool version = false;
  bool threads_given = false;      // --threads was on the command line
  bool dynamic_balance = false;    // --balance dynamic (the MPI build)
  bool progress_lines = false;     // --progress: plain progress lines, terminal or not
  std::vector<std::string> names;  // deck, listing
};

// Reads the command line; false (after the message on standard error) for
// an unknown or malformed option or a name too many.
bool readCommandLine(int argc, char** argv, CommandLine& cl);

// The --help text.
std::string usage();

// The man page zav2d(1), in roff, from the same pieces as the --help text.
std::string manPage();

// Threads of one run at most.
inline constexpr int kMaxThreads = 256;
