// zav2d: run a deck, write its listing.
//
//   zav2d [OPTIONS] [DECK [LISTING]]    prompts on the console for what is missing
//   zav2d --help | --version
//
// The options are the rows of one table; the --help text (and the man page,
// generated from it at build time) is written from the same rows.
//
// Exit status: 0 after a normal end of the run; 1 after an error stop (the
// message is in the listing and on the error stream), after a program
// fault, or when console input ends at the input-file prompt (no deck was
// run); 2 for an unknown or malformed option or surplus arguments.
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "run/driver.hpp"
#include "state/state.hpp"

namespace {

constexpr int kMaxThreads = 256;
constexpr std::size_t kMaxPositional = 2;  // DECK and LISTING

// What the command line asks for.
struct Request {
  bool help = false;
  bool version = false;
  zav::RunOptions options;
  std::vector<std::string> files;
};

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

// One option. `value` names the option's argument (null for a flag);
// `apply` stores it and returns an error text, empty when it was accepted.
struct Option {
  std::string_view name;  // the long form, after "--"
  char letter;            // the short form after "-", 0 for none
  const char* value;
  const char* help;
  std::string (*apply)(Request&, std::string_view);
};

const Option kOptions[] = {
    {"help", 'h', nullptr, "print this text and exit",
     [](Request& r, std::string_view) {
       r.help = true;
       return std::string();
     }},
    {"version", 'V', nullptr, "print the version and the compiler and exit",
     [](Request& r, std::string_view) {
       r.version = true;
       return std::string();
     }},
    {"threads", 0, "N",
     "fill the interaction matrix with N threads (1 to 256, default 1); the listing is the same for every N",
     [](Request& r, std::string_view v) {
       r.options.fill_threads = threadCount(v);
       if (r.options.fill_threads != 0) return std::string();
       return "--threads needs a number of threads from 1 to " + std::to_string(kMaxThreads) + ", got " +
              std::string(v);
     }},
    {"quiet", 'q', nullptr, "no segmentation warnings on the error stream",
     [](Request& r, std::string_view) {
       r.options.quiet = true;
       return std::string();
     }},
};

const Option* findOption(std::string_view name, char letter) {
  for (const Option& o : kOptions) {
    if (letter != 0 ? o.letter == letter : o.name == name) return &o;
  }
  return nullptr;
}

// The --help text: usage, what the program does, the option rows, the exit
// status.
std::string usage() {
  std::string u =
      "usage: zav2d [OPTIONS] [DECK [LISTING]]\n"
      "       zav2d --help | --version\n"
      "\n"
      "Runs the card deck DECK and writes its run listing to LISTING (created or\n"
      "replaced). A name that is missing or cannot be opened is asked for on the\n"
      "console. A PL card writes PLTDAT.ZAV in the working directory. A normal end\n"
      "prints one line on the console: the listing, the run time, the number of\n"
      "frequencies and of warnings. Segmentation warnings and the message of an\n"
      "error stop go to the error stream, prefixed zav2d:.\n"
      "\n"
      "Options (--name VALUE or --name=VALUE):\n";
  for (const Option& o : kOptions) {
    std::string head = "  ";
    if (o.letter != 0) head += std::string("-") + o.letter + ", ";
    head += "--" + std::string(o.name);
    if (o.value != nullptr) head += std::string(" ") + o.value;
    u += head + "\n      " + o.help + "\n";
  }
  u += "\n"
       "Exit status: 0 normal end; 1 error stop (message in the listing and on the\n"
       "error stream), program fault, or end of console input at the deck prompt;\n"
       "2 unknown or malformed option, or more than two file names.\n";
  return u;
}

// Reads the command line into `r`; an error text when it is refused.
std::string parse(int argc, char** argv, Request& r) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a(argv[i]);
    if (optionsEnd || a.size() < 2 || a[0] != '-') {
      if (r.files.size() == kMaxPositional) {
        return "too many arguments: " + std::string(a) + " (a deck and a listing at most)";
      }
      r.files.emplace_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    const bool longForm = a[1] == '-';
    std::string_view name = longForm ? a.substr(2) : a.substr(1);
    std::optional<std::string_view> inlineValue;
    if (longForm) {
      if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
        inlineValue = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
    } else if (name.size() != 1) {
      return "unknown option " + std::string(a);
    }
    const Option* o = findOption(name, longForm ? 0 : name[0]);
    if (o == nullptr) return "unknown option " + std::string(a);
    const std::string shown = longForm ? "--" + std::string(name) : std::string(a);
    std::string_view value;
    if (o->value == nullptr) {
      if (inlineValue) return shown + " takes no value";
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return shown + " needs a value " + o->value;
    }
    if (std::string e = o->apply(r, value); !e.empty()) return e;
  }
  return {};
}

// The console line of a normal end.
void endLine(zav::State& st, int milliseconds) {
  const std::string& name = st.ctl.outfile;
  const std::size_t end = name.find_last_not_of(' ');
  const std::string path = end == std::string::npos ? std::string() : name.substr(0, end + 1);
  const int nfreq = static_cast<int>(st.report.frequencies.size());
  const int nwarn = st.report.warnings;
  zav::write(st.console(), "('zav2d: listing ',A,' written; ',I0,A,I0,A,', run time ',I0,' ms')", path, nfreq,
             nfreq == 1 ? " frequency, " : " frequencies, ", nwarn, nwarn == 1 ? " warning" : " warnings",
             milliseconds);
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  Request req;
  if (const std::string e = parse(argc, argv, req); !e.empty()) {
    std::fprintf(stderr, "zav2d: %s (zav2d --help lists the options)\n", e.c_str());
    return 2;
  }
  if (req.help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  if (req.version) {
    std::printf("zav2d (ZAVORAN) %s, built with %s\n", ZAV_VERSION, ZAV_COMPILER);
    return 0;
  }

  auto st = std::make_unique<zav::State>();  // far too large for the stack
  st->options = req.options;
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
    const bool ran = zav::runProgram(*st, req.files, std::cin);
    flushAll();
    if (!ran) return 1;
    const auto elapsed = std::chrono::steady_clock::now() - started;
    endLine(*st, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    st->io.console->flush();
    return 0;
  } catch (const zav::RunStop& stop) {
    flushAll();
    if (!stop.stopText.empty()) {
      st->io.errors->put("STOP " + stop.stopText);
      st->io.errors->endLine();
    }
    if (!stop.message.empty()) zav::write(*st->io.errors, "('zav2d: ',A)", stop.message);
    st->io.errors->flush();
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
