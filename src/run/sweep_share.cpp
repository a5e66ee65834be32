#include "run/sweep_share.hpp"

#include <algorithm>

#include "state/state.hpp"

namespace zav {

Chunk& ChunkLog::current() {
  if (chunks.empty()) chunks.emplace_back();
  return chunks.back();
}

void ChunkLog::open(Chunk c) { chunks.push_back(std::move(c)); }

namespace {

bool shared(const State& st) { return st.sweep.share != nullptr && st.ctl.nfrq > 1; }

// Opens the next chunk; the one it ends keeps the Sommerfeld reports
// counted while it was written.
void openChunk(State& st, Chunk c) {
  closeChunk(st);
  st.sweep.log->open(std::move(c));
}

// The segment of coupling entry k as the coupling step finds it, or 0 when
// it finds none (that step then stops the run with its message).
int couplingSegment(const State& st, int k) {
  const int tag = st.yparm.cp_tag[k], m = st.yparm.cp_seg[k];
  if (tag == 0 || m <= 0) return m;
  int count = 0;
  for (int i = 1; i <= st.data.nseg; ++i) {
    if (st.data.itag[i] == tag && ++count == m) return i;
  }
  return 0;
}

// True when the solution of this frequency body records something that the
// bodies after it use, so that a worker which left it to another would go
// on from a different state than the serial run:
//   - the last frequency of the sweep (later cards compute at it);
//   - a coupling set waiting for the entry of the present source, which the
//     serial run records at the first frequency it solves, the sweep's
//     first;
//   - a transmission line of length 0, whose length the serial run measures
//     at the first frequency it solves (in wavelengths, then back in
//     metres: the last digits depend on that frequency).
bool recordsForLaterBodies(const State& st) {
  if (st.seq.mhz == st.ctl.nfrq) return true;
  const Yparm& y = st.yparm;
  const Vsorc& vs = st.vsorc;
  if (y.cp_index < y.cp_count && vs.naf == 1 && vs.ncsd == 0) {
    const int next = couplingSegment(st, y.cp_index + 1);
    if (next == 0 || vs.afseg[1] == next) return true;
  }
  const Netcx& n = st.netcx;
  for (int j = 1; j <= n.nnet; ++j) {
    if (n.nettype[j] >= 2 && !(n.netprm2[j] > 0.0)) return true;
  }
  return false;
}

}  // namespace

void beginFrequency(State& st) {
  SweepPart& w = st.sweep;
  if (!shared(st)) return;
  const long body = w.next_body++;
  if (w.share->abandoned(body)) throw SweepAbandoned{};
  // A body whose solution later bodies build on is solved by every worker:
  // each goes on from the state of the serial run.
  const bool solved = recordsForLaterBodies(st) || w.share->claim(body);
  Chunk c;
  c.kind = Chunk::Kind::frequency;
  c.body = body;
  c.mhz = st.seq.mhz;
  c.solved = solved;
  openChunk(st, std::move(c));
  w.skipping = !solved;
}

bool skipsFrequency(const State& st) { return shared(st) && st.sweep.skipping; }

void beginSummary(State& st) {
  if (!shared(st)) return;
  Chunk c;
  c.kind = Chunk::Kind::summary;
  c.table = summaryTable(st);
  c.iped = st.ctl.iped;
  openChunk(st, std::move(c));
}

void endChunk(State& st) {
  if (!shared(st)) return;
  st.sweep.skipping = false;
  openChunk(st, Chunk{});
}

void closeChunk(State& st) {
  SweepPart& w = st.sweep;
  if (w.log == nullptr) return;
  w.log->current().somm_reports = st.somm.reports - w.somm_reports_before;
  w.somm_reports_before = st.somm.reports;
}

namespace {

// The worker whose chunk `i` is listed: for a frequency body, the first that
// solved it; otherwise the first worker (the text is the same in all). -1
// when no worker wrote chunk i.
int sourceOf(const std::vector<const ChunkLog*>& logs, std::size_t i) {
  for (std::size_t w = 0; w < logs.size(); ++w) {
    if (logs[w]->chunks.size() <= i) continue;
    const Chunk& c = logs[w]->chunks[i];
    if (c.kind != Chunk::Kind::frequency || c.solved) return static_cast<int>(w);
  }
  return -1;
}

// The impedance summary at chunk `i`, from the rows of the workers that
// solved the frequency bodies just before it.
SummaryTable mergedSummary(const std::vector<const ChunkLog*>& logs, std::size_t i) {
  SummaryTable t = logs[0]->chunks[i].table;
  const int iped = logs[0]->chunks[i].iped;
  for (std::size_t j = i; j-- > 0;) {
    const Chunk& body = logs[0]->chunks[j];
    if (body.kind == Chunk::Kind::common) continue;  // the text between two bodies
    if (body.kind != Chunk::Kind::frequency) break;
    const int w = sourceOf(logs, j);
    const SummaryTable& own = logs[static_cast<std::size_t>(w)]->chunks[i].table;
    const int m = body.mhz;
    if (m <= kMaxSummaryRows) {
      t.rows.zsum_re[m] = own.rows.zsum_re[m];
      t.rows.zsum_im[m] = own.rows.zsum_im[m];
      t.rows.zsum_mag[m] = own.rows.zsum_mag[m];
      t.rows.zsum_ph[m] = own.rows.zsum_ph[m];
    }
    if (m == 1) break;
  }
  // Every worker keeps the running maximum of the rows it stored, over this
  // sweep and the earlier ones: the serial maximum is the largest of them.
  if (iped != 2) {
    for (const ChunkLog* log : logs) {
      if (log->chunks.size() > i) t.zpnorm = std::max(t.zpnorm, log->chunks[i].table.zpnorm);
    }
  }
  return t;
}

}  // namespace

MergedRun mergeChunks(const std::vector<const ChunkLog*>& logs, const std::vector<WorkerEnd>& ends) {
  MergedRun m;
  for (std::size_t i = 0;; ++i) {
    const int w = sourceOf(logs, i);
    if (w < 0) break;
    const ChunkLog& log = *logs[static_cast<std::size_t>(w)];
    const Chunk& c = log.chunks[i];
    if (c.kind == Chunk::Kind::summary) {
      StringSink s;
      writeImpedanceSummary(s, mergedSummary(logs, i));
      m.listing += s.text();
    } else {
      m.listing += c.listing;
    }
    m.console += c.console;
    m.errors += c.errors;
    m.somm_reports += c.somm_reports;
    m.plot += c.plot;
    m.records.insert(m.records.end(), c.records.begin(), c.records.end());
    // The source ended inside this chunk: so does the run.
    if (i + 1 == log.chunks.size()) {
      m.status = ends[static_cast<std::size_t>(w)].status;
      m.stop_text = ends[static_cast<std::size_t>(w)].stop_text;
      m.message = ends[static_cast<std::size_t>(w)].message;
      m.card_line = ends[static_cast<std::size_t>(w)].card_line;
      m.card = ends[static_cast<std::size_t>(w)].card;
      m.hint = ends[static_cast<std::size_t>(w)].hint;
      break;
    }
  }
  return m;
}

}  // namespace zav
