// The parallel fill against the serial one: every element bit for bit, for
// thread counts that divide the tiles evenly, unevenly and exceed them, on
// structures large enough for many tiles of stored columns.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/datagn.hpp"
#include "ground/grid.hpp"
#include "listing/stop.hpp"
#include "matrix/fill.hpp"
#include "solve/storage.hpp"
#include "state/diagnostics.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"
#include "support/state_fixture.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

// A fence: a rail of eight wires end to end (3-way junctions where posts
// stand on it, free ends at its ends), nine posts, and a slanted brace
// meeting two posts at their tops (a bent 2-way joint each); 400 segments.
std::string fenceDeck(int ge) {
  std::ostringstream d;
  int tag = 1;
  const double z0 = 0.1;
  for (int k = 0; k < 8; ++k) {
    d << "GW " << tag++ << " 25 " << 0.5 * k << " 0 " << z0 << " " << 0.5 * (k + 1) << " 0 " << z0 << " 0.003\n";
  }
  for (int k = 0; k <= 8; ++k) {
    d << "GW " << tag++ << " 20 " << 0.5 * k << " 0 " << z0 << " " << 0.5 * k << " 0.1 " << z0 + 1.2 << " 0.002\n";
  }
  d << "GW " << tag << " 20 1 0.1 " << z0 + 1.2 << " 2.5 0.1 " << z0 + 1.2 << " 0.002\n";
  d << "GE " << ge << "\n";
  return d.str();
}

// Three identical bent arms with a junction each, under rotational symmetry
// (GR): the stored columns are those of one section, mode-transformed.
const char* const kSymmetricDeck =
    "GW 1 40 0.2 0 0 0.2 0 1.5 0.002\n"
    "GW 2 35 0.2 0 1.5 1.4 0.3 1.9 0.002\n"
    "GW 3 30 0.2 0 1.5 0.1 0.5 2.4 0.001\n"
    "GR 3 3\n"
    "GE 0\n";

// One section of a wire and a 4 x 4 patch grid beside it, rotated into
// three (GR): the patch equations and the patch sources of every section go
// through the mode transform with the wire's; 92 stored columns.
const char* const kSymmetricPatchDeck =
    "GW 1 60 0.3 0 0 0.3 0 1.0 0.002\n"
    "SM 4 4 0.5 -0.1 0.2 0.7 -0.1 0.2\n"
    "SC 0 0 0.7 0.1 0.2\n"
    "GR 3 3\n"
    "GE 0\n";

struct Fixture {
  testing::MemoryRun run;
  int neq = 0, npeq = 0;

  explicit Fixture(const std::string& deck) : run(deck) {
    State& st = *run.st;
    datagn(st);
    st.data.wavlen = 1.0;
    neq = st.data.nseg + 2 * st.data.npat;
    npeq = st.data.nsegcell + 2 * st.data.npatcell;
    fblock(st, npeq, neq, kIresrv, 0, st.data.symflag);
    run.listing->clear();
    // Loads on every seventh segment.
    st.zload.load_count = 1;
    for (int i = 1; i <= st.data.nseg; i += 7) st.zload.seg_load_z[i] = cx(10.0 + i, -0.5 * i);
  }

  std::vector<cx> fill(int threads, double rkh, int iexk) {
    State& st = *run.st;
    st.options.threads = threads;
    std::vector<cx> cm(static_cast<std::size_t>(neq) * npeq, cx(-3.0, 5.0));
    cmset(st, neq, cm.data(), rkh, iexk);
    return cm;
  }
};

void expectSameBits(const std::vector<cx>& a, const std::vector<cx>& b, int threads) {
  ASSERT_EQ(a.size(), b.size());
  std::size_t differ = 0, first = a.size();
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::memcmp(&a[k], &b[k], sizeof(cx)) != 0) {
      if (differ++ == 0) first = k;
    }
  }
  EXPECT_EQ(differ, 0u) << threads << " threads; first at word " << first;
}

