// The patch element operations of the interaction matrix fill.
//
// Each patch has two unknowns (its surface current along t1, then along t2)
// and two equations (the tangential magnetic field at its centre along t2,
// then along t1, both times the patch's normal sign). Local numbering as in
// cmww: the local equation counts from 1 at the first observation, the
// local unknowns of source patches j1..j2 are 1, 2 for j1, 3, 4 for j1 + 1,
// and so on; the caller passes the arrays already offset to the right row
// and column. itrp places the elements as described in element_store.hpp.
#pragma once

#include <complex>

namespace zav {

struct State;
struct KernelWork;

// Wire source, patch observation: the magnetic field (hsfld) of source
// segment j, with the basis-function parts in w.segj (trio(j), bfseg as
// unknown indices), along the tangents of the patches of equations ik1..ik2
// (counted from 1 at the first patch equation; equation q belongs to patch
// (q + 1) / 2). Added to cm (itrp 0, 1, or 2 with unknowns beyond nr in cw).
void cmws(const State& st, KernelWork& w, int j, int ik1, int ik2, std::complex<double>* cm, int nr,
          std::complex<double>* cw, int nw, int itrp);

// Patch source, wire observation: the electric field (unere, both ground
// passes) of source patches j1..j2 along observation segments i1..i2. A
// segment ending on a patch sees the joined patch and its three companion
// sub-patches through the junction integral (pcint) on the direct pass, and
// the current flowing from the segment into the patch adds a term to the
// element of the segment's own basis function in cw (row il of the wire
// unknowns, less ncw; leading dimension nrow). itrp 0 puts elements at
// cm(e, u), nonzero at cm(u, e). itrp < 0: only that junction term, for
// the segment i = j1 (in i1..i2, joined to a patch from the NGF file; w.segj
// holding trio(i)), added at cw(i - i1 + 1, bfseg(nbf)).
void cmsw(const State& st, KernelWork& w, int j1, int j2, int i1, int i2, std::complex<double>* cm,
          std::complex<double>* cw, int ncw, int nrow, int itrp);

// Patch source, patch observation: the magnetic field (hintg) of source
// patches j1..j2 along the tangents of the patches of equations im1..im2,
// with the -1/2, +1/2 of the patch's own surface current on the diagonal.
// Stored (not added); itrp 0 at cm(e, u), nonzero at cm(u, e).
void cmss(const State& st, KernelWork& w, int j1, int j2, int im1, int im2, std::complex<double>* cm, int nrow,
          int itrp);

}  // namespace zav
