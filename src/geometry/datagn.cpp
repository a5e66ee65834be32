#include "geometry/datagn.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "geometry/capacity.hpp"
#include "geometry/connectivity.hpp"
#include "geometry/patches.hpp"
#include "geometry/transform.hpp"
#include "geometry/wires.hpp"
#include "input/cards.hpp"
#include "listing/stop.hpp"
#include "ngf/ngf_file.hpp"
#include "report/plot_records.hpp"
#include "state/end_join.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

using Pt = Corner;

// What the geometry section carries from one card to the next.
struct GeometryInput {
  int nwire = 0;                        // wires listed so far (GW, GA, GH)
  bool isct = false;                    // a patch card may be continued by SC cards
  bool iphd = false;                    // the header has been printed
  int npsav = 0, mpsav = 0, ipsav = 0;  // symmetry as read from an NGF file
  Pt c1, c2, c3, c4;                    // corners of the last patch card
};

[[noreturn]] void cardError(State& st) { stopAtCard(st.listing(), "(25H GEOMETRY DATA CARD ERROR)"); }
[[noreturn]] void patchError(State& st) { stopWith(st.listing(), "(17H PATCH DATA ERROR)"); }

// Hands a line of the structure table to the reports as its card is read.
void publishLine(State& st, const GeometryLine& line) {
  st.reports.publish(&Report::geometryCard, GeometryCardRecord{line, sectionBeingRead(st.tally)});
}

void callPatch(State& st, int nx, int ny, const Pt& c1, const Pt& c2, const Pt& c3, const Pt& c4) {
  patch(st, nx, ny, c1.x, c1.y, c1.z, c2.x, c2.y, c2.z, c3.x, c3.y, c3.z, c4.x, c4.y, c4.z);
}

// The last segment number a card of ns segments will take, as listed.
int lastSegment(const Data& d, int ns) {
  const long long last = static_cast<long long>(d.nseg) + ns;
  return last > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(last);
}