TEST(ParallelFill, MatrixIsBitIdenticalToTheSerialFill) {
  struct Case {
    const char* name;
    const char* deck;  // nullptr: the fence
    int ge;
    int gndmethod;  // -1 free space, 1 perfect ground, 0 reflection coefficients, 2 Sommerfeld
    double rkh;
    int iexk;
  };
  for (const Case c :
       {Case{"free space", nullptr, 0, -1, 1.0, 0}, Case{"perfect ground, extended kernel", nullptr, 1, 1, 1e6, 1},
        Case{"finite ground", nullptr, 1, 0, 1.5, 0}, Case{"symmetric, extended kernel", kSymmetricDeck, 0, -1, 1.0, 1},
        Case{"symmetric with patches", kSymmetricPatchDeck, 0, -1, 1.0, 0},
        Case{"Sommerfeld ground", nullptr, 1, 2, 1.0, 0}}) {
    SCOPED_TRACE(c.name);
    Fixture f(c.deck != nullptr ? std::string(c.deck) : fenceDeck(c.ge));
    State& st = *f.run.st;
    if (c.deck == kSymmetricDeck) {
      ASSERT_EQ(st.data.nseg, 315);
      ASSERT_EQ(f.npeq, 105);
    } else if (c.deck == kSymmetricPatchDeck) {
      ASSERT_EQ(st.data.npat, 48);
      ASSERT_EQ(f.npeq, 92);
    } else {
      ASSERT_EQ(st.data.nseg, 400);
    }
    if (c.gndmethod >= 0) {
      st.gnd.gndkind = 2;
      st.gnd.gndmethod = c.gndmethod;
      if (c.gndmethod != 1) {
        st.gnd.zsurf = 1.0 / std::sqrt(cx(10.0, -4.0));
        st.gnd.epsratio = cx(9.0, -4.0) / cx(11.0, -4.0);
      }
      if (c.gndmethod == 2) {
        // Every thread interpolates in these tables with a cache of its own.
        DiagnosticList console;
        kgrid(st.somm, st.ggrid, console, 299.8, 10.0, -4.0);
        st.gwav.gw_u = st.gnd.zsurf;
        st.gwav.gw_u2 = st.gnd.zsurf * st.gnd.zsurf;
      }
    }
    const auto serial = f.fill(1, c.rkh, c.iexk);
    const KernelWork after = st.work;
    // The fill reads each source's parts from a table built once per fill;
    // the block filled in one pass with trio called for every source is the
    // same matrix.
    {
      std::vector<cx> direct(serial.size(), cx(-3.0, 5.0));
      KernelWork w = workspaceFor(st.diagnostics);
      w.dataj.rfar = c.rkh;
      w.dataj.extk = c.iexk;
      ASSERT_EQ(st.matpar.nblocks, 1);
      cmsetColumns(st, w, f.neq, direct.data(), 0, 1, f.npeq);
      expectSameBits(direct, serial, 1);
    }
    for (const int n : {2, 3, 7, 16}) {
      st.work = workspaceFor(st.diagnostics);
      expectSameBits(f.fill(n, c.rkh, c.iexk), serial, n);
      // The serial workspace is left as the serial fill leaves it.
      const Dataj& a = after.dataj;
      const Dataj& b = st.work.dataj;
      EXPECT_EQ(b.rfar, a.rfar);
      EXPECT_EQ(b.extk, a.extk);
      EXPECT_EQ(b.srcx, a.srcx);
      EXPECT_EQ(b.kend2, a.kend2);
      EXPECT_EQ(b.fa, a.fa);
      EXPECT_EQ(b.fc, a.fc);
      // A last tile of patch equations alone integrates no wire kernel: the
      // serial fill leaves the integrand parameters (tmi) of an earlier tile,
      // a parallel one those of the last tile its thread integrated. Every
      // kernel sets them before it reads them.
      if (c.deck != kSymmetricPatchDeck) {
        EXPECT_EQ(st.work.tmi.tzobs, after.tmi.tzobs);
      }
      ASSERT_EQ(st.work.segj.nbf, after.segj.nbf);
      for (int k = 1; k <= after.segj.nbf; ++k) {
        EXPECT_EQ(st.work.segj.bfseg[k], after.segj.bfseg[k]);
        EXPECT_EQ(st.work.segj.bfb[k], after.segj.bfb[k]);
      }
      EXPECT_EQ(st.work.diag, &st.diagnostics);
    }
    EXPECT_TRUE(f.run.listing->text().empty());
  }
}

