#include "run/shared_sweeps.hpp"

#include <algorithm>
#include <climits>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "listing/plot_records.hpp"
#include "listing/stop.hpp"
#include "listing/writer.hpp"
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

// One worker: its State, the chunks of its text, how its run ended.
struct Worker {
  std::unique_ptr<State> st = std::make_unique<State>();
  ChunkLog log;
  WorkerEnd end;
};

// Runs the deck in worker w. An error stop or a fault inside a frequency
// body the worker solved is told to the share, so that the others stop
// working past it.
void runWorker(Worker& w, SweepShare& share, const std::string& deck, const RunOptions& options) {
  State& st = *w.st;
  st.options = options;
  st.sweep.share = &share;
  st.sweep.log = &w.log;
  st.io.deck = std::make_unique<std::istringstream>(deck);
  st.io.listing = std::make_unique<ChunkSink>(w.log, &Chunk::listing);
  st.io.console = std::make_unique<ChunkSink>(w.log, &Chunk::console);
  st.io.errors = std::make_unique<StringSink>();
  st.io.open_plot = [&w](OpenFiles&, std::string&) {
    w.end.plotted = true;
    return std::unique_ptr<Sink>(std::make_unique<ChunkSink>(w.log, &Chunk::plot));
  };
  auto stoppedHere = [&w, &share] {
    const Chunk& c = w.log.current();
    if (c.kind == Chunk::Kind::frequency && c.solved) share.stoppedAt(c.body);
  };
  try {
    startRun(st);
    runDeck(st);
  } catch (const SweepAbandoned&) {
    // Another worker stopped earlier: what this one would list is never used.
  } catch (const RunStop& stop) {
    w.end.status = stop.status;
    w.end.stop_text = stop.stopText;
    stoppedHere();
  } catch (const std::exception& x) {
    w.end.status = 1;
    write(st.listing(), "(///,10X,'PROGRAM FAULT - RUN ENDED: ',A)", std::string(x.what()));
    stoppedHere();
  }
}

}  // namespace

bool sweepsMustBeSerial(std::string_view deck) {
  std::size_t at = 0;
  while (at < deck.size()) {
    const std::size_t end = std::min(deck.find('\n', at), deck.size());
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
    RunOptions serial = st.options;
    serial.jobs = 1;
    st.options = serial;
    runDeck(st);
    return;
  }

  const int n = st.options.jobs;
  ClaimTable table;
  std::vector<Worker> workers(static_cast<std::size_t>(n));
  std::vector<std::unique_ptr<ThreadShare>> shares;
  for (int w = 0; w < n; ++w) shares.push_back(std::make_unique<ThreadShare>(table, w));
  {
    std::vector<std::jthread> threads;
    for (int w = 0; w < n; ++w) {
      threads.emplace_back([&, w] {
        runWorker(workers[static_cast<std::size_t>(w)], *shares[static_cast<std::size_t>(w)], deck, st.options);
      });
    }
  }

  std::vector<const ChunkLog*> logs;
  std::vector<WorkerEnd> ends;
  bool plotted = false;
  for (const Worker& w : workers) {
    logs.push_back(&w.log);
    ends.push_back(w.end);
    plotted = plotted || w.end.plotted;
  }
  const MergedRun m = mergeChunks(logs, ends);
  st.listing().put(m.listing);
  st.console().put(m.console);
  if (plotted) {
    openPlotFile(st);
    st.io.plot->put(m.plot);
  }
  if (m.status != 0) throw RunStop{m.status, m.stop_text};
}

}  // namespace zav
