// A worker's part of the frequency sweeps when several workers share them
// (see run/sweep_share.hpp); a serial run has no share and no chunks.
#pragma once

namespace zav {

class SweepShare;
struct ChunkLog;

// Record of the worker's part of the sweeps.
struct SweepPart {
  SweepShare* share = nullptr;   // null: a serial run, nothing skipped, no chunks
  ChunkLog* log = nullptr;       // where the worker's text is cut into chunks
  long next_body = 0;            // number of the next frequency body of the run, from 0
  bool skipping = false;         // the current frequency body is solved by another worker
  long somm_reports_before = 0;  // Sommerfeld reports counted before the current chunk
};

}  // namespace zav
