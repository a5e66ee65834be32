/*
 * Checks how fblock plans the storage of an nrow by ncol matrix within a given capacity, and how
 * the matrix area behind it grows. A table of cases runs each plan on a fresh State and compares
 * the stop, the plan fields and the listing lines. The remaining tests cover the symmetry
 * transform that planning fills in, the default capacity derived from memory and workers, and
 * cmatArea, which must keep earlier entries and refuse requests beyond the capacity.
 */
#include "solve/storage.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "solve_fixture.hpp"
#include "state/numbers.hpp"

namespace zav {
namespace {

using testing::SolveRun;

// matcase, nblocks, colsblk, colslast, nblksym, colssym, colslsym, imat
using Plan = std::array<int, 8>;

// Keeps the order of Plan, so a single array comparison covers all eight fields and a mismatch
// prints them together.
Plan planOf(const Matpar& m) {
  return {m.matcase, m.nblocks, m.colsblk, m.colslast, m.nblksym, m.colssym, m.colslsym, m.imat};
}

std::string fileLine(int blocks, int cols, int last) {
  char buf[128];
  // Each %5d pads to five columns, so the spacing is compared too; with numbers of up to five
  // digits the line takes 92 characters of the buffer.
  std::snprintf(buf, sizeof buf,
                " MATRIX FILE STORAGE -  NO. BLOCKS=%5d COLUMNS PER BLOCK=%5d COLUMNS IN LAST BLOCK=%5d", blocks, cols,
                last);
  return buf;
}

std::string partLine(int blocks, int cols, int last) {
  char buf[128];
  std::snprintf(buf, sizeof buf,
                " SUBMATRIX PARTITIONING -  NO. BLOCKS=%5d COLUMNS PER BLOCK=%5d COLUMNS IN LAST BLOCK=%5d", blocks,
                cols, last);
  return buf;
}

struct PlanCase {
  const char* what;
  int nrow, ncol, iresrv, irngf, symflag;
  bool stops;
  Plan plan;  // matcase -1: not checked (the run stopped before planning)
  std::vector<std::string> lines;
};

TEST(Fblock, PlansAndListingLines) {
  // The blocked plans can be checked by hand. With 11 unknowns and 100 entries, two blocks of 4
  // columns take 2 * 4 * 11 = 88 and 5 columns would need 110; the 11 columns split as 4 + 4 + 3,
  // and imat is 4 * 11 = 44. With 12 rows of 48 and 240 entries, a file block holds 240 / 48 = 5,
  // split as 5 + 5 + 2, while the 12 by 12 submatrix is cut into 4 blocks of 3 columns, 36 entries
  // each.
  const std::vector<PlanCase> cases = {
      {"7500 unknowns fill the area exactly",
       7500,
       7500,
       kIresrv,
       0,
       0,
       false,
       {1, 1, 7500, 7500, 0, 0, 0, 56250000},
       {}},
      {"just fits", 10, 10, 100, 0, 0, false, {1, 1, 10, 10, 0, 0, 0, 100}, {}},
      {"symmetric in core", 10, 40, kIresrv, 0, -1, false, {2, 1, 10, 10, 0, 0, 0, 400}, {}},
      {"the NGF reserve moves the same matrix to files",
       10,
       10,
       100,
       50,
       0,
       false,
       {3, 2, 5, 5, 2, 5, 5, 50},
       {"", "", fileLine(2, 5, 5)}},
      {"file blocks without symmetry",
       11,
       11,
       100,
       0,
       0,
       false,
       {3, 3, 4, 3, 3, 4, 3, 44},
       {"", "", fileLine(3, 4, 3)}},
      {"mode matrices fit in core",
       10,
       40,
       200,
       0,
       -1,
       false,
       {4, 2, 5, 5, 1, 10, 10, 100},
       {"", "", fileLine(2, 5, 5), " SUBMATRICIES FIT IN CORE"}},
      {"mode matrices partitioned",
       12,
       48,
       240,
       200,
       1,
       false,
       {5, 3, 5, 2, 4, 3, 3, 36},
       {"", "", fileLine(3, 5, 2), partLine(4, 3, 3)}},
      {"not even one column per block",
       30,
       30,
       50,
       0,
       0,
       true,
       {-1, 0, 0, 0, 0, 0, 0, 0},
       {" ERROR - INSUFFICIENT STORAGE FOR MATRIX   30   30"}},
      {"not even one stored column with symmetry",
       10,
       40,
       30,
       0,
       -1,
       true,
       {-1, 0, 0, 0, 0, 0, 0, 0},
       {" ERROR - INSUFFICIENT STORAGE FOR MATRIX   10   40"}},
      {"equations not a whole number of sections",
       10,
       35,
       kIresrv,
       0,
       -1,
       true,
       {2, 1, 10, 10, 0, 0, 0, 350},
       {" SYMMETRY ERROR - NROW,NCOL=   10   35"}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new State for each case keeps the listing lines and the plan of one case out of the next.
    SolveRun run;
    bool stopped = false;
    try {
      fblock(*run.st, c.nrow, c.ncol, c.iresrv, c.irngf, c.symflag);
    } catch (const RunStop&) {
      stopped = true;
    }
    EXPECT_EQ(stopped, c.stops);
    // The choice rests on matcase rather than on stops: the case with 35 columns stops, yet its
    // plan is already set by then and is still compared.
    if (c.plan[0] >= 0) {
      EXPECT_EQ(planOf(run.st->matpar), c.plan);
    }
    EXPECT_EQ(run.lines(), c.lines);
    EXPECT_TRUE(run.st->cmb.cmat.empty());  // planning allocates nothing
  }
}

TEST(Fblock, SymmetricPlanBuildsTheTransform) {
  SolveRun run;
  fblock(*run.st, 5, 20, kIresrv, 0, 2);  // two planes, four sections
  const auto& t = run.st->smat.symtab;
  // Indices start at 1. These entries tell mirror planes from a fourfold rotation, whose factors
  // at [4][4] and [2][4] would be imaginary instead of 1 and -1.
  EXPECT_EQ(t[1][1], 1.0);
  EXPECT_EQ(t[4][4], 1.0);
  EXPECT_EQ(t[2][4], -1.0);
}

// The default capacity: four fifths of the memory less 512 MiB, in entries
// of 16 bytes, shared among the workers, never below the classic capacity
// nor above the largest int.
TEST(Cmb, DefaultCapacityFollowsTheMemory) {
  constexpr long long kGiB = 1LL << 30;
  struct Case {
    long long bytes;
    int workers;
    long long entries;
  };
  // For 24 GiB and one worker the formula gives 1254935756 entries. Three workers get a third
  // each; among 40 the share is about 31 million, below the 56250000 of kIresrv, so the lower
  // bound applies. 1 GiB leaves only about 20 million and meets the same bound.
  const Case cases[] = {
      {0, 1, kIresrv},                                      // unreadable memory
      {kGiB, 1, kIresrv},                                   // less than the classic area
      {24 * kGiB, 1, (24 * kGiB / 5 * 4 - kGiB / 2) / 16},  // about 35,400 unknowns
      {24 * kGiB, 3, (24 * kGiB / 5 * 4 - kGiB / 2) / 16 / 3},
      {24 * kGiB, 40, kIresrv},
      {1LL << 50, 1, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(defaultCapacity(c.bytes, c.workers), c.entries) << c.bytes << " bytes, " << c.workers << " workers";
  }
  // Restates the result as a problem size: 30000 unknowns need 900 million entries.
  EXPECT_GE(defaultCapacity(24 * kGiB, 1), 30000LL * 30000);
}

TEST(Cmb, AreaGrowsOnDemandUpToTheCapacity) {
  SolveRun run;
  State& st = *run.st;
  std::complex<double>* a = cmatArea(st, 10);
  a[9] = {1.0, 2.0};
  // The pointer is taken again because growing may move the area; entry 9, the last of the first
  // ten, must have come along.
  a = cmatArea(st, 100);
  EXPECT_EQ(a[9], std::complex<double>(1.0, 2.0));
  EXPECT_EQ(cmatArea(st, 50), a);  // never shrinks
  EXPECT_EQ(st.cmb.cmat.size(), 100u);
  EXPECT_THROW(cmatArea(st, static_cast<long>(kIresrv) + 1), IndexFault);
  st.options.core = 200;  // the capacity in force bounds the area
  EXPECT_THROW(cmatArea(st, 201), IndexFault);
}

// The kept entries are copied in chunks on the pool; an area of several
// chunks, the last one partial, keeps every entry in its place.
TEST(Cmb, GrowingAreaKeepsEveryEntryOnSeveralThreads) {
  SolveRun run;
  State& st = *run.st;
  st.options.threads = 3;
  // An odd count, so that chunks of an even size leave a partial last one.
  const long kept = 600001;
  std::complex<double>* a = cmatArea(st, kept);
  // Every entry gets its own value, exact in a double, so an entry copied to the wrong place shows
  // up in an exact comparison.
  for (long e = 0; e < kept; ++e) a[e] = {static_cast<double>(e), -0.5 * static_cast<double>(e)};
  a = cmatArea(st, 700000);
  // Mismatches are counted and asserted once, which avoids up to 600001 separate failure messages.
  long moved = 0;
  for (long e = 0; e < kept; ++e) {
    if (a[e] != std::complex<double>(static_cast<double>(e), -0.5 * static_cast<double>(e))) ++moved;
  }
  EXPECT_EQ(moved, 0);
}

}  // namespace
}  // namespace zav
