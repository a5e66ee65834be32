// The listing lines of the geometry section.
#include <vector>

#include "listing/writer.hpp"
#include "report/listing_report.hpp"
#include "state/streams.hpp"

namespace zav {

namespace {

void listSegmentTable(Sink& out, const std::vector<SegmentRow>& rows) {
  write(out,
        "(////33X,33H- - - - SEGMENTATION DATA - - - -,//,40X,21HCOORDINATES IN METERS,//,25X,"
        "50HI+ AND I- INDICATE THE SEGMENTS BEFORE AND AFTER I,//)");
  write(out,
        "(2X,4HSEG.,3X,26HCOORDINATES OF SEG. CENTER,5X,4HSEG.,5X,18HORIENTATION ANGLES,4X,"
        "4HWIRE,4X,15HCONNECTION DATA,3X,3HTAG,/,2X,3HNO.,7X,1HX,9X,1HY,9X,1HZ,7X,6HLENGTH,5X,"
        "5HALPHA,5X,4HBETA,6X,6HRADIUS,4X,2HI-,3X,1HI,4X,2HI+,4X,3HNO.)");
  for (const SegmentRow& s : rows) {
    write(out, "(1X,I5,4F10.5,1X,3F10.5,1X,3I5,2X,I5)", s.seg, s.x, s.y, s.z, s.length, s.alpha, s.beta, s.radius,
          s.before, s.seg, s.after, s.tag);
  }
}

void listPatchTable(Sink& out, const std::vector<PatchRow>& rows) {
  write(out,
        "(////,44X,30H- - - SURFACE PATCH DATA - - -,//,49X,21HCOORDINATES IN METERS,//,1X,"
        "5HPATCH,5X,22HCOORD. OF PATCH CENTER,7X,18HUNIT NORMAL VECTOR,6X,5HPATCH,12X,34HCOMPONENTS "
        "OF UNIT TANGENT VECTORS,/,2X,3HNO.,6X,1HX,9X,1HY,9X,1HZ,9X,1HX,7X,1HY,7X,1HZ,7X,4HAREA,7X,"
        "2HX1,6X,2HY1,6X,2HZ1,7X,2HX2,6X,2HY2,6X,2HZ2)");
  for (const PatchRow& p : rows) {
    write(out, "(1X,I4,3F10.5,1X,3F8.4,F10.5,1X,3F8.4,1X,3F8.4)", p.patch, p.x, p.y, p.z, p.nx, p.ny, p.nz, p.area,
          p.t1x, p.t1y, p.t1z, p.t2x, p.t2y, p.t2z);
  }
}

void listTotals(Sink& out, const ConnectionRecord& r) {
  write(out,
        "(/,3X,20HTOTAL SEGMENTS USED=,I5,5X,12HNO. SEG. IN ,17HA SYMMETRIC CELL=,I5,5X,"
        "14HSYMMETRY FLAG=,I3)",
        r.nseg, r.nsegcell, r.symflag);
  if (r.npat > 0) {
    write(out, "(3X,19HTOTAL PATCHES USED=,I5,6X,32HNO. PATCHES IN A SYMMETRIC CELL=,I5)", r.npat, r.npatcell);
  }
  if (r.cells == 1) return;
  if (r.symflag > 0) {
    write(out, "(14H STRUCTURE HAS,I2,19H PLANES OF SYMMETRY,/)", r.cells == 8 ? 3 : r.cells / 2);
  } else if (r.symflag < 0) {
    write(out, "(14H STRUCTURE HAS,I4,25H FOLD ROTATIONAL SYMMETRY,/)", r.cells);
  }
}

void listJunctions(Sink& out, const ConnectionRecord& r) {
  write(out,
        "(//,9X,27H- MULTIPLE WIRE JUNCTIONS -,/,1X,8HJUNCTION,4X,36HSEGMENTS  (- FOR END 1, + FOR "
        "END 2))");
  for (const Junction& j : r.junctions) write(out, "(1X,I5,5X,20I5,/,(11X,20I5))", j.number, j.ends);
  if (r.junctions_walked && r.junctions.empty()) write(out, "(2X,4HNONE)");
}

}  // namespace

void listConnection(Sink& out, const ConnectionRecord& r) {
  if (r.ground != 0) {
    write(out, "(/,3X,23HGROUND PLANE SPECIFIED.)");
    if (r.ground > 0) {
      write(out,
            "(/,3X,46HWHERE WIRE ENDS TOUCH GROUND, CURRENT WILL BE ,38HINTERPOLATED TO IMAGE IN "
            "GROUND PLANE.,/)");
    }
  }
  if (r.counted) listTotals(out, r);
  if (r.junction_table) listJunctions(out, r);
}

void listSegmentation(Sink& out, const SegmentationRecord& r) {
  if (!r.segments.empty()) listSegmentTable(out, r.segments);
  if (!r.patches.empty()) listPatchTable(out, r.patches);
}

void ListingReport::segmentation(const SegmentationRecord& r) { listSegmentation(*io_.listing, r); }
void ListingReport::connection(const ConnectionRecord& r) { listConnection(*io_.listing, r); }

}  // namespace zav
