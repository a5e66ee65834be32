#include "run/shared_sweeps.hpp"

#include <algorithm>
#include <climits>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "parallel/memory.hpp"
#include "report/plot_records.hpp"
#include "run/card_hints.hpp"
#include "run/driver.hpp"
#include "run/startup.hpp"
#include "run/sweep_share.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// The frequency bodies claimed by the workers of one process: the first
// worker to reach a body solves it, so a worker that skips ahead takes the
// next free one (dynamic balance). Guarded by one mutex; a claim is made
// once per body and worker, a few per frequency.
class ClaimTable {
 public:
  bool claim(long body, int worker) {
    std::lock_guard<std::mutex> hold(m_);
    return owner_.emplace(body, worker).first->second == worker;
  }
  void stoppedAt(long body) {
    std::lock_guard<std::mutex> hold(m_);
    stopped_ = std::min(stopped_, body);
  }
  bool abandoned(long body) {
    std::lock_guard<std::mutex> hold(m_);
    return body > stopped_;
  }

 private:
  std::mutex m_;
  std::map<long, int> owner_;
  long stopped_ = LONG_MAX;
};

// One worker's view of the table.
class ThreadShare : public SweepShare {
 public:
  ThreadShare(ClaimTable& t, int worker) : t_(t), worker_(worker) {}
  bool claim(long body) override { return t_.claim(body, worker_); }
  void stoppedAt(long body) override { t_.stoppedAt(body); }
  bool abandoned(long body) override { return t_.abandoned(body); }

 private:
  ClaimTable& t_;
  int worker_;
};

// The workers of this process, one thread each, claiming the frequency
// bodies from one table.
class ThreadTeam : public SweepTeam {
 public:
  std::vector<WorkerOutput> run(const std::string& deck, const RunOptions& options) override {
    const int n = options.jobs;
    ClaimTable table;
    std::vector<WorkerOutput> out(static_cast<std::size_t>(n));
    std::vector<std::unique_ptr<ThreadShare>> shares;
    for (int w = 0; w < n; ++w) shares.push_back(std::make_unique<ThreadShare>(table, w));
    std::vector<std::jthread> threads;
    try {
      for (int w = 0; w < n; ++w) {
        threads.emplace_back([&, w] {
          const auto i = static_cast<std::size_t>(w);
          runWorker(out[i], *shares[i], deck, options);
        });
      }
    } catch (const std::system_error& e) {
      table.stoppedAt(-1);  // every frequency body is abandoned
      threads.clear();      // joins those started, which give up at their next frequency
      throw OutOfMemory("the " + std::to_string(n) + " workers of --jobs " + std::to_string(n) +
                        " (fewer need less): " + e.what());
    }
    threads.clear();  // joins
    return out;
  }
};

}  // namespace

