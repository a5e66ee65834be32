// cmngf: the matrix sections that the new wires and patches of a structure
// extended from an NGF file add to the saved, factored matrix.
//
// Old unknowns and equations 1..neq are those of the file. New unknowns,
// numbered locally 1..neq2: the new segments, two per new patch, one per
// touched NGF segment (the amplitude of its basis function as the new
// connections make it; segj.conseg), two per touched NGF patch
// (segj.conpat). New equations are numbered alike. The equation of a touched
// NGF element sets its old amplitude(s) to zero.
#pragma once

#include <complex>

namespace zav {

struct State;

// Fills B (cb, leading dimension nb: old equation, new unknown), C (cc,
// leading dimension nc = neq: old unknown, new equation) and D (cd, leading
// dimension nd = neq2: new unknown, new equation) in the storage of the
// block plan of matpar: B by blocks of old equations, C and D by blocks of
// new equations. Except in core (icasx 1) each block is also written as one
// record, B to unit 14, C to 15 and D to 12, the units left rewound. rkhx and
// iexkx as for cmset.
void cmngf(State& st, std::complex<double>* cb, std::complex<double>* cc, std::complex<double>* cd, int nb, int nc,
           int nd, double rkhx, int iexkx);

}  // namespace zav
