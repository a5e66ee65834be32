// The run listing as a report: the result records written line by line in
// their fixed layouts.
#pragma once

#include <string_view>

#include "state/report.hpp"

namespace zav {

class Sink;
struct Streams;

// Polarization name of a plane wave of EX type 1, 2, 3 ("LINEAR", "RIGHT",
// "LEFT", six characters); blank for the other types.
std::string_view polarizationName(int type);

// Excitation heading and line of EX types 1 to 4 (the plane wave only when
// PT lists currents); nothing for voltage sources.
void listExcitation(Sink& out, const ExcitationRecord& r);
// The network data table, NT networks and transmission lines in at most two
// passes (the kind of the first network first), each under its heading.
void listNetworkData(Sink& out, const NetworkDataRecord& r);
// The connection-point table, unless the record is quiet.
void listConnectionPoints(Sink& out, const ConnectionPointsRecord& r);
void listInputParameters(Sink& out, const InputParametersRecord& r);

// The currents table (or the receiving-pattern lines) of the segments PT
// selects; nothing without segments or with PT -1.
void listCurrents(Sink& out, const CurrentsRecord& r);
// The charge densities of the segments PQ selects; nothing with PQ -1.
void listCharges(Sink& out, const CurrentsRecord& r);
// The surface current of every patch; nothing without patches.
void listPatchCurrents(Sink& out, const CurrentsRecord& r);
void listPowerBudget(Sink& out, const PowerBudgetRecord& b);
// The impedance summary: heading, the truncation note, one row per frequency.
void listImpedanceSummary(Sink& out, const ImpedanceSummaryRecord& r);
// The truncation note, then (when there was a current to normalize by) the
// normalized receiving pattern.
void listReceivingPattern(Sink& out, const ReceivingPatternRecord& r);
// The radiation pattern: the far-field ground parameters, the heading (of
// the pattern or of the fields near the ground), one line per direction,
// the average power gain and the normalized gain table, as far as the record
// got.
void listPattern(Sink& out, const PatternRecord& r);
// The near-field table: its heading (electric or magnetic), then for each
// point its kernel lines and its line; after a stop the kernel lines of the
// point it stopped at.
void listNearField(Sink& out, const NearFieldRecord& r);
// The isolation table: one line per pair, an error line for a pair whose
// coupling factor is outside 0..1.
void listCoupling(Sink& out, const CouplingRecord& r);
// The antenna environment: the kind of ground, the radial-wire screen, the
// method and the ground constants, as far as the record got.
void listEnvironment(Sink& out, const EnvironmentRecord& r);
// The structure loading: the table of the LD cards (one line each, by prnt,
// and the note on segments loaded twice), or the line saying the structure
// is loaded only in its NGF section or not at all.
void listLoading(Sink& out, const LoadingRecord& r);
void prnt(Sink& out, const LoadRow& row);
// The fill and factorization times of the matrix step.
void listMatrixTiming(Sink& out, const MatrixTimingRecord& r);
// The storage plan: the file blocks of the matrix and of its blocked LU, or
// the line saying the matrix area is too small.
void listStoragePlan(Sink& out, const StoragePlanRecord& r);
// The console line of a matrix kept on matrix files: the memory it would
// take and the --core value that would hold it.
void listMatrixOnFiles(Sink& out, const StoragePlanRecord& r);
// The processor time of one blocked factorization on the matrix files.
void listFileFactorTime(Sink& out, const FileFactorTimeRecord& r);
// The summary box of an NGF file read, then (GF 1) its segment table.
void listNgfFile(Sink& out, const NgfFileRecord& r);
// The line of an NGF file written.
void listNgfSaved(Sink& out, const NgfSavedRecord& r);
// The count of new unknowns and, unless they fit in core, their file storage.
void listNgfPlan(Sink& out, const NgfPlanRecord& r);
// The line (or lines) a geometry card makes in the structure table.
void listGeometryCard(Sink& out, const GeometryCardRecord& r);
// The segment table and the patch table of a geometry section, each when
// it has rows.
void listSegmentation(Sink& out, const SegmentationRecord& r);
// The connection summary: the ground lines, the totals and the symmetry, the
// multiple-junction table, as far as the record got.
void listConnection(Sink& out, const ConnectionRecord& r);
// The cone angle of a spiral, or the pitch angle and wire length per turn
// of a helix.
void listHelix(Sink& out, const HelixRecord& r);
// The line (or lines) of one diagnostic note.
void listDiagnostic(Sink& out, const Diagnostic& d);
// The closing console warning of a run that had Sommerfeld integration
// notes (a user scrolling a long sweep would miss them); nothing without.
void listSommerfeldReportCount(Sink& out, long reports);

// Writes each record to the run listing (io.listing at the time of the call).
class ListingReport : public Report {
 public:
  explicit ListingReport(Streams& io) : io_(io) {}
  void excitation(const ExcitationRecord& r) override;
  void networkData(const NetworkDataRecord& r) override;
  void connectionPoints(const ConnectionPointsRecord& r) override;
  void inputParameters(const InputParametersRecord& r) override;
  void currents(const CurrentsRecord& r) override;
  void powerBudget(const PowerBudgetRecord& b) override;
  void impedanceSummary(const ImpedanceSummaryRecord& r) override;
  void receivingPattern(const ReceivingPatternRecord& r) override;
  void pattern(const PatternRecord& r) override;
  void nearField(const NearFieldRecord& r) override;
  void coupling(const CouplingRecord& r) override;
  void environment(const EnvironmentRecord& r) override;
  void loading(const LoadingRecord& r) override;
  void matrixTiming(const MatrixTimingRecord& r) override;
  void storagePlan(const StoragePlanRecord& r) override;
  void fileFactorTime(const FileFactorTimeRecord& r) override;
  void ngfFile(const NgfFileRecord& r) override;
  void ngfSaved(const NgfSavedRecord& r) override;
  void ngfPlan(const NgfPlanRecord& r) override;
  void geometryCard(const GeometryCardRecord& r) override;
  void segmentation(const SegmentationRecord& r) override;
  void connection(const ConnectionRecord& r) override;
  void helix(const HelixRecord& r) override;
  void diagnostic(const Diagnostic& d) override;

 private:
  Streams& io_;
};

}  // namespace zav