void runWorker(WorkerOutput& out, SweepShare& share, const std::string& deck, const RunOptions& options) {
  std::unique_ptr<State> owned;
  try {
    owned = std::make_unique<State>();  // far too large for the stack
  } catch (const std::bad_alloc&) {
    // The worker ends before its first chunk: the run stops at the start.
    out.end.status = 1;
    out.end.message =
        OutOfMemory("the state of a worker of --jobs (" + std::to_string(sizeof(State) >> 20) + " MiB)").what();
    return;
  }
  State& st = *owned;
  ChunkLog& log = out.log;
  st.options = options;
  st.options.team = nullptr;
  st.sweep.share = &share;
  st.sweep.log = &log;
  st.io.deck = std::make_unique<std::istringstream>(deck);
  st.io.listing = std::make_unique<ChunkSink>(log, &Chunk::listing);
  st.io.console = std::make_unique<ChunkSink>(log, &Chunk::console);
  st.io.errors = std::make_unique<ChunkSink>(log, &Chunk::errors);
  st.io.open_plot = [&out](OpenFiles&, std::string&) {
    out.end.plotted = true;
    return std::unique_ptr<Sink>(std::make_unique<ChunkSink>(out.log, &Chunk::plot));
  };
  st.reports.tap([&log](Reports::Delivery d) { log.current().records.push_back(std::move(d)); });
  auto stoppedHere = [&log, &share] {
    const Chunk& c = log.current();
    if (c.kind == Chunk::Kind::frequency && c.solved) share.stoppedAt(c.body);
  };
  // An allocation that failed ends the worker as an error stop would.
  auto memoryStop = [&](const OutOfMemory& x) {
    out.end.status = 1;
    out.end.message = x.what();
    try {
      write(st.listing(), "(///,10X,'ERROR - ',A)", out.end.message);
    } catch (const std::bad_alloc&) {
      // The message still reaches the error stream.
    }
    stoppedHere();
  };
  try {
    startRun(st);
    runDeck(st);
  } catch (const SweepAbandoned&) {
    // Another worker stopped earlier: what this one would list is never used.
  } catch (RunStop& stop) {
    placeOnCard(st, stop);
    out.end.status = stop.status;
    out.end.stop_text = stop.stopText;
    out.end.message = stop.message;
    out.end.card_line = stop.card_line;
    out.end.card = stop.card;
    out.end.hint = stop.hint;
    stoppedHere();
  } catch (const std::bad_alloc&) {
    memoryStop(OutOfMemory("the working storage of a worker of --jobs (its records and tables)"));
  } catch (const OutOfMemory& x) {
    memoryStop(x);
  } catch (const std::exception& x) {
    out.end.status = 1;
    out.end.message = std::string("program fault: ") + x.what();
    write(st.listing(), "(///,10X,'PROGRAM FAULT - RUN ENDED: ',A)", std::string(x.what()));
    stoppedHere();
  }
  closeChunk(st);
  out.tally = st.tally;
}

bool sweepsMustBeSerial(std::string_view deck) {
  std::size_t at = 0;
  while (at < deck.size()) {
    // Lines end at LF, CR LF or a lone CR, as the card reader reads them.
    const std::size_t end = std::min(deck.find_first_of("\r\n", at), deck.size());
    if (end - at >= 2) {
      const char a = static_cast<char>(deck[at] & ~0x20);
      const char b = static_cast<char>(deck[at + 1] & ~0x20);
      if ((a == 'G' && b == 'F') || (a == 'W' && b == 'G')) return true;
    }
    at = end + 1;
  }
  return false;
}

void runSharedDeck(State& st) {
  const std::string deck(std::istreambuf_iterator<char>(*st.io.deck), {});
  if (sweepsMustBeSerial(deck)) {
    write(st.console(),
          "(' THE DECK READS OR WRITES AN N.G.F. FILE - ITS FREQUENCIES ARE SOLVED ONE AFTER THE OTHER')");
    st.io.deck = std::make_unique<std::istringstream>(deck);
    st.options.jobs = 1;
    st.options.team = nullptr;
    runDeck(st);
    return;
  }

  ThreadTeam threads;
  SweepTeam& team = st.options.team != nullptr ? *st.options.team : threads;
  const std::vector<WorkerOutput> workers = team.run(deck, st.options);

  std::vector<const ChunkLog*> logs;
  std::vector<WorkerEnd> ends;
  bool plotted = false;
  for (const WorkerOutput& w : workers) {
    logs.push_back(&w.log);
    ends.push_back(w.end);
    plotted = plotted || w.end.plotted;
  }
  const MergedRun m = mergeChunks(logs, ends);
  // The counts of the console's end line: every worker steps through every
  // frequency and checks the same geometry, so the first one's are the run's.
  st.tally = workers.front().tally;
  st.somm.reports += m.somm_reports;
  st.listing().put(m.listing);
  st.console().put(m.console);
  if (st.io.errors) st.io.errors->put(m.errors);
  for (const Reports::Delivery& d : m.records) st.reports.deliverToAdded(d);
  if (plotted) {
    openPlotFile(st);
    st.io.plot->put(m.plot);
  }
  if (m.status != 0) throw RunStop{m.status, m.stop_text, m.message, m.card_line, m.card, m.hint};
}

}  // namespace zav
