// The two summaries of a loop of the solution sequence: the input impedance
// at every frequency of an FR sweep (unnormalized and normalized), and the
// normalized receiving pattern of a plane wave, the current magnitude of one
// segment for every incidence direction relative to its maximum.
#pragma once

namespace zav {

struct State;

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

// The normalized receiving pattern after the last incidence direction
// (iptflg >= 2): the stored magnitudes rcvmag(1..n) of seq, n = nthi * nphi
// (at most 200), divided by their largest value, in dB and as ratios at the
// incidence angles, handed to the reports; theta varying fastest from thetis and phi
// from phiss. Walks xpr1 and xpr2 over the angles and leaves them at the
// first direction.
void receivingPattern(State& st);

}  // namespace zav
