// zavoran._core: the library's runs and result records for Python. The
// records are bound as read-only classes with the members of
// state/results.hpp; the pure-Python part of the package (zavoran/) turns
// them into NumPy arrays. The JSON document is written from the same
// records (json_document), never read back.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "output/json_output.hpp"
#include "parallel/cores.hpp"
#include "state/system_observer.hpp"
#include "zav/zav.hpp"

namespace py = pybind11;

namespace {

using zav::cx;

// The matrix and the excitations of the frequency asked for, copied as the
// run shows them.
class SystemCapture final : public zav::SystemObserver {
 public:
  // A NaN frequency asks for the first matrix of the run; a number asks for the first matrix that
  // wanted() accepts.
  explicit SystemCapture(double freqMhz) : want_(freqMhz) {}

  // The order of calls decides what is kept, since excitation() ignores its frequency argument:
  // each right-hand side counts for the matrix shown last. With 20 asked for and matrices at 10,
  // 20 and 30, the first is only noted in solved, the second is copied, and the third sets
  // closed_, so just the excitations between the second and the third are stored.
  void matrix(const zav::SystemMatrix& m) override {
    // Noted before the early returns, so the list also covers the frequencies that did not match
    // and those after the capture.
    solved.push_back(m.freq_mhz);
    if (found) {
      closed_ = true;  // the next frequency's matrix (or the same one filled again)
      return;
    }
    if (!wanted(m.freq_mhz)) return;
    // Set once and not cleared: a later matrix cannot overwrite the copy, even when its frequency
    // matches too.
    found = true;
    whole = m.whole;
    // The run's own value is kept, which may differ from the requested one in its last digits, or
    // replace a NaN.
    freq_mhz = m.freq_mhz;
    nseg = m.nseg;
    npat = m.npat;
    unknowns = m.unknowns;
    // The values are copied because run_system reads them only after the run has returned; the
    // capture must not depend on storage that the run owns.
    z.assign(m.z.begin(), m.z.end());
    map = m.current_map;
  }
  // Every excitation solved with the kept matrix, in the order solved.
  void excitation(double, int excitation, std::span<const cx> e) override {
    // Right-hand sides that come before the wanted matrix or after the next one belong to other
    // matrices and are dropped.
    if (!found || closed_) return;
    // Grows in step with excitations: entry c here is the number of the vector at index c there.
    numbers.push_back(excitation);
    excitations.emplace_back(e.begin(), e.end());
  }

  // These defaults are also the answer when no frequency matches: found stays false, the counts
  // stay 0 and the vectors below, apart from solved, stay empty.
  bool found = false, whole = false;
  double freq_mhz = 0.0;
  int nseg = 0, npat = 0, unknowns = 0;
  std::vector<cx> z;
  std::vector<zav::CurrentMapEntry> map;
  std::vector<int> numbers;
  std::vector<std::vector<cx>> excitations;
  std::vector<double> solved;  // every frequency whose matrix was filled

