#include "results/port_admittance.hpp"

#include <complex>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "matrix/excitation.hpp"
#include "solve/network.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// Keeps the source currents of the solutions the run does not list.
class SourceCurrents final : public Report {
 public:
  void inputParameters(const InputParametersRecord& r) override { rows = r.rows; }
  std::vector<PortRow> rows;
};

// What the extra solutions change, put back when they are done (or a stop
// ends the run in the middle).
class SolutionKept {
 public:
  explicit SolutionKept(State& st)
      : st_(st), kept_(std::make_unique<Kept>(Kept{st.crnt, st.netsolve, st.netcx, st.vsorc})) {}
  ~SolutionKept() {
    st_.crnt = kept_->crnt;
    st_.netsolve = kept_->netsolve;
    st_.netcx = kept_->netcx;
    st_.vsorc = kept_->vsorc;
  }
  SolutionKept(const SolutionKept&) = delete;
  SolutionKept& operator=(const SolutionKept&) = delete;

 private:
  struct Kept {
    Crnt crnt;
    NetSolve netsolve;
    Netcx netcx;
    Vsorc vsorc;
  };
  State& st_;
  std::unique_ptr<Kept> kept_;  // megabytes: on the heap
};

// The reports see nothing until the diversion ends.
class Diverted {
 public:
  Diverted(Reports& reports, Report* to) : reports_(reports), before_(reports.divert(to)) {}
  ~Diverted() { reports_.divert(before_); }
  Diverted(const Diverted&) = delete;
  Diverted& operator=(const Diverted&) = delete;

 private:
  Reports& reports_;
  Report* before_;
};

}  // namespace

void portAdmittances(State& st, StructureSolve& solver) {
  const int n = st.vsorc.naf + st.vsorc.ncsd;
  if (st.options.touchstone_file.empty() || n < 2) return;
  const int kind = st.ctl.exc_type;
  if (!Excitation(st.ctl).voltageSources()) return;

  PortAdmittanceRecord r;
  r.freq_mhz = st.save.freq_mhz;
  // measured[(i - 1) * n + j - 1]: the current into port i under drive j.
  std::vector<cx> measured(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  {
    const SolutionKept kept(st);
    SourceCurrents currents;
    const Diverted diverted(st.reports, &currents);
    Vsorc& vs = st.vsorc;
    std::vector<cx> e(st.crnt.cvec.size());
    for (int j = 1; j <= n; ++j) {
      for (int l = 1; l <= vs.naf; ++l) vs.afvolt[l] = l == j ? 2.0 : 1.0;
      for (int l = 1; l <= vs.ncsd; ++l) vs.csdvolt[l] = vs.naf + l == j ? 2.0 : 1.0;
      etmns(st, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, kind, e);
      // The networks take the source voltages when they are built.
      st.netcx.netfact = 0;
      st.netcx.asymprint = 0;
      netwk(st, solver, std::span<cx>(e));
      if (currents.rows.size() != static_cast<std::size_t>(n)) {
        throw std::logic_error("port admittances: " + std::to_string(currents.rows.size()) + " source rows for " +
                               std::to_string(n) + " sources");
      }
      for (int i = 1; i <= n; ++i)
        measured[static_cast<std::size_t>((i - 1) * n + j - 1)] = currents.rows[i - 1].current;
      if (j == 1) {
        for (const PortRow& p : currents.rows) r.ports.push_back({p.tag, p.seg, p.slope_source});
      }
    }
  }
  r.y.resize(measured.size());
  for (int i = 1; i <= n; ++i) {
    cx sum = 0.0;
    for (int k = 1; k <= n; ++k) sum += measured[static_cast<std::size_t>((i - 1) * n + k - 1)];
    const cx common = sum / static_cast<double>(n + 1);
    for (int j = 1; j <= n; ++j) {
      const std::size_t at = static_cast<std::size_t>((i - 1) * n + j - 1);
      r.y[at] = measured[at] - common;
    }
  }
  st.reports.publish(&Report::portAdmittance, r);
}

}  // namespace zav
