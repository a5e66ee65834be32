// All state of one run, gathered in one object. Operations take it by
// reference; two States in one process never disturb each other.
#pragma once

#include "parallel/thread_pool.hpp"
#include "state/control.hpp"
#include "state/currents.hpp"
#include "state/ground_parameters.hpp"
#include "state/limits.hpp"
#include "state/loads.hpp"
#include "state/matrix.hpp"
#include "state/matrix_files.hpp"
#include "state/network.hpp"
#include "state/options.hpp"
#include "state/pattern.hpp"
#include "state/reader.hpp"
#include "state/report.hpp"
#include "state/sequence.hpp"
#include "state/sommerfeld_records.hpp"
#include "state/sources.hpp"
#include "state/streams.hpp"
#include "state/structure.hpp"
#include "state/summary.hpp"
#include "state/sweep.hpp"
#include "state/tally.hpp"
#include "state/workspace.hpp"

namespace zav {

struct State {
  Streams io;
  Reader reader;

  Data data;
  Angl angl;
  Ngfnam ngfnam;

  Control ctl;
  Fpat fpat;
  Save save;
  Csave csave;
  Plot plot;
  Yparm yparm;
  Zload zload;
  Vsorc vsorc;
  Netcx netcx;
  NetSolve netsolve;
  Gnd gnd;
  Gwav gwav;
  Sommerfeld somm;  // Sommerfeld integrals (evlcom, cntour and their working storage)
  Ggrid ggrid;
  NearGrid neargrid;  // the Sommerfeld correction near the image, over a highly conducting ground
  Sequence seq;
  Summary summary;

  Crnt crnt;
  Segj segj;

  Matpar matpar;
  Cmb cmb;
  Smat smat;
  Scratm scratm;
  MatrixFiles mfiles;  // the matrix files of units 11 to 16
  Patstore patstore;   // gains of the pattern for its normalized table

  RunLimits limits;    // work bounds of test harnesses; none by default
  RunOptions options;  // command-line options of the run
  SweepPart sweep;     // this run's part of shared frequency sweeps (--jobs)
  Tally tally;         // frequencies solved and warnings given, for the console end line

  // The readers of the result records: the listing, the plot file, then any
  // report a library caller adds.
  Reports reports{io, plot};
  // Where the serial steps leave their diagnostic notes: handed to the
  // reports at once.
  ReportedDiagnostics diagnostics{reports};
  KernelWork work = workspaceFor(diagnostics);  // kernel scratch of the serial paths

  Sink& listing() { return *io.listing; }

  // The worker threads of this run, as many as options.threads asks for.
  ThreadPool& pool() {
    workers.setThreads(options.threads);
    return workers;
  }

  Sink& console() { return *io.console; }

 private:
  ThreadPool workers;
};

}  // namespace zav
