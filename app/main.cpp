// zav2d: run a deck, write its listing.
//
//   zav2d [--threads N] [DECK [LISTING]]    prompts on the console for what is missing
//   zav2d --help | --version
//
// Exit status: 0 after a normal end of the run; 1 after an error stop (the
// message is in the listing), after a program fault, or when console input
// ends at the input-file prompt (no deck was run); 2 for an unknown or
// malformed option.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "listing/stop.hpp"
#include "parallel/cores.hpp"
#include "run/driver.hpp"
#include "state/state.hpp"

namespace {

const char* const kUsage =
    "usage: zav2d [--threads N] [DECK [LISTING]]\n"
    "       zav2d --help | --version\n"
    "\n"
    "Runs the card deck DECK and writes its run listing to LISTING (created or\n"
    "replaced). A name that is missing or cannot be opened is asked for on the\n"
    "console. A PL card writes PLTDAT.ZAV in the working directory.\n"
    "\n"
    "  --threads N   run the matrix fill, the factorization and the field\n"
    "                loops on N threads (1 to 256; default: the cores this\n"
    "                process may use); the listing is the same for every N\n"
    "\n"
    "Exit status: 0 normal end; 1 error stop (message in the listing), program\n"
    "fault, or end of console input at the deck prompt; 2 unknown or malformed\n"
    "option.\n";

constexpr int kMaxThreads = 256;

// The thread count of --threads: a whole number 1..kMaxThreads, digits only;
// 0 for anything else.
int threadCount(std::string_view text) {
  if (text.empty() || text.size() > 3) return 0;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxThreads ? n : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  int threads = 0;  // 0: as many as the cores this process may use
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a(argv[i]);
    if (!optionsEnd && a.size() > 1 && a.substr(0, 2) == "--") {
      if (a == "--") {
        optionsEnd = true;
      } else if (a == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
      } else if (a == "--version") {
        std::printf("zav2d (ZAVORAN) %s, built with %s\n", ZAV_VERSION, ZAV_COMPILER);
        return 0;
      } else if (a == "--threads") {
        threads = i + 1 < argc ? threadCount(argv[i + 1]) : 0;
        if (threads == 0) {
          std::fprintf(stderr,
                       "zav2d: --threads needs a number of threads from 1 to %d, got %s"
                       " (zav2d --help lists the options)\n",
                       kMaxThreads, i + 1 < argc ? argv[i + 1] : "nothing");
          return 2;
        }
        ++i;
      } else {
        std::fprintf(stderr, "zav2d: unknown option %s (zav2d --help lists the options)\n", argv[i]);
        return 2;
      }
      continue;
    }
    args.emplace_back(a);
  }

  auto st = std::make_unique<zav::State>();  // far too large for the stack
  st->options.threads = threads != 0 ? threads : std::min(zav::usableCores(), kMaxThreads);
  st->io.console = std::make_unique<zav::StreamSink>(stdout);
  st->io.errors = std::make_unique<zav::StreamSink>(stderr);
  auto flushAll = [&st] {
    if (st->io.listing) st->io.listing->flush();
    if (st->io.plot) st->io.plot->flush();
    st->io.console->flush();
  };

  try {
    // End of console input at the deck prompt: nothing was run, so the
    // status says so (1), silently.
    const bool ran = zav::runProgram(*st, args, std::cin);
    flushAll();
    return ran ? 0 : 1;
  } catch (const zav::RunStop& stop) {
    flushAll();
    if (!stop.stopText.empty()) {
      st->io.errors->put("STOP " + stop.stopText);
      st->io.errors->endLine();
      st->io.errors->flush();
    }
    return stop.status;
  } catch (const std::exception& e) {
    // A fault of the program, never of the deck: end with our message.
    if (st->io.listing) {
      zav::write(st->listing(), "(///,10X,'PROGRAM FAULT - RUN ENDED: ',A)", std::string(e.what()));
    }
    flushAll();
    std::fprintf(stderr, "zav2d: program fault: %s\n", e.what());
    return 1;
  }
}
