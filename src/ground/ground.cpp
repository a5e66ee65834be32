/*
 * Binds the run's ground records into one view and hands its Sommerfeld correction to the
 * interpolation code.
 */
#include "ground/ground.hpp"

#include "ground/interpolation.hpp"
#include "state/state.hpp"

namespace zav {

void Ground::addSommerfeldCorrection(KernelWork& w, Diagnostics& diag, double xi, double yi, double zi,
                                     double ai) const {
  sommerfeldCorrection(gnd_, grid_, near_, gwav_, w, diag, xi, yi, zi, ai);
}

// The view keeps references into st, so st must outlive it.
Ground groundOf(const State& st) { return Ground(st.gnd, st.ggrid, st.neargrid, st.gwav); }

}  // namespace zav
