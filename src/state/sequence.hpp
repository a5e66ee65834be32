// Run-driver state of the solution sequence: the frequency loop, the
// geometry copies in metres, the incidence-direction loop, the pivots of the
// factored matrix and the receiving-pattern store.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "state/arrays.hpp"
#include "state/structure.hpp"

namespace zav {

inline constexpr int kMaxEquations = 2 * kMaxSlots;  // unknowns: one per segment, two per patch
inline constexpr int kMaxRcvPattern = 200;           // stored receiving-pattern values

// Record of the solution sequence (frequency and incidence-direction loops).
struct Sequence {
  int mhz = 1;         // number of the current frequency, 1..nfrq
  double fmhz1 = 0.0;  // first frequency of the sweep (MHz)
  double fr = 0.0;     // frequency (MHz) / 299.8: metres times fr are wavelengths

  // Copies in metres, taken once per structure and never rescaled: segment
  // slots 1..nseg hold posx, posy, posz, seglen, segrad; patch slots
  // nslots..nslots-npat+1 hold posx, posy, posz and the area (in bitemp).
  Arr1<double, kMaxSlots> xtemp, ytemp, ztemp, sitemp, bitemp;
  int ifrtimw = 0;  // 1 once the segment copies are taken (cleared at NX)
  int ifrtimp = 0;  // 1 once the patch copies are taken (cleared at NX)

  // The symmetry the geometry built (nsegcell, npatcell, symflag as the end
  // card left them), kept at the structure's first storage plan (symsaved,
  // cleared at NX). The cells of the solution are chosen from them for each
  // environment; plan_npeq is the unknowns per cell of the plan in force.
  int symsaved = 0;
  int built_nsegcell = 0, built_npatcell = 0, built_symflag = 0;
  int plan_npeq = 0;

  std::complex<double> epsc{1.0, 0.0};  // complex relative dielectric constant of the ground

  // Incidence directions of a plane wave: theta index, phi index and the
  // running number of the direction.
  int nthic = 1, nphic = 1, inc = 1;

  // Plane-wave directions solved ahead as one block: the excitations and
  // the structure solutions of dir_count directions from number dir_first,
  // vector q at q * dir_len (entry 0 unused). Dropped at every matrix step.
  std::vector<std::complex<double>> dir_excit, dir_solved;
  int dir_first = 0, dir_count = 0;
  std::size_t dir_len = 0;

  // First entries (counted from 1) of the matrix area's parts handed to the
  // solution: the B, C and D sections of a structure extended from an NGF
  // file and the work block of A^-1 B; all 1 without an NGF file.
  int ib11 = 1, ic11 = 1, id11 = 1, ix11 = 1;

  // Interchange record of the factorization (the file storage cases), one
  // entry per equation.
  Arr1<int, kMaxEquations> ix;

  // Receiving pattern: the current magnitude (A) of the selected segment
  // for incidence direction inc = 1..200, and isave, the segment stored last.
  Arr1<double, kMaxRcvPattern> rcvmag;
  int isave = 0;
};

}  // namespace zav