 private:
  // The frequency asked for (NaN: the first), to a relative 1e-9: a sweep's
  // frequencies are sums the caller cannot repeat bit for bit.
  bool wanted(double f) const { return std::isnan(want_) || std::abs(f - want_) <= 1e-9 * std::abs(want_); }
  // The tolerance scales with this value. For 300 it is 3e-7, so 300.0000001 matches and
  // 300.000001 does not; for 0 it is 0, and only an exact 0 matches.
  double want_;
  bool closed_ = false;
};

// Sets the two options Python may choose and leaves the others at their defaults; run_system adds
// its observer to the result afterwards.
zav::RunOptions optionsOf(int threads, int core) {
  zav::RunOptions o;
  o.threads = threads;
  o.core = core;
  return o;
}

// Runs a deck with the interpreter released, so that other Python threads
// run (and solve decks of their own) meanwhile.
zav::RunResult runReleased(const std::string& deck, const zav::RunOptions& options) {
  // The lock is taken again when this object is destroyed, on a normal return as well as on an
  // exception. Until then no Python object may be touched. The deck is a C++ string and
  // SystemCapture stores into C++ containers only, so its callbacks keep to this rule.
  py::gil_scoped_release release;
  // The deck is read inside the released section too, so a long one does not hold up other
  // threads.
  return zav::run(zav::deckFromString(deck), options);
}

// Copies v into a new NumPy array that owns its memory. The length of the copy comes from v and
// not from shape, so the product of the shape must equal v.size(). The array is row-major: with
// shape 2 by 2, v[1] lands at [0, 1] and v[2] at [1, 0].
py::array_t<cx> complexArray(const std::vector<cx>& v, std::vector<py::ssize_t> shape) {
  py::array_t<cx> a(shape);
  // An empty vector may give a null data pointer, which memcpy must not receive even for zero
  // bytes.
  if (!v.empty()) std::memcpy(a.mutable_data(), v.data(), v.size() * sizeof(cx));
  return a;
}

// Registers the record types with pybind11. A member that is a std::vector becomes a new Python
// list at each access, so a caller that loops over a long one should read the attribute once and
// keep the list.
void bindRecords(py::module_& m) {
// The member's name is turned into the attribute's name, so renaming a field in C++ also renames
// it for Python. The leading dot lets the uses chain onto the class_ object, which is why they
// follow each other without separators.
#define RO(C, f) .def_readonly(#f, &C::f)
  using namespace zav;
  py::class_<Phasor>(m, "Phasor") RO(Phasor, value) RO(Phasor, magnitude) RO(Phasor, phase);
  py::class_<PrintRequest>(m, "PrintRequest") RO(PrintRequest, currents) RO(PrintRequest, charges);
  py::class_<Incidence>(m, "Incidence") RO(Incidence, type) RO(Incidence, theta) RO(Incidence, phi) RO(Incidence, eta)
      RO(Incidence, axial_ratio) RO(Incidence, x) RO(Incidence, y) RO(Incidence, z) RO(Incidence, alpha)
          RO(Incidence, beta) RO(Incidence, moment);
  py::class_<ExcitationRecord>(m, "ExcitationRecord") RO(ExcitationRecord, freq_mhz) RO(ExcitationRecord, excitation)
      RO(ExcitationRecord, incidence) RO(ExcitationRecord, print);
  py::class_<NetworkEntry>(m, "NetworkEntry") RO(NetworkEntry, type) RO(NetworkEntry, tag1) RO(NetworkEntry, seg1)
      RO(NetworkEntry, tag2) RO(NetworkEntry, seg2) RO(NetworkEntry, p1) RO(NetworkEntry, p2) RO(NetworkEntry, p3)
          RO(NetworkEntry, p4) RO(NetworkEntry, p5) RO(NetworkEntry, p6);
  py::class_<NetworkDataRecord>(m, "NetworkDataRecord") RO(NetworkDataRecord, freq_mhz) RO(NetworkDataRecord, networks);
  py::class_<PortRow>(m, "PortRow") RO(PortRow, tag) RO(PortRow, seg) RO(PortRow, voltage) RO(PortRow, current)
      RO(PortRow, impedance) RO(PortRow, admittance) RO(PortRow, power) RO(PortRow, slope_source);
  py::class_<ConnectionPointsRecord>(m, "ConnectionPointsRecord") RO(ConnectionPointsRecord, freq_mhz)
      RO(ConnectionPointsRecord, excitation) RO(ConnectionPointsRecord, quiet) RO(ConnectionPointsRecord, rows);
  py::class_<InputParametersRecord>(m, "InputParametersRecord") RO(InputParametersRecord, freq_mhz)
      RO(InputParametersRecord, excitation) RO(InputParametersRecord, structure) RO(InputParametersRecord, rows);
  py::class_<SegmentCurrent>(m, "SegmentCurrent") RO(SegmentCurrent, seg) RO(SegmentCurrent, tag) RO(SegmentCurrent, x)
      RO(SegmentCurrent, y) RO(SegmentCurrent, z) RO(SegmentCurrent, length) RO(SegmentCurrent, current)
          RO(SegmentCurrent, charge) RO(SegmentCurrent, current_selected) RO(SegmentCurrent, charge_selected);
  py::class_<PatchCurrent>(m, "PatchCurrent") RO(PatchCurrent, patch) RO(PatchCurrent, x) RO(PatchCurrent, y)
      RO(PatchCurrent, z) RO(PatchCurrent, t1) RO(PatchCurrent, t2) RO(PatchCurrent, ex) RO(PatchCurrent, ey)
          RO(PatchCurrent, ez);
  py::class_<CurrentsRecord>(m, "CurrentsRecord") RO(CurrentsRecord, freq_mhz) RO(CurrentsRecord, excitation)
      RO(CurrentsRecord, incidence) RO(CurrentsRecord, print) RO(CurrentsRecord, segments) RO(CurrentsRecord, patches)
          RO(CurrentsRecord, structure_loss);
  py::class_<PowerBudgetRecord>(m, "PowerBudgetRecord") RO(PowerBudgetRecord, freq_mhz) RO(PowerBudgetRecord, input)
      RO(PowerBudgetRecord, radiated) RO(PowerBudgetRecord, structure_loss) RO(PowerBudgetRecord, network_loss)
          RO(PowerBudgetRecord, efficiency);
  py::class_<StructureSegment>(m, "StructureSegment") RO(StructureSegment, seg) RO(StructureSegment, tag)
      RO(StructureSegment, x1) RO(StructureSegment, y1) RO(StructureSegment, z1) RO(StructureSegment, x2)
          RO(StructureSegment, y2) RO(StructureSegment, z2) RO(StructureSegment, radius);
  py::class_<StructurePatch>(m, "StructurePatch") RO(StructurePatch, patch) RO(StructurePatch, x) RO(StructurePatch, y)
      RO(StructurePatch, z) RO(StructurePatch, nx) RO(StructurePatch, ny) RO(StructurePatch, nz)
          RO(StructurePatch, area);
  py::class_<StructureRecord>(m, "StructureRecord") RO(StructureRecord, number) RO(StructureRecord, segments)
      RO(StructureRecord, patches);
  py::class_<ImpedanceRow>(m, "ImpedanceRow") RO(ImpedanceRow, freq_mhz) RO(ImpedanceRow, resistance)
      RO(ImpedanceRow, reactance) RO(ImpedanceRow, magnitude) RO(ImpedanceRow, phase) RO(ImpedanceRow, norm_resistance)
          RO(ImpedanceRow, norm_reactance) RO(ImpedanceRow, norm_magnitude);
  py::class_<ImpedanceSummaryRecord>(m, "ImpedanceSummaryRecord") RO(ImpedanceSummaryRecord, source_seg)
      RO(ImpedanceSummaryRecord, normalization) RO(ImpedanceSummaryRecord, truncated) RO(ImpedanceSummaryRecord, rows);
  py::class_<ReceivingRow>(m, "ReceivingRow") RO(ReceivingRow, theta) RO(ReceivingRow, phi) RO(ReceivingRow, db)
      RO(ReceivingRow, ratio);
  py::class_<ReceivingPatternRecord>(m, "ReceivingPatternRecord") RO(ReceivingPatternRecord, freq_mhz)
      RO(ReceivingPatternRecord, factor) RO(ReceivingPatternRecord, incidence) RO(ReceivingPatternRecord, seg)
          RO(ReceivingPatternRecord, truncated) RO(ReceivingPatternRecord, rows);
  py::class_<FarGround>(m, "FarGround") RO(FarGround, screen) RO(FarGround, nradial) RO(FarGround, screen_len)
      RO(FarGround, screen_rad) RO(FarGround, cliff) RO(FarGround, cliff_kind) RO(FarGround, cliff_dist)
          RO(FarGround, cliff_hgt) RO(FarGround, eps) RO(FarGround, sig);
  py::class_<PatternPoint>(m, "PatternPoint") RO(PatternPoint, theta) RO(PatternPoint, phi) RO(PatternPoint, gain1)
      RO(PatternPoint, gain2) RO(PatternPoint, gain_total) RO(PatternPoint, axial_ratio) RO(PatternPoint, tilt)
          RO(PatternPoint, sense) RO(PatternPoint, eth_magnitude) RO(PatternPoint, eth_phase)
              RO(PatternPoint, eph_magnitude) RO(PatternPoint, eph_phase);
  py::class_<GroundFieldPoint>(m, "GroundFieldPoint") RO(GroundFieldPoint, rho) RO(GroundFieldPoint, phi)
      RO(GroundFieldPoint, z) RO(GroundFieldPoint, eth) RO(GroundFieldPoint, eph) RO(GroundFieldPoint, erd);
  py::class_<NormalizedGain>(m, "NormalizedGain") RO(NormalizedGain, theta) RO(NormalizedGain, phi)
      RO(NormalizedGain, gain);
  py::class_<PatternRecord>(m, "PatternRecord") RO(PatternRecord, freq_mhz) RO(PatternRecord, excitation)
      RO(PatternRecord, mode) RO(PatternRecord, has_far_ground) RO(PatternRecord, far_ground) RO(PatternRecord, headed)
          RO(PatternRecord, ranged) RO(PatternRecord, range) RO(PatternRecord, range_factor)
              RO(PatternRecord, range_phase) RO(PatternRecord, gain_kind) RO(PatternRecord, axis_mode)
                  RO(PatternRecord, points) RO(PatternRecord, ground_points) RO(PatternRecord, averaged)
                      RO(PatternRecord, average_gain) RO(PatternRecord, solid_angle) RO(PatternRecord, norm_mode)
                          RO(PatternRecord, norm_factor) RO(PatternRecord, normalized) RO(PatternRecord, complete);
  // From here to NotesNotShownNote come the alternatives of the Diagnostic variant. pybind11
  // converts a variant to the alternative it holds, so Python receives an object of one of these
  // classes. A class left unbound would compile and fail only when such a note is read, which is
  // why the count is asserted below.
  py::class_<StepLimitNote>(m, "StepLimitNote") RO(StepLimitNote, z);
  py::class_<Rom2StepLimitNote>(m, "Rom2StepLimitNote") RO(Rom2StepLimitNote, z);
  // Bound without attributes, so Python tells this note by its type alone; the same holds for
  // HankelAtZeroNote.
  py::class_<Rom2ReversedNote>(m, "Rom2ReversedNote");
  py::class_<SmallPivotNote>(m, "SmallPivotNote") RO(SmallPivotNote, row) RO(SmallPivotNote, magnitude2);
  py::class_<AsymmetryNote>(m, "AsymmetryNote") RO(AsymmetryNote, max_relative) RO(AsymmetryNote, segment1)
      RO(AsymmetryNote, segment2) RO(AsymmetryNote, rms_relative);
  py::class_<Rom1StepLimitNote>(m, "Rom1StepLimitNote") RO(Rom1StepLimitNote, lambda) RO(Rom1StepLimitNote, z)
      RO(Rom1StepLimitNote, dz) RO(Rom1StepLimitNote, cont_a) RO(Rom1StepLimitNote, cont_b) RO(Rom1StepLimitNote, rows);
  py::class_<GshankNoConvergenceNote>(m, "GshankNoConvergenceNote") RO(GshankNoConvergenceNote, rows);
  py::class_<HankelAtZeroNote>(m, "HankelAtZeroNote");
  py::class_<NotesNotListedNote>(m, "NotesNotListedNote") RO(NotesNotListedNote, kind) RO(NotesNotListedNote, count);
  py::class_<ModelNote>(m, "ModelNote") RO(ModelNote, kind) RO(ModelNote, severe) RO(ModelNote, text)
      RO(ModelNote, segment) RO(ModelNote, tag) RO(ModelNote, segment2) RO(ModelNote, tag2) RO(ModelNote, patch)
          RO(ModelNote, card_line) RO(ModelNote, value) RO(ModelNote, limit) RO(ModelNote, freq_mhz)
              RO(ModelNote, shown);
  py::class_<NotesNotShownNote>(m, "NotesNotShownNote") RO(NotesNotShownNote, kind) RO(NotesNotShownNote, count)
      RO(NotesNotShownNote, shown);
  // Every kind of note is bound above: a new one must be bound too.
  static_assert(std::variant_size_v<Diagnostic> == 11, "bind the new kind of diagnostic note");
  py::class_<NearFieldPoint>(m, "NearFieldPoint") RO(NearFieldPoint, x) RO(NearFieldPoint, y) RO(NearFieldPoint, z)
      RO(NearFieldPoint, fx) RO(NearFieldPoint, fy) RO(NearFieldPoint, fz) RO(NearFieldPoint, kernel_notes);
  py::class_<NearFieldRecord>(m, "NearFieldRecord") RO(NearFieldRecord, freq_mhz) RO(NearFieldRecord, excitation)
      RO(NearFieldRecord, magnetic) RO(NearFieldRecord, spherical) RO(NearFieldRecord, points)
          RO(NearFieldRecord, complete) RO(NearFieldRecord, stop_notes);
  py::class_<CouplingPair>(m, "CouplingPair") RO(CouplingPair, tag1) RO(CouplingPair, pos1) RO(CouplingPair, seg1)
      RO(CouplingPair, tag2) RO(CouplingPair, pos2) RO(CouplingPair, seg2) RO(CouplingPair, y11) RO(CouplingPair, y22)
          RO(CouplingPair, y12) RO(CouplingPair, factor) RO(CouplingPair, valid) RO(CouplingPair, max_coupling_db)
              RO(CouplingPair, load_impedance) RO(CouplingPair, input_impedance);
  py::class_<CouplingRecord>(m, "CouplingRecord") RO(CouplingRecord, freq_mhz) RO(CouplingRecord, pairs);
  py::class_<EnvironmentRecord>(m, "EnvironmentRecord") RO(EnvironmentRecord, freq_mhz) RO(EnvironmentRecord, ground)
      RO(EnvironmentRecord, screen) RO(EnvironmentRecord, nradial) RO(EnvironmentRecord, screen_len)
          RO(EnvironmentRecord, screen_rad) RO(EnvironmentRecord, eps) RO(EnvironmentRecord, sig)
              RO(EnvironmentRecord, epsc) RO(EnvironmentRecord, complete);
  py::class_<LoadRow>(m, "LoadRow") RO(LoadRow, type) RO(LoadRow, tag) RO(LoadRow, first) RO(LoadRow, last)
      RO(LoadRow, resistance) RO(LoadRow, inductance) RO(LoadRow, capacitance) RO(LoadRow, impedance)
          RO(LoadRow, conductivity);
  py::class_<LoadingRecord>(m, "LoadingRecord") RO(LoadingRecord, freq_mhz) RO(LoadingRecord, structure)
      RO(LoadingRecord, loading) RO(LoadingRecord, rows) RO(LoadingRecord, loaded_twice) RO(LoadingRecord, complete);
  py::class_<MatrixTimingRecord>(m, "MatrixTimingRecord") RO(MatrixTimingRecord, freq_mhz)
      RO(MatrixTimingRecord, fill_s) RO(MatrixTimingRecord, factor_s);
  py::class_<StoragePlanRecord>(m, "StoragePlanRecord") RO(StoragePlanRecord, nrow) RO(StoragePlanRecord, ncol)
      RO(StoragePlanRecord, area) RO(StoragePlanRecord, plan) RO(StoragePlanRecord, insufficient)
          RO(StoragePlanRecord, structure);
  py::class_<PortId>(m, "PortId") RO(PortId, tag) RO(PortId, seg) RO(PortId, slope_source);
  py::class_<PortAdmittanceRecord>(m, "PortAdmittanceRecord") RO(PortAdmittanceRecord, freq_mhz)
      RO(PortAdmittanceRecord, ports) RO(PortAdmittanceRecord, y);
  // A record list added to RunRecords stays invisible to Python until it is named here, and unlike
  // the notes it has no assertion to catch the omission.
  py::class_<RunRecords>(m, "RunRecords") RO(RunRecords, structures) RO(RunRecords, excitations)
      RO(RunRecords, network_data) RO(RunRecords, connection_points) RO(RunRecords, input_parameters)
          RO(RunRecords, currents) RO(RunRecords, power_budgets) RO(RunRecords, impedance_summaries)
              RO(RunRecords, receiving_patterns) RO(RunRecords, patterns) RO(RunRecords, near_fields)
                  RO(RunRecords, couplings) RO(RunRecords, port_admittances) RO(RunRecords, environments)
                      RO(RunRecords, loadings) RO(RunRecords, matrix_timings) RO(RunRecords, storage_plans)
                          RO(RunRecords, diagnostics);
  // The texts as bytes: a listing repeats the deck's cards, whatever bytes
  // they hold (the package reads them as Latin-1, byte for byte).
  const auto bytes = [](std::string RunResult::*member) {
    // Builds a getter for one text member. Returned as a plain std::string, the text would be
    // decoded as UTF-8, and a lone byte such as 0xE9 would raise an error on access. The member
    // pointer is captured by value because the getter outlives this function, and each read makes
    // a new bytes object.
    return [member](const RunResult& r) { return py::bytes(r.*member); };
  };
  // Reading records gives a reference into the result and keeps the result alive, so Python may
  // drop its own RunResult and go on using the records.
  py::class_<RunResult>(m, "RunResult") RO(RunResult, status) RO(RunResult, plotted) RO(RunResult, stop_line)
      RO(RunResult, stop_at_card) RO(RunResult, records)
          .def_property_readonly("listing", bytes(&RunResult::listing))
          .def_property_readonly("plot", bytes(&RunResult::plot))
          .def_property_readonly("stop_text", bytes(&RunResult::stop_text))
          .def_property_readonly("stop_message", bytes(&RunResult::stop_message))
          .def_property_readonly("stop_card", bytes(&RunResult::stop_card))
          .def_property_readonly("stop_hint", bytes(&RunResult::stop_hint));
#undef RO
}

}  // namespace

