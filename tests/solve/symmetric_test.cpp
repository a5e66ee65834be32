/*
 * Checks the section transform table and the solution that uses it. The first tests compare symtab
 * entries with closed forms and provoke the stops for section counts it cannot serve. The main
 * test solves one random symmetric system twice: as a full matrix through factr and solve, and
 * from the equations of section 1 through fblock, fillTransform, factrs and solves, in that order,
 * since each step uses what the one before left in the state or the arrays. The last test gives
 * the modes known matrices, so the effect of solves can be worked out by hand.
 */
#include "solve/symmetric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "solve/lu.hpp"
#include "solve/storage.hpp"
#include "solve_fixture.hpp"
#include "state/numbers.hpp"

namespace zav {
namespace {

using testing::fillTransform;
using testing::randomEntries;
using testing::Sections;
using testing::SolveRun;
using testing::SymmetricSystem;

TEST(Symtab, RotationOfTwoSectionsIsTheHalfTurn) {
  SolveRun run;
  buildSymtab(*run.st, 2, -1);
  const auto& t = run.st->smat.symtab;
  // Exact equality holds only if the table uses this same rounded 2 pi and divides before taking
  // the cosine and sine.
  EXPECT_EQ(t[2][2], cx(std::cos(6.2831853072 / 2), std::sin(6.2831853072 / 2)));
  EXPECT_NEAR(t[2][2].real(), -1.0, 1e-15);
  // The rounded constant leaves an imaginary part of about -1e-11, which must not be snapped to
  // zero.
  EXPECT_NE(t[2][2].imag(), 0.0);
  EXPECT_EQ(t[1][1], cx(0.0));  // row and column 1 are not used by rotation
  EXPECT_EQ(t[1][2], cx(0.0));
}

TEST(Symtab, ThreePlanesGiveTheNestedSignPattern) {
  SolveRun run;
  buildSymtab(*run.st, 8, 1);
  const auto& t = run.st->smat.symtab;
  for (int k = 1; k <= 8; ++k) {
    for (int l = 1; l <= 8; ++l) {
      // (-1) to the number of common bits of k-1 and l-1.
      const double want = __builtin_popcount(static_cast<unsigned>((k - 1) & (l - 1))) % 2 ? -1.0 : 1.0;
      // For k = 6, l = 8 the indices 5 and 7 share two bits, giving +1; for k = l = 8 all three
      // bits are common, giving -1.
      EXPECT_EQ(t[k][l], cx(want)) << k << "," << l;
    }
  }
}

TEST(Symtab, ImpossibleSectionCountsStopTheRun) {
  struct Bad {
    int nop, symflag;
    const char* line;
  };
  // Three sections are refused for planes only; the solution test below uses three with rotation.
  const Bad cases[] = {
      {3, 1, " SYMMETRY ERROR - PLANE SYMMETRY NEEDS 2, 4 OR 8 SECTIONS, NOP=    3"},
      {17, -1, " SYMMETRY ERROR - MORE THAN 16 SECTIONS, NOP=   17"},
  };
  for (const Bad& b : cases) {
    SolveRun run;
    EXPECT_THROW(buildSymtab(*run.st, b.nop, b.symflag), RunStop);
    EXPECT_EQ(run.lines(), std::vector<std::string>{b.line});
  }
}

TEST(Symmetric, SectionSolutionEqualsTheFullSolution) {
  const Sections cases[] = {
      {2, -1, 5, 2}, {3, -1, 4, 3}, {4, -1, 6, 0}, {4, -1, 0, 3},  // rotation; wires only; patches only
      {2, 1, 3, 2},  {4, 2, 5, 1},  {8, 2, 3, 2},  {8, 1, 0, 2},   // one, two and three planes
      {1, 0, 7, 2},                                                // no symmetry
  };
  for (const Sections& s : cases) {
    SCOPED_TRACE("nop " + std::to_string(s.nop) + " symflag " + std::to_string(s.symflag) + " ns " +
                 std::to_string(s.ns) + " mp " + std::to_string(s.mp));
    const SymmetricSystem sys(s, 31u * static_cast<unsigned>(s.nop) + static_cast<unsigned>(s.ns));
    const int neq = sys.neq;
    const int npeq = sys.npeq;
    const int nrh = 2;
    const auto rhs = randomEntries(static_cast<std::size_t>(neq) * nrh, 7u);

    // Full solution: the matrix in the structure's order, stored transposed.
    std::vector<cx> full(static_cast<std::size_t>(neq) * neq);
    // g is indexed by section-grouped position, so both indices go through natural. With nop 2, ns
    // 5 and mp 2, position 10, the first segment of section 2, becomes 6, and position 6, the
    // first patch unknown of section 1, becomes 11.
    for (int q1 = 1; q1 <= neq; ++q1)
      for (int q2 = 1; q2 <= neq; ++q2) {
        const int i = sys.natural(q1, s.ns, s.mp);  // equation
        const int j = sys.natural(q2, s.ns, s.mp);  // unknown
        full[static_cast<std::size_t>(i - 1) * neq + (j - 1)] =
            sys.g[static_cast<std::size_t>(q2 - 1) * neq + (q1 - 1)];
      }
    SolveRun run;
    std::vector<int> ipFull(static_cast<std::size_t>(neq));
    // The factors overwrite full, and solve needs them together with the pivots in ipFull.
    factr(*run.st, neq, full.data(), ipFull.data(), neq);
    std::vector<cx> xFull = rhs;
    for (int c = 0; c < nrh; ++c) solve(*run.st, neq, full.data(), ipFull.data(), xFull.data() + c * neq, neq);

    // Symmetric solution: the equations of section 1 only, transformed.
    fblock(*run.st, npeq, neq, kIresrv, 0, s.symflag);
    EXPECT_EQ(run.st->matpar.matcase, s.nop == 1 ? 1 : 2);
    std::vector<cx> stored(static_cast<std::size_t>(neq) * npeq);
    // Only the first npeq rows of g are kept, each running over all neq unknowns; the symmetry
    // implies the other rows.
    for (int i = 1; i <= npeq; ++i)
      for (int j = 1; j <= neq; ++j)
        stored[static_cast<std::size_t>(i - 1) * neq + (j - 1)] =
            sys.g[static_cast<std::size_t>(j - 1) * neq + (i - 1)];
    fillTransform(run.st->smat, stored, npeq, s.nop);
    std::vector<int> ip(static_cast<std::size_t>(neq));
    std::vector<int> ix(static_cast<std::size_t>(neq));
    factrs(*run.st, npeq, neq, stored.data(), ip.data(), ix.data(), 11, 12, 13, 14);
    std::vector<cx> x = rhs;
    // The right-hand sides go in and the solutions come out in structure order, so x compares
    // directly with xFull.
    solves(*run.st, stored.data(), ip.data(), x.data(), neq, nrh, s.ns, sys.nseg, s.mp, sys.npat, 13, 14);

    double err = 0.0;
    double size = 0.0;
    for (std::size_t q = 0; q < x.size(); ++q) {
      err = std::max(err, std::abs(x[q] - xFull[q]));
      size = std::max(size, std::abs(xFull[q]));
    }
    // The bound is relative to the largest unknown and leaves room for the rounded 2 pi of the
    // rotation table.
    EXPECT_LT(err, 1e-10 * size);
    EXPECT_TRUE(run.lines().empty());
  }
}

TEST(Symmetric, RightHandSideEqualInEverySectionExcitesModeOneOnly) {
  // Mode k's matrix is k times the identity: a vector with parts in modes
  // other than 1 comes back changed, one repeating section by section (mode
  // 1 only) comes back as it was, up to the phase error of the transform
  // (its 2 pi is 6.2831853072, 2e-11 too large).
  const int ns = 2, nop = 4, npeq = ns, neq = nop * npeq;
  SolveRun run;
  fblock(*run.st, npeq, neq, kIresrv, 0, -1);
  std::vector<cx> stored(static_cast<std::size_t>(neq) * npeq, 0.0);
  // These are mode matrices already, so fillTransform is not called. For k = 3, i = 2 the index is
  // 8 + 4 + 1 = 13, the second diagonal entry of mode 3, which gets the value 3.
  for (int k = 1; k <= nop; ++k)
    for (int i = 1; i <= npeq; ++i) stored[static_cast<std::size_t>(i - 1) * neq + (k - 1) * npeq + i - 1] = double(k);
  std::vector<int> ip(neq), ix(neq);
  factrs(*run.st, npeq, neq, stored.data(), ip.data(), ix.data(), 11, 12, 13, 14);
  const std::vector<cx> repeating = {cx(1, 2), cx(3, -1), cx(1, 2), cx(3, -1),
                                     cx(1, 2), cx(3, -1), cx(1, 2), cx(3, -1)};
  std::vector<cx> other = repeating;
  // This alters the first segment of section 2 alone, which puts a part into all four modes.
  other[2] = cx(0.5, 0.0);
  std::vector<cx> b = repeating;
  b.insert(b.end(), other.begin(), other.end());
  solves(*run.st, stored.data(), ip.data(), b.data(), neq, 2, ns, nop * ns, 0, 0, 13, 14);
  double changed = 0.0;
  for (int q = 0; q < neq; ++q) {
    EXPECT_NEAR(std::abs(b[q] - repeating[q]), 0.0, 1e-10) << q;
    changed = std::max(changed, std::abs(b[neq + q] - other[q]));
  }
  // Mode k is divided by k, so the altered entry keeps (1 + 1/2 + 1/3 + 1/4) / 4 = 25/48 of its
  // offset of size 2.06 and moves by about 0.99, far above the bound.
  EXPECT_GT(changed, 0.1);
}

}  // namespace
}  // namespace zav
