/*
 * Compares a frequency or a pair of ground constants with fixed inclusive limits and ends the run
 * through stopWith at the first value outside, listing that value with its bounds.
 */
#include "run/physical_bounds.hpp"

#include <string>

#include "listing/stop.hpp"
#include "state/state.hpp"

namespace zav {

void refuseFrequencyOutOfRange(State& st, const char* from, double mhz) {
  // A NaN is not above zero, so it returns here as 0 does.
  if (!(mhz > 0.0) || (mhz >= kLowestMhz && mhz <= kHighestMhz)) return;
  stopWith(st.listing(), "(///,10X,'ERROR - ',A,': FREQUENCY=',1P,E12.5,' MHZ IS OUTSIDE',E12.5,' TO',E12.5,' MHZ')",
           std::string(from), mhz, kLowestMhz, kHighestMhz);
}

void refuseGroundOutOfRange(State& st, double epsr, double sig) {
  // The negated range test also refuses a NaN, which fails both comparisons.
  if (!(epsr >= kLowestEpsr && epsr <= kHighestEpsr)) {
    stopWith(st.listing(),
             "(///,10X,'ERROR - GN CARD: RELATIVE DIELECTRIC CONST.=',1P,E12.5,' IS OUTSIDE',E12.5,' TO',E12.5)", epsr,
             kLowestEpsr, kHighestEpsr);
  }
  // Both signs are legal: -5 passes, -2E12 stops.
  if (!(sig >= -kHighestConductivity && sig <= kHighestConductivity)) {
    stopWith(st.listing(),
             "(///,10X,'ERROR - GN CARD: CONDUCTIVITY=',1P,E12.5,' MHOS/METER IS ABOVE',E12.5,' IN MAGNITUDE')", sig,
             kHighestConductivity);
  }
}

}  // namespace zav
