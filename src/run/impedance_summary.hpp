// The two summaries of a loop of the solution sequence: the input impedance
// at every frequency of an FR sweep (unnormalized and normalized), and the
// normalized receiving pattern of a plane wave, the current magnitude of one
// segment for every incidence direction relative to its maximum.
#pragma once

#include "state/results.hpp"
#include "state/summary.hpp"

namespace zav {

class Sink;
struct State;

// What the impedance summary lists: the source segment, the normalization,
// the sweep rule (to recompute each row's frequency from the last one) and
// the stored rows.
struct SummaryTable {
  int iseg = 0;           // source segment named in the heading
  double zpnorm = 0.0;    // normalization impedance (ohms)
  int nfrq = 1;           // frequencies of the sweep
  int ifrq = 0;           // stepping rule: 1 multiplicative, else additive
  double delfrq = 0.0;    // step (MHz) or factor
  double freq_mhz = 0.0;  // the last frequency of the sweep
  Summary rows;
};

// Stores zinput of netcx as row mhz of the impedance summary (rows beyond
// the 50th are dropped); unless iped is 2 (a fixed normalization), zpnorm
// becomes the largest magnitude stored so far. Called after each network
// solution while iped != 0.
void storeImpedance(State& st);

// The impedance summary after the last frequency of a sweep (iped != 0),
// handed to the reports: the source segment and zpnorm, then one row per
// frequency, at most 50, the frequencies recomputed from the last one by the
// rule of the sweep. The closing blank lines are the solution sequence's.
void impedanceSummary(State& st);
SummaryTable summaryTable(const State& st);
// The record of a summary table: each row's frequency and normalized values.
ImpedanceSummaryRecord summaryRecord(const SummaryTable& t);
// The listing of a summary table (the listing report's lines).
void writeImpedanceSummary(Sink& out, const SummaryTable& t);

// The normalized receiving pattern after the last incidence direction
// (iptflg >= 2): the stored magnitudes rcvmag(1..n) of seq, n = nthi * nphi
// (at most 200), divided by their largest value, in dB and as ratios at the
// incidence angles, handed to the reports; theta varying fastest from thetis and phi
// from phiss. Walks xpr1 and xpr2 over the angles and leaves them at the
// first direction.
void receivingPattern(State& st);

}  // namespace zav
