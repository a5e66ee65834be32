/*
 * Turns single result lines into plot records, filtered by the plot request. A PlotFile pairs the
 * request with the open sink; each writer first passes it through plotFor, which yields null for
 * another kind or a closed file, then uses the options to choose the numbers for writeFree. Option
 * values without a branch write nothing. openPlotFile has to run before the PlotFile is made,
 * since the sink pointer is taken at that moment.
 */
#include "report/plot_records.hpp"

#include <cmath>

#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// The open plot file when the request is for plot_kind, else null.
Sink* plotFor(const PlotFile& pf, int kind) {
  if (pf.request.plot_kind != kind) return nullptr;
  return pf.file;
}

// The abscissa of a pattern record: theta (plot_opt1 1) or phi (2); false
// for any other option, which writes no pattern record.
bool patternAbscissa(const Plot& request, double theta, double phi, double& x) {
  // On false x is left untouched, so callers must test the result before using it.
  if (request.plot_opt1 == 1) {
    x = theta;
    return true;
  }
  if (request.plot_opt1 == 2) {
    x = phi;
    return true;
  }
  return false;
}

}  // namespace

// The result is a view that owns nothing: it refers to the request in st and borrows the sink, so
// it must not outlive either.
PlotFile plotFile(State& st) { return PlotFile{st.plot, st.io.plot.get()}; }

void openPlotFile(State& st) {
  if (st.io.plot) return;
  std::string reason;
  st.io.plot = st.io.open_plot(st.io.files, reason);
  // A null return is the failure signal, and open_plot supplies the reason for the stop message.
  if (!st.io.plot) {
    stopWith(st.listing(), "(///,10X,'PLOT DATA FILE PLTDAT.ZAV CANNOT BE CREATED - ',A)", reason);
  }
}

// No option is consulted, so plot_kind 1 always brings the geometry records, whatever form of
// current is chosen.
void segmentPlotRecord(const PlotFile& pf, double x, double y, double z, double len, double alpha, double beta,
                       double rad, int c1, int i, int c2) {
  Sink* out = plotFor(pf, 1);
  if (out == nullptr) return;
  writeFree(*out, x, y, z, len, alpha, beta, rad, c1, i, c2);
}

void currentPlotRecord(const PlotFile& pf, cx curi, double cmag, double ph) {
  Sink* out = plotFor(pf, 1);
  if (out == nullptr) return;
  if (pf.request.plot_opt1 == 1) {
    writeFree(*out, curi);
  } else if (pf.request.plot_opt1 == 2) {
    writeFree(*out, cmag, ph);
  }
}

void patchPlotRecord(const PlotFile& pf, cx ex, cx ey, cx ez) {
  Sink* out = plotFor(pf, 1);
  if (out == nullptr) return;
  // Patches go by plot_opt2 while segment currents go by plot_opt1, so either can be plotted
  // without the other. The range test must precede the lookup because options count from 1 and
  // comp from 0: option 3 takes comp[2], which is ez.
  const int opt = pf.request.plot_opt2;
  const cx comp[3] = {ex, ey, ez};
  if (opt >= 1 && opt <= 3) {
    writeFree(*out, comp[opt - 1]);
  } else if (opt == 4) {
    writeFree(*out, ex, ey, ez);
  }
}

void nearFieldPlotRecord(const PlotFile& pf, double xob, double yob, double zob, cx ex, cx ey, cx ez) {
  Sink* out = plotFor(pf, 2);
  if (out == nullptr) return;
  const Plot& p = pf.request;
  // x is the fallback for every plot_opt3 other than 2 and 3.
  double xxx = xob;
  if (p.plot_opt3 == 2) xxx = yob;
  if (p.plot_opt3 == 3) xxx = zob;
  const cx comp[3] = {ex, ey, ez};
  // The form is chosen first, then the component. With options 2, 1, 3 the record is z, the
  // magnitude of ex and its phase; with plot_opt2 4 it has the abscissa and three such pairs,
  // seven numbers.
  if (p.plot_opt1 == 2) {
    if (p.plot_opt2 >= 1 && p.plot_opt2 <= 3) {
      const cx e = comp[p.plot_opt2 - 1];
      writeFree(*out, xxx, std::abs(e), cang(e));
    } else if (p.plot_opt2 == 4) {
      writeFree(*out, xxx, std::abs(ex), cang(ex), std::abs(ey), cang(ey), std::abs(ez), cang(ez));
    }
  } else if (p.plot_opt1 == 1) {
    if (p.plot_opt2 >= 1 && p.plot_opt2 <= 3) {
      writeFree(*out, xxx, comp[p.plot_opt2 - 1]);
    } else if (p.plot_opt2 == 4) {
      writeFree(*out, xxx, ex, ey, ez);
    }
  }
}

void patternFieldPlotRecord(const PlotFile& pf, double theta, double phi, double ethMag, double ethPhase, double ephMag,
                            double ephPhase) {
  Sink* out = plotFor(pf, 3);
  double x = 0.0;
  // The 0.0 in x is never written: a false result returns here.
  if (out == nullptr || !patternAbscissa(pf.request, theta, phi, x)) return;
  if (pf.request.plot_opt2 == 1) {
    writeFree(*out, x, ethMag, ethPhase);
  } else if (pf.request.plot_opt2 == 2) {
    writeFree(*out, x, ephMag, ephPhase);
  }
}

void patternGainPlotRecord(const PlotFile& pf, double theta, double phi, double g1, double g2, double gtot) {
  Sink* out = plotFor(pf, 3);
  double x = 0.0;
  if (out == nullptr || !patternAbscissa(pf.request, theta, phi, x)) return;
  // The gain choice is independent of plot_opt2, so one direction can give two records, one record
  // or none.
  const int opt = pf.request.plot_opt3;
  if (opt == 1) {
    writeFree(*out, x, g1);
  } else if (opt == 2) {
    writeFree(*out, x, g2);
  } else if (opt == 3) {
    writeFree(*out, x, gtot);
  }
}

}  // namespace zav
