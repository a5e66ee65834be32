// The linear system of a run as a caller sees it (the Python package's
// impedance_matrix): the interaction matrix of each frequency before it is
// factored, the right-hand side of each excitation before it is solved, and
// the map from the solved amplitudes to the listed currents. Observing
// changes nothing in the run.
#pragma once

#include <span>
#include <vector>

#include "state/numbers.hpp"

namespace zav {

// One term of the map from the solved amplitudes to the listed currents:
// current[row] += value * amplitude[column] (rows and columns from 0). Rows
// 0..nseg-1 are the segment-centre currents (amperes), then three rows per
// patch, its x, y and z surface current (amperes per metre); the columns
// are the unknowns.
struct CurrentMapEntry {
  int row = 0, column = 0;
  double value = 0.0;
};

// The interaction matrix of one frequency, filled and not yet factored.
struct SystemMatrix {
  double freq_mhz = 0.0;
  // The unknowns: one per segment (1..nseg, the amplitude of the basis
  // function centred on it), then two per patch (its surface current along
  // the tangents t1 and t2).
  int nseg = 0, npat = 0;
  int unknowns = 0;
  // Held whole in memory (one section, no NGF file, no matrix files); when
  // false, z and current_map are empty.
  bool whole = false;
  // unknowns x unknowns by rows: z[e * unknowns + u] is the coefficient of
  // unknown u in equation e.
  std::span<const cx> z;
  std::vector<CurrentMapEntry> current_map;
};

// Receives the system of a run (RunOptions::system), in the order of the run.
class SystemObserver {
 public:
  virtual ~SystemObserver() = default;
  virtual void matrix(const SystemMatrix& m) = 0;
  // The right-hand side of one excitation (incidence direction `excitation`
  // of a plane-wave loop, else 1), entries 0..unknowns-1, before it is
  // solved. Slope-discontinuity sources (EX type 5) add their own source
  // current when the currents are formed, beyond the current map.
  virtual void excitation(double freq_mhz, int excitation, std::span<const cx> e) = 0;
};

}  // namespace zav
