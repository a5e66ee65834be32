#include "zav/zav.hpp"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "listing/sink.hpp"
#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "output/html_report.hpp"
#include "output/outputs.hpp"
#include "output/planned_outputs.hpp"
#include "output/record_collector.hpp"
#include "parallel/memory.hpp"
#include "report/listing_report.hpp"
#include "run/card_hints.hpp"
#include "run/comments.hpp"
#include "run/control_cards.hpp"
#include "run/driver.hpp"
#include "run/startup.hpp"
#include "run/storage_plan.hpp"
#include "state/state.hpp"
#include "zav/steps.hpp"

namespace zav {

namespace {

// A file name or card as the run keeps it (80 columns), without its
// trailing blanks.
std::string trimmed(const std::string& name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// How a run ended.
struct Ending {
  int status = 0;
  std::string stop_text;     // of an error stop, for the error stream
  std::string stop_message;  // the listed message of an error stop, as one line (of a failed write: the
                             // file's name and the system's reason)
  std::string fault;         // what went wrong when the program itself failed
  int card_line = 0;         // of an error stop: the card stopped on (0 none), as written, and a hint
  std::string card;
  std::string hint;
  bool at_card = false;  // the stop is about that card
};

// An allocation that failed: its message ends the listing as an error stop
// would (if the listing can still be written: there may be no memory left
// for that either).
Ending outOfMemory(State& st, const OutOfMemory& x) {
  Ending e;
  e.status = 1;
  e.stop_message = x.what();
  try {
    if (st.io.listing) {
      std::string listed = e.stop_message;
      for (char& c : listed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      write(st.listing(), "(///,10X,'ERROR - ',A)", listed);
      closeOutputs(st);
    }
  } catch (const FileFailure& failure) {
    e.stop_message = reportFileFailure(st, failure);
  } catch (const std::bad_alloc&) {
    // The message still reaches the error stream.
  }
  return e;
}

// Runs `body` (which returns the status of a normal end), closes the
// outputs, and turns an error stop, a failed write of an output or a fault
// of the program into the status of the run. A fault, never of the deck,
// ends the listing with our message.
template <class Body>
Ending guarded(State& st, Body body) {
  Ending e;
  try {
    try {
      e.status = body();
    } catch (RunStop& stop) {
      placeOnCard(st, stop);
      e.status = stop.status;
      e.stop_text = stop.stopText;
      e.stop_message = stop.message;
      e.card_line = stop.card_line;
      e.card = stop.card;
      e.hint = stop.hint;
      e.at_card = stop.at_card;
    }
    closeOutputs(st);
  } catch (const FileFailure& failure) {
    e.status = 1;
    e.stop_message = reportFileFailure(st, failure);
  } catch (const std::bad_alloc&) {
    e = outOfMemory(st, OutOfMemory("the working storage of the run (its records and tables)"));
  } catch (const OutOfMemory& x) {
    e = outOfMemory(st, x);
  } catch (const std::exception& x) {
    e.status = 1;
    e.fault = x.what();
    try {
      if (st.io.listing) write(st.listing(), "(///,10X,'PROGRAM FAULT - RUN ENDED: ',A)", e.fault);
      closeOutputs(st);
    } catch (const FileFailure& failure) {
      e.stop_message = reportFileFailure(st, failure);
    }
  }
  if (st.io.console) {
    listSommerfeldReportCount(st.console(), st.somm.reports);
    st.console().flush();
  }
  return e;
}

// The caller's progress function, called one call at a time (the workers
// of a shared sweep call it from their threads); once it has answered false
// every later call answers false without it, so that every worker stops.
struct SerialProgress {
  std::mutex m;
  bool stopped = false;
};

RunOptions withSerialProgress(RunOptions o, SerialProgress& s) {
  if (!o.progress) return o;
  o.progress = [&s, f = o.progress](const Progress& p) {
    const std::lock_guard<std::mutex> hold(s.m);
    if (s.stopped) return false;
    s.stopped = !f(p);
    return !s.stopped;
  };
  return o;
}

std::unique_ptr<State> newState(const RunOptions& options) {
  std::unique_ptr<State> st;
  try {
    st = std::make_unique<State>();  // far too large for the stack
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("the run's state (" + std::to_string(sizeof(State) >> 20) + " MiB)");
  }
  st->options = options;
  return st;
}

// The console line of a normal end: the listing, what was solved, the
// warnings given and the (wall-clock) run time.
void endLine(State& st, std::chrono::steady_clock::duration elapsed) {
  const std::string path = trimmed(st.ctl.outfile);
  const int nfreq = frequencyCount(st.tally);
  const int nwarn = st.tally.warnings;
  const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  write(st.console(), "('zav2d: listing ',A,' written; ',I0,A,I0,A,', run time ',I0,' ms')", path, nfreq,
        nfreq == 1 ? " frequency, " : " frequencies, ", nwarn, nwarn == 1 ? " warning" : " warnings", ms);
  st.console().flush();
}

// An error stop on a card, as compilers report errors: each line starts
// with the deck and the card's line; the message, the card as written, the
// hint.
void writeCardStop(Sink& errors, const std::string& deck, const Ending& e) {
  write(errors, "('zav2d: ',A,':',I0,': ',A)", deck, e.card_line, e.stop_message);
  write(errors, "('zav2d: ',A,':',I0,': the card: ',A)", deck, e.card_line,
        e.card.empty() ? std::string("(a blank line)") : printable(e.card));
  if (!e.hint.empty()) write(errors, "('zav2d: ',A,':',I0,': hint: ',A)", deck, e.card_line, e.hint);
}

}  // namespace

std::optional<Deck> loadDeck(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f.is_open()) return std::nullopt;
  std::ostringstream text;
  text << f.rdbuf();
  if (f.bad()) return std::nullopt;
  return Deck{text.str()};
}

Deck deckFromString(std::string text) { return Deck{std::move(text)}; }

RunResult run(const Deck& deck, const RunOptions& options) {
  SerialProgress progress;
  std::unique_ptr<State> st;
  try {
    st = newState(withSerialProgress(options, progress));
  } catch (const OutOfMemory& x) {
    RunResult r;
    r.status = 1;
    r.stop_message = x.what();
    return r;
  }
  auto listing = std::make_unique<StringSink>();
  StringSink* listingText = listing.get();
  StringSink* plotText = nullptr;
  st->io.deck = std::make_unique<std::istringstream>(deck.text);
  st->io.listing = std::move(listing);
  st->io.console = std::make_unique<StringSink>();
  st->io.errors = std::make_unique<StringSink>();
  st->io.open_plot = [&plotText](OpenFiles&, std::string&) {
    auto p = std::make_unique<StringSink>();
    plotText = p.get();
    return std::unique_ptr<Sink>(std::move(p));
  };

  RunResult r;
  st->reports.add(std::make_unique<RecordCollector>(r.records));
  st->io.ngf_memory = &r.ngf_files;

  const Ending e = guarded(*st, [&st] {
    startRun(*st);
    runDeck(*st);
    return 0;
  });

  r.status = e.status;
  r.stop_text = e.stop_text;
  r.stop_message = e.stop_message;
  r.stop_line = e.card_line;
  r.stop_card = e.card;
  r.stop_hint = e.hint;
  r.stop_at_card = e.at_card;
  r.cancelled = progress.stopped;
  r.listing = listingText->text();
  r.plotted = plotText != nullptr;
  if (plotText != nullptr) r.plot = plotText->text();
  st->io.ngf_memory = nullptr;
  return r;
}

std::unique_ptr<State> openStructure(const Deck& deck, const RunOptions& options) {
  auto st = newState(options);
  st->io.deck = std::make_unique<std::istringstream>(deck.text);
  st->io.listing = std::make_unique<StringSink>();
  st->io.console = std::make_unique<StringSink>();
  st->io.errors = std::make_unique<StringSink>();
  startRun(*st);
  readComments(*st);  // a deck that ends here gives an empty structure
  geometrySection(*st);
  controlDefaults(*st);
  keepGeometryInMetres(*st);
  planStorage(*st);
  return st;
}

std::vector<std::string> listingLines(const State& st) {
  const auto* text = dynamic_cast<const StringSink*>(st.io.listing.get());
  return text != nullptr ? text->lines() : std::vector<std::string>{};
}

int runProgram(const std::vector<std::string>& names, const RunOptions& options, std::istream& answers) {
  SerialProgress progress;
  auto st = newState(withSerialProgress(options, progress));
  return runProgramOn(*st, names, answers);
}

int runProgramOn(State& state, const std::vector<std::string>& names, std::istream& answers) {
  State* st = &state;
  const RunOptions& options = state.options;
  auto ownConsole = std::make_unique<StreamSink>(stdout);
  StreamSink* console = ownConsole.get();
  st->io.console = std::move(ownConsole);
  st->io.errors = std::make_unique<StreamSink>(stderr);

  // Every output is booked and tried before the run; once booked, the side
  // files are written whatever the end (marked incomplete after a stop).
  SideFiles side(options);
  if (wantsOutputs(options)) side.attach(st->reports, st->io.files);
  bool booked = false;
  st->io.book_outputs = [&options, &booked](OpenFiles& files, std::string_view deck) {
    std::string refused = bookOutputs(files, options, deck);
    booked = refused.empty();
    return refused;
  };

  // End of console input at the deck prompt: nothing was run, so the status
  // says so (1), silently.
  const auto started = std::chrono::steady_clock::now();
  bool ran = false;
  const Ending e = guarded(*st, [&] {
    ran = runProgram(*st, names, answers);
    return ran ? 0 : 1;
  });
  if (!e.stop_text.empty()) {
    st->io.errors->put("STOP " + e.stop_text);
    st->io.errors->endLine();
  }
  if (e.card_line > 0) {
    writeCardStop(*st->io.errors, trimmed(st->ctl.infile), e);
  } else if (!e.stop_message.empty()) {
    write(*st->io.errors, "('zav2d: ',A)", e.stop_message);
  }
  st->io.errors->flush();
  if (!e.fault.empty()) std::fprintf(stderr, "zav2d: program fault: %s\n", e.fault.c_str());

  // The side files: what was solved, marked incomplete after a stop; one
  // that cannot be written fails the run.
  if (booked && wantsOutputs(options)) {
    const bool complete = ran && e.status == 0;
    const std::string why = complete                  ? std::string()
                            : !e.fault.empty()        ? "program fault: " + e.fault
                            : !e.stop_message.empty() ? "the run stopped: " + e.stop_message
                                                      : std::string("the run stopped");
    std::vector<std::string> notes;
    std::string failed;
    try {
      failed = side.finish({trimmed(st->ctl.infile), trimmed(st->ctl.outfile), complete}, why, notes);
    } catch (const std::bad_alloc&) {
      failed = OutOfMemory("the side files (--json, --csv, --touchstone, --plot) while writing them").what();
    }
    for (const std::string& n : notes) write(*st->io.errors, "('zav2d: ',A)", n);
    if (!failed.empty()) write(*st->io.errors, "('zav2d: ',A)", failed);
    st->io.errors->flush();
    if (!failed.empty()) return 1;
  }
  if (!ran || e.status != 0) return e.status;
  endLine(*st, std::chrono::steady_clock::now() - started);
  // The console is an output too: a run whose console text was lost (a
  // full disk behind a redirection) did not end as it says.
  console->flush();
  if (console->failure() != 0) {
    write(*st->io.errors, "('zav2d: cannot write the console (standard output): ',A)",
          systemReason(console->failure()));
    st->io.errors->flush();
    return 1;
  }
  return 0;
}

std::optional<std::string> htmlReport(const RunRecords& records, const std::string& deck, double z0) {
  return htmlReport(records, RunDescription{deck, "", true}, z0);
}

}  // namespace zav
