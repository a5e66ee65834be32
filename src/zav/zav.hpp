// The library interface of ZAVORAN: load a deck, run it with options, read
// its listing and its result records (state/results.hpp). The zav2d program
// and embedding programs use only this header; the benchmarks add its
// companion zav/steps.hpp, the solution steps one by one.
//
//   const zav::RunResult r = zav::run(zav::deckFromString(text));
//   if (r.status == 0) std::fputs(r.listing.c_str(), stdout);
//
// Each run has a State of its own: two runs in one process, one after the
// other or at the same time on two threads, never disturb each other.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "parallel/cores.hpp"
#include "state/options.hpp"
#include "state/results.hpp"

namespace zav {

// The text of a card deck, one card a line (LF or CR LF line ends).
struct Deck {
  std::string text;
};

// The deck in the file at `path`; nullopt when it cannot be opened or read.
std::optional<Deck> loadDeck(const std::string& path);
Deck deckFromString(std::string text);

// What a run left behind.
struct RunResult {
  // 0 after a normal end (an EN card or the end of the deck); 1 after an
  // error stop (its message is the last text of the listing) or a program
  // fault.
  int status = 0;
  std::string listing;   // the run listing, every line ended by CR LF
  bool plotted = false;  // a PL card opened the plot-data file
  std::string plot;      // the plot-data file's text, when plotted
  // The NGF files the run wrote (WG), by name: a run in memory keeps them
  // here, and its GF cards read the files it wrote itself.
  std::map<std::string, std::string> ngf_files;
  std::string stop_text;      // for the error stream as "STOP <text>" (a card that cannot be read); often empty
  std::string stop_message;   // the message of an error stop as one line (blanks trimmed); empty after a normal end
  int stop_line = 0;          // the line of the deck of the card the run stopped on; 0 none (or a normal end)
  std::string stop_card;      // that card as written (not upper-cased, trailing blanks dropped)
  std::string stop_hint;      // what is likely wrong with it, when a common mistake fits; often empty
  bool stop_at_card = false;  // the stop is about that card: it cannot be read, or its mnemonic has no place there
  RunRecords records;         // every result record, in the order the run made them
  // The progress function (RunOptions::progress) stopped the run: status 1,
  // stop_message kCancelledMessage, the listing and the records as far as
  // the run got.
  bool cancelled = false;
};

// Runs the deck in memory: the listing and the plot data are kept in the
// result; nothing is read from the console or written to any file or
// stream.
RunResult run(const Deck& deck, const RunOptions& options = {});

// The zav2d program after its options: the start-up text on standard
// output, the deck and listing files named by `names` (deck, listing;
// further names ignored) or asked for on the console with answers read from
// `answers`, the run, the plot-data file "PLTDAT.ZAV" in the working
// directory when a PL card asks for it. Returns the exit status: 0 normal
// end; 1 error stop, program fault, or end of console input at the deck
// prompt (nothing was run). A normal end writes one line on standard output
// (listing, frequencies, warnings, run time); an error stop repeats its
// message on standard error after "zav2d: ".
int runProgram(const std::vector<std::string>& names, const RunOptions& options, std::istream& answers);

// The HTML report of a run's records, the page that --html FILE writes: one
// file needing nothing else (scripts, style and the run's JSON document
// inside), to be opened in a browser. `deck` is the name the page shows,
// `z0` the reference impedance (ohms) of its SWR, return-loss and Smith
// charts. Nullopt when this build has no page (htmlReportAvailable()).
//   if (auto page = zav::htmlReport(r.records, "yagi.deck")) save(*page);
std::optional<std::string> htmlReport(const RunRecords& records, const std::string& deck = "", double z0 = 50.0);
bool htmlReportAvailable();

}  // namespace zav
