// The plot-data file as a report: one free-form record after each listed
// line of the result the plot request chooses (report/plot_records.hpp).
#pragma once

#include "state/report.hpp"

namespace zav {

struct Streams;
struct Plot;

class PlotReport : public Report {
 public:
  PlotReport(Streams& io, const Plot& request) : io_(io), request_(request) {}
  void currents(const CurrentsRecord& r) override;
  void pattern(const PatternRecord& r) override;
  void nearField(const NearFieldRecord& r) override;
  void segmentation(const SegmentationRecord& r) override;

 private:
  Streams& io_;
  const Plot& request_;
};

}  // namespace zav
