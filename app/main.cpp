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
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "command_line.hpp"

int main(int argc, char** argv) {
  CommandLine cl;
  if (!readCommandLine(argc, argv, cl)) return 2;
  // Unless --threads says otherwise, the usable cores are shared out among
  // the workers, at least one thread each, so that the two never
  // oversubscribe the machine.
  if (!cl.threads_given) cl.run.threads = std::max(1, std::min(zav::usableCores(), kMaxThreads) / cl.run.jobs);
  if (cl.help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("zav2d (ZAVORAN) %s, built with %s\n", ZAV_VERSION, ZAV_COMPILER);
    return 0;
  }
  return zav::runProgram(cl.names, cl.run, std::cin);
}
