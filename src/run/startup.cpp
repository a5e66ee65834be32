#include "run/startup.hpp"

#include <cmath>
#include <ctime>
#include <iterator>
#include <memory>
#include <sstream>
#include <streambuf>

#include "input/cards.hpp"
#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

constexpr std::size_t kNameColumns = 80;
// Bytes read for one console answer at most: far more than any name the
// system accepts, and a bound for an input that never ends a line.
constexpr int kAnswerBytes = 1 << 20;

// One line of console input, whole (at most kAnswerBytes bytes; the rest of
// a longer line is read as the next answer), without its line end. False at
// the end of the input. A stream that fails for another reason counts as
// ended too, so that a broken input can never make the prompts loop forever.
bool readAnswer(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* sb = in.rdbuf();
  if (sb == nullptr || !in.good()) return false;
  using Traits = std::streambuf::traits_type;
  bool any = false;
  for (int bytes = 0; bytes < kAnswerBytes; ++bytes) {
    const Traits::int_type c = sb->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      if (!any) {
        in.setstate(std::ios::eofbit);
        return false;
      }
      break;
    }
    any = true;
    const char ch = Traits::to_char_type(c);
    if (ch == '\n') break;
    line.push_back(ch);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// A file name as the run keeps it (ctl.infile, ctl.outfile): 80 columns,
// blank-padded; a longer name is kept there as its first 80 characters but
// opened whole.
std::string name80(const std::string& s) {
  std::string n = s.substr(0, kNameColumns);
  n.resize(kNameColumns, ' ');
  return n;
}

// A name as the console lists it: blank-padded to 80 columns, never cut.
std::string listedName(const std::string& s) {
  std::string n = s;
  if (n.size() < kNameColumns) n.resize(kNameColumns, ' ');
  return n;
}

// The name to open: trailing blanks removed.
std::string trimmed(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Why a name could not be opened, on the error stream (the console line of
// the prompts names the file only).
void reportOpenFailure(State& st, const char* what, const std::string& name, const std::string& reason) {
  write(*st.io.errors, "('zav2d: cannot open the ',A,' ',A,': ',A)", what, name, reason);
  st.io.errors->flush();
}

bool openDeck(State& st, const std::string& name) {
  const std::string path = trimmed(name);
  std::string reason = "no name given";
  auto f = path.empty() ? nullptr : st.io.files.openInput(path, reason);
  if (!f) {
    reportOpenFailure(st, "input deck", path, reason);
    return false;
  }
  st.io.deck = std::move(f);
  st.ctl.infile = name80(name);
  return true;
}

// Books the listing `path` and every other output of the run before any is
// made; a refusal stops the run before anything is written.
void bookOutputs(State& st, const std::string& path) {
  if (!st.io.book_outputs) return;
  std::string reason;
  if (!st.io.files.reserve(path, "listing", reason)) return;  // the listing's own refusal follows
  const std::string deck(std::istreambuf_iterator<char>(*st.io.deck), {});
  st.io.deck = std::make_unique<std::istringstream>(deck);
  reason = st.io.book_outputs(st.io.files, deck);
  if (!reason.empty()) throw RunStop{1, {}, reason};
  st.io.book_outputs = nullptr;  // booked once
}

bool createListing(State& st, const std::string& name) {
  const std::string path = trimmed(name);
  if (!path.empty()) bookOutputs(st, path);
  std::string reason = "no name given";
  auto f = path.empty() ? nullptr : st.io.files.createOutput(path, "listing", reason);
  if (!f) {
    reportOpenFailure(st, "listing", path, reason);
    return false;
  }
  st.io.listing = std::move(f);
  st.ctl.outfile = name80(name);
  return true;
}

}  // namespace

void startupText(State& st) {
  Sink& con = st.console();
  writeFree(con);
  writeFree(con, "ZAVORAN (ZAV-2D), double precision");
  writeFree(con, "Thin wires and surface patches by the method of moments,");
  writeFree(con, "over free space, perfect or finite ground (Sommerfeld grids).");
  writeFree(con);
  writeFree(con, "Version " ZAV_VERSION);
  writeFree(con);
  writeFree(con, "Deck and listing are named on the command line or asked for:");
  writeFree(con, "  zav2d DECK LISTING     (zav2d --help lists the options)");
  writeFree(con, "Built with " ZAV_COMPILER ", 64-bit reals, no fused multiply-add");
  writeFree(con);
  // The largest matrix order the matrix area holds in memory, as --core sets
  // it; without --core the classic 7500, for the default capacity follows
  // the memory free at start and would make the start-up text of two runs
  // differ (a matrix beyond it says so when it goes to files).
  const int capacity = st.options.core_given ? st.options.core : kIresrv;
  writeFree(con, "maxMAT=", static_cast<int>(std::sqrt(static_cast<double>(capacity))));
  writeFree(con, "maxSEG=", kMaxSlots);
  writeFree(con, "maxLD= ", kMaxLoads);
  writeFree(con, "maxEX= ", kMaxSources);
  writeFree(con, "maxTL= ", kMaxNetworks);
  writeFree(con, "maxJ=  ", kMaxJunction);
  writeFree(con);
  con.flush();
}

bool openFiles(State& st, const std::vector<std::string>& args, std::istream& answers) {
  Sink& con = st.console();
  enum class Step { input, output, done } step = Step::input;

  if (!args.empty()) {
    const std::string& in = args[0];
    if (!openDeck(st, in)) {
      writeFree(con, "Error opening input-file:", listedName(in));
      step = Step::input;
    } else {
      const std::string out = args.size() > 1 ? args[1] : std::string();
      if (!createListing(st, out)) {
        writeFree(con, "Error opening output-file:", listedName(out));
        step = Step::output;
      } else {
        step = Step::done;
      }
    }
  }

  std::string line;
  while (step != Step::done) {
    if (step == Step::input) {
      write(con, "(' ENTER NAME OF INPUT FILE >',$)");
      con.flush();
      if (!readAnswer(answers, line)) {
        st.io.deck.reset();
        return false;
      }
      if (openDeck(st, line)) {
        step = Step::output;
      } else {
        writeFree(con, "Error opening input-file:", listedName(line));
      }
    } else {
      write(con, "(' ENTER NAME OF OUTPUT FILE >',$)");
      con.flush();
      if (!readAnswer(answers, line)) {
        step = Step::input;  // the input file is asked for again
        continue;
      }
      if (createListing(st, line)) {
        step = Step::done;
      } else {
        writeFree(con, "Error opening output-file:", listedName(line));
      }
    }
  }

  writeFree(con);
  con.flush();
  startRun(st);
  return true;
}

void startRun(State& st) {
  if (st.io.deck) skipByteOrderMark(*st.io.deck);
  st.ctl.extim = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  st.data.nslots = kMaxSlots;
}

}  // namespace zav
