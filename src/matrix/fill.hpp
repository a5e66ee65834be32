// The interaction matrix fill.
//
// Unknowns and equations: one per wire segment, two per patch, section by
// section (the basis function of segment i has index
// i + ((i - 1) / nsegcell) * 2 * npatcell). The matrix is stored transposed,
// column-major, 1-based: the coefficient of unknown u in equation e is
// cm[(e - 1) * nrow + (u - 1)]. With symmetric sections only the equations of
// the first section are stored, transformed into the symmetry modes.
#pragma once

#include <complex>
#include <functional>
#include <span>

namespace zav {
struct State;
struct KernelWork;

// Fills the whole matrix, block after block of stored columns as the storage
// plan `matpar` says; nrow is the leading dimension (all unknowns), cm the
// matrix area. With the matrix on files (matcase > 2) each block is written
// to unit 11 as one record. A block holding a value that is not finite stops
// the run. rkhx is the distance from which segments are lumped (copied
// into `rfar`), iexkx 1 for the extended thin-wire kernel (copied into `extk`).
void cmset(State& st, int nrow, std::complex<double>* cm, double rkhx, int iexkx);

// Wire source, wire observation: adds the tangential field at the centres of
// observation segments is1..isf of every part of w.segj (as `trio`(j) left
// it, with `bfseg` holding unknown indices) to the element of unknown bfseg(k)
// and local equation e = i - is1 + 1. itrp: 0 puts it at cm(e, u), 1 at
// cm(u, e), 2 as 1 but unknowns u > nr at cw(u - nr, e); leading dimension
// nr for cm, nw for cw. w is the kernel workspace of the calling thread.
void cmww(const State& st, KernelWork& w, int j, int is1, int isf, std::complex<double>* cm, int nr,
          std::complex<double>* cw, int nw, int itrp);

// One range of stored columns of a block: local columns c1..c2 of the block
// whose first stored column is equation isv + 1 (block width `it`). Zeroes
// the columns, fills their wire equations (with the loads) and their patch
// equations, and applies the symmetry transform to them. Writes only these
// columns of cm and uses only w (with its segj) as scratch, so ranges may
// run side by side, each with its own workspace.
void cmsetColumns(const State& st, KernelWork& w, int nrow, std::complex<double>* cm, int isv, int c1, int c2);

// Stored columns isv + 1 .. isv + it.
struct ColumnRange {
  int isv = 0, it = 0;
};

// Fills the stored column ranges one after the other into cm (leading
// dimension nrow, room for the widest range), each entry as cmset fills it,
// and hands each range to `take` once filled. Returns whether every entry
// was finite; the caller decides the stop (refuseNonFiniteMatrix), so that
// the processes of a team that each fill a share of the matrix stop together.
bool cmsetRanges(State& st, int nrow, std::complex<double>* cm, double rkhx, int iexkx,
                 std::span<const ColumnRange> ranges, const std::function<void(const ColumnRange&)>& take);

// Stops the run: the matrix holds values that are not finite.
void refuseNonFiniteMatrix(State& st);

}  // namespace zav