// F7 + 0.5 truncated towards zero, as the tag of the first segment to move.
// A value beyond the integer range names no tag of any segment.
int roundedTag(double f) {
  const double t = std::trunc(f + 0.5);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

// GF: the structure of an NGF file; only as the first geometry card.
void cardGF(State& st, const GeometryCard& c, GeometryInput& in) {
  Data& d = st.data;
  if (d.nseg + d.npat != 0) {
    stopWith(st.listing(), "(44H ERROR - GF MUST BE FIRST GEOMETRY DATA CARD)");
  }
  gfil(st, c.i1);
  in.npsav = d.nsegcell;
  in.mpsav = d.npatcell;
  in.ipsav = d.symflag;
}

// SC after SP or SC: a chain continuation, the new patch starting at the
// last side of the previous one.
void cardSC(State& st, const GeometryCard& c, GeometryInput& in) {
  if (!in.isct || c.i1 != 0 || (c.i2 != 1 && c.i2 != 3)) patchError(st);
  const int ny = c.i2 + 1;
  const Pt n1 = in.c4;
  const Pt n2 = in.c3;
  in.c1 = n1;
  in.c2 = n2;
  in.c3 = {c.f1, c.f2, c.f3};
  in.c4 = ny == 4 ? Pt{c.f4, c.f5, c.f6} : parallelCorner(in.c1, in.c2, in.c3);
  publishLine(st, PatchLine{st.data.npat + 1, patchLetter(ny), in.c1, in.c2});
  publishLine(st, PatchCornersLine{in.c3, in.c4});
  callPatch(st, 0, ny, in.c1, in.c2, in.c3, in.c4);
}

// GW: a straight wire; radius 0 takes the taper of the GC card after it.
void cardGW(State& st, const GeometryCard& c, GeometryInput& in) {
  Data& d = st.data;
  in.nwire += 1;
  publishLine(
      st,
      WireLine{in.nwire, {c.f1, c.f2, c.f3}, {c.f4, c.f5, c.f6}, c.f7, c.i2, d.nseg + 1, lastSegment(d, c.i2), c.i1});
  double rad = c.f7;
  double lenratio = 1.0;
  double radratio = 1.0;
  if (rad == 0.0) {
    const GeometryCard gc = readgm(st);
    if (gc.mnemonic != "GC") cardError(st);
    publishLine(st, TaperLine{gc.f1, gc.f2, gc.f3});
    if (gc.f2 == 0.0 || gc.f3 == 0.0) cardError(st);
    lenratio = gc.f1;
    rad = gc.f2;
    // The exponent 1/(ns - 1) is a single-precision quotient.
    const float e = 1.0f / (static_cast<float>(c.i2) - 1.0f);
    radratio = std::pow(gc.f3 / gc.f2, static_cast<double>(e));
  }
  wire(st, c.f1, c.f2, c.f3, c.f4, c.f5, c.f6, rad, lenratio, radratio, c.i2, c.i1);
}

// GX: reflection in the coordinate planes the digits of I2 name.
void cardGX(State& st, const GeometryCard& c) {
  int ix = c.i2 / 100;
  int iy = (c.i2 / 10) % 10;
  int iz = c.i2 % 10;
  ix = ix != 0 ? 1 : 0;
  iy = iy != 0 ? 1 : 0;
  iz = iz != 0 ? 1 : 0;
  publishLine(st, ReflectionLine{ix != 0, iy != 0, iz != 0, c.i1});
  reflc(st, ix, iy, iz, c.i1, c.i2);
}

// GR: I2 copies rotated about the z axis.
void cardGR(State& st, const GeometryCard& c) {
  publishLine(st, RotationLine{c.i2, c.i1});
  reflc(st, -1, 0, 0, c.i1, c.i2);
}

// GS: the segments and patches of this section scaled by F1.
void cardGS(State& st, const GeometryCard& c) {
  Data& d = st.data;
  const double f = c.f1;
  for (int i = d.isegnew; i <= d.nseg; ++i) {
    d.posx[i] = d.posx[i] * f;
    d.posy[i] = d.posy[i] * f;
    d.posz[i] = d.posz[i] * f;
    d.seglen[i] = d.seglen[i] * f;
    d.dirx[i] = d.dirx[i] * f;
    d.diry[i] = d.diry[i] * f;
    d.segrad[i] = d.segrad[i] * f;
  }
  for (int j = d.ipatnew; j <= d.npat; ++j) {
    const int s = d.patchSlot(j);
    d.posx[s] = d.posx[s] * f;
    d.posy[s] = d.posy[s] * f;
    d.posz[s] = d.posz[s] * f;
    d.patarea(s) = d.patarea(s) * (f * f);
  }
  publishLine(st, ScalingLine{f});
}

// SP: one patch; every shape but the arbitrary one takes its corners 3 and
// 4 from the SC card after it.
void cardSP(State& st, const GeometryCard& c, GeometryInput& in) {
  if (c.i1 != 0) patchError(st);
  // Every code above 4 is the triangle; 5 stands for them all, so that
  // I2 + 1 cannot overflow.
  const int ny = c.i2 >= 4 ? 5 : c.i2 + 1;
  publishLine(st, PatchLine{st.data.npat + 1, patchLetter(ny), {c.f1, c.f2, c.f3}, {c.f4, c.f5, c.f6}});
  in.c1 = {c.f1, c.f2, c.f3};
  in.c2 = {c.f4, c.f5, c.f6};
  if (ny <= 1) {
    patch(st, 0, 1, c.f1, c.f2, c.f3, c.f4 * kDegToRad, c.f5 * kDegToRad, c.f6, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    return;
  }
  const GeometryCard sc = readgm(st);
  in.c3 = {sc.f1, sc.f2, sc.f3};
  in.c4 = ny == 2 ? parallelCorner(in.c1, in.c2, in.c3) : Pt{sc.f4, sc.f5, sc.f6};
  publishLine(st, PatchCornersLine{in.c3, in.c4});
  if (sc.mnemonic != "SC") patchError(st);
  callPatch(st, 0, ny, in.c1, in.c2, in.c3, in.c4);
  in.isct = ny == 2 || ny == 4;
}

// SM: a rectangular surface of I1 by I2 patches, corner 3 from the SC card.
void cardSM(State& st, const GeometryCard& c, GeometryInput& in) {
  publishLine(st, SurfaceLine{st.data.npat + 1, {c.f1, c.f2, c.f3}, {c.f4, c.f5, c.f6}, c.i1, c.i2});
  if (c.i1 <= 0 || c.i2 <= 0) patchError(st);
  in.c1 = {c.f1, c.f2, c.f3};
  in.c2 = {c.f4, c.f5, c.f6};
  const GeometryCard sc = readgm(st);
  in.c3 = {sc.f1, sc.f2, sc.f3};
  in.c4 = parallelCorner(in.c1, in.c2, in.c3);
  publishLine(st, PatchCornersLine{in.c3, in.c4});
  if (sc.mnemonic != "SC") patchError(st);
  callPatch(st, c.i1, c.i2, in.c1, in.c2, in.c3, in.c4);
}

// GM: the structure (from the segment of tag F7 on) rotated and moved,
// with I2 copies.
void cardGM(State& st, const GeometryCard& c) {
  publishLine(st, MoveLine{c.i1, c.i2, c.f1, c.f2, c.f3, c.f4, c.f5, c.f6, c.f7});
  const double rox = c.f1 * kDegToRad;
  const double roy = c.f2 * kDegToRad;
  const double roz = c.f3 * kDegToRad;
  const int its = roundedTag(c.f7);
  move(st, rox, roy, roz, c.f4, c.f5, c.f6, its, c.i2, c.i1);
}

// GA: a wire arc in the x-z plane.
void cardGA(State& st, const GeometryCard& c, GeometryInput& in) {
  in.nwire += 1;
  publishLine(st, ArcLine{in.nwire, c.f1, c.f2, c.f3, c.f4, c.i2, st.data.nseg + 1, lastSegment(st.data, c.i2), c.i1});
  arc(st, c.i1, c.i2, c.f1, c.f2, c.f3, c.f4);
}

// GH: a helix or spiral.
void cardGH(State& st, const GeometryCard& c, GeometryInput& in) {
  in.nwire += 1;
  publishLine(st, HelixLine{c.f1, c.f2, in.nwire, c.f3, c.f4, c.f5, c.f6, c.f7, c.i2, st.data.nseg + 1,
                            lastSegment(st.data, c.i2), c.i1});
  double yrad1 = c.f4;
  double yrad2 = c.f6;
  helix(st, c.f1, c.f2, c.f3, yrad1, c.f5, yrad2, c.f7, c.i2, c.i1);
}

// A mnemonic no geometry card has: the message and the card as read.
[[noreturn]] void unknownCard(State& st, const GeometryCard& c) {
  std::string m = c.mnemonic;
  m.resize(2, ' ');
  stopAtCard(st.listing(), "(25H GEOMETRY DATA CARD ERROR/1X,A2,I3,I5,7F10.5)", m, c.i1, c.i2, c.f1, c.f2, c.f3, c.f4,
             c.f5, c.f6, c.f7);
}

// The connection of a section that began with GF: the structure counted as
// one cell while it is connected, the symmetry of the file restored after.
void connectSection(State& st, int iflg, const GeometryInput& in) {
  Data& d = st.data;
  const bool fromNgf = d.nsegngf + d.npatngf != 0;
  if (fromNgf) {
    d.nsegcell = d.nseg;
    d.npatcell = d.npat;
    d.symflag = 0;
  }
  conect(st, iflg);
  if (fromNgf) {
    d.nsegcell = in.npsav;
    d.npatcell = in.mpsav;
    d.symflag = in.ipsav;
  }
}

// The orientation angles of a segment in degrees: elevation and azimuth.
struct Orientation {
  double alpha, beta;
};

// Segment i from its two ends to its centre, length and direction cosines
// (the z cosine clamped into [-1, 1]); returns its orientation angles.
Orientation toCentreForm(State& st, int i) {
  Data& d = st.data;
  const double x1 = d.posx[i], y1 = d.posy[i], z1 = d.posz[i];
  const double x2 = d.seglen[i], y2 = d.dirx[i], z2 = d.diry[i];
  const double xd = x2 - x1;
  const double yd = y2 - y1;
  const double zd = z2 - z1;
  d.posx[i] = (x1 + x2) * 0.5;
  d.posy[i] = (y1 + y2) * 0.5;
  d.posz[i] = (z1 + z2) * 0.5;
  const double q = xd * xd + yd * yd + zd * zd;
  const double r = std::sqrt(q);
  const double len = (r + q / r) * 0.5;  // one Newton step on the square root
  d.seglen[i] = len;
  d.dirx[i] = xd / len;
  d.diry[i] = yd / len;
  double cz = zd / len;
  if (cz > 1.0) cz = 1.0;
  if (cz < -1.0) cz = -1.0;
  st.angl.dirz[i] = cz;
  return {std::asin(cz) * kRadToDeg, atgn2(yd, xd) * kRadToDeg};
}

// The segment table's rows, each segment converted to centre form as it is
// taken; a segment of no length or radius stops the run after its row.
void segmentRows(State& st, SegmentationRecord& r) {
  Data& d = st.data;
  for (int i = 1; i <= d.nseg; ++i) {
    const auto [alpha, beta] = toCentreForm(st, i);
    const double len = d.seglen[i];
    const EndJoin end1 = endJoin(d, i, 1), end2 = endJoin(d, i, 2);
    r.segments.push_back({i, d.itag[i], d.posx[i], d.posy[i], d.posz[i], len, alpha, beta, d.segrad[i],
                          listedCode(end1), listedCode(end2), end1, end2});
    // A length that is not a number (from a degenerate generator card) is
    // refused like a zero length.
    if (!(len > 1.0e-20) || d.segrad[i] <= 0.0) {
      st.reports.publish(&Report::segmentation, r);
      stopWith(st.listing(), "(19H SEGMENT DATA ERROR)");
    }
  }
}

// The patch table's rows: centre, unit normal, area and the two unit tangents.
void patchRows(const State& st, SegmentationRecord& r) {
  const Data& d = st.data;
  for (int j = 1; j <= d.npat; ++j) {
    const int s = d.patchSlot(j);
    const double t1x = d.tan1x(s), t1y = d.tan1y(s), t1z = d.tan1z(s);
    const double t2x = d.tan2x[s], t2y = d.tan2y[s], t2z = d.tan2z[s];
    const double sg = st.angl.normsign(s);
    const double xnv = sg * (t1y * t2z - t1z * t2y);
    const double ynv = sg * (t1z * t2x - t1x * t2z);
    const double znv = sg * (t1x * t2y - t1y * t2x);
    r.patches.push_back(
        {j, d.posx[s], d.posy[s], d.posz[s], xnv, ynv, znv, d.patarea(s), t1x, t1y, t1z, t2x, t2y, t2z});
  }
}

// GE: the end of the section: connection, conversion of every segment to
// centre, length and direction, and the segment and patch tables.
void cardGE(State& st, const GeometryCard& c, const GeometryInput& in) {
  if (c.i2 != 0) {
    st.plot.plot_kind = 1;
    st.plot.plot_opt1 = 1;
    // A user who asks for the segment table on the plot file gets it: the
    // file is opened here when no PL card has opened it yet (in the first
    // geometry section of a run it cannot have been). It then stays open,
    // and a later PL card keeps it and appends to it rather than replacing
    // it, so the segment records come first in the file.
    openPlotFile(st);
  }
  connectSection(st, c.i1, in);
  checkSlots(st, 0);
  SegmentationRecord r;
  r.structure = sectionBeingRead(st.tally);
  segmentRows(st, r);
  patchRows(st, r);
  r.complete = true;
  st.reports.publish(&Report::segmentation, r);
}

// The counts of a new geometry section: nothing read yet.
void startSection(Data& d) {
  d.symflag = 0;
  d.nseg = d.nsegcell = 0;
  d.npat = d.npatcell = 0;
  d.nsegngf = 0;
  d.isegnew = 1;
  d.npatngf = 0;
  d.ipatnew = 1;
}

}  // namespace

void datagn(State& st) {
  startSection(st.data);
  GeometryInput in;
  for (;;) {
    const GeometryCard c = readgm(st);
    const std::string& gm = c.mnemonic;
    checkSlots(st, 0);
    if (gm == "GF") {
      cardGF(st, c, in);
      continue;
    }
    if (!in.iphd) {
      publishLine(st, StructureHeadingLine{});
      in.iphd = true;
    }
    if (gm == "SC") {
      cardSC(st, c, in);
      continue;
    }
    in.isct = false;
    if (gm == "GW") {
      cardGW(st, c, in);
    } else if (gm == "GX") {
      cardGX(st, c);
    } else if (gm == "GR") {
      cardGR(st, c);
    } else if (gm == "GS") {
      cardGS(st, c);
    } else if (gm == "SP") {
      cardSP(st, c, in);
    } else if (gm == "SM") {
      cardSM(st, c, in);
    } else if (gm == "GE") {
      cardGE(st, c, in);
      return;
    } else if (gm == "GM") {
      cardGM(st, c);
    } else if (gm == "GA") {
      cardGA(st, c, in);
    } else if (gm == "GH") {
      cardGH(st, c, in);
    } else {
      unknownCard(st, c);
    }
  }
}

}  // namespace zav
