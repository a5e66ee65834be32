// What the end of a segment is joined to, and the connection codes that the
// segment table lists and the NGF file stores.
//
// In record `data` the codes conn1/conn2 name segments only: 0 a free end,
// +i (forward sense) or -i (reversed sense) segment i, the segment's own
// number an end on the ground plane. An end attached to patch p has code 0
// and p in connpat1/connpat2. So every segment number up to the slot
// capacity means a segment, and no code can be read as a patch. Everything
// that reads or sets the connection of an end goes through endJoin and
// setEndJoin; the codes of the listing and of the NGF file, which fold the
// patch into the code, are made and read only here.
#pragma once

namespace zav {

struct Data;

struct EndJoin {
  int code = 0;   // segment link: 0 free (or on a patch), +-i segment i, own number ground
  int patch = 0;  // patch attached, 0 none

  bool onPatch() const { return patch != 0; }
  bool free() const { return code == 0 && patch == 0; }
  bool onGround(int seg) const { return patch == 0 && code == seg; }
  // The segment at the other side of the junction (|code|), 0 when the end
  // is free, on the ground plane or on a patch.
  int neighbour(int seg) const {
    if (patch != 0 || code == seg) return 0;
    return code < 0 ? -code : code;
  }
};

inline EndJoin segmentJoin(int code) { return {code, 0}; }
inline EndJoin patchJoin(int p) { return {0, p}; }

// End `end` (1 or 2) of segment seg.
EndJoin endJoin(const Data& d, int seg, int end);
void setEndJoin(Data& d, int seg, int end, EndJoin j);

// The patch that segment seg ends on and the end that touches it; end 2
// wins when both ends are on patches. Patch 0 (end 0) for none.
struct PatchEnd {
  int patch = 0;
  int end = 0;
};
PatchEnd patchEnd(const Data& d, int seg);

// The listed code (segment table, plot file): the segment link, or
// 10000 + p for patch p. Above 10000 segments such a code can equal a
// segment number; the JSON segment table, made from the EndJoin, tells the
// two apart.
inline constexpr int kListedPatchOffset = 10000;

inline int listedCode(EndJoin j) { return j.patch != 0 ? kListedPatchOffset + j.patch : j.code; }

// The code of the NGF file: the listed code for structures of up to 10000
// segments. Above that patch p is stored as nslots + p, beyond every
// segment number, so that the file reads back unambiguously; the segment
// count in its first record tells the reader which offset applies.
int storedPatchOffset(int nseg);
int storedCode(EndJoin j, int nseg);
EndJoin joinFromStoredCode(int code, int nseg);

}  // namespace zav
