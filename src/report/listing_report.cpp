/*
 * Writes the run's result records as the tables of the listing. A ListingReport method takes a
 * record and passes it with the listing sink to a list function, which writes the heading and then
 * the rows through Fortran-style layouts. The functions keep nothing between calls, so tables
 * appear in the order in which the records arrive. Headings and rows have separate layouts that
 * must agree column by column; a changed field width has to be carried through both. Flags and
 * modes in the records decide which parts are written.
 */
#include "report/listing_report.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "listing/writer.hpp"
#include "state/streams.hpp"

namespace zav {

namespace {

// One line of the current or charge table: segment, tag, centre and length
// (wavelengths), the complex value, its magnitude and phase (degrees).
void segmentLine(Sink& out, const SegmentCurrent& s, const Phasor& v) {
  // The complex value fills two of the three E fields and the magnitude the third. The 0P before
  // the phase ends the scaling begun by 1P; without it F9.3 would print 45 degrees as 450.000.
  write(out, "(1X,2I5,3F9.4,F9.5,1X,1P,3E12.4,0P,F9.3)", s.seg, s.tag, s.x, s.y, s.z, s.length, v.value, v.magnitude,
        v.phase);
}

// Line types of the network kinds 1 (NT), 2 (straight line), 3 (crossed
// line), each printed as a six-character and a two-character piece.
constexpr std::string_view kLineType6[] = {"      ", "STRAIG", "CROSSE"};
// Both tables are indexed by type - 1, and the row layout puts the pieces side by side with A6,A2:
// type 3 gives "CROSSE" and "D ". Type 1 has blanks, as a network has no line type.
constexpr std::string_view kLineType2[] = {"  ", "HT", "D "};

// The kind of a network for the passes of the network table: a crossed line
// counts as a line.
int passKind(int nettype) { return nettype == 3 ? 2 : nettype; }

// Shared by the connection-point table and the input-parameter table, whose rows both come from
// portLine. The group 3(...) repeats the real and imaginary columns for current, impedance and
// admittance.
void portHeading(Sink& out) {
  write(out,
        "(/,3X,3HTAG,3X,4HSEG.,4X,15HVOLTAGE (VOLTS),9X,14HCURRENT (AMPS),9X,16HIMPEDANCE (OHMS),8X,"
        "17HADMITTANCE (MHOS),6X,5HPOWER,/,3X,3HNO.,3X,3HNO.,4X,4HREAL,8X,5HIMAG.,3(7X,4HREAL,8X,"
        "5HIMAG.),5X,7H(WATTS))");
}

void portLine(Sink& out, const PortRow& r) {
  // A slope source is marked by an asterisk after its tag. The marker and I4 take six characters,
  // as 1X and I5 do in the other layout, so the numbers after them stay in line.
  if (r.slope_source) {
    // The nine E fields are the two parts of each of the four complex values, then the power.
    write(out, "(1X,I5,2H *,I4,1P,9E12.5)", r.tag, r.seg, r.voltage, r.current, r.impedance, r.admittance, r.power);
  } else {
    write(out, "(2(1X,I5),1P,9E12.5)", r.tag, r.seg, r.voltage, r.current, r.impedance, r.admittance, r.power);
  }
}

// Name pairs: gain kind, axis pair, normalized gain; 6 characters each.
constexpr const char* kIgtp[] = {"    - ", "POWER ", "- DIRE", "CTIVE "};
// The first pair serves axis_mode 1 and the second any other value; listPattern uses the two names
// as headings of the first two gain columns.
constexpr const char* kIgax[] = {" MAJOR", " MINOR", " VERT.", " HOR. "};
// Two pieces for each norm_mode from 1 to 5: mode 3 takes entries 4 and 5, "   VER" and "TICAL ".
constexpr const char* kIgntp[] = {" MAJOR", " AXIS ", " MINOR", " AXIS ", "   VER",
                                  "TICAL ", " HORIZ", "ONTAL ", "      ", "TOTAL "};

// The normalized gain table in three columns, filled column by column.
void normalizedTable(Sink& out, const PatternRecord& r) {
  // A mode outside 1 to 5 is headed as mode 1, which keeps the index into the name table in range.
  const int pair = (r.norm_mode >= 1 && r.norm_mode <= 5) ? r.norm_mode : 1;
  write(
      out,
      "(//,37X,31H- - - - NORMALIZED GAIN - - - -,//,37X,2A6,4HGAIN,/,38X,22HNORMALIZATION FACTOR =,F9.2,3H DB,//,3(4X,14H- - ANGLES - -,6X,4HGAIN,7X),/,3(4X,5HTHETA,5X,3HPHI,8X,2HDB,8X),/,3(3X,7HDEGREES,2X,7HDEGREES,16X))",
      kIgntp[2 * pair - 2], kIgntp[2 * pair - 1], r.norm_factor);
  const int m = static_cast<int>(r.normalized.size());
  // The line count is rounded up, and `empty` (0 to 2) is the number of places left over on the
  // last line. With 7 entries there are 3 lines and 2 empty places; with none there are no lines
  // and the loop does not run.
  const int lines = (m + 2) / 3;
  const int empty = 3 * lines - m;
  // With two empty places the second column is one entry short as well, so the third starts one
  // earlier. For 7 entries the columns hold 1 to 3, 4 to 5 and 6 to 7; for 8 they hold 1 to 3, 4
  // to 6 and 7 to 8.
  const int start3 = empty == 2 ? 2 * lines : 2 * lines + 1;
  // Adds theta, phi and the normalized value of table entry j (1-based).
  auto entry = [&](ItemList& line, int j) {
    const NormalizedGain& n = r.normalized[static_cast<std::size_t>(j - 1)];
    addItem(line, n.theta);
    addItem(line, n.phi);
    addItem(line, n.gain);
  };
  ItemList line;
  for (int i = 1; i <= lines; ++i) {
    line.clear();
    entry(line, i);
    // On the last line the second column is left out when two places are empty, and the third when
    // at least one is. This also keeps j from running past the end of the table.
    if (i < lines || empty < 2) entry(line, lines + i);
    if (i < lines || empty < 1) entry(line, start3 + i - 1);
    writeItems(out, "(3(1X,2F9.2,1X,F9.2,6X))", line);
  }
}

}  // namespace

// The names are padded to six characters to fill the A6 fields of the tables; a type without a
// polarization gives six blanks.
std::string_view polarizationName(int type) {
  switch (type) {
    case 1:
      return "LINEAR";
    case 2:
      return "RIGHT ";
    case 3:
      return "LEFT  ";
    default:
      return "      ";
  }
}

void listExcitation(Sink& out, const ExcitationRecord& r) {
  const Incidence& in = r.incidence;
  if (in.type < 1 || in.type > 4) return;
  // A current source (type 4) is listed whatever the print mode. A plane wave is listed when the
  // mode is 0 or less; for modes 1 and 2 listCurrents can head a receiving pattern that gives the
  // polarization and the angles itself.
  if (r.print.currents <= 0 || in.type == 4) write(out, "(///,40X,'- - - EXCITATION - - -')");
  if (in.type == 4) {
    write(
        out,
        "(/,31X,'POSITION (METERS)',14X,'ORIENTATION (DEG)=',/,28X, 'X',12X,'Y',12X,'Z',10X,'ALPHA',5X,'BETA',4X,'DIPOLE MOMENT',//    ,4X,'CURRENT SOURCE',1X,3(3X,F10.5),1X,2(3X,F7.2),4X,F8.3)",
        in.x, in.y, in.z, in.alpha, in.beta, in.moment);
  } else if (r.print.currents <= 0) {
    write(
        out,
        "(/,4X,'PLANE WAVE',4X,'THETA=',F7.2,' DEG,  PHI=',F7.2,    ' DEG,  ETA=',F7.2,' DEG,  TYPE -',A6,'=  AXIAL RATIO=',F6.3)",
        in.theta, in.phi, in.eta, polarizationName(in.type), in.axial_ratio);
  }
}

void listNetworkData(Sink& out, const NetworkDataRecord& r) {
  // Besides avoiding an empty table, this protects the call of front() below.
  if (r.networks.empty()) return;
  write(out, "(///,44X,'- - - NETWORK DATA - - -')");
  // The table has one layout for networks and one for lines, so it is written in up to two passes,
  // starting with the kind of the first entry. Within a pass the entries keep their order.
  int kind = passKind(r.networks.front().type);
  for (int pass = 1; pass <= 2 && kind != 0; ++pass) {
    if (kind == 2) {
      write(
          out,
          "(/,6X,'- FROM -    - TO -',11X,'TRANSMISSION LINE',15X,    '-  -  SHUNT ADMITTANCES (MHOS)  -  -',14X,'LINE',/,6X,'TAG  SEG.','   TAG  SEG.',6X,'IMPEDANCE',6X,'LENGTH',12X,'- END ONE -',17X, '- END TWO -',12X,'TYPE',/,6X,'NO.   NO.   NO.   NO.',9X,'OHMS',  8X,'METERS',9X,'REAL',10X,'IMAG.',9X,'REAL',10X,'IMAG.')");
    } else {
      write(
          out,
          "(/,6X,'- FROM -',4X,'- TO -',26X,'-  -  ADMITTANCE MATRIX',' ELEMENTS (MHOS)  -  -',/,6X,'TAG  SEG.   TAG  SEG.',13X,'(ON',  'E,ONE)',19X,'(ONE,TWO)',19X,'(TWO,TWO)',/ ,6X,'NO.   NO.   NO',  '.   NO.',8X,'REAL',10X,'IMAG.',9X,'REAL',10X,'IMAG.',9X,'REAL',   10X,'IMAG.')");
    }
    int next = 0;  // kind of the last network this pass leaves out
    for (const NetworkEntry& e : r.networks) {
      // Integer division picks the entries of this pass: with kind 1 only type 1 gives 1, and with
      // kind 2 both 2 and 3 do. The loop condition keeps kind from being 0.
      if (e.type / kind != 1) {
        next = passKind(e.type);
        continue;
      }
      // An unknown type uses the blank names of entry 0 instead of reading outside the tables.
      const int name = e.type >= 1 && e.type <= 3 ? e.type - 1 : 0;
      write(out, "(4X,4(I5,1X),1P,6(3X,E11.4),3X,A6,A2)", e.tag1, e.seg1, e.tag2, e.seg2, e.p1, e.p2, e.p3, e.p4, e.p5,
            e.p6, kLineType6[name], kLineType2[name]);
    }
    // For types 1, 3, 2 the first pass lists the network and leaves next = 2, and the second lists
    // both lines. When nothing was left out, next is 0 and the loop ends.
    kind = next;
  }
}

void listConnectionPoints(Sink& out, const ConnectionPointsRecord& r) {
  if (r.quiet) return;
  write(out, "(///,27X,66H- - - STRUCTURE EXCITATION DATA AT NETWORK CONNECTION POINTS - - -)");
  portHeading(out);
  for (const PortRow& row : r.rows) portLine(out, row);
}

void listInputParameters(Sink& out, const InputParametersRecord& r) {
  write(out, "(///,42X,36H- - - ANTENNA INPUT PARAMETERS - - -)");
  portHeading(out);
  for (const PortRow& row : r.rows) portLine(out, row);
}

void listCurrents(Sink& out, const CurrentsRecord& r) {
  if (r.segments.empty()) return;
  const int mode = r.print.currents;
  // Mode -1 drops the current table alone: listCharges has its own switch, and listPatchCurrents
  // does not look at either.
  if (mode == -1) return;
  // Modes of 0 or less get the full current heading, and modes 1 and 2 the receiving-pattern
  // heading when the excitation is 1. In the remaining cases the lines follow without a heading.
  if (mode <= 0) {
    write(out, "(///,29X,'- - - CURRENTS AND LOCATION - - -',//,33X,       'DISTANCES IN WAVELENGTHS')");
    write(
        out,
        "(  //,2X,'SEG.',2X,'TAG',4X,'COORD. OF SEG. CENTER',5X,     'SEG.',12X,'- - - CURRENT (AMPS) - - -',/,2X,'NO.',3X,'NO.',      5X,'X',8X,'Y',8X,'Z',6X,'LENGTH',5X,'REAL',8X,'IMAG.',7X,'MAG.',  8X,'PHASE')");
  } else if ((mode == 1 || mode == 2) && r.excitation == 1) {
    const Incidence& in = r.incidence;
    write(
        out,
        "(///,33X,'- - - RECEIVING PATTERN PARAMETERS - - -',/,43X, 'ETA=',F7.2,' DEGREES',/,43X,'TYPE -',A6,/,43X,'AXIAL RATIO=',     F6.3,//,11X,'THETA',6X,'PHI',10X,'-  CURRENT  -',9X,'SEG',/,     11X,'(DEG)',5X,'(DEG)',7X,'MAGNITUDE',4X,'PHASE',6X,'NO.',/)",
        in.eta, polarizationName(in.type), in.axial_ratio);
  }
  for (const SegmentCurrent& s : r.segments) {
    // The selection is made segment by segment. The full current line has precedence, so a segment
    // that qualifies for both kinds is listed once; one that qualifies for neither is passed over.
    if (listsCurrentLine(r, s)) {
      segmentLine(out, s, s.current);
    } else if (listsReceivingLine(r, s)) {
      write(out, "(10X,2(F7.2,3X),1X,1P,E11.4,3X,0P,F7.2,4X,I5)", r.incidence.theta, r.incidence.phi,
            s.current.magnitude, s.current.phase, s.seg);
    }
  }
}

void listCharges(Sink& out, const CurrentsRecord& r) {
  // The heading is written before the segments are looked at, so a record in which no segment is
  // selected still gives an empty table.
  if (r.segments.empty() || r.print.charges == -1) return;
  write(
      out,
      "(///,34X,28H- - - CHARGE DENSITIES - - -,//,36X,             24HDISTANCES IN WAVELENGTHS,///,2X,4HSEG.,2X,3HTAG,4X,            21HCOORD. OF SEG. CENTER,5X,4HSEG.,10X,                           31HCHARGE DENSITY (COULOMBS/METER),/,2X,3HNO.,3X,3HNO.,5X,1HX,8X, 1HY,8X,1HZ,6X,6HLENGTH,5X,4HREAL,8X,5HIMAG.,7X,4HMAG.,8X,5HPHASE)");
  for (const SegmentCurrent& s : r.segments) {
    if (s.charge_selected) segmentLine(out, s, s.charge);
  }
}

void listPatchCurrents(Sink& out, const CurrentsRecord& r) {
  if (r.patches.empty()) return;
  write(
      out,
      "(   ////,41X,38H- - - - SURFACE PATCH CURRENTS - - - -,//,   50X,23HDISTANCE IN WAVELENGTHS,/,50X,21HCURRENT IN AMPS/METER,    //,28X,26H- - SURFACE COMPONENTS - -,19X,34H- - - RECTANGULAR COMPONENTS - - -,/,6X,12HPATCH CENTER,6X,16HTANGENT VECTOR 1,3X,     16HTANGENT VECTOR 2,11X,1HX,19X,1HY,19X,1HZ,/,5X,1HX,6X,1HY,6X,   1HZ,5X,4HMAG.,7X,5HPHASE,3X,4HMAG.,7X,5HPHASE,3(4X,4HREAL,6X,      6HIMAG. ))");
  for (const PatchCurrent& p : r.patches) {
    // The slash in the layout puts the patch number on a line of its own above its values. The
    // scale goes back to 0P for each phase and to 1P for the E fields after it.
    write(out, "(1X,I4,/,1X,3F7.3,2(1P,E11.4,0P,F8.2),1P,6E10.2)", p.patch, p.x, p.y, p.z, p.t1.magnitude, p.t1.phase,
          p.t2.magnitude, p.t2.phase, p.ex, p.ey, p.ez);
  }
}

void listPowerBudget(Sink& out, const PowerBudgetRecord& b) {
  // 1P holds for the four powers and 0P ends it for the efficiency, which must already be in
  // percent: 87.5 is printed as 87.50, not multiplied here.
  write(
      out,
      "(///,40X,'- - - POWER BUDGET - - -',//,43X,'INPUT POWER   =',1P,E11.4,' WATTS',/ ,43X,'RADIATED POWER=',E11.4,' WATTS',      /,43X,'STRUCTURE LOSS=',E11.4,' WATTS',/,43X,'NETWORK LOSS  =',   E11.4,' WATTS',/,43X,'EFFICIENCY    =',0P,F7.2,' PERCENT')",
      b.input, b.radiated, b.structure_loss, b.network_loss, b.efficiency);
}

void listImpedanceSummary(Sink& out, const ImpedanceSummaryRecord& r) {
  write(
      out,
      "(///,36X,32H- - - INPUT IMPEDANCE DATA - - -,/   ,45X,18HSOURCE SEGMENT NO.,I4,/  ,45X,21HNORMALIZATION FACTOR=,1P,E12.5,//  ,7X,5HFREQ.,13X,34H-  -  UNNORMALIZED IMPEDANCE  -  -,21X,   32H-  -  NORMALIZED IMPEDANCE  -  -,/    ,19X,10HRESISTANCE,4X,9HREACTANCE,6X,9HMAGNITUDE,4X,5HPHASE,7X,10HRESISTANCE,4X,9HREACTANCE,6X,  9HMAGNITUDE,4X,5HPHASE,/    ,8X,3HMHZ,11X,4HOHMS,10X,4HOHMS,11X,  4HOHMS,5X,7HDEGREES,47X,7HDEGREES,/)",
      r.source_seg, r.normalization);
  if (r.truncated) write(out, "(///,4X,62HSTORAGE FOR IMPEDANCE NORMALIZATION TOO SMALL, ARRAY TRUNCATED)");
  for (const ImpedanceRow& row : r.rows) {
    // The same phase is printed in both halves of the row, since scaling by a positive real factor
    // changes the magnitude but not the phase.
    write(out, "(3X,F9.3,2X,1P,2(2X,E12.5),3X,E12.5,2X,0P,F7.2,2X,1P,2(2X,  E12.5),3X,E12.5,2X,0P,F7.2)", row.freq_mhz,
          row.resistance, row.reactance, row.magnitude, row.phase, row.norm_resistance, row.norm_reactance,
          row.norm_magnitude, row.phase);
  }
}

void listReceivingPattern(Sink& out, const ReceivingPatternRecord& r) {
  if (r.truncated) write(out, "(///,4X,'RECEIVING PATTERN STORAGE TOO SMALL,ARRAY TRUNCA','TED')");
  // Written as a negation so that a factor that is not a number ends the function too, as zero and
  // negative ones do. The truncation message above is given in any case.
  if (!(r.factor > 0.0)) return;
  const Incidence& in = r.incidence;
  write(
      out,
      "(///,32X,'- - - NORMALIZED RECEIVING PATTERN - - -',/,41X, 'NORMALIZATION FACTOR=',1P,E11.4,/,41X,'ETA=',0P,F7.2,' DEGREES', /,41X,'TYPE -',A6,/,41X,'AXIAL RATIO=',F6.3,/,41X,'SEGMENT NO.=', I5,//,21X,'THETA',6X,'PHI',9X,'-  PATTERN  -',/,21X,'(DEG)',5X,   '(DEG)',8X,'DB',8X,'MAGNITUDE',/)",
      r.factor, in.eta, polarizationName(in.type), in.axial_ratio, r.seg);
  for (const ReceivingRow& row : r.rows) {
    write(out, "(20X,2(F7.2,3X),1X,F7.2,4X,1P,E11.4)", row.theta, row.phi, row.db, row.ratio);
  }
}

void listPattern(Sink& out, const PatternRecord& r) {
  // The ground parameters come before the test of `headed`, so they are listed even when the
  // pattern table itself is not begun. The screen and the cliff are tested separately and may both
  // appear.
  if (r.has_far_ground) {
    const FarGround& f = r.far_ground;
    write(out, "(///,31X,39H- - - FAR FIELD GROUND PARAMETERS - - -,//)");
    if (f.screen) {
      write(
          out,
          "(40X,25HRADIAL WIRE GROUND SCREEN,/,40X,I5,6H WIRES,/,40X,12HWIRE LENGTH=,F8.2,7H METERS,/,40X,12HWIRE RADIUS=,1P,E10.3,     7H METERS)",
          f.nradial, f.screen_len, f.screen_rad);
    }
    if (f.cliff) {
      write(
          out,
          "(40X,A6,6H CLIFF,/,40X,14HEDGE DISTANCE=,F9.2,7H METERS,/,40X,7HHEIGHT=,F8.2,7H METERS,/,40X,15HSECOND MEDIUM -,/,40X,27HRELATIVE DIELECTRIC CONST.=,F7.3,/,40X,13HCONDUCTIVITY=,1P,E10.3,     5H MHOS)",
          f.cliff_kind, f.cliff_dist, f.cliff_hgt, f.eps, f.sig);
    }
  }
  if (!r.headed) return;

  // Mode 1 has a table of its own with three field components at a position; the other modes share
  // the gain table, with the range lines added when a range was given.
  if (r.mode == 1) {
    write(
        out,
        "(///,28X,40H - - - RADIATED FIELDS NEAR GROUND - - -,//,8X,20H- - - LOCATION - - -,10X,16H- - E(THETA) - -,8X,14H- - E(PHI) - -,8X,17H- - E(RADIAL) - -,/,7X,3HRHO,6X,3HPHI,9X,1HZ,12X,3HMAG,6X,5HPHASE,9X,3HMAG,6X,5HPHASE,9X,3HMAG,6X,5HPHASE,/,5X,6HMETERS,3X,7HDEGREES,4X,6HMETERS,8X,7HVOLTS/M,3X,7HDEGREES,6X,7HVOLTS/M,3X,7HDEGREES,6X,7HVOLTS/M,3X,7HDEGREES,/)");
  } else {
    write(out, "(///,48X,30H- - - RADIATION PATTERNS - - -)");
    if (r.ranged) {
      write(out, "(54X,6HRANGE=,1P,E13.6,7H METERS,/,54X,12HEXP(-JKR)/R=,    E12.5,9H AT PHASE,0P,F7.2,8H DEGREES,/)",
            r.range, r.range_factor, r.range_phase);
    }
    // Turns the two settings into indices of the name pairs. Gain kind 1 heads the columns "-
    // DIRECTIVE GAINS -", and any other value "    - POWER GAINS -".
    const int gk = r.gain_kind == 1 ? 1 : 0;
    const int ax = r.axis_mode == 1 ? 1 : 0;
    write(
        out,
        "(/,2X,14H- - ANGLES - -,7X,2A6,7HGAINS -,7X,24H- - - POLARIZATION - - -,4X,20H- - - E(THETA) - - -,4X,18H- - - E(PHI) - - -, /,2X,5HTHETA,5X,3HPHI,7X,A6,2X,A6,3X,5HTOTAL,6X,5HAXIAL,5X,4HTILT,3X,5HSENSE,2(5X,9HMAGNITUDE,4X,6HPHASE ),/,2(1X,7HDEGREES,1X),3(  6X,2HDB),8X,5HRATIO,5X,4HDEG.,8X,2(6X,7HVOLTS/M,4X,7HDEGREES))",
        kIgtp[2 * gk], kIgtp[2 * gk + 1], kIgax[2 * ax], kIgax[2 * ax + 1]);
  }
  // Neither row loop looks at the mode: the record has to fill the list that belongs to its
  // heading and leave the other empty.
  for (const GroundFieldPoint& q : r.ground_points) {
    write(out, "(3X,F9.2,2X,F7.2,2X,F9.2,1X,3(3X,1P,E11.4,2X,0P,F7.2))", q.rho, q.phi, q.z, q.eth.magnitude,
          q.eth.phase, q.eph.magnitude, q.eph.phase, q.erd.magnitude, q.erd.phase);
  }
  for (const PatternPoint& q : r.points) {
    write(out, "(1X,F7.2,F9.2,3X,3F8.2,F11.5,F9.2,2X,A6,2(1P,E15.5,0P,F9.2))", q.theta, q.phi, q.gain1, q.gain2,
          q.gain_total, q.axial_ratio, q.tilt, q.sense, q.eth_magnitude, q.eth_phase, q.eph_magnitude, q.eph_phase);
  }
  if (r.averaged) {
    // The solid angle is printed in front of "*PI STERADIANS", so the record must hold it in units
    // of pi: a hemisphere is 2.0000.
    write(
        out,
        "(//,3X,19HAVERAGE POWER GAIN=,1P,E12.5,7X, 31HSOLID ANGLE USED IN AVERAGING=(,0P,F7.4,16H)*PI STERADIANS.,//)",
        r.average_gain, r.solid_angle);
  }
  // Normalized gains are listed for a finished pattern alone; one that stopped early keeps the
  // rows above but gets no such table.
  if (r.complete && r.norm_mode != 0) normalizedTable(out, r);
}

namespace {

// The heading of a near-field table.
void nearFieldHeading(Sink& out, bool magnetic) {
  // Both headings serve the same row layout. AMPS/M is one character shorter than VOLTS/M, and the
  // skips before it are one wider to keep the columns in place.
  if (magnetic) {
    write(out,
          "(///,35X,32H- - - NEAR MAGNETIC FIELDS - - -,//,12X,14H-  LOCATION  -,21X,8H-  HX  -,"
          "15X,8H-  HY  -,15X,8H-  HZ  -,/,8X,1HX,10X,1HY,10X,1HZ,10X,9HMAGNITUDE,3X,5HPHASE,6X,"
          "9HMAGNITUDE,3X,5HPHASE,6X,9HMAGNITUDE,3X,5HPHASE,/,6X,6HMETERS,5X,6HMETERS,5X,"
          "6HMETERS,9X,6HAMPS/M,3X,7HDEGREES,7X,6HAMPS/M,3X,7HDEGREES,7X,6HAMPS/M,3X,"
          "7HDEGREES)");
  } else {
    write(out,
          "(///,35X,32H- - - NEAR ELECTRIC FIELDS - - -,//,12X,14H-  LOCATION  -,21X,8H-  EX  -,"
          "15X,8H-  EY  -,15X,8H-  EZ  -,/,8X,1HX,10X,1HY,10X,1HZ,10X,9HMAGNITUDE,3X,5HPHASE,6X,"
          "9HMAGNITUDE,3X,5HPHASE,6X,9HMAGNITUDE,3X,5HPHASE,/,6X,6HMETERS,5X,6HMETERS,5X,"
          "6HMETERS,8X,7HVOLTS/M,3X,7HDEGREES,6X,7HVOLTS/M,3X,7HDEGREES,6X,7HVOLTS/M,3X,"
          "7HDEGREES)");
  }
}

}  // namespace

void listNearField(Sink& out, const NearFieldRecord& r) {
  if (!r.continues) nearFieldHeading(out, r.magnetic);  // else the rest of the table begun before
  for (const NearFieldPoint& p : r.points) {
    // Notes that arose at a point are written just above its row, and the stop notes after the
    // last row, so the listing shows where in the table they belong.
    for (const Diagnostic& d : p.kernel_notes) listDiagnostic(out, d);
    write(out, "(2X,3(2X,F9.4),1X,3(3X,1P,E11.4,2X,0P,F7.2))", p.x, p.y, p.z, p.fx.magnitude, p.fx.phase,
          p.fy.magnitude, p.fy.phase, p.fz.magnitude, p.fz.phase);
  }
  for (const Diagnostic& d : r.stop_notes) listDiagnostic(out, d);
}

void listCoupling(Sink& out, const CouplingRecord& r) {
  write(
      out,
      "(///,36X,26H- - - ISOLATION DATA - - -,//,6X,24H- - COUPLING BETWEEN - -,8X,7HMAXIMUM,15X,32H- - - FOR MAXIMUM COUPLING - - -,/,12X,4HSEG.,14X,4HSEG.,3X,8HCOUPLING,4X,25HLOAD IMPEDANCE (2ND SEG.),7X,15HINPUT IMPEDANCE,/,2X,8HTAG/SEG.,3X,3HNO.,4X,8HTAG/SEG.,3X,3HNO.,6X,4H(DB),8X,4HREAL,9X,5HIMAG.,9X,4HREAL,9X,5HIMAG.)");
  for (const CouplingPair& p : r.pairs) {
    // A pair that is not valid keeps its two segment columns, but the message and the offending
    // factor stand in place of the coupling and the impedances.
    if (p.valid) {
      write(out, "(2(1X,I4,1X,I4,1X,I5,2X),F9.3,2X,1P,2(2X,E12.5,1X,E12.5))", p.tag1, p.pos1, p.seg1, p.tag2, p.pos2,
            p.seg2, p.max_coupling_db, p.load_impedance, p.input_impedance);
    } else {
      write(out, "(2(1X,I4,1X,I4,1X,I5,2X),45H**ERROR** COUPLING IS NOT BETWEEN 0 AND 1. (=,1P,E12.5,1H))", p.tag1,
            p.pos1, p.seg1, p.tag2, p.pos2, p.seg2, p.factor);
    }
  }
}

void listEnvironment(Sink& out, const EnvironmentRecord& r) {
  write(out, "(///,34X,'- - - ANTENNA ENVIRONMENT - - -',/)");
  if (r.ground == 0) {
    write(out, "(  44X,'FREE SPACE')");
    return;
  }
  if (r.ground == 1) {
    write(out, "(  42X,'PERFECT GROUND')");
    return;
  }
  if (r.screen) {
    write(
        out,
        "(40X,'RADIAL WIRE GROUND SCREEN',/,40X,I5,' WIRES',/,40X,  'WIRE LENGTH=',F8.2,' METERS',/,40X,'WIRE RADIUS=',1P,E10.3,      ' METERS')",
        r.nradial, r.screen_len, r.screen_rad);
    write(out, "(40X,'MEDIUM UNDER SCREEN -')");
  }
  // An incomplete record ends here, after the screen lines if there are any, without naming the
  // ground method or its constants.
  if (!r.complete) return;
  if (r.ground == 3) {
    // Without the tables the line on the method is left out, but the ground constants below are
    // still listed.
    if (r.sommerfeld_tables) write(out, "(40X,35HFINITE GROUND.  SOMMERFELD SOLUTION)");
  } else {
    write(out, "(40X,52HFINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION)");
  }
  write(
      out,
      "(40X,'RELATIVE DIELECTRIC CONST.=',F7.3,/,40X,'CONDUCTIV', 'ITY=',1P,E10.3,' MHOS/METER',/,40X,'COMPLEX DIELECTRIC CONSTANT=',2E12.5)",
      r.eps, r.sig, r.epsc);
}

namespace {

// The load table leaves values of magnitude 1e-30 (single precision) or
// less blank.
constexpr double kLoadPrintFloor = 1.0000000031710769e-30;

// Type texts of the load table, by type 0..5.
constexpr std::string_view kLoadTypeText[6] = {
    " SERIES ", "PARALLEL", " SERIES (PER METER) ", "PARALLEL (PER METER)", "FIXED IMPEDANCE ", "  WIRE  "};

// One field written through a layout into a string of its own.
template <class T>
std::string fieldText(std::string_view layout, T value) {
  StringSink s;
  write(s, layout, value);
  // Takes the first line the layout wrote, so it suits layouts of a single line; if nothing was
  // written the field is an empty string.
  const auto lines = s.lines();
  return lines.empty() ? std::string() : lines.front();
}

}  // namespace

// One line of the load table: the location (tag, first, last; tag 0 with
// first = last = 0 is "ALL", zero positions blank), the six values (blank
// when negligible) and the type text.
void prnt(Sink& out, const LoadRow& row) {
  // The three location fields start as five blanks, the width of I5, so that a position left out
  // still takes its space and the later columns stay in line.
  std::string cint[3] = {std::string(5, ' '), std::string(5, ' '), std::string(5, ' ')};
  auto i5 = [](int v) { return fieldText("(I5)", v); };
  // Tag 3 with segments 2 to 4 fills the three fields. With tag 0 the range 2 to 4 fills the last
  // two and leaves the tag blank.
  if (row.tag != 0) {
    cint[0] = i5(row.tag);
    if (row.first != 0) cint[1] = i5(row.first);
    if (row.last != 0) cint[2] = i5(row.last);
  } else if (row.first == 0 && row.last == 0) {
    cint[0] = "  ALL";
  } else {
    if (row.first != 0) cint[1] = i5(row.first);
    if (row.last != 0) cint[2] = i5(row.last);
  }
  const double value[6] = {row.resistance,       row.inductance,       row.capacitance,
                           row.impedance.real(), row.impedance.imag(), row.conductivity};
  std::string cflt[6];
  for (int k = 0; k < 6; ++k) {
    // The test uses the magnitude, so a negative reactance such as -50 is printed. The 13 blanks
    // match the width of E13.4.
    cflt[k] = std::abs(value[k]) > kLoadPrintFloor ? fieldText("(1P,E13.4)", value[k]) : std::string(13, ' ');
  }
  // A type outside 0 to 5 gets the text of type 0, which keeps the index inside the table.
  const int type = row.type >= 0 && row.type <= 5 ? row.type : 0;
  write(out, "(/,3X,3A,3X,6A,3X,A)", cint[0], cint[1], cint[2], cflt[0], cflt[1], cflt[2], cflt[3], cflt[4], cflt[5],
        kLoadTypeText[type]);
}

void listLoading(Sink& out, const LoadingRecord& r) {
  write(out, "(///,30X,' - - - STRUCTURE IMPEDANCE LOADING - - -')");
  // The value 0 leads to the table, 1 means that only the N.G.F. section is loaded, and any other
  // value that there is no loading.
  if (r.loading == 1) {
    write(out, "(/,35X,31H LOADING ONLY IN N.G.F. SECTION)");
    return;
  }
  if (r.loading != 0) {
    write(out, "(/ ,35X,'THIS STRUCTURE IS NOT LOADED')");
    return;
  }
  write(
      out,
      "(//,7X,8HLOCATION,10X,10HRESISTANCE,3X,10HINDUCTANCE,2X,11HCAPACITANCE,7X,16HIMPEDANCE (OHMS),5X,12HCONDUCTIVITY,4X,4HTYPE,/,4X,4HITAG,10H FROM THRU,10X,4HOHMS,8X,6HHENRYS,7X,6HFARADS,8X,4HREAL,6X,9HIMAGINARY,4X,10HMHOS/METER)");
  for (const LoadRow& row : r.rows) prnt(out, row);
  if (r.complete && r.loaded_twice) {
    write(out, "(/,10X,74HNOTE, SOME OF THE ABOVE SEGMENTS HAVE BEEN LOADED TWICE - IMPEDANCES ADDED)");
  }
}

void listMatrixTiming(Sink& out, const MatrixTimingRecord& r) {
  write(out, "(///,32X,'- - - MATRIX TIMING - - -',//,24X,'FILL=',F9.3,  ' SEC.,  FACTOR=',F9.3,' SEC.')", r.fill_s,
        r.factor_s);
}

void listStoragePlan(Sink& out, const StoragePlanRecord& r) {
  // Plan 5 can write two lines, one for the blocks of the matrix file and one for those of the
  // submatrices. The tests for a positive column count drop a line whose block sizes are not set.
  if (r.plan >= 3 && r.colsblk > 0) {
    write(out, "(//35H MATRIX FILE STORAGE -  NO. BLOCKS=,I5,19H COLUMNS PER BLOCK=,I5,23H COLUMNS IN LAST BLOCK=,I5)",
          r.nblocks, r.colsblk, r.colslast);
  }
  if (r.plan == 4) write(out, "(25H SUBMATRICIES FIT IN CORE)");
  if (r.plan == 5 && r.colssym > 0) {
    write(out, "(38H SUBMATRIX PARTITIONING -  NO. BLOCKS=,I5,19H COLUMNS PER BLOCK=,I5,23H COLUMNS IN LAST BLOCK=,I5)",
          r.nblksym, r.colssym, r.colslsym);
  }
  if (r.insufficient) write(out, "(40H ERROR - INSUFFICIENT STORAGE FOR MATRIX,2I5)", r.nrow, r.ncol);
}

void listMatrixOnFiles(Sink& out, const StoragePlanRecord& r) {
  // Zero stands for a matrix that no --core value can hold, so the message must not suggest one.
  if (r.core_to_hold == 0) {
    write(out,
          "('zav2d: the matrix of ',I0,' by ',I0,' entries (',I0,' MB) is kept on matrix files; no --core value holds "
          "it in memory')",
          r.nrow, r.ncol, r.memory_mb);
    return;
  }
  write(out,
        "('zav2d: the matrix of ',I0,' by ',I0,' entries (',I0,' MB) is kept on matrix files; --core ',I0,' would hold "
        "it in memory')",
        r.nrow, r.ncol, r.memory_mb, r.core_to_hold);
}

void listFileFactorTime(Sink& out, const FileFactorTimeRecord& r) {
  write(out, "(35H CP TIME TAKEN FOR FACTORIZATION = ,1P,E12.5)", r.seconds);
}

// The forwarding methods from here on use the listing sink without a test, so it must be set
// before the first record arrives.
void ListingReport::excitation(const ExcitationRecord& r) { listExcitation(*io_.listing, r); }
void ListingReport::networkData(const NetworkDataRecord& r) { listNetworkData(*io_.listing, r); }
void ListingReport::connectionPoints(const ConnectionPointsRecord& r) { listConnectionPoints(*io_.listing, r); }
void ListingReport::inputParameters(const InputParametersRecord& r) { listInputParameters(*io_.listing, r); }

void ListingReport::currents(const CurrentsRecord& r) {
  // One record feeds three tables, always in this order; each function decides for itself whether
  // it has something to write.
  listCurrents(*io_.listing, r);
  listCharges(*io_.listing, r);
  listPatchCurrents(*io_.listing, r);
}

void ListingReport::powerBudget(const PowerBudgetRecord& b) { listPowerBudget(*io_.listing, b); }
void ListingReport::impedanceSummary(const ImpedanceSummaryRecord& r) { listImpedanceSummary(*io_.listing, r); }
void ListingReport::receivingPattern(const ReceivingPatternRecord& r) { listReceivingPattern(*io_.listing, r); }
void ListingReport::pattern(const PatternRecord& r) { listPattern(*io_.listing, r); }
void ListingReport::nearField(const NearFieldRecord& r) { listNearField(*io_.listing, r); }
void ListingReport::coupling(const CouplingRecord& r) { listCoupling(*io_.listing, r); }
void ListingReport::environment(const EnvironmentRecord& r) { listEnvironment(*io_.listing, r); }
void ListingReport::loading(const LoadingRecord& r) { listLoading(*io_.listing, r); }
void ListingReport::matrixTiming(const MatrixTimingRecord& r) { listMatrixTiming(*io_.listing, r); }
void ListingReport::storagePlan(const StoragePlanRecord& r) {
  listStoragePlan(*io_.listing, r);
  // From plan 3 on the matrix is kept on files, and the user is told so on the console as well, if
  // there is one. The listing gets its own lines in either case.
  if (r.plan >= 3 && io_.console) listMatrixOnFiles(*io_.console, r);
}
void ListingReport::fileFactorTime(const FileFactorTimeRecord& r) { listFileFactorTime(*io_.listing, r); }

}  // namespace zav
