/*
 * Finds a segment by scanning tags in ascending number order, ending the run when none fits.
 */
#include "geometry/tags.hpp"

#include "listing/stop.hpp"
#include "state/state.hpp"

namespace zav {

int isegno(State& st, int tag, int m) {
  if (m <= 0) {
    stopWith(st.listing(),
             "(4X,91HCHECK DATA, PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS MUST "
             "NOT BE ZERO)");
  }
  if (tag == 0) return m;
  int count = 0;
  for (int i = 1; i <= st.data.nseg; ++i) {
    // Only matching tags are counted: tags 5, 7, 5 with m = 2 give segment 3.
    if (st.data.itag[i] == tag && ++count == m) return i;
  }
  stopWith(st.listing(), "(///,10X,26HNO SEGMENT HAS AN ITAG OF ,I5)", tag);
}

}  // namespace zav
