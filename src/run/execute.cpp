// The solution sequence: frequency loop, matrix, excitations, fields.
//
// The steps run as a small state machine over the numbered points of the
// sequence, so that every entry (igo 1 to 5) and every loop-back (the next
// incidence direction, the next frequency) lands where the sequence says:
//   setup      step 1: geometry copies, storage plan (once per entry at 1)
//   freqStep   head of the frequency loop: the next frequency of the sweep
//   freqSet    frequency heading, rescaling to wavelengths
//   matrix     step 2: loads, environment, fill and factorization
//   excite     step 3: the incidence-direction counters
//   direction  one excitation: right-hand side, solution, listings
//   nearField  step 4
//   pattern    step 5
//   nextDir    the incidence-direction loop of a plane wave
//   sweepEnd   end of the work at this frequency
//   nextFreq   the frequency loop
#include "run/execute.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "ground/environment.hpp"
#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "matrix/excitation.hpp"
#include "ngf/ngf_file.hpp"
#include "ngf/ngf_solve.hpp"
#include "results/coupling.hpp"
#include "results/currents.hpp"
#include "results/load.hpp"
#include "results/near_field_request.hpp"
#include "results/pattern.hpp"
#include "results/port_admittance.hpp"
#include "run/control_cards.hpp"
#include "run/impedance_summary.hpp"
#include "run/request_checks.hpp"
#include "run/segmentation_checks.hpp"
#include "run/solution_steps.hpp"
#include "run/storage_plan.hpp"
#include "run/sweep_share.hpp"
#include "solve/network.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"
#include "state/system_observer.hpp"

