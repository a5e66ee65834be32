/*
 * Decides whether a process team or this process holds the matrix.
 */
#include "solve/distributed.hpp"

#include "state/state.hpp"

namespace zav {

// Nothing is cached: a nonzero icasx hides even a given team.
MatrixTeam* matrixTeam(const State& st) { return st.matpar.icasx == 0 ? st.options.matrix_team : nullptr; }

}  // namespace zav