// The name must match the file name of the built extension, because Python derives the init
// function it looks for from it.
PYBIND11_MODULE(_core, m) {
  m.doc() = "ZAVORAN runs and result records (the compiled part of the zavoran package)";
  // Comes before the functions so that their generated signatures show RunResult as a Python class
  // and not as a raw C++ type name.
  bindRecords(m);

  // Bound directly, so it runs with the interpreter lock held.
  m.def("usable_cores", &zav::usableCores, "The cores this process may use (the default thread count of a run).");

  // The deck may be str, which arrives as UTF-8, or bytes, which arrive unchanged. No argument has
  // a default, so the Python caller must settle the thread count and the core.
  m.def(
      "run", [](const std::string& deck, int threads, int core) { return runReleased(deck, optionsOf(threads, core)); },
      py::arg("deck"), py::arg("threads"), py::arg("core"),
      "Runs a deck in memory (the interpreter released meanwhile) and returns its RunResult.");

  // Only the records enter the document; the listing, the plot and the stop texts of the result
  // are not passed on. The description is a default-constructed one.
  m.def(
      "json_document", [](const zav::RunResult& r) { return zav::jsonDocument(r.records, zav::RunDescription{}); },
      py::arg("result"), "The JSON document of a run's records, as zav2d --json writes it.");

  // The run of a deck with its linear system at one frequency: a dict with
  // the run result and the copied matrix, excitations and current map.
  m.def(
      "run_system",
      [](const std::string& deck, double freqMhz, int threads, int core) {
        // Local to the call, so runs started from several Python threads at once do not share a
        // capture.
        SystemCapture capture(freqMhz);
        zav::RunOptions options = optionsOf(threads, core);
        // The options hold a bare pointer, so the capture must outlive the run; it lives until the
        // lambda returns.
        options.system = &capture;
        // The interpreter lock is held again once this returns, as building the dict and the
        // arrays below requires.
        zav::RunResult result = runReleased(deck, options);
        py::dict out;
        // Moved to avoid copying the listing and the records. The capture holds its own copies, so
        // the entries below do not depend on the result.
        out["result"] = std::move(result);
        // When this is false the other keys are still present: freq_mhz is 0.0, the matrix is 0 by
        // 0, and the excitations and the map are empty.
        out["found"] = capture.found;
        out["whole"] = capture.whole;
        // Filled even when nothing matched, so the caller can tell which frequencies the run did
        // offer.
        out["solved_mhz"] = capture.solved;
        out["freq_mhz"] = capture.freq_mhz;
        out["nseg"] = capture.nseg;
        out["npat"] = capture.npat;
        // Signed, as NumPy shapes and the row loop below need it.
        const py::ssize_t n = capture.unknowns;
        // A matrix that is not whole is given as a 0 by 0 array, so the caller has to look at the
        // whole flag before using it.
        out["matrix"] = complexArray(capture.z, {capture.whole ? n : 0, capture.whole ? n : 0});
        // One row per unknown and one column per excitation: 3 unknowns and 2 excitations give a 3
        // by 2 array whose column 1 is the second one solved.
        py::array_t<cx> e({n, static_cast<py::ssize_t>(capture.excitations.size())});
        // Checks the number of dimensions and that the array is writable once, here; the element
        // writes that follow are not bounds-checked, so the loops must stay within the shape given
        // above.
        auto ev = e.mutable_unchecked<2>();
        for (std::size_t c = 0; c < capture.excitations.size(); ++c) {
          // Reads exactly n values from each vector without a bounds check, so each stored
          // excitation must have at least as many entries as the matrix has unknowns.
          for (py::ssize_t r = 0; r < n; ++r) ev(r, static_cast<py::ssize_t>(c)) = capture.excitations[c][r];
        }
        out["excitations"] = e;
        // Item c names the excitation in column c of the array above.
        out["excitation_numbers"] = capture.numbers;
        // The current map goes out as three parallel arrays, one item per term: item t of each
        // together gives the row, the column and the value of term t.
        const py::ssize_t terms = static_cast<py::ssize_t>(capture.map.size());
        py::array_t<int> rows(terms), cols(terms);
        py::array_t<double> values(terms);
        // Terms keep the order and the numbering they have in the map; entries that share a row
        // and a column are not added together here.
        for (py::ssize_t t = 0; t < terms; ++t) {
          rows.mutable_at(t) = capture.map[t].row;
          cols.mutable_at(t) = capture.map[t].column;
          values.mutable_at(t) = capture.map[t].value;
        }
        out["map_rows"] = rows;
        out["map_columns"] = cols;
        out["map_values"] = values;
        return out;
      },
      py::arg("deck"), py::arg("freq_mhz"), py::arg("threads"), py::arg("core"),
      "Runs a deck and keeps the matrix and the excitations of one frequency (NaN: the first).");
}
