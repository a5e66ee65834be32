#include "geometry/capacity.hpp"

#include "listing/stop.hpp"
#include "state/state.hpp"

namespace zav {

void checkSlots(State& st, long long added) {
  const Data& d = st.data;
  // 64-bit sum: copy counts of a transformation card can exceed the 32-bit range.
  const long long total = static_cast<long long>(d.nseg) + d.npat + added;
  if (total > d.nslots) {
    stopWith(st.listing(), "(69H NUMBER OF WIRE SEGMENTS AND SURFACE PATCHES EXCEEDS DIMENSION LIMIT.)");
  }
  if (st.limits.max_elements > 0 && total > st.limits.max_elements) throw LimitReached{};
}

}  // namespace zav
