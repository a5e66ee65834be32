#include "run/driver.hpp"

#include <complex>
#include <ctime>

#include "geometry/datagn.hpp"
#include "geometry/structure_record.hpp"
#include "input/cards.hpp"
#include "listing/writer.hpp"
#include "ngf/ngf_solve.hpp"
#include "run/comments.hpp"
#include "run/control_cards.hpp"
#include "run/execute.hpp"
#include "run/model_notes.hpp"
#include "run/segmentation_checks.hpp"
#include "run/shared_sweeps.hpp"
#include "run/startup.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

void echoCard(State& st, const ControlCard& c) {
  write(st.listing(), "(1X,'***** DATA CARD NO.',I3,3X,A2,1X,I3,3(1X,I5),          6(1X,1P,E12.5))", st.ctl.mpcnt,
        c.mnemonic, c.i1, c.i2, c.i3, c.i4, c.f1, c.f2, c.f3, c.f4, c.f5, c.f6);
}

void runTime(State& st) {
  const double now = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  write(st.listing(), "(/,11H RUN TIME =,F10.3)", now - st.ctl.extim);
}

// After the geometry section: with an NGF file in use (its reader set imat)
// the old and new unknowns and the plan of the new matrix sections; without
// one no NGF plan and the matrix parts all at entry 1. The plan's line comes
// right after the segmentation tables.
void planNgfSections(State& st) {
  const Data& d = st.data;
  Netcx& n = st.netcx;
  Sequence& q = st.seq;
  if (st.matpar.imat == 0) {
    st.matpar.icasx = 0;
    q.ib11 = q.ic11 = q.id11 = q.ix11 = 1;
    return;
  }
  const Segj& sj = st.segj;
  n.neq = d.nsegngf + 2 * d.npatngf;
  n.neq2 = (d.nseg - d.nsegngf) + 2 * (d.npat - d.npatngf) + sj.nconseg + 2 * sj.nconpat;
  fbngf(st, n.neq, n.neq2, st.options.core, q.ib11, q.ic11, q.id11, q.ix11);
}

// A near-field request of a sweep runs at the sweep's next XQ or RP: one
// still stored when the structure ends was never computed. The listing
// shows nothing of it, so the error stream says so.
void reportRequestNotRun(State& st) {
  const Fpat& p = st.fpat;
  if (p.nf_mode == -1) return;
  const Tally& t = st.tally;
  const bool nothingSolved = t.frequencies_of != t.structures || t.frequencies.empty();
  NoteKind n(st, "near_field_not_run");
  n.note({.card_line = p.nf_line}, "('zav2d: ',A,' on line ',I0,': no execution card follows, ',A)",
         p.nf_magnetic != 0 ? "NH" : "NE", p.nf_line,
         nothingSolved ? "nothing was solved" : "its near fields were not computed");
}

}  // namespace

void geometrySection(State& st) {
  st.zload.seg_load_z.fill({0.0, 0.0});
  st.ctl.mpcnt = 0;
  st.matpar.imat = 0;
  datagn(st);
  ++st.tally.structures;
  st.reports.publish(&Report::structure, structureRecord(st));
  checkGeometry(st);
  planNgfSections(st);
}

void runDeck(State& st) {
  // Several workers share out the frequencies; each of them runs the deck
  // through this same loop.
  if ((st.options.jobs > 1 || st.options.team != nullptr) && st.sweep.share == nullptr) {
    runSharedDeck(st);
    return;
  }
  for (;;) {
    // The comment section. A deck that ends here (an empty deck, or one
    // ending with NX) ends the run as an EN card would.
    if (!readComments(st)) {
      runTime(st);
      return;
    }

    geometrySection(st);
    write(st.listing(), "(/////)");

    // The control section: each card is echoed, then acted on.
    controlDefaults(st);
    bool nextStructure = false;
    while (!nextStructure) {
      const ControlCard c = readmn(st);
      ++st.ctl.mpcnt;
      st.ctl.ain = c.mnemonic;
      echoCard(st, c);
      switch (controlCard(st, c)) {
        case CardAction::next:
          break;
        case CardAction::execute:
          execute(st);  // the solution sequence from step st.ctl.igo
          st.diagnostics.endRow();
          break;
        case CardAction::nextStructure:
          reportRequestNotRun(st);
          // The next structure takes new copies of its geometry in metres.
          st.seq.ifrtimw = 0;
          st.seq.symsaved = 0;
          st.seq.ifrtimp = 0;
          nextStructure = true;
          break;
        case CardAction::endRun:
          reportRequestNotRun(st);
          runTime(st);
          return;
      }
    }
  }
}

void closeOutputs(State& st) {
  if (st.io.plot) st.io.plot->close();
  if (st.io.listing) st.io.listing->close();
  if (st.io.console) st.io.console->flush();
}

std::string reportFileFailure(State& st, const FileFailure& failure) {
  std::string report = "cannot write " + failure.name + ": " + failure.reason;
  Sink* listing = st.io.listing.get();
  if (listing != nullptr && listing != failure.file) {
    try {
      write(*listing, "(///,10X,'ERROR - WRITING THE FILE ',A,' FAILED - ',A)", failure.name, failure.reason);
      listing->close();
    } catch (const FileFailure& also) {
      report += "; cannot write " + also.name + ": " + also.reason;
    }
  }
  return report;
}

bool runProgram(State& st, const std::vector<std::string>& args, std::istream& answers) {
  startupText(st);
  if (!openFiles(st, args, answers)) return false;
  runDeck(st);
  return true;
}

}  // namespace zav
