/*
 * Reads and sets the connection of a segment end in the segment data, and folds a patch number
 * into one stored code and back.
 */
#include "state/end_join.hpp"

#include "state/structure.hpp"

namespace zav {

EndJoin endJoin(const Data& d, int seg, int end) {
  // Every `end` other than 1 is taken as end 2, here and in setEndJoin.
  if (end == 1) return {d.conn1[seg], d.connpat1[seg]};
  return {d.conn2[seg], d.connpat2[seg]};
}

void setEndJoin(Data& d, int seg, int end, EndJoin j) {
  (end == 1 ? d.conn1[seg] : d.conn2[seg]) = j.code;
  (end == 1 ? d.connpat1[seg] : d.connpat2[seg]) = j.patch;
}

PatchEnd patchEnd(const Data& d, int seg) {
  for (const int e : {2, 1}) {
    const EndJoin j = endJoin(d, seg, e);
    if (j.onPatch()) return {j.patch, e};
  }
  return {};
}

int storedPatchOffset(int nseg) { return nseg <= kListedPatchOffset ? kListedPatchOffset : kMaxSlots; }

int storedCode(EndJoin j, int nseg) { return j.patch != 0 ? storedPatchOffset(nseg) + j.patch : j.code; }

EndJoin joinFromStoredCode(int code, int nseg) {
  const int offset = storedPatchOffset(nseg);
  // Strictly above: with nseg = 10000, code 10000 is still segment 10000 and 10003 is patch 3;
  // negative (reversed) links fall through.
  if (code > offset) return patchJoin(code - offset);
  return segmentJoin(code);
}

}  // namespace zav
