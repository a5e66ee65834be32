// Reports: readers of the result records. Each step of the run hands its
// finished records to the registered reports, in order: the listing first,
// then the plot file, then any report added (a library caller's). A report
// never changes a number and never computes one.
#pragma once

#include <memory>
#include <vector>

#include "state/results.hpp"

namespace zav {

struct Streams;
struct Plot;

class Report {
 public:
  virtual ~Report() = default;
  virtual void excitation(const ExcitationRecord&) {}
  virtual void networkData(const NetworkDataRecord&) {}
  virtual void connectionPoints(const ConnectionPointsRecord&) {}
  virtual void inputParameters(const InputParametersRecord&) {}
  virtual void currents(const CurrentsRecord&) {}
  virtual void powerBudget(const PowerBudgetRecord&) {}
  virtual void impedanceSummary(const ImpedanceSummaryRecord&) {}
  virtual void receivingPattern(const ReceivingPatternRecord&) {}
  virtual void pattern(const PatternRecord&) {}
};

// The reports of one run, in the order they receive each record.
class Reports {
 public:
  // The listing (to io.listing) and the plot file (io.plot, as the plot
  // request chooses).
  Reports(Streams& io, const Plot& plot);
  Reports(const Reports&) = delete;
  Reports& operator=(const Reports&) = delete;

  void add(std::unique_ptr<Report> report) { list_.push_back(std::move(report)); }

  // Hands the record to every report: publish(&Report::currents, record).
  template <class R>
  void publish(void (Report::*receive)(const R&), const R& record) {
    for (const auto& r : list_) (r.get()->*receive)(record);
  }

 private:
  std::vector<std::unique_ptr<Report>> list_;
};

}  // namespace zav