// A stop inside the kernels (here the ground-correction integral along a
// segment given a negative length) reaches the caller of a parallel fill as
// it reaches the caller of the serial one, after every thread has ended,
// with the same listing.
TEST(ParallelFill, KernelStopReachesTheCaller) {
  auto listingOfFill = [](int threads) {
    Fixture f(fenceDeck(1));
    State& st = *f.run.st;
    st.gnd.gndkind = 2;
    st.gnd.gndmethod = 2;
    st.data.seglen[150] = -st.data.seglen[150];
    EXPECT_THROW(f.fill(threads, 1e6, 0), RunStop) << threads << " threads";
    return f.run.listing->text();
  };
  const std::string serial = listingOfFill(1);
  EXPECT_NE(serial.find("ERROR - B LESS THAN A IN ROM2"), std::string::npos);
  for (const int n : {2, 7}) EXPECT_EQ(listingOfFill(n), serial) << n << " threads";
}

// An element that is not finite (here a load of infinite impedance on a
// segment of the fence's fifth tile) stops the run after the block, with
// the serial listing, whichever thread filled that tile.
TEST(ParallelFill, NonFiniteElementStopsAsTheSerialFillStops) {
  auto listingOfFill = [](int threads) {
    Fixture f(fenceDeck(0));
    f.run.st->zload.seg_load_z[290] = cx(std::numeric_limits<double>::infinity(), 0.0);
    EXPECT_THROW(f.fill(threads, 1.0, 0), RunStop) << threads << " threads";
    return f.run.listing->text();
  };
  const std::string serial = listingOfFill(1);
  EXPECT_NE(serial.find("ERROR - THE INTERACTION MATRIX HOLDS VALUES THAT ARE NOT FINITE"), std::string::npos);
  for (const int n : {3, 16}) EXPECT_EQ(listingOfFill(n), serial) << n << " threads";
}

// A broken junction ring (end 2 of segment 100 names 101, which does not
// name it back) stops the basis-function walk. The fill first builds every
// source's parts without stopping; on a failure it fills serially with trio
// called for every source, so the stop and its listing are the serial ones.
TEST(ParallelFill, BrokenRingStopsAsTheSerialFillStops) {
  auto listingAfterFill = [](int threads) {
    auto st = testing::newState();
    for (int i = 0; i < 150; ++i) {
      const int j = testing::addSegment(*st, 0, 0, 0.01 * i, 0, 0, 0.01 * (i + 1), 0.001);
      if (j > 1 && j != 101) testing::join(*st, j - 1, j);
    }
    st->data.conn2[100] = 101;
    st->matpar.matcase = 1;
    st->matpar.nblocks = 1;
    st->matpar.colsblk = st->matpar.colslast = 150;
    st->options.threads = threads;
    std::vector<cx> cm(150 * 150);
    EXPECT_THROW(cmset(*st, 150, cm.data(), 1e6, 0), RunStop) << threads << " threads";
    return testing::listingOf(*st).text();
  };
  const std::string serial = listingAfterFill(1);
  EXPECT_NE(serial.find("SEGMENT CONNECTION ERROR FOR SEGMENT  100"), std::string::npos) << serial;
  EXPECT_EQ(listingAfterFill(3), serial);
}

}  // namespace
}  // namespace zav
