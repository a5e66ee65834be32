// The listing lines of the geometry section.
#include <variant>
#include <vector>

#include "listing/writer.hpp"
#include "report/listing_report.hpp"
#include "state/streams.hpp"

namespace zav {

namespace {

// The second layout places the column titles by counted blanks over the fields of the WireLine
// layout below, so a change of width in one needs the same change in the other.
void listCardLine(Sink& out, const StructureHeadingLine&) {
  write(out,
        "(////,33X,35H- - - STRUCTURE SPECIFI"
        "CATION - - -,//,37X,28HCOORDINATES MUST BE INPUT "
        "IN,/,37X,29HMETERS OR BE SCALED TO METERS,/,37X,31HBEFORE STRUCTURE INPUT IS ENDED,//)");
  write(out,
        "(2X,4HWIRE,79X,6HNO. OF,4X,5HFIRST,2X,4HLAST,5X,3HTAG,/,2X,3HNO.,8X,2HX1,9X,2HY1,9X,"
        "2HZ1,10X,2HX2,9X,2HY2,9X,2HZ2,6X,6HRADIUS,3X,4HSEG.,5X,4HSEG.,3X,4HSEG.,5X,3HNO.)");
}

void listCardLine(Sink& out, const WireLine& w) {
  write(out, "(1X,I5,3F11.5,1X,4F11.5,2X,I5,4X,I5,1X,I5,3X,I5)", w.wire, w.end1.x, w.end1.y, w.end1.z, w.end2.x,
        w.end2.y, w.end2.z, w.radius, w.segments, w.first, w.last, w.tag);
}

// The text speaks of the wire above, so this line has to come directly after the WireLine it
// belongs to.
void listCardLine(Sink& out, const TaperLine& t) {
  write(out,
        "(9X,43HABOVE WIRE IS TAPERED.  SEG. LENGTH RATIO =,F9.5,/,33X,11HRADIUS FROM,F9.5,"
        "3H TO,F9.5)",
        t.length_ratio, t.radius1, t.radius2);
}

// Text and blanks fill 73 columns, so the wire radius stands in columns 74 to 84 just as in a
// WireLine, and the segment numbers and tag after it fall under the same titles.
void listCardLine(Sink& out, const ArcLine& a) {
  write(out,
        "(1X,I5,2X,12HARC RADIUS =,F9.5,2X,4HFROM,F8.3,3H TO,F8.3,8H DEGREES,11X,F11.5,2X,I5,4X,"
        "I5,1X,I5,3X,I5)",
        a.wire, a.arc_radius, a.angle1, a.angle2, a.radius, a.segments, a.first, a.last, a.tag);
}

// Takes two lines: the slash after the second F8.3 ends the line of spacing and length, and the
// wire number, radii and segment range follow on the next.
void listCardLine(Sink& out, const HelixLine& h) {
  write(out,
        "(5X,'HELIX STRUCTURE-   AXIAL SPACING BETWEEN TURNS =',F8.3,' TOTAL AXIAL LENGTH =',"
        "F8.3/1X,I5,2X,'RADIUS OF HELIX =',4(2X,   F8.3),7X,F11.5,I8,4X,I5,1X,I5,3X,I5)",
        h.spacing, h.length, h.wire, h.radius_x1, h.radius_y1, h.radius_x2, h.radius_y2, h.radius, h.segments, h.first,
        h.last, h.tag);
}

// The shape letter takes one column, which the first coordinate gives up (F10.5 instead of F11.5),
// so the coordinates still end where those of a wire do.
void listCardLine(Sink& out, const PatchLine& p) {
  write(out, "(1X,I5,A1,F10.5,2F11.5,1X,3F11.5)", p.patch, p.shape, p.c1.x, p.c1.y, p.c1.z, p.c2.x, p.c2.y, p.c2.z);
}

// Six blanks stand in for the patch number and letter, which puts corners 3 and 4 right under
// corners 1 and 2 of the PatchLine before.
void listCardLine(Sink& out, const PatchCornersLine& p) {
  write(out, "(6X,3F11.5,1X,3F11.5)", p.c3.x, p.c3.y, p.c3.z, p.c4.x, p.c4.y, p.c4.z);
}

void listCardLine(Sink& out, const SurfaceLine& s) {
  write(out, "(1X,I5,A1,F10.5,2F11.5,1X,3F11.5,5X,9HSURFACE -,I4,3H BY,I3,8H PATCHES)", s.patch, "R", s.c1.x, s.c1.y,
        s.c1.z, s.c2.x, s.c2.y, s.c2.z, s.nx, s.ny);
}

// An axis that is not reflected leaves a blank in its place, so the line keeps its width: x and z
// alone give "X", a blank and "Z".
void listCardLine(Sink& out, const ReflectionLine& r) {
  write(out, "(6X,34HSTRUCTURE REFLECTED ALONG THE AXES,3(1X,A1),22H.  TAGS INCREMENTED BY,I5)", r.x ? "X" : " ",
        r.y ? "Y" : " ", r.z ? "Z" : " ", r.tag_increment);
}

void listCardLine(Sink& out, const RotationLine& r) {
  write(out, "(6X,30HSTRUCTURE ROTATED ABOUT Z-AXIS,I3,30H TIMES.  LABELS INCREMENTED BY,I5)", r.copies,
        r.tag_increment);
}

void listCardLine(Sink& out, const ScalingLine& s) { write(out, "(6X,26HSTRUCTURE SCALED BY FACTOR,F10.5)", s.factor); }

// The seven F10.5 fields cover the three rotations, the three shifts and first_tag, so the tag is
// listed with decimals too.
void listCardLine(Sink& out, const MoveLine& m) {
  write(out, "(6X,49HTHE STRUCTURE HAS BEEN MOVED, MOVE DATA CARD IS -/6X,I3,I5,7F10.5)", m.tag_increment, m.copies,
        m.rot_x, m.rot_y, m.rot_z, m.dx, m.dy, m.dz, m.first_tag);
}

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
  // A single cell means no symmetry, so no line about it follows; neither does one when symflag is
  // 0.
  if (r.cells == 1) return;
  if (r.symflag > 0) {
    // Each plane doubles the cells, so 2, 4 and 8 cells mean 1, 2 and 3 planes. Halving gives the
    // first two, but would give 4 for 8 cells, hence the special case.
    write(out, "(14H STRUCTURE HAS,I2,19H PLANES OF SYMMETRY,/)", r.cells == 8 ? 3 : r.cells / 2);
  } else if (r.symflag < 0) {
    write(out, "(14H STRUCTURE HAS,I4,25H FOLD ROTATIONAL SYMMETRY,/)", r.cells);
  }
}

void listJunctions(Sink& out, const ConnectionRecord& r) {
  write(out,
        "(//,9X,27H- MULTIPLE WIRE JUNCTIONS -,/,1X,8HJUNCTION,4X,36HSEGMENTS  (- FOR END 1, + FOR "
        "END 2))");
  // When the ends outnumber the first line's 20 fields, the layout goes on with its last group,
  // indented by 11: 45 ends take lines of 20, 20 and 5.
  for (const Junction& j : r.junctions) write(out, "(1X,I5,5X,20I5,/,(11X,20I5))", j.number, j.ends);
  // NONE is stated when the junctions were really walked and none was found; without the walk the
  // heading stands alone.
  if (r.junctions_walked && r.junctions.empty()) write(out, "(2X,4HNONE)");
}

}  // namespace

