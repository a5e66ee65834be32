// A report that keeps a copy of every record: the records of a library run
// (RunResult::records) and those the side files are written from.
#pragma once

#include "state/report.hpp"

namespace zav {

// Keeps a copy of every record for the caller.
class RecordCollector : public Report {
 public:
  // Holds only a reference to the caller's records, so these must outlive the collector. Nothing
  // is cleared here: a run appends to whatever the lists already hold.
  explicit RecordCollector(RunRecords& records) : records_(records) {}
  // Apart from nearField, each handler copies its record to the end of the list for its kind.
  // Order of arrival is therefore kept within a kind, but not between kinds: the lists alone do
  // not tell which currents came before which pattern.
  void structure(const StructureRecord& r) override { records_.structures.push_back(r); }
  void execution(const ExecutionRecord& r) override { records_.executions.push_back(r); }
  void excitation(const ExcitationRecord& r) override { records_.excitations.push_back(r); }
  void networkData(const NetworkDataRecord& r) override { records_.network_data.push_back(r); }
  void connectionPoints(const ConnectionPointsRecord& r) override { records_.connection_points.push_back(r); }
  void inputParameters(const InputParametersRecord& r) override { records_.input_parameters.push_back(r); }
  void currents(const CurrentsRecord& r) override { records_.currents.push_back(r); }
  void powerBudget(const PowerBudgetRecord& b) override { records_.power_budgets.push_back(b); }
  void impedanceSummary(const ImpedanceSummaryRecord& r) override { records_.impedance_summaries.push_back(r); }
  void receivingPattern(const ReceivingPatternRecord& r) override { records_.receiving_patterns.push_back(r); }
  void pattern(const PatternRecord& r) override { records_.patterns.push_back(r); }
  // Joins the parts of one request into a single record, so a request that arrives as 100 points
  // and then 50 ends as one entry of 150.
  void nearField(const NearFieldRecord& r) override {
    // A continuing part with nothing before it is stored as a record of its own, because back() on
    // an empty list is undefined.
    if (!r.continues || records_.near_fields.empty()) {
      records_.near_fields.push_back(r);
      return;
    }
    // The next part of the request: its points join those before.
    NearFieldRecord& whole = records_.near_fields.back();
    // Only the points grow. Fields not touched here keep the values of the first part.
    whole.points.insert(whole.points.end(), r.points.begin(), r.points.end());
    // The latest part decides whether the whole is complete and why it stopped; earlier values are
    // replaced, not combined.
    whole.complete = r.complete;
    whole.stop_notes = r.stop_notes;
  }
  void coupling(const CouplingRecord& r) override { records_.couplings.push_back(r); }
  void portAdmittance(const PortAdmittanceRecord& r) override { records_.port_admittances.push_back(r); }
  void environment(const EnvironmentRecord& r) override { records_.environments.push_back(r); }
  void loading(const LoadingRecord& r) override { records_.loadings.push_back(r); }
  void matrixTiming(const MatrixTimingRecord& r) override { records_.matrix_timings.push_back(r); }
  void storagePlan(const StoragePlanRecord& r) override { records_.storage_plans.push_back(r); }
  void fileFactorTime(const FileFactorTimeRecord& r) override { records_.file_factor_times.push_back(r); }
  void ngfFile(const NgfFileRecord& r) override { records_.ngf_files.push_back(r); }
  void ngfSaved(const NgfSavedRecord& r) override { records_.ngf_saved.push_back(r); }
  void ngfPlan(const NgfPlanRecord& r) override { records_.ngf_plans.push_back(r); }
  void geometryCard(const GeometryCardRecord& r) override { records_.geometry_cards.push_back(r); }
  void segmentation(const SegmentationRecord& r) override { records_.segmentations.push_back(r); }
  void connection(const ConnectionRecord& r) override { records_.connections.push_back(r); }
  void helix(const HelixRecord& r) override { records_.helices.push_back(r); }
  void diagnostic(const Diagnostic& d) override { records_.diagnostics.push_back(d); }

 private:
  // Belongs to the caller, who reads the lists after the reports have been delivered.
  RunRecords& records_;
};

}  // namespace zav
