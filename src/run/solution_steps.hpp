// The solution steps a caller can run one by one on a State whose geometry
// section has been read: the structure in wavelengths at a frequency, the
// matrix fill, its factorization and solutions. They fill the State and
// return what they measured; none writes a listing line (an error stops the
// run through the one stop mechanism). The driver (execute) runs them in the
// order of the solution sequence and lists what they return.
#pragma once

#include <optional>
#include <span>

#include "ngf/ngf_solve.hpp"
#include "state/numbers.hpp"
#include "state/progress.hpp"
#include "state/results.hpp"

namespace zav {

struct State;

// The frequency a structure has been scaled to.
struct FrequencyScale {
  double freq_mhz = 0.0;  // frequency, MHz
  double wavlen = 0.0;    // wavelength, metres
};

// Keeps the structure's geometry in metres in record seq (once per
// structure: segments and patches separately), the copies every frequency
// scales from.
void keepGeometryInMetres(State& st);

// The structure in wavelengths at freqMhz, from the copies in metres; sets
// seq.fr and data.wavlen and counts the frequency in the tally. A frequency
// of zero or below stops the run.
FrequencyScale scaleToFrequency(State& st, double freqMhz);

// Fills the interaction matrix of the present frequency into the matrix
// area, under the storage plan in force: the whole matrix, or with an NGF
// file in use the sections of the new unknowns. Returns processor seconds.
double fillMatrix(State& st);

// Factors the matrix fillMatrix left (the pivots in save.pivots). Returns
// processor seconds.
double factorMatrix(State& st);

// The matrix step: fill, then factorization, and their processor seconds.
// Nothing to do (nullopt) when an NGF file in use has no new unknowns: its
// factors stand.
std::optional<MatrixTimingRecord> fillAndFactor(State& st);

// Tells the run's progress function (RunOptions::progress) the step at the
// present frequency; when it answers false the run stops (a RunStop with
// kCancelledMessage, nothing listed).
void tellProgress(State& st, Progress::Step step);

// The solver of the structure's currents over the factored matrix area (the
// system, then the current coefficients), as the excitations use it.
PartitionedSolve structureSolver(State& st);

// Solves the factored system for one right-hand side b (entries 0 to
// neq + neq2 - 1) in place, without the current coefficients.
void solveMatrix(State& st, std::span<cx> b);

}  // namespace zav
