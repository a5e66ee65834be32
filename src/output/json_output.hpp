// The result records of a run as one JSON document (--json FILE). Keys carry
// their units ("freq_mhz", "impedance_ohm", "x_wl"); the document's "units"
// table says what each suffix means. Numbers keep full double precision.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "listing/sink.hpp"
#include "state/report.hpp"
#include "state/results.hpp"

namespace zav {

// What the document says about the run itself.
struct RunDescription {
  std::string deck;      // the deck file as named
  std::string listing;   // the listing file as named
  bool complete = true;  // false when the run stopped before its end: the document holds what was solved
};

// The document as the records arrive: each record is turned into its text
// at once and kept in a spool file (unnamed, in the document's folder), so
// that the memory holds no more than an index of where each frequency's
// records lie and the small records of the sections; write() puts the
// document together: the run description, the units table, the structures,
// per frequency (in the order the run first reached it) every record made
// at that frequency family by family, the impedance summaries, the
// sections and the diagnostic notes. A spool that cannot be written throws
// FileFailure.
class JsonDocument : public Report {
 public:
  static constexpr std::size_t kFamilyCount = 13;  // record families of a frequency entry

  // `name` is the document's file: its spool goes beside it, and a failure
  // names it.
  explicit JsonDocument(const std::string& name);
  ~JsonDocument() override;
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  void structure(const StructureRecord& r) override;
  void excitation(const ExcitationRecord& r) override;
  void networkData(const NetworkDataRecord& r) override;
  void connectionPoints(const ConnectionPointsRecord& r) override;
  void inputParameters(const InputParametersRecord& r) override;
  void currents(const CurrentsRecord& r) override;
  void powerBudget(const PowerBudgetRecord& r) override;
  void impedanceSummary(const ImpedanceSummaryRecord& r) override;
  void receivingPattern(const ReceivingPatternRecord& r) override;
  void pattern(const PatternRecord& r) override;
  void nearField(const NearFieldRecord& r) override;
  void coupling(const CouplingRecord& r) override;
  void portAdmittance(const PortAdmittanceRecord& r) override;
  void environment(const EnvironmentRecord& r) override;
  void loading(const LoadingRecord& r) override;
  void storagePlan(const StoragePlanRecord& r) override;
  void ngfFile(const NgfFileRecord& r) override;
  void ngfSaved(const NgfSavedRecord& r) override;
  void ngfPlan(const NgfPlanRecord& r) override;
  void segmentation(const SegmentationRecord& r) override;
  void connection(const ConnectionRecord& r) override;
  void helix(const HelixRecord& r) override;
  void diagnostic(const Diagnostic& d) override;

  // Writes the whole document to `out`.
  void write(Sink& out, const RunDescription& run);
  // True once the spool could not be written (the failure was thrown).
  bool failed() const { return failed_; }

 private:
  class Spool;
  class TextBatch;
  // Where the text of an array's elements lies in the spool, in order; each
  // element after the first starts with its comma.
  struct Pieces {
    std::vector<std::pair<long, long>> ranges;
    bool empty() const { return ranges.empty(); }
    void add(long from, long to);
  };
  // The records of one frequency, family by family.
  struct Group {
    double freq_mhz = 0.0;
    std::array<Pieces, kFamilyCount> families;
  };
  void append(Pieces& to, const std::string& text, bool continues);
  std::size_t groupOf(double freq_mhz);  // the group of the frequency, made when new
  Pieces& family(double freq_mhz, std::size_t k) { return groups_[groupOf(freq_mhz)].families[k]; }
  template <class R, class F>
  void addRecord(std::size_t k, const R& r, F toText);
  void closeNearField();
  void copyArray(const Pieces& p, Sink& out);

  std::unique_ptr<Spool> spool_;
  std::vector<Group> groups_;
  Pieces structures_, summaries_, diagnostics_;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t openNear_ = kNone;  // the group of the near-field request whose parts are arriving
  long nearPoints_ = 0;
  bool nearComplete_ = false;
  std::vector<Diagnostic> nearStopNotes_;
  bool failed_ = false;
  RunRecords sections_;  // the records of the sections, and the structures' numbers
};

// The document of the records of a finished run.
std::string jsonDocument(const RunRecords& records, const RunDescription& run);

}  // namespace zav