void listConnection(Sink& out, const ConnectionRecord& r) {
  // A negative value gives the first line alone; a positive one adds that currents are
  // interpolated to the image where wires touch ground.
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

void listHelix(Sink& out, const HelixRecord& r) {
  if (r.spiral) {
    write(out, "(5X,'THE CONE ANGLE OF THE SPIRAL IS',F10.4)", r.cone);
  } else {
    write(out, "(5X,'THE PITCH ANGLE IS',F10.4/5X,'THE LENGTH OF WIRE/TURN IS',F10.4)", r.pitch, r.wire_per_turn);
  }
}

void listGeometryCard(Sink& out, const GeometryCardRecord& r) {
  std::visit([&out](const auto& line) { listCardLine(out, line); }, r.line);
}

void listSegmentation(Sink& out, const SegmentationRecord& r) {
  // An empty table is left out together with its heading, so a structure of wires alone shows no
  // patch section.
  if (!r.segments.empty()) listSegmentTable(out, r.segments);
  if (!r.patches.empty()) listPatchTable(out, r.patches);
}

void ListingReport::geometryCard(const GeometryCardRecord& r) { listGeometryCard(*io_.listing, r); }
void ListingReport::segmentation(const SegmentationRecord& r) { listSegmentation(*io_.listing, r); }
void ListingReport::connection(const ConnectionRecord& r) { listConnection(*io_.listing, r); }
void ListingReport::helix(const HelixRecord& r) { listHelix(*io_.listing, r); }

}  // namespace zav