namespace zav {

namespace {

enum class At {
  setup,
  freqStep,
  freqSet,
  matrix,
  excite,
  direction,
  nearField,
  pattern,
  nextDir,
  sweepEnd,
  nextFreq,
  done
};

// The five empty lines written before the driver reads the next card.
void returnGap(State& st) { write(st.listing(), "(/////)"); }

// Step 1, first part: the geometry copies in metres (once per structure)
// and the storage plan.
void frequencySetup(State& st) {
  st.seq.mhz = 1;
  keepGeometryInMetres(st);
  st.seq.fmhz1 = st.save.freq_mhz;
  checkSweep(st);
  planStorage(st);
}

// The next frequency of the sweep (frequency number mhz > 1).
void frequencyStep(State& st) {
  const Control& k = st.ctl;
  const Sequence& q = st.seq;
  if (q.mhz <= 1) return;
  if (k.ifrq == 1) {
    st.save.freq_mhz = st.save.freq_mhz * k.delfrq;
  } else {
    st.save.freq_mhz = q.fmhz1 + (q.mhz - 1) * k.delfrq;
  }
}

// Step 1, second part: the structure in wavelengths and the frequency
// heading.
void frequencySet(State& st) {
  const FrequencyScale f = scaleToFrequency(st, st.save.freq_mhz);
  write(
      st.listing(),
      "(////,33X,'- - - - - - FREQUENCY - - - - - -',//,36X,      'FREQUENCY=',1P,E11.4,' MHZ',/,36X,'WAVELENGTH=',E11.4,' METERS')",
      f.freq_mhz, f.wavlen);
  write(st.listing(),
        "(   ////,20X,55HAPPROXIMATE INTEGRATION EMPLOYED FOR SEGMENTS MORE THAN,F8.3,18H WAVELENGTHS APART)",
        st.ctl.rkh);
  if (st.ctl.iexk == 1) write(st.listing(), "( /,20X,42HTHE EXTENDED THIN WIRE KERNEL WILL BE USED)");
  st.ctl.igo = 2;
}

// Step 2: loading, environment, matrix fill and factorization. False when
// the frequency is solved by another worker of a shared sweep: then only the
// loading and the environment are set up here.
bool matrixStep(State& st) {
  Zload& z = st.zload;
  st.seq.dir_count = 0;  // directions solved ahead belong to the matrix before
  // A ground card since the plan was made may keep or break the symmetry
  // the plan relies on: the plan follows (a new one only when the cells
  // change).
  planStorage(st);
  LoadingRecord loading;
  loading.freq_mhz = st.save.freq_mhz;
  loading.structure = st.tally.structures;
  if (z.load_count > 0) {
    load(st, loading, z.ldtyp, z.ldtag, z.ldtagf, z.ldtagt, z.zlr, z.zli, z.zlc);
  } else {
    loading.loading = z.ngf_loaded != 0 ? 1 : 2;
  }
  loading.complete = true;
  st.reports.publish(&Report::loading, loading);
  setUpEnvironment(st, !skipsFrequency(st));
  if (skipsFrequency(st)) return false;
  const std::optional<MatrixTimingRecord> t = fillAndFactor(st);
  if (t) st.reports.publish(&Report::matrixTiming, *t);
  return true;
}

// The arguments a[1..6] of etmns (a[0] unused) for EX types 1 to 4: a plane
// wave's angles in radians and its axial ratio; a current source's position
// in wavelengths, its orientation in radians and its moment divided by the
// square of the wavelength. Zero for voltage sources (types 0 and 5).
std::array<double, 7> etmnsArguments(const Control& k, double wl) {
  std::array<double, 7> a{};
  const int type = k.exc_type;
  if (type < 1 || type > 4) return a;
  a[4] = k.xpr4 * kDegToRad;
  a[5] = k.xpr5 * kDegToRad;
  if (type == 4) {
    a[1] = k.xpr1 / wl;
    a[2] = k.xpr2 / wl;
    a[3] = k.xpr3 / wl;
    a[6] = k.src_moment / (wl * wl);
  } else {
    a[1] = k.xpr1 * kDegToRad;
    a[2] = k.xpr2 * kDegToRad;
    a[3] = k.xpr3 * kDegToRad;
    a[6] = k.src_moment;
  }
  return a;
}

// One step of the incidence-direction loop over the angles of c (theta
// first, then phi): false after the last direction.
bool stepDirection(Control& c, int& nthic, int& nphic) {
  ++nthic;
  c.xpr1 = c.xpr1 + c.xpr4;
  if (nthic <= c.nthi) return true;
  nthic = 1;
  c.xpr1 = c.thetis;
  c.xpr2 = c.xpr2 + c.xpr5;
  ++nphic;
  return nphic <= c.nphi;
}

// Plane-wave directions solved ahead together, at most this many at a time
// (their excitations and solutions are held meanwhile).
constexpr int kDirectionsAhead = 64;

// Forms the excitations of the present direction and the next ones, in the
// loop's order, and solves them as one block.
void solveDirectionsAhead(State& st, PartitionedSolve& solver) {
  Sequence& q = st.seq;
  Control ahead = st.ctl;
  int nthic = q.nthic;
  int nphic = q.nphic;
  const std::size_t len = static_cast<std::size_t>(st.netcx.neq + st.netcx.neq2) + 1;
  std::vector<cx> e(st.crnt.cvec.size());
  q.dir_excit.clear();
  q.dir_first = q.inc;
  q.dir_len = len;
  int count = 0;
  do {
    const std::array<double, 7> a = etmnsArguments(ahead, st.data.wavlen);
    etmns(st, a[1], a[2], a[3], a[4], a[5], a[6], ahead.exc_type, e);
    q.dir_excit.insert(q.dir_excit.end(), e.begin(), e.begin() + static_cast<std::ptrdiff_t>(len));
    ++count;
  } while (count < kDirectionsAhead && stepDirection(ahead, nthic, nphic));
  q.dir_solved = q.dir_excit;
  solver.solveOnly(st, q.dir_solved, count, len);
  q.dir_count = count;
}

// The structure solution (not yet converted) of the present direction's
// excitation (in cvec) from the directions solved ahead, solving the next
// block when this direction is not in the present one; empty when the
// excitation is not a plane wave of several directions, or not the one
// solved ahead.
std::span<const cx> solvedDirection(State& st, PartitionedSolve& solver) {
  const Control& k = st.ctl;
  Sequence& q = st.seq;
  if (!Excitation(st.ctl).planeWave() || static_cast<long>(k.nthi) * k.nphi <= 1) return {};
  const std::size_t len = static_cast<std::size_t>(st.netcx.neq + st.netcx.neq2) + 1;
  if (q.dir_count == 0 || q.dir_len != len || q.inc < q.dir_first || q.inc >= q.dir_first + q.dir_count) {
    solveDirectionsAhead(st, solver);
  }
  const std::size_t at = static_cast<std::size_t>(q.inc - q.dir_first) * len;
  const auto excit = q.dir_excit.begin() + static_cast<std::ptrdiff_t>(at);
  if (!std::equal(excit + 1, excit + static_cast<std::ptrdiff_t>(len), st.crnt.cvec.begin() + 1)) return {};
  return std::span<const cx>(q.dir_solved).subspan(at, len);
}

// Step 3 for one excitation (one incidence direction of a plane wave).
void excitation(State& st) {
  Control& k = st.ctl;
  Sequence& q = st.seq;
  Netcx& n = st.netcx;
  // A voltage-source excitation without a single source (no EX card, or
  // only EX cards of other types before it was reset) drives nothing: the
  // currents are zero and the power budget divides zero by zero.
  if (Excitation(k).voltageSources() && st.vsorc.naf == 0 && st.vsorc.ncsd == 0) {
    stopWith(st.listing(), "(///,10X,'ERROR - NO EXCITATION - NO VOLTAGE SOURCE (EX CARD) FOR THE SOLUTION')");
  }
  ExcitationRecord exc;
  exc.freq_mhz = st.save.freq_mhz;
  exc.excitation = q.inc;
  exc.incidence = incidenceOf(k);
  exc.print.currents = k.iptflg;
  exc.print.charges = k.iptflq;
  st.reports.publish(&Report::excitation, exc);
  const std::array<double, 7> a = etmnsArguments(k, st.data.wavlen);
  etmns(st, a[1], a[2], a[3], a[4], a[5], a[6], k.exc_type, st.crnt.cvec);
  if (st.options.system != nullptr) {
    st.options.system->excitation(st.save.freq_mhz, q.inc,
                                  std::span<const cx>(st.crnt.cvec).subspan(1, static_cast<std::size_t>(n.neq)));
  }
  if (n.nnet > 0 && q.inc == 1) {
    lineLengths(st);
    st.reports.publish(&Report::networkData, networkData(st));
  }
  if (q.inc > 1 && k.iptflg > 0) n.netquiet = 1;
  PartitionedSolve solver = structureSolver(st);
  netwk(st, solver, std::span<cx>(st.crnt.cvec), solvedDirection(st, solver));
  n.netfact = 1;
  if (k.iped != 0) storeImpedance(st);
  const CurrentsRecord currents = solvedCurrents(st);
  st.fpat.pwr_loss = currents.structure_loss;  // the pattern's gains read it
  storeReceivingMagnitude(st, currents);
  st.reports.publish(&Report::currents, currents);
  if (Excitation(k).voltageSources()) {
    st.reports.publish(&Report::powerBudget, powerBudgetOf(st, currents.structure_loss));
  }
  k.igo = 4;
  if (st.yparm.cp_count > 0) couple(st, std::span<const cx>(st.crnt.cvec), st.data.wavlen);
  portAdmittances(st, solver);
}

// The incidence-direction loop of a plane wave: true while another
// direction remains.
bool nextDirection(State& st) {
  Control& k = st.ctl;
  Sequence& q = st.seq;
  if (!Excitation(st.ctl).planeWave()) return false;
  ++q.inc;
  if (stepDirection(k, q.nthic, q.nphic)) return true;
  q.nphic = 1;
  k.xpr2 = k.phiss;
  if (k.iptflg >= 2) receivingPattern(st);
  return false;
}

// Counts this execution's solution passes against the run's bound, when a
// harness has set one (RunLimits; never in a normal run).
void countPasses(State& st) {
  RunLimits& lim = st.limits;
  if (lim.max_passes <= 0.0) return;
  const Control& k = st.ctl;
  const Fpat& fp = st.fpat;
  auto atLeast1 = [](double v) { return v < 1.0 ? 1.0 : v; };
  const double freqs = atLeast1(k.nfrq);
  const double dirs = Excitation(st.ctl).planeWave() ? atLeast1(k.nthi) * atLeast1(k.nphi) : 1.0;
  double points = 0.0;
  if (st.gnd.farmode != -1) points += atLeast1(fp.n_theta) * atLeast1(fp.n_phi);
  if (fp.nf_mode != -1) points += atLeast1(fp.nf_nx) * atLeast1(fp.nf_ny) * atLeast1(fp.nf_nz);
  lim.passes += freqs * dirs * (1.0 + points);
  if (lim.passes > lim.max_passes) throw LimitReached{};
}

}  // namespace

void execute(State& st) {
  Control& k = st.ctl;
  Sequence& q = st.seq;
  Fpat& fp = st.fpat;
  unknownCounts(st);
  countPasses(st);
  checkRequest(st);

  // WG after the currents: the NGF file is written at once.
  if (k.ain == "WG" && k.igo >= 3) {
    gfout(st);
    return;
  }

  ExecutionRecord exec;
  exec.card = k.ain;
  exec.card_number = k.mpcnt;
  exec.structure = st.tally.structures;
  if (k.igo == 1) {
    exec.sweep = ++st.tally.sweeps;
    exec.frequencies = k.nfrq;
  }
  st.reports.publish(&Report::execution, exec);

  At at = At::setup;
  switch (k.igo) {
    case 1:
      at = At::setup;
      break;
    case 2:
      at = At::matrix;
      break;
    case 3:
      at = At::excite;
      break;
    case 4:
      at = At::nearField;
      break;
    default:
      // A near-field card entered with igo 5 (after another near-field card
      // or after RP) starts at the near-field step: started at the pattern
      // step, as the progress state alone would have it, it would list
      // nothing and its request would be left for a later card.
      at = (k.ain == "NE" || k.ain == "NH") ? At::nearField : At::pattern;
      break;
  }

  while (at != At::done) {
    st.diagnostics.endRow();  // a row of repeated notes ends with the step that made it
    switch (at) {
      case At::setup:
        frequencySetup(st);
        at = ngfInUse(st) ? At::freqSet : At::freqStep;
        break;
      case At::freqStep:
        frequencyStep(st);
        beginFrequency(st);
        at = At::freqSet;
        break;
      case At::freqSet:
        frequencySet(st);
        at = At::matrix;
        break;
      case At::matrix:
        if (!matrixStep(st)) {
          at = At::nextFreq;
          break;
        }
        k.igo = 3;
        st.netcx.netfact = 0;
        if (k.iflow == 12) {
          gfout(st);  // WG: the file holds the matrix just factored
          at = At::done;
          break;
        }
        at = At::excite;
        break;
      case At::excite:
        q.nthic = 1;
        q.nphic = 1;
        q.inc = 1;
        st.netcx.netquiet = 0;
        at = At::direction;
        break;
      case At::direction:
        excitation(st);
        if (k.iflow != 7) {
          at = At::nearField;
        } else if (Excitation(st.ctl).planeWave()) {
          at = At::nextDir;
        } else if (k.nfrq == 1) {
          returnGap(st);
          at = At::done;
        } else {
          at = At::nextFreq;
        }
        break;
      case At::nearField:
        k.igo = 5;
        at = At::pattern;
        if (fp.nf_mode != -1) {
          nfpat(st);
          if (q.mhz == k.nfrq) fp.nf_mode = -1;
          if (k.nfrq == 1) {
            returnGap(st);
            at = At::done;
          }
        }
        break;
      case At::pattern:
        if (st.gnd.farmode != -1) {
          fp.pin_pat = st.netcx.pinput;
          fp.pnet_pat = st.netcx.pnetloss;
          rdpat(st);
        }
        at = At::nextDir;
        break;
      case At::nextDir:
        at = nextDirection(st) ? At::direction : At::sweepEnd;
        break;
      case At::sweepEnd:
        if (q.mhz == k.nfrq) st.gnd.farmode = -1;
        if (k.nfrq == 1) {
          returnGap(st);
          at = At::done;
        } else {
          at = At::nextFreq;
        }
        break;
      case At::nextFreq:
        endChunk(st);
        ++q.mhz;
        if (q.mhz <= k.nfrq) {
          at = At::freqStep;
          break;
        }
        if (k.iped != 0) {
          beginSummary(st);
          impedanceSummary(st);
          endChunk(st);
        }
        returnGap(st);
        k.swept = k.nfrq;
        k.nfrq = 1;
        q.mhz = 1;
        at = At::done;
        break;
      case At::done:
        break;
    }
  }
}

}  // namespace zav
