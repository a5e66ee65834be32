/*
 * Feeds the rows of each published result to the plot record writers in row order, leaving the
 * choice of kind and options to them. Each method builds its PlotFile anew, so a plot file opened
 * after this object was constructed is still picked up, and with none open the loops write
 * nothing.
 */
#include "report/plot_report.hpp"

#include "report/plot_records.hpp"
#include "state/results.hpp"
#include "state/streams.hpp"

namespace zav {

void PlotReport::currents(const CurrentsRecord& r) {
  const PlotFile pf{request_, io_.plot.get()};
  for (const SegmentCurrent& s : r.segments) {
    // Segments go through the listing's own selection test, which keeps records and listed lines
    // in step; patches have no such test.
    if (listsCurrentLine(r, s)) currentPlotRecord(pf, s.current.value, s.current.magnitude, s.current.phase);
  }
  for (const PatchCurrent& p : r.patches) patchPlotRecord(pf, p.ex, p.ey, p.ez);
}

void PlotReport::pattern(const PatternRecord& r) {
  const PlotFile pf{request_, io_.plot.get()};
  for (const PatternPoint& q : r.points) {
    // Field and gain records alternate direction by direction, not in two blocks.
    patternFieldPlotRecord(pf, q.theta, q.phi, q.eth_magnitude, q.eth_phase, q.eph_magnitude, q.eph_phase);
    patternGainPlotRecord(pf, q.theta, q.phi, q.gain1, q.gain2, q.gain_total);
  }
}

void PlotReport::nearField(const NearFieldRecord& r) {
  const PlotFile pf{request_, io_.plot.get()};
  for (const NearFieldPoint& p : r.points) nearFieldPlotRecord(pf, p.x, p.y, p.z, p.fx.value, p.fy.value, p.fz.value);
}

void PlotReport::segmentation(const SegmentationRecord& r) {
  const PlotFile pf{request_, io_.plot.get()};
  for (const SegmentRow& s : r.segments) {
    segmentPlotRecord(pf, s.x, s.y, s.z, s.length, s.alpha, s.beta, s.radius, s.before, s.seg, s.after);
  }
}

}  // namespace zav
