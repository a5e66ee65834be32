// The numerical Green's function (NGF) file: a solved structure with its
// factored interaction matrix, saved by one run (WG) and read back by a later
// one (GF) that adds wires and patches to it.
//
// The file is a sequence of binary records, each its payload framed by the
// payload's byte count as a 32-bit little-endian integer before and after
// it. Payload items: 32-bit little-endian integers, 64-bit IEEE reals,
// complex values as two reals (real part first), characters as raw bytes.
// Records in order: 1 counts, frequency, ground, load and comment counts;
// 2-6 segments (wavelengths); 7 segment loads; 8-12 patches in slot order;
// 13 the storage plan; 14 the Sommerfeld grid; 15 the symmetry transform;
// 16 pivots and comments; then the factored matrix.
#pragma once

#include <string>

namespace zav {

struct State;

// The NGF file name of record ngfnam without its trailing blanks.
std::string ngfFileName(const State& st);

// Writes the NGF file for the structure and factored matrix held now
// (geometry in wavelengths), then lists the file line. The file is written
// under a temporary name in the same folder and renamed over the target
// only once every record is written and flushed, so a failed write never
// leaves a partial file under the target name nor destroys an older one; a
// failed write stops the run with a message naming the file and the cause.
void gfout(State& st);

// Reads the NGF file into the structure (input form: end points, metres),
// the frequency, ground, loads, comments, storage plan, symmetry transform,
// pivots and the factored matrix, then lists the summary box and, when iprt
// is not 0, the table of segment ends. A file that is missing, short,
// truncated, foreign or inconsistent stops the run with a message naming the
// record and what was expected; nothing of the State is changed before the
// whole file but its matrix has been read and checked.
void gfil(State& st, int iprt);

}  // namespace zav
