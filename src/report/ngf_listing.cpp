// The listing of the NGF files: the summary box and segment table of a file
// read, the line of a file written, the storage plan of the new unknowns.
#include <cstddef>
#include <string>
#include <vector>

#include "listing/writer.hpp"
#include "report/listing_report.hpp"
#include "state/streams.hpp"

namespace zav {

namespace {

// Each star row is 50 + 34 = 84 characters wide after five blanks. The count, matrix, frequency
// and ground rows pad to the same width (2 + 80 + 2 for an empty one), so a changed field width
// needs its blank count adjusted to keep the right edge aligned.
void starLines(Sink& out) {
  for (int i = 0; i < 2; ++i) {
    write(out, "(5X,50H**************************************************, 34H**********************************)");
  }
}

void groundLines(Sink& out, const NgfFileRecord& r) {
  // Ground 0 adds no row, and ground 1 returns before the constants. Ground 2 and any other value
  // differ only in the method row and share the constants below.
  if (r.ground == 0) return;
  if (r.ground == 1) {
    write(out, "(5X,17H** PERFECT GROUND,65X,2H**)");
    return;
  }
  if (r.ground == 2) {
    write(out, "(5X,55H** FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION,27X,2H**)");
  } else {
    write(out, "(5X,38H** FINITE GROUND.  SOMMERFELD SOLUTION,44X,2H**)");
  }
  // The 1P scale factor stays in force to the end of the format, so the conductivity prints with
  // one digit before the point too: 13 appears as 1.30000E+01.
  write(
      out,
      "(5X,44H** GROUND PARAMETERS - DIELECTRIC CONSTANT =,1P,    E12.5,26X,2H**,/,5X,2H**,21X,14HCONDUCTIVITY =,E12.5,8H MHOS/M.,  25X,2H**)",
      r.eps, r.sig);
}

// A comment line in the box, as four-character items.
void commentLine(Sink& out, const std::string& line) {
  std::vector<std::string> items;
  // Testing k + 4 against the size keeps the unsigned arithmetic from wrapping on lines under four
  // characters. A shorter tail makes no item: 78 characters give the 19 items of a full row and
  // leave out the last two.
  for (std::size_t k = 0; k + 4 <= line.size(); k += 4) items.push_back(line.substr(k, 4));
  write(out, "(5X,3H** ,19A4,3H **)", items);
}

void summaryBox(Sink& out, const NgfFileRecord& r) {
  write(out, "(////)");
  starLines(out);
  write(out, "(5X,2H**,80X,2H**)");
  write(out,
        "(5X,29H** NUMERICAL GREEN'S FUNCTION,53X,2H**,/,5X,17H** NO. SEGMENTS =,I4,10X,13HNO. PATCHES =,I4,34X,2H**)",
        r.segments, r.patches);
  if (r.sections > 1) write(out, "(5X,27H** NO. SYMMETRIC SECTIONS =,I4,51X,2H**)", r.sections);
  write(out, "(5X,34H** N.G.F. MATRIX -  CORE STORAGE =,I7,23H COMPLEX NUMBERS,  CASE,I2,16X,2H**)", r.core_storage,
        r.matcase);
  // The matrix size gets its own row only for cases above 2; the core storage row above is written
  // for every case.
  if (r.matcase > 2) write(out, "(5X,2H**,19X,13HMATRIX SIZE =,I7,16H COMPLEX NUMBERS,25X,2H**)", r.matrix_size);
  write(out, "(5X,14H** FREQUENCY =,1P,E12.5,5H MHZ.,51X,2H**)", r.freq_mhz);
  groundLines(out, r);
  write(out, "(5X,2H**,80X,2H**)");
  for (const std::string& line : r.comments) commentLine(out, line);
  write(out, "(5X,2H**,80X,2H**)");
  starLines(out);
  write(out, "(////)");
}

void segmentTable(Sink& out, const NgfFileRecord& r) {
  write(
      out,
      "(39X,31HNUMERICAL GREEN'S FUNCTION DATA,/,41X,27HCOORDINATES OF SEGMENT ENDS,/,51X,8H(METERS),/,5X,4HSEG.,11X,19H- - - END ONE - - -,26X,19H- - - END TWO - - -,/,6X,3HNO.,6X,1HX,14X,1HY,14X,1HZ,14X,1HX,14X,1HY,14X,1HZ)");
  // Rows are numbered from 1 by their position in segment_ends, so the vector must be in segment
  // order.
  int i = 0;
  for (const NgfSegmentEnds& e : r.segment_ends) {
    write(out, "(1X,I7,1P,6E15.6)", ++i, e.x1, e.y1, e.z1, e.x2, e.y2, e.z2);
  }
}

}  // namespace

void listNgfFile(Sink& out, const NgfFileRecord& r) {
  summaryBox(out, r);
  if (r.segment_table) segmentTable(out, r);
}

void listNgfSaved(Sink& out, const NgfSavedRecord& r) {
  write(
      out,
      "(///,44H ****NUMERICAL GREEN'S FUNCTION FILE ON TAPE,I3,5H ****,/,5X,16HMATRIX STORAGE -,I7,16H COMPLEX NUMBERS,///)",
      r.unit, r.core_storage);
}

void listNgfPlan(Sink& out, const NgfPlanRecord& r) {
  write(out, "(//,35H N.G.F. - NUMBER OF NEW UNKNOWNS IS,I4)", r.new_unknowns);
  // The count of unknowns is already written here; ICASX 1 ends the listing before the block
  // figures.
  if (r.icasx == 1) return;
  write(out, "(48H FILE STORAGE FOR NEW MATRIX SECTIONS -  ICASX =,I2)", r.icasx);
  write(out, "(19H B FILLED BY ROWS -,15X,12HNO. BLOCKS =,I3,3X,16HROWS PER BLOCK =,I3,3X,20HROWS IN LAST BLOCK =,I3)",
        r.nblkbx, r.rowsbx, r.rowslbx);
  write(
      out,
      "(32H B BY COLUMNS, C AND D BY ROWS -,2X,12HNO. BLOCKS =,I3,4X,15HR/C PER BLOCK =,I3,4X,19HR/C IN LAST BLOCK =,I3)",
      r.nblkbl, r.rcblkbl, r.rclastbl);
}

// The checksum note goes to the error stream, so the listing is the same with or without it, and
// it is skipped when that stream is null. The listing pointer is dereferenced untested and must be
// set before the call.
void ListingReport::ngfFile(const NgfFileRecord& r) {
  listNgfFile(*io_.listing, r);
  if (!r.checksum && io_.errors) {
    write(*io_.errors,
          "('zav2d: note: N.G.F. file ',A,' holds no checksum (an earlier version wrote it): its records are read "
          "unchecked')",
          r.name);
  }
}
void ListingReport::ngfSaved(const NgfSavedRecord& r) { listNgfSaved(*io_.listing, r); }
void ListingReport::ngfPlan(const NgfPlanRecord& r) { listNgfPlan(*io_.listing, r); }

}  // namespace zav
