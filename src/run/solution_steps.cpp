#include "run/solution_steps.hpp"

#include "kernels/basis.hpp"
#include "listing/stop.hpp"
#include "matrix/fill.hpp"
#include "ngf/ngf_fill.hpp"
#include "run/control_cards.hpp"
#include "run/physical_bounds.hpp"
#include "solve/distributed.hpp"
#include "solve/storage.hpp"
#include "solve/symmetric.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"
#include "state/system_observer.hpp"

namespace zav {

namespace {

// The four parts of the matrix area: without an NGF file all start at entry
// 1 (the whole matrix is part a). With the new sections on matrix files the
// solve reads their blocks into parts b and c.
struct MatrixParts {
  const cx* a;
  cx *b, *c;
  const cx* d;
};

MatrixParts matrixParts(State& st) {
  const Sequence& q = st.seq;
  cx* cm = st.cmb.cmat.data();
  return {cm, cm + (q.ib11 - 1), cm + (q.ic11 - 1), cm + (q.id11 - 1)};
}

// Shows the filled matrix to the run's system observer: whole when it is
// held in memory as one section.
void showMatrix(State& st, SystemObserver& observer) {
  SystemMatrix m;
  m.freq_mhz = st.save.freq_mhz;
  m.nseg = st.data.nseg;
  m.npat = st.data.npat;
  m.unknowns = st.netcx.neq;
  m.whole = st.matpar.matcase == 1 && st.matpar.icasx == 0;
  if (m.whole) {
    const std::size_t n = static_cast<std::size_t>(m.unknowns);
    m.z = std::span<const cx>(st.cmb.cmat.data(), n * n);
    m.current_map = currentMap(st);
  }
  observer.matrix(m);
}

}  // namespace

void keepGeometryInMetres(State& st) {
  const Data& d = st.data;
  Sequence& q = st.seq;
  if (d.nseg > 0 && q.ifrtimw == 0) {
    q.ifrtimw = 1;
    for (int i = 1; i <= d.nseg; ++i) {
      q.xtemp[i] = d.posx[i];
      q.ytemp[i] = d.posy[i];
      q.ztemp[i] = d.posz[i];
      q.sitemp[i] = d.seglen[i];
      q.bitemp[i] = d.segrad[i];
    }
  }
  if (d.npat > 0 && q.ifrtimp == 0) {
    q.ifrtimp = 1;
    for (int s = d.nslots; s >= d.nslots - d.npat + 1; --s) {
      q.xtemp[s] = d.posx[s];
      q.ytemp[s] = d.posy[s];
      q.ztemp[s] = d.posz[s];
      q.bitemp[s] = d.patarea(s);
    }
  }
}

FrequencyScale scaleToFrequency(State& st, double freqMhz) {
  Data& d = st.data;
  Sequence& q = st.seq;
  const double f = freqMhz;
  // A frequency of zero or below has no wavelength: the rescaling would
  // fill the structure with infinities and every table after it with
  // non-finite numbers. Such a sweep is refused here, before the rescaling.
  if (!(f > 0.0)) {
    stopWith(st.listing(), "(///,10X,'ERROR - FREQUENCY=',1P,E12.5,' MHZ IS NOT POSITIVE - NO SOLUTION POSSIBLE')", f);
  }
  refuseFrequencyOutOfRange(st, ngfInUse(st) ? "N.G.F. FILE" : "SWEEP", f);
  noteFrequency(st.tally, f);
  q.fr = f * (1.0 / kCvel);
  d.wavlen = kCvel / f;
  const double fr = q.fr;
  for (int i = 1; i <= d.nseg; ++i) {
    d.posx[i] = q.xtemp[i] * fr;
    d.posy[i] = q.ytemp[i] * fr;
    d.posz[i] = q.ztemp[i] * fr;
    d.seglen[i] = q.sitemp[i] * fr;
    d.segrad[i] = q.bitemp[i] * fr;
  }
  const double fr2 = fr * fr;
  for (int s = d.nslots; s >= d.nslots - d.npat + 1; --s) {
    d.posx[s] = q.xtemp[s] * fr;
    d.posy[s] = q.ytemp[s] * fr;
    d.posz[s] = q.ztemp[s] * fr;
    d.patarea(s) = q.bitemp[s] * fr2;
  }
  return {f, d.wavlen};
}

double fillMatrix(State& st) {
  const Netcx& n = st.netcx;
  const Sequence& q = st.seq;
  const double t0 = cpuSeconds();
  if (MatrixTeam* team = matrixTeam(st)) {
    team->fill(st, n.neq, n.npeq, st.ctl.rkh, st.ctl.iexk);
  } else if (st.matpar.icasx == 0) {
    cx* cm = cmatArea(st, matrixWorkArea(st.matpar, n.npeq, n.neq));
    cmset(st, n.neq, cm, st.ctl.rkh, st.ctl.iexk);
  } else {
    cx* cm = cmatArea(st, ngfAreaEntries(st.matpar, n.neq, n.neq2, q.ib11, q.ic11, q.id11, q.ix11));
    cmngf(st, cm + (q.ib11 - 1), cm + (q.ic11 - 1), cm + (q.id11 - 1), st.matpar.rowsbx, n.neq, n.neq2, st.ctl.rkh,
          st.ctl.iexk);
  }
  return cpuSeconds() - t0;
}

double factorMatrix(State& st) {
  const Netcx& n = st.netcx;
  Sequence& q = st.seq;
  const double t0 = cpuSeconds();
  cx* cm = st.cmb.cmat.data();
  if (MatrixTeam* team = matrixTeam(st)) {
    team->factor(st, n.neq, n.npeq);
  } else if (st.matpar.icasx == 0) {
    factrs(st, n.npeq, n.neq, cm, st.save.pivots.data1(), q.ix.data1(), 11, 12, 13, 14);
  } else {
    const Data& d = st.data;
    facgf(st, cm, cm + (q.ib11 - 1), cm + (q.ic11 - 1), cm + (q.id11 - 1), cm + (q.ix11 - 1), st.save.pivots.data1(),
          q.ix.data1(), d.nsegcell, d.nsegngf, d.npatcell, d.npatngf, n.neq, n.neq2);
  }
  return cpuSeconds() - t0;
}

void tellProgress(State& st, Progress::Step step) {
  if (!st.options.progress) return;
  Progress p;
  p.step = step;
  p.frequency = st.seq.mhz;
  p.frequencies = st.ctl.nfrq;
  p.freq_mhz = st.save.freq_mhz;
  p.unknowns = st.netcx.neq + st.netcx.neq2;
  if (!st.options.progress(p)) throw RunStop{1, {}, std::string(kCancelledMessage)};
}

std::optional<MatrixTimingRecord> fillAndFactor(State& st) {
  // An NGF file in use: its factors stand; only new unknowns need a fill.
  if (st.matpar.icasx != 0 && st.netcx.neq2 == 0) return std::nullopt;
  MatrixTimingRecord t;
  t.freq_mhz = st.save.freq_mhz;
  tellProgress(st, Progress::Step::fill);
  t.fill_s = fillMatrix(st);
  if (st.options.system != nullptr) showMatrix(st, *st.options.system);
  tellProgress(st, Progress::Step::factor);
  t.factor_s = factorMatrix(st);
  tellProgress(st, Progress::Step::factored);
  return t;
}

PartitionedSolve structureSolver(State& st) {
  const MatrixParts p = matrixParts(st);
  return PartitionedSolve(p.a, p.b, p.c, p.d, st.save.pivots.data1());
}

void solveMatrix(State& st, std::span<cx> b) {
  const MatrixParts p = matrixParts(st);
  const Data& d = st.data;
  const Netcx& n = st.netcx;
  solgf(st, p.a, p.b, p.c, p.d, b.data(), st.save.pivots.data1(), d.nsegcell, d.nsegngf, d.nseg, d.npatcell, d.npatngf,
        d.npat, n.neq, n.neq2);
}

}  // namespace zav
