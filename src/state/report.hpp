// Reports: readers of the result records. Each step of the run hands its
// finished records to the registered reports, in order: the listing first,
// then the plot file, then any report added (a library caller's). A report
// never changes a number and never computes one.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "state/diagnostics.hpp"
#include "state/results.hpp"

namespace zav {

struct Streams;
struct Plot;

class Report {
 public:
  virtual ~Report() = default;
  virtual void structure(const StructureRecord&) {}
  virtual void execution(const ExecutionRecord&) {}
  virtual void excitation(const ExcitationRecord&) {}
  virtual void networkData(const NetworkDataRecord&) {}
  virtual void connectionPoints(const ConnectionPointsRecord&) {}
  virtual void inputParameters(const InputParametersRecord&) {}
  virtual void currents(const CurrentsRecord&) {}
  virtual void powerBudget(const PowerBudgetRecord&) {}
  virtual void impedanceSummary(const ImpedanceSummaryRecord&) {}
  virtual void receivingPattern(const ReceivingPatternRecord&) {}
  virtual void pattern(const PatternRecord&) {}
  virtual void nearField(const NearFieldRecord&) {}
  virtual void coupling(const CouplingRecord&) {}
  virtual void portAdmittance(const PortAdmittanceRecord&) {}
  virtual void environment(const EnvironmentRecord&) {}
  virtual void loading(const LoadingRecord&) {}
  virtual void matrixTiming(const MatrixTimingRecord&) {}
  virtual void storagePlan(const StoragePlanRecord&) {}
  virtual void fileFactorTime(const FileFactorTimeRecord&) {}
  virtual void ngfFile(const NgfFileRecord&) {}
  virtual void ngfSaved(const NgfSavedRecord&) {}
  virtual void ngfPlan(const NgfPlanRecord&) {}
  virtual void geometryCard(const GeometryCardRecord&) {}
  virtual void segmentation(const SegmentationRecord&) {}
  virtual void connection(const ConnectionRecord&) {}
  virtual void helix(const HelixRecord&) {}
  virtual void diagnostic(const Diagnostic&) {}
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

  // From now on every record goes to `to` alone (none to the listing, the
  // plot file, the added reports or the tap), until diverted again; null
  // ends the diversion. For solutions the run makes beyond its own, whose
  // records only their maker reads. Returns the diversion in force before.
  Report* divert(Report* to) { return std::exchange(diverted_, to); }

  // Hands the record to every report: publish(&Report::currents, record).
  template <class R>
  void publish(void (Report::*receive)(const R&), const R& record) {
    if (diverted_ != nullptr) {
      (diverted_->*receive)(record);
      return;
    }
    for (const auto& r : list_) (r.get()->*receive)(record);
    if (tap_) tap_([receive, record](Report& to) { (to.*receive)(record); });
  }

  // A published record, as the call that hands it to one report.
  using Delivery = std::function<void(Report&)>;
  // Keeps every record published from now on (a worker of a shared sweep
  // keeps its records for the reports of the merged run).
  void tap(std::function<void(Delivery)> keep) { tap_ = std::move(keep); }
  // Hands a kept record to the added reports only: the listing and the plot
  // file of a merged run are put together from the workers' text.
  void deliverToAdded(const Delivery& d) {
    for (std::size_t i = kBuiltIn; i < list_.size(); ++i) d(*list_[i]);
  }

 private:
  static constexpr std::size_t kBuiltIn = 2;  // the listing and the plot file
  std::vector<std::unique_ptr<Report>> list_;
  std::function<void(Delivery)> tap_;
  Report* diverted_ = nullptr;
};

// The diagnostics of the run's serial steps: each note goes to the reports
// the moment it arises, so that the listing shows it among the lines of the
// step that made it. Of a row of notes of one kind the first kShownInARow
// go to the reports; the rest are counted, and the count goes to the reports
// as one NotesNotListedNote when a note of another kind arrives or the step
// ends (endRow).
class ReportedDiagnostics final : public Diagnostics {
 public:
  explicit ReportedDiagnostics(Reports& reports) : reports_(reports) {}
  void note(const Diagnostic& d) override {
    if (noteKind(d) != row_.kind()) passHeld();
    if (row_.keeps(d)) {
      reports_.publish(&Report::diagnostic, d);
    } else {
      held_ += notesIn(d);
    }
  }
  // Ends the row in progress: its count, if any, goes to the reports, and
  // the next note starts a new row. Called where a step that makes notes
  // ends, before anything else of the step is listed.
  void endRow() {
    passHeld();
    row_.restart();
  }

 private:
  void passHeld() {
    if (held_ == 0) return;
    reports_.publish(&Report::diagnostic, Diagnostic(NotesNotListedNote{row_.kind(), held_}));
    held_ = 0;
  }
  Reports& reports_;
  NoteRow row_;
  long long held_ = 0;
};

}  // namespace zav
