#include "solve/lu.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "solve_fixture.hpp"

namespace zav {
namespace {

using testing::cd;
using testing::randomEntries;
using testing::SolveRun;

double norm2(cd z) { return z.real() * z.real() + z.imag() * z.imag(); }

// The column procedure written out step by step, unblocked, with its own
// work column and std::complex arithmetic: the slow, obviously right
// reference of factr. Returns the (column, squared pivot) of small pivots.
std::vector<std::pair<int, double>> refFactr(int n, cd* a, int* ip, int ndim) {
  auto A = [&](int i, int j) -> cd& { return a[static_cast<std::size_t>(j - 1) * ndim + (i - 1)]; };
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i < j; ++i) std::swap(A(i, j), A(j, i));
  std::vector<cd> d(static_cast<std::size_t>(n) + 1);
  std::vector<std::pair<int, double>> small;
  for (int r = 1; r <= n; ++r) {
    for (int k = 1; k <= n; ++k) d[k] = A(k, r);
    for (int i = 1; i <= r - 1; ++i) {
      const int p = ip[i - 1];
      A(i, r) = d[p];
      d[p] = d[i];
      for (int k = i + 1; k <= n; ++k) d[k] = d[k] - A(k, i) * A(i, r);
    }
    double dmax = norm2(d[r]);
    ip[r - 1] = r;
    for (int i = r + 1; i <= n; ++i) {
      if (norm2(d[i]) >= dmax) {
        dmax = norm2(d[i]);
        ip[r - 1] = i;
      }
    }
    const int p = ip[r - 1];
    A(r, r) = d[p];
    d[p] = d[r];
    for (int k = r + 1; k <= n; ++k) A(k, r) = d[k] * std::conj(A(r, r)) / norm2(A(r, r));
    if (dmax < 1e-10) small.emplace_back(r, dmax);
  }
  return small;
}

void refSolve(int n, const cd* a, const int* ip, cd* b, int ndim) {
  auto A = [&](int i, int j) { return a[static_cast<std::size_t>(j - 1) * ndim + (i - 1)]; };
  std::vector<cd> y(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    const int p = ip[i - 1];
    y[i] = b[p - 1];
    b[p - 1] = b[i - 1];
    for (int k = i + 1; k <= n; ++k) b[k - 1] = b[k - 1] - A(k, i) * y[i];
  }
  for (int l = n; l >= 1; --l) {
    cd s = 0.0;
    for (int j = l + 1; j <= n; ++j) s = s + A(l, j) * b[j - 1];
    b[l - 1] = (y[l] - s) * std::conj(A(l, l)) / norm2(A(l, l));
  }
}

bool sameBits(cd x, cd y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Position of the first entry that differs in any bit, or -1.
long firstDifference(const std::vector<cd>& x, const std::vector<cd>& y) {
  for (std::size_t k = 0; k < x.size(); ++k)
    if (!sameBits(x[k], y[k])) return static_cast<long>(k);
  return -1;
}

// Orders around the panel width (64) and the cached row block (256) of
// the update, with and without rows beyond the block.
struct Size {
  int n, ndim;
};

TEST(Lu, FactorsAndSolutionEqualTheColumnProcedureBitForBit) {
  const Size sizes[] = {{1, 1}, {2, 3}, {5, 5}, {63, 66}, {64, 64}, {65, 67}, {129, 131}, {200, 200}, {400, 403}};
  for (const bool portable : {false, true}) {
    for (const Size& sz : sizes) {
      SCOPED_TRACE("n = " + std::to_string(sz.n) + ", ndim = " + std::to_string(sz.ndim) +
                   (portable ? ", portable kernels" : ""));
      const auto stored = randomEntries(static_cast<std::size_t>(sz.ndim) * sz.n, 17u + static_cast<unsigned>(sz.n));
      std::vector<cd> a = stored;
      std::vector<cd> ref = stored;
      std::vector<int> ip(static_cast<std::size_t>(sz.n)), ipRef(ip.size());
      SolveRun run;
      run.st->scratm.portableKernels = portable;
      factr(*run.st, sz.n, a.data(), ip.data(), sz.ndim);
      refFactr(sz.n, ref.data(), ipRef.data(), sz.ndim);
      EXPECT_EQ(ip, ipRef);
      EXPECT_EQ(firstDifference(a, ref), -1);  // includes the rows beyond n, untouched in both

      const auto rhs = randomEntries(static_cast<std::size_t>(sz.n), 99u);
      std::vector<cd> x = rhs;
      std::vector<cd> xRef = rhs;
      solve(*run.st, sz.n, a.data(), ip.data(), x.data(), sz.ndim);
      refSolve(sz.n, ref.data(), ipRef.data(), xRef.data(), sz.ndim);
      EXPECT_EQ(firstDifference(x, xRef), -1);

      // Residual of the untransposed system: Z(i, j) = stored(j, i).
      double res = 0.0;
      double scale = 0.0;
      for (int i = 1; i <= sz.n; ++i) {
        cd zx = 0.0;
        for (int j = 1; j <= sz.n; ++j) zx += stored[static_cast<std::size_t>(i - 1) * sz.ndim + (j - 1)] * x[j - 1];
        res = std::max(res, std::abs(zx - rhs[i - 1]));
        scale = std::max(scale, std::abs(x[i - 1]));
      }
      EXPECT_LT(res, 1e-12 * sz.n * std::max(scale, 1.0));
      EXPECT_TRUE(run.lines().empty());
    }
  }
}

TEST(Lu, TransposedStorageSolvesTheUntransposedSystem) {
  // Stored (1,1) = 2, (2,1) = 1, (1,2) = 3, (2,2) = 4: Z = [[2, 1], [3, 4]].
  std::vector<cd> a = {2.0, 1.0, 3.0, 4.0};
  std::vector<int> ip(2);
  SolveRun run;
  factr(*run.st, 2, a.data(), ip.data(), 2);
  EXPECT_EQ(ip[0], 2);  // |3| > |2| in the first column of Z
  std::vector<cd> b = {3.0, 7.0};
  solve(*run.st, 2, a.data(), ip.data(), b.data(), 2);
  EXPECT_NEAR(std::abs(b[0] - 1.0), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(b[1] - 1.0), 0.0, 1e-15);
}

TEST(Lu, OrderOneSmallPivotIsReportedAndSolved) {
  std::vector<cd> a = {cd(1e-6, 0.0)};
  std::vector<int> ip(1, 0);
  SolveRun run;
  factr(*run.st, 1, a.data(), ip.data(), 1);
  EXPECT_EQ(ip[0], 1);
  EXPECT_EQ(a[0], cd(1e-6, 0.0));
  EXPECT_EQ(run.lines(), std::vector<std::string>{" PIVOT(  1)=  1.00000000E-12"});
  std::vector<cd> b = {cd(2.0, 0.0)};
  solve(*run.st, 1, a.data(), ip.data(), b.data(), 1);
  EXPECT_NEAR(b[0].real(), 2e6, 1e-6);
  EXPECT_EQ(b[0].imag(), 0.0);
}

TEST(Lu, EqualMagnitudesPivotOnTheLaterRow) {
  // Z = [[1, 1], [1, 1]]: the tie goes to row 2; the second pivot is zero.
  std::vector<cd> a = {1.0, 1.0, 1.0, 1.0};
  std::vector<int> ip(2);
  SolveRun run;
  factr(*run.st, 2, a.data(), ip.data(), 2);
  EXPECT_EQ(ip[0], 2);
  EXPECT_EQ(run.lines(), std::vector<std::string>{" PIVOT(  2)=  0.00000000E+00"});
  std::vector<cd> b = {1.0, 2.0};
  solve(*run.st, 2, a.data(), ip.data(), b.data(), 2);
  EXPECT_FALSE(std::isfinite(b[0].real()) && std::isfinite(b[1].real()));
}

TEST(Lu, ExactlySingularBlockIsReportedAndRunsOn) {
  // Column 70 of Z is zero: it stays exactly zero under the eliminations of
  // the first panel and of its own, so step 70 finds a zero pivot; the
  // factorization goes on with non-finite multipliers.
  const int n = 100;
  auto a = randomEntries(static_cast<std::size_t>(n) * n, 5u);
  for (int j = 1; j <= n; ++j) a[static_cast<std::size_t>(70 - 1) + static_cast<std::size_t>(j - 1) * n] = 0.0;
  std::vector<cd> ref = a;
  std::vector<int> ip(n), ipRef(n);
  SolveRun run;
  factr(*run.st, n, a.data(), ip.data(), n);
  const auto small = refFactr(n, ref.data(), ipRef.data(), n);
  const auto lines = run.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], " PIVOT( 70)=  0.00000000E+00");
  EXPECT_EQ(lines.size(), small.size());
  EXPECT_EQ(ip, ipRef);
  std::vector<cd> b = randomEntries(n, 6u);
  solve(*run.st, n, a.data(), ip.data(), b.data(), n);
  bool anyNonFinite = false;
  for (const cd& x : b) anyNonFinite = anyNonFinite || !std::isfinite(x.real()) || !std::isfinite(x.imag());
  EXPECT_TRUE(anyNonFinite);
}

}  // namespace
}  // namespace zav
