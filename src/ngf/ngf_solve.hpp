// The partitioned solution of a structure extended from an NGF file.
//
// With the old structure's factored matrix A from the file, the new wires
// and patches add the sections B (old equations x new unknowns), C (new
// equations x old unknowns) and D (new x new) of
//   A x_old + B x_new = e_old,   C x_old + D x_new = e_new.
// The factorization forms A^-1 B and the Schur complement S = D - C A^-1 B
// and factors S; a solve then needs A's factors and those of S only.
//
// Storage cases icasx of the new sections: 1 all in the matrix area after
// the old matrix; 2 all in the area from its start (the old matrix is on
// files), each section also on its file; 3 blocks on files, S in core;
// 4 blocks on files and S factored out of core. Areas are entry numbers of
// the matrix area, counted from 1.
#pragma once

#include <complex>
#include <span>

#include "solve/network.hpp"

namespace zav {

struct State;
struct Matpar;

// The block plan of the new sections (icasx and the block counts of
// matpar) for neq old and neq2 new unknowns in a matrix area of iresrv
// entries, of which the old matrix takes imat; returns the first entries of
// the B, C and D areas and of the work block that receives A^-1 B. Lists the
// number of new unknowns and, for the file cases, the plan. Stops the run
// when not even one row or column of the new sections fits.
void fbngf(State& st, int neq, int neq2, int iresrv, int& ib, int& ic, int& id, int& ibx);

// Entries of the matrix area, counted from its start, that the old matrix
// and the new sections of the plan in mp take at the most at one time (ib,
// ic, id, ibx as fbngf set them).
long ngfAreaEntries(const Matpar& mp, int neq, int neq2, int ib, int ic, int id, int ibx);

// Regroups B from its blocks of old equations on unit 14 (records of the
// block's rows by all nx new unknowns) into blocks of columns on unit 16
// (records of all nb old equations by the block's columns): b receives one
// block of columns, bx one block of rows at a time.
void reblk(State& st, std::complex<double>* b, std::complex<double>* bx, int nb, int nx);

// The partitioned factorization: A^-1 B into bx, S = D - C A^-1 B and its
// LU factors (pivots from ip(neq + 1); ix(neq + 1 ..) the interchanges when
// S is factored out of core). np, nso, mp, mpo: segments and patches of one
// symmetric section and of the whole old structure. In the file cases the
// sections come from their files and the results go to them (A^-1 B on unit
// 14, S on unit 11), the areas serving as work space. Does nothing when neq2
// is 0.
void facgf(State& st, const std::complex<double>* a, std::complex<double>* b, std::complex<double>* c,
           std::complex<double>* d, std::complex<double>* bx, int* ip, int* ix, int np, int nso, int mp, int mpo,
           int neq, int neq2);

// Solves for one excitation: xy(1..neq + neq2) (xy[0] is entry 1) holds the
// excitation in the structure's order (segments 1..nst, then two entries per
// patch, then the entries of touched NGF elements) and receives the
// solution in the same order, a touched NGF segment reporting the amplitude
// of its new basis function. With neq2 = 0 the ordinary symmetric solve of
// the whole structure (nst segments, mpt patches). In the file cases the
// blocks of C, S and A^-1 B are read from their files into the areas b and
// c.
void solgf(State& st, const std::complex<double>* a, std::complex<double>* b, std::complex<double>* c,
           const std::complex<double>* d, std::complex<double>* xy, const int* ip, int np, int nso, int nst, int mp,
           int mpo, int mpt, int neq, int neq2);

// The structure solve of every run handed to netwk: solgf over the parts of
// the matrix area (all at its start without an NGF file), then cabc.
class PartitionedSolve final : public StructureSolve {
 public:
  PartitionedSolve(const std::complex<double>* a, std::complex<double>* b, std::complex<double>* c,
                   const std::complex<double>* d, const int* ip)
      : a_(a), b_(b), c_(c), d_(d), ip_(ip) {}
  void operator()(State& st, std::span<std::complex<double>> v) override;
  void many(State& st, std::span<std::complex<double>> vs, int count, std::size_t stride) override;
  void convert(State& st, std::span<std::complex<double>> v) override;
  // The solve of many without the conversion: without new unknowns all
  // vectors go through solves at once.
  void solveOnly(State& st, std::span<std::complex<double>> vs, int count, std::size_t stride);

 private:
  const std::complex<double>* a_;
  std::complex<double>*b_, *c_;
  const std::complex<double>* d_;
  const int* ip_;
};

}  // namespace zav
