// The frequencies of a sweep shared out among workers.
//
// Every worker runs the whole deck with a State of its own. At each frequency
// of a sweep of several frequencies a worker either solves it (the matrix,
// the currents, the fields, the pattern) or skips it: a skipped frequency
// still steps the frequency, rescales the structure and sets up the loads
// and the environment (cheap, and what later frequencies build on: the
// conductivity converted at the first frequency, the Sommerfeld grid built
// for it), then goes straight to the next frequency. A frequency whose
// solution records what later ones use is solved by every worker, so that
// each goes on from the state of the serial run: the last of a sweep (later
// cards compute at it), and the first one solved while a coupling set waits
// for its source or a transmission line of length 0 is still to be measured
// (the serial run records both at the sweep's first frequency).
//
// A worker's listing, console and plot text are cut into chunks at the
// frequency bodies of a sweep and at its impedance summary. Between them the
// text is the same in every worker. The merge takes each frequency body from
// a worker that solved it, and rebuilds the impedance summary from the rows
// of the workers that solved each frequency: the result is the serial run's
// text, whatever the number of workers and whoever solved what.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "listing/sink.hpp"
#include "run/impedance_summary.hpp"
#include "state/report.hpp"
#include "state/sweep.hpp"

namespace zav {

struct State;

// One chunk of a worker's text.
struct Chunk {
  enum class Kind { common, frequency, summary };
  Kind kind = Kind::common;
  long body = 0;        // frequency: number of the frequency body in the run, from 0
  int mhz = 0;          // frequency: its number in the sweep, 1..nfrq
  bool solved = false;  // frequency: solved by this worker (a skipped body's text is never used)
  // summary: the table as this worker had it when the summary was listed
  // (rows of the frequencies it solved), and the summary option of the run.
  SummaryTable table;
  int iped = 0;
  // The text of the chunk written to the listing, the console, the error
  // stream and the plot data, and the records published while it was
  // written.
  std::string listing, console, errors, plot;
  std::vector<Reports::Delivery> records;
  long somm_reports = 0;  // Sommerfeld integration reports written to the console in the chunk
};

// The chunks of one worker, in the order they were written.
struct ChunkLog {
  std::vector<Chunk> chunks;
  Chunk& current();  // the chunk being written (a common one is opened first)
  void open(Chunk c);
};

// A sink appending to one of the three texts of the log's current chunk.
class ChunkSink : public Sink {
 public:
  ChunkSink(ChunkLog& log, std::string Chunk::*text) : log_(log), text_(text) {}
  void put(std::string_view text) override { (log_.current().*text_).append(text); }

 private:
  ChunkLog& log_;
  std::string Chunk::*text_;
};

// Who solves which frequency body.
class SweepShare {
 public:
  virtual ~SweepShare() = default;
  // True when the calling worker solves frequency body `body` (it is asked
  // once per body, in order); false when another worker does.
  virtual bool claim(long body) = 0;
  // The calling worker's run stopped with an error inside body `body`, which
  // it solved: nothing after that body is listed.
  virtual void stoppedAt(long body) = 0;
  // True once some worker has stopped at a body before `body`.
  virtual bool abandoned(long body) = 0;
};

// Thrown at the start of a frequency body that comes after a stop in another
// worker: this worker's text from there on is never listed.
struct SweepAbandoned {};

// Hooks of the solution sequence; without a share (a serial run) they do
// nothing and return false.
// At the start of a frequency body (step 1, after the frequency is
// stepped): opens its chunk, and decides whether this worker solves it.
void beginFrequency(State& st);
// After the environment of a frequency body: true when the rest of the body
// (matrix, currents, fields, pattern) is left to another worker.
bool skipsFrequency(const State& st);
// Before the impedance summary of a sweep.
void beginSummary(State& st);
// At the end of a frequency body, and after the impedance summary: the text
// that follows is common to every worker again.
void endChunk(State& st);
// At the end of the worker's run: the last chunk is complete.
void closeChunk(State& st);

// How each worker's run ended.
struct WorkerEnd {
  int status = 0;         // as the run's status: 0 normal end, 1 error stop or fault
  std::string stop_text;  // "STOP <text>" for the error stream, when not empty
  std::string message;    // the stop's message as one line
  int card_line = 0;      // the card stopped on: its line of the deck (0 none),
  std::string card;       // as written,
  std::string hint;       // and the hint for the error stream
  bool plotted = false;   // a PL card opened the plot data
};

// The text of the whole run, merged from the workers' chunks.
struct MergedRun {
  std::string listing, console, errors, plot;
  std::vector<Reports::Delivery> records;  // in the order the serial run publishes them
  long somm_reports = 0;                   // Sommerfeld integration reports in the console text
  int status = 0;
  std::string stop_text;
  std::string message;
  int card_line = 0;
  std::string card;
  std::string hint;
};

MergedRun mergeChunks(const std::vector<const ChunkLog*>& logs, const std::vector<WorkerEnd>& ends);

}  // namespace zav
