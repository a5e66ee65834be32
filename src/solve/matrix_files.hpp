// The matrix files on units 11 to 16: sequential files of records of complex
// entries, rewound, read, written and backspaced record by record, and the
// block records the fill, the blocked factorization and the solves exchange
// through them (blckot, blckin).
//
// A unit's file is created on first use in the scratch directory (--scratch,
// else TMPDIR, else /tmp), private to the user (mode 0600), without a name
// (O_TMPFILE; where the file system cannot do that, the name is removed the
// moment the file is made): nothing is left behind when the run ends, whether
// normally, by an error stop, a fault or a signal. A write or read the
// system refuses (full disk, file-size limit, I/O error) stops the run with a
// message naming the file and the cause.
#pragma once

#include <complex>

namespace zav {

struct State;

// Positions unit u at its first record.
void rewindUnit(State& st, int unit);

// Moves unit u back over the record before its position; nothing at its
// first record.
void backspaceUnit(State& st, int unit);

// Writes a[0 .. count-1] as one record at the position of unit u; the file
// then ends after this record.
void writeRecord(State& st, int unit, const std::complex<double>* a, long count);

// Reads the record at the position of unit u into a[0 .. count-1] and moves
// past it (a record longer than count entries has its first count entries
// read). Returns false, reading nothing, when the unit is at its end.
bool readRecord(State& st, int unit, std::complex<double>* a, long count);

// Writes entries (i1+1)/2 .. (i2+1)/2 of a (entries counted from 1, the
// bounds in halves of a complex entry) as one record on unit u.
void blckot(State& st, const std::complex<double>* a, int unit, long i1, long i2);

// Reads nblks records from unit u, each into entries (i1+1)/2 .. (i2+1)/2 of
// a. At the end of the file writes the "EOF ON UNIT" line with the unit,
// nblks and neof (the number that identifies the call) and stops the run.
void blckin(State& st, std::complex<double>* a, int unit, long i1, long i2, int nblks, int neof);

}  // namespace zav
