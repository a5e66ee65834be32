#include "report/listing_report.hpp"

#include <string_view>

#include "listing/writer.hpp"
#include "state/streams.hpp"

namespace zav {

namespace {

// One line of the current or charge table: segment, tag, centre and length
// (wavelengths), the complex value, its magnitude and phase (degrees).
void segmentLine(Sink& out, const SegmentCurrent& s, const Phasor& v) {
  write(out, "(1X,2I5,3F9.4,F9.5,1X,1P,3E12.4,0P,F9.3)", s.seg, s.tag, s.x, s.y, s.z, s.length, v.value, v.magnitude,
        v.phase);
}

}  // namespace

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

void listCurrents(Sink& out, const CurrentsRecord& r) {
  if (r.segments.empty()) return;
  const int mode = r.print.currents;
  if (mode == -1) return;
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
    if (listsCurrentLine(r, s)) {
      segmentLine(out, s, s.current);
    } else if (listsReceivingLine(r, s)) {
      write(out, "(10X,2(F7.2,3X),1X,1P,E11.4,3X,0P,F7.2,4X,I5)", r.incidence.theta, r.incidence.phi,
            s.current.magnitude, s.current.phase, s.seg);
    }
  }
}

void listCharges(Sink& out, const CurrentsRecord& r) {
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
    write(out, "(1X,I4,/,1X,3F7.3,2(1P,E11.4,0P,F8.2),1P,6E10.2)", p.patch, p.x, p.y, p.z, p.t1.magnitude, p.t1.phase,
          p.t2.magnitude, p.t2.phase, p.ex, p.ey, p.ez);
  }
}

void listPowerBudget(Sink& out, const PowerBudgetRecord& b) {
  write(
      out,
      "(///,40X,'- - - POWER BUDGET - - -',//,43X,'INPUT POWER   =',1P,E11.4,' WATTS',/ ,43X,'RADIATED POWER=',E11.4,' WATTS',      /,43X,'STRUCTURE LOSS=',E11.4,' WATTS',/,43X,'NETWORK LOSS  =',   E11.4,' WATTS',/,43X,'EFFICIENCY    =',0P,F7.2,' PERCENT')",
      b.input, b.radiated, b.structure_loss, b.network_loss, b.efficiency);
}

void ListingReport::currents(const CurrentsRecord& r) {
  listCurrents(*io_.listing, r);
  listCharges(*io_.listing, r);
  listPatchCurrents(*io_.listing, r);
}

void ListingReport::powerBudget(const PowerBudgetRecord& b) { listPowerBudget(*io_.listing, b); }

}  // namespace zav
