// The structure under analysis: segments from slot 1 up, patches from slot
// nslots down (patch k in slot nslots + 1 - k).
#pragma once

#include <string>

#include "state/arrays.hpp"

namespace zav {

inline constexpr int kMaxSlots = 30000;  // segment and patch slots

// Record `data`. Lengths are metres during geometry input and in the
// geometry listings, wavelengths while a frequency is solved.
struct Data {
  // Segment: end 1 during input, the centre after the geometry end card.
  // Patch: the centre.
  Arr1<double, kMaxSlots> posx, posy, posz;
  // Segment: x of end 2 during input, the length after the end card.
  // Patch: tan1x, x of the first unit tangent t1.
  Arr1<double, kMaxSlots> seglen;
  // Segment: wire radius. Patch: patarea, the patch area.
  Arr1<double, kMaxSlots> segrad;
  // Segment: y (dirx) and z (diry) of end 2 during input, the x and y
  // direction cosines after the end card. Patch: tan1y, tan1z.
  Arr1<double, kMaxSlots> dirx, diry;
  double wavlen = 0.0;  // wavelength in metres at the current frequency

  // Connection codes of segment ends (segment slots only): 0 free, +i meets
  // segment i in the forward sense, -i in the reversed sense, the segment's
  // own number on a ground plane. An end attached to a patch has code 0 here
  // and the patch number in connpat1/connpat2, so that no segment number can
  // be read as a patch. Read and set them through endJoin and setEndJoin
  // (state/end_join.hpp), which also make the listed and stored codes.
  Arr1<int, kMaxSlots> conn1, conn2;
  Arr1<int, kMaxSlots> connpat1, connpat2;  // patch attached at end 1 / end 2, 0 none
  Arr1<int, kMaxSlots> itag;                // tag of the segment, 0 untagged
  // Patch slots: tan2x, tan2y, tan2z, the second unit tangent t2 = n x t1.
  Arr1<double, kMaxSlots> tan2x, tan2y, tan2z;
  // Segment from the NGF file: its 1-based position in segj.conseg, else 0.
  Arr1<int, kMaxSlots> ngfpos;

  int nslots = kMaxSlots;  // capacity, set at start-up
  int nsegngf = 0;         // segments that came from the NGF file
  int isegnew = 1;         // first segment not from the NGF file
  int nseg = 0;            // total number of segments
  int nsegcell = 0;        // segments in one symmetric cell
  int npatngf = 0;         // patches that came from the NGF file
  int ipatnew = 1;         // first patch not from the NGF file
  int npat = 0;            // total number of patches
  int npatcell = 0;        // patches in one symmetric cell
  int symflag = 0;         // symmetry flag (0 none, -1 rotation, 1/2 planes, +-3, 6)
  int gnd_plane = 0;       // the ground flag of the GE card that ended the section (0: none)

  // Slot of patch k (1-based).
  int patchSlot(int k) const { return nslots + 1 - k; }
  // Patch views of the shared per-slot arrays.
  double& tan1x(int slot) { return seglen[slot]; }
  double& tan1y(int slot) { return dirx[slot]; }
  double& tan1z(int slot) { return diry[slot]; }
  double& patarea(int slot) { return segrad[slot]; }
  double tan1x(int slot) const { return seglen[slot]; }
  double tan1y(int slot) const { return dirx[slot]; }
  double tan1z(int slot) const { return diry[slot]; }
  double patarea(int slot) const { return segrad[slot]; }
};

// Record `angl`.
struct Angl {
  // Segment: z direction cosine after the end card, clamped to [-1, 1].
  // Patch: normsign, +1 or -1; the unit normal is normsign * (t1 x t2).
  Arr1<double, kMaxSlots> dirz;
  double& normsign(int slot) { return dirz[slot]; }
  double normsign(int slot) const { return dirz[slot]; }
};

// Record `ngfnam`: NGF file name, 80 characters, blank-padded.
struct Ngfnam {
  std::string ngfname = std::string("NGF2D.ZAV") + std::string(71, ' ');
};

}  // namespace zav
