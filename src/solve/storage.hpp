// The storage plan of the interaction matrix.
#pragma once

namespace zav {

struct State;

// Plans the storage of a matrix of nrow stored columns of ncol entries in a
// matrix area of iresrv entries of which irngf are reserved (record matpar),
// writes the plan's listing lines and, with symmetry (nrow < ncol), builds
// the symmetry transform. A matrix that does not fit in core stops the run
// (fileStorageStop) once its plan is written.
void fblock(State& st, int nrow, int ncol, int iresrv, int irngf, int symflag);

// Stops the run for a matrix that needs the file storage cases 3 to 5.
[[noreturn]] void fileStorageStop(State& st, int nrow, int ncol);

}  // namespace zav
