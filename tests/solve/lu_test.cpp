#include "solve/lu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "solve_fixture.hpp"
#include "state/numbers.hpp"

namespace zav {
namespace {

using testing::randomEntries;
using testing::SolveRun;

double norm2(cx z) { return z.real() * z.real() + z.imag() * z.imag(); }

// The column procedure written out step by step, unblocked, with its own
// work column and std::complex arithmetic: the slow, obviously right
// reference of factr. Returns the (column, squared pivot) of small pivots.
std::vector<std::pair<int, double>> refFactr(int n, cx* a, int* ip, int ndim) {
  auto A = [&](int i, int j) -> cx& { return a[static_cast<std::size_t>(j - 1) * ndim + (i - 1)]; };
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i < j; ++i) std::swap(A(i, j), A(j, i));
  std::vector<cx> d(static_cast<std::size_t>(n) + 1);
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

void refSolve(int n, const cx* a, const int* ip, cx* b, int ndim) {
  auto A = [&](int i, int j) { return a[static_cast<std::size_t>(j - 1) * ndim + (i - 1)]; };
  std::vector<cx> y(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    const int p = ip[i - 1];
    y[i] = b[p - 1];
    b[p - 1] = b[i - 1];
    for (int k = i + 1; k <= n; ++k) b[k - 1] = b[k - 1] - A(k, i) * y[i];
  }
  for (int l = n; l >= 1; --l) {
    cx s = 0.0;
    for (int j = l + 1; j <= n; ++j) s = s + A(l, j) * b[j - 1];
    b[l - 1] = (y[l] - s) * std::conj(A(l, l)) / norm2(A(l, l));
  }
}

bool sameBits(cx x, cx y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Position of the first entry that differs in any bit, or -1.
long firstDifference(const std::vector<cx>& x, const std::vector<cx>& y) {
  for (std::size_t k = 0; k < x.size(); ++k)
    if (!sameBits(x[k], y[k])) return static_cast<long>(k);
  return -1;
}

// Orders up to one panel (128 columns), factored by the column procedure
// itself, with and without rows beyond the block.
struct Size {
  int n, ndim;
};

// Residual of the untransposed system Z x = b, Z(i, j) = stored(j, i):
// max |Z x - b| / (max row sum |Z| * max |x|).
double backwardError(const std::vector<cx>& stored, int n, int ndim, const std::vector<cx>& x,
                     const std::vector<cx>& b) {
  double res = 0.0, znorm = 0.0, xnorm = 0.0;
  for (int i = 1; i <= n; ++i) {
    cx zx = 0.0;
    double row = 0.0;
    for (int j = 1; j <= n; ++j) {
      const cx z = stored[static_cast<std::size_t>(i - 1) * ndim + (j - 1)];
      zx += z * x[j - 1];
      row += std::abs(z);
    }
    res = std::max(res, std::abs(zx - b[i - 1]));
    znorm = std::max(znorm, row);
    xnorm = std::max(xnorm, std::abs(x[i - 1]));
  }
  return res / (znorm * xnorm);
}

TEST(Lu, OnePanelEqualsTheColumnProcedureBitForBit) {
  const Size sizes[] = {{1, 1}, {2, 3}, {5, 5}, {63, 66}, {64, 64}, {65, 67}, {127, 127}, {128, 131}};
  for (const bool portable : {false, true}) {
    for (const Size& sz : sizes) {
      SCOPED_TRACE("n = " + std::to_string(sz.n) + ", ndim = " + std::to_string(sz.ndim) +
                   (portable ? ", portable kernels" : ""));
      const auto stored = randomEntries(static_cast<std::size_t>(sz.ndim) * sz.n, 17u + static_cast<unsigned>(sz.n));
      std::vector<cx> a = stored;
      std::vector<cx> ref = stored;
      std::vector<int> ip(static_cast<std::size_t>(sz.n)), ipRef(ip.size());
      SolveRun run;
      run.st->scratm.portableKernels = portable;
      factr(*run.st, sz.n, a.data(), ip.data(), sz.ndim);
      refFactr(sz.n, ref.data(), ipRef.data(), sz.ndim);
      EXPECT_EQ(ip, ipRef);
      EXPECT_EQ(firstDifference(a, ref), -1);  // includes the rows beyond n, untouched in both

      const auto rhs = randomEntries(static_cast<std::size_t>(sz.n), 99u);
      std::vector<cx> x = rhs;
      std::vector<cx> xRef = rhs;
      solve(*run.st, sz.n, a.data(), ip.data(), x.data(), sz.ndim);
      refSolve(sz.n, ref.data(), ipRef.data(), xRef.data(), sz.ndim);
      EXPECT_EQ(firstDifference(x, xRef), -1);

      EXPECT_LT(backwardError(stored, sz.n, sz.ndim, x, rhs), 1e-14);
      EXPECT_TRUE(run.lines().empty());
    }
  }
}

// Orders of the blocked factorization: just over one panel, several panels
// with a partial last one, tiles of the update cut short.
const Size kBlockedSizes[] = {{129, 129}, {300, 305}, {611, 611}};

// A stored (transposed) matrix Z = P L U whose elimination is exact in
// double: L unit lower and U unit-diagonal upper, both sparse, with entries
// 0, +-1, +-i (U also +-2); the rows of Z shuffled. Every pivot candidate is
// a small Gaussian integer, so the column procedure meets ties of equal
// magnitude at almost every step. The elimination is exact when the
// reference column procedure gives the same factors in double and in long
// double; the generator tries seeds until it does.
std::vector<cx> exactMatrix(int n, int ndim, unsigned seed) {
  std::mt19937 gen(seed);
  const cx units[] = {cx(1, 0), cx(-1, 0), cx(0, 1), cx(0, -1)};
  std::uniform_int_distribution<int> unit(0, 3), pos(0, n - 1), two(0, 1);
  std::vector<cx> l(static_cast<std::size_t>(n) * n), u(l.size());
  auto L = [&](int i, int j) -> cx& { return l[static_cast<std::size_t>(j) * n + i]; };
  auto U = [&](int i, int j) -> cx& { return u[static_cast<std::size_t>(j) * n + i]; };
  for (int i = 0; i < n; ++i) {
    L(i, i) = 1.0;
    U(i, i) = units[unit(gen)];
  }
  for (int k = 0; k < 2 * n; ++k) {
    const int i = pos(gen), j = pos(gen);
    if (i > j) L(i, j) = units[unit(gen)];
    if (i < j) U(i, j) = units[unit(gen)] * (two(gen) == 0 ? 1.0 : 2.0);
  }
  std::vector<int> perm(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) perm[i] = i;
  std::shuffle(perm.begin(), perm.end(), gen);
  std::vector<cx> stored(static_cast<std::size_t>(ndim) * n, cx(7.0, -7.0));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      cx z = 0.0;
      for (int k = 0; k <= std::min(i, j); ++k) z += L(i, k) * U(k, j);
      stored[static_cast<std::size_t>(perm[i]) * ndim + j] = z;  // Z(perm i, j) at stored (j, perm i)
    }
  }
  return stored;
}

// The column procedure in long double on a copy, rounded back: equal to the
// double one bit for bit only when no step rounded.
bool eliminationIsExact(const std::vector<cx>& stored, int n, int ndim) {
  using lcd = std::complex<long double>;
  std::vector<cx> a = stored;
  std::vector<int> ip(static_cast<std::size_t>(n));
  refFactr(n, a.data(), ip.data(), ndim);
  std::vector<lcd> z(static_cast<std::size_t>(n) * n);
  auto Z = [&](int i, int j) -> lcd& { return z[static_cast<std::size_t>(j - 1) * n + (i - 1)]; };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) Z(i, j) = lcd(stored[static_cast<std::size_t>(i - 1) * ndim + (j - 1)]);
  auto norm2l = [](lcd v) { return v.real() * v.real() + v.imag() * v.imag(); };
  std::vector<lcd> d(static_cast<std::size_t>(n) + 1);
  for (int r = 1; r <= n; ++r) {
    for (int k = 1; k <= n; ++k) d[k] = Z(k, r);
    for (int i = 1; i < r; ++i) {
      const int p = ip[i - 1];
      Z(i, r) = d[p];
      d[p] = d[i];
      for (int k = i + 1; k <= n; ++k) d[k] = d[k] - Z(k, i) * Z(i, r);
    }
    const int p = ip[r - 1];
    Z(r, r) = d[p];
    d[p] = d[r];
    for (int k = r + 1; k <= n; ++k) Z(k, r) = d[k] * std::conj(Z(r, r)) / norm2l(Z(r, r));
  }
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (!sameBits(cx(static_cast<double>(Z(i, j).real()), static_cast<double>(Z(i, j).imag())),
                    a[static_cast<std::size_t>(j - 1) * ndim + (i - 1)]))
        return false;
  return true;
}

TEST(Lu, ExactArithmeticGivesTheColumnProcedureFactorsAndPivotsTiesIncluded) {
  for (const Size& sz : {Size{129, 129}, Size{300, 305}}) {
    SCOPED_TRACE("n = " + std::to_string(sz.n));
    unsigned seed = 1;
    std::vector<cx> stored = exactMatrix(sz.n, sz.ndim, seed);
    bool exact = eliminationIsExact(stored, sz.n, sz.ndim);
    for (; !exact && seed < 20; exact = eliminationIsExact(stored, sz.n, sz.ndim)) {
      stored = exactMatrix(sz.n, sz.ndim, ++seed);
    }
    ASSERT_TRUE(exact) << "no exact matrix among the seeds tried";
    std::vector<cx> a = stored, ref = stored;
    std::vector<int> ip(static_cast<std::size_t>(sz.n)), ipRef(ip.size());
    SolveRun run;
    factr(*run.st, sz.n, a.data(), ip.data(), sz.ndim);
    refFactr(sz.n, ref.data(), ipRef.data(), sz.ndim);
    int interchanges = 0;
    for (int r = 1; r <= sz.n; ++r) interchanges += ipRef[r - 1] != r;
    EXPECT_GT(interchanges, sz.n / 4);  // the ties and the shuffle did make the rule choose
    EXPECT_EQ(ip, ipRef);
    // Equal values; a zero may differ in sign (the BLAS adds the products of
    // a tile before subtracting them).
    EXPECT_TRUE(a == ref);
  }
}

TEST(Lu, BlockedFactorsSolveToRoundingAndPivotAsTheColumnProcedure) {
  for (const Size& sz : kBlockedSizes) {
    SCOPED_TRACE("n = " + std::to_string(sz.n));
    const auto stored = randomEntries(static_cast<std::size_t>(sz.ndim) * sz.n, 3u + static_cast<unsigned>(sz.n));
    std::vector<cx> a = stored, ref = stored;
    std::vector<int> ip(static_cast<std::size_t>(sz.n)), ipRef(ip.size());
    SolveRun run;
    factr(*run.st, sz.n, a.data(), ip.data(), sz.ndim);
    refFactr(sz.n, ref.data(), ipRef.data(), sz.ndim);
    // A differing pivot row is only allowed at a near-tie: there the two
    // chosen pivots have the same squared magnitude to rounding.
    for (int r = 1; r <= sz.n; ++r) {
      if (ip[r - 1] == ipRef[r - 1]) continue;
      const cx p = a[static_cast<std::size_t>(r - 1) * sz.ndim + (r - 1)];
      const cx q = ref[static_cast<std::size_t>(r - 1) * sz.ndim + (r - 1)];
      EXPECT_NEAR(norm2(p) / norm2(q), 1.0, 1e-12) << "pivot rows part at step " << r;
      break;  // from here on the two factorizations legitimately differ
    }
    // Rows beyond n are never touched.
    for (int j = 1; j <= sz.n; ++j)
      for (int i = sz.n + 1; i <= sz.ndim; ++i) {
        const std::size_t k = static_cast<std::size_t>(j - 1) * sz.ndim + (i - 1);
        ASSERT_TRUE(sameBits(a[k], stored[k]));
      }
    const auto rhs = randomEntries(static_cast<std::size_t>(sz.n), 7u);
    std::vector<cx> x = rhs;
    solve(*run.st, sz.n, a.data(), ip.data(), x.data(), sz.ndim);
    EXPECT_LT(backwardError(stored, sz.n, sz.ndim, x, rhs), 1e-14);
    EXPECT_TRUE(run.lines().empty());
  }
}

TEST(Lu, BlockedFactorsAreTheSameForEveryThreadCount) {
  const int n = 611, ndim = 613;
  const auto stored = randomEntries(static_cast<std::size_t>(ndim) * n, 41u);
  std::vector<cx> first;
  std::vector<int> firstIp;
  for (const int threads : {1, 2, 3, 7, 16}) {
    SCOPED_TRACE("threads = " + std::to_string(threads));
    std::vector<cx> a = stored;
    std::vector<int> ip(static_cast<std::size_t>(n));
    SolveRun run;
    run.st->options.threads = threads;
    factr(*run.st, n, a.data(), ip.data(), ndim);
    if (first.empty()) {
      first = a;
      firstIp = ip;
      continue;
    }
    EXPECT_EQ(ip, firstIp);
    EXPECT_EQ(firstDifference(a, first), -1);
  }
}

// The BLAS starts no threads of its own: after a tiled factorization on
// four threads the process has the test's thread and the pool's three
// workers, nothing more (a threaded BLAS starts a thread per core).
TEST(Lu, TheBlasStartsNoThreadsOfItsOwn) {
  const int n = 600;
  std::vector<cx> a = randomEntries(static_cast<std::size_t>(n) * n, 3u);
  std::vector<int> ip(n);
  SolveRun run;
  run.st->options.threads = 4;
  factr(*run.st, n, a.data(), ip.data(), n);
  std::vector<cx> b = randomEntries(static_cast<std::size_t>(n) * 40, 4u);
  solveMany(*run.st, n, a.data(), ip.data(), b.data(), n, 40, n);
  int tasks = 0;
  for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++tasks;
  EXPECT_EQ(tasks, 4);
}

TEST(Lu, TransposedStorageSolvesTheUntransposedSystem) {
  // Stored (1,1) = 2, (2,1) = 1, (1,2) = 3, (2,2) = 4: Z = [[2, 1], [3, 4]].
  std::vector<cx> a = {2.0, 1.0, 3.0, 4.0};
  std::vector<int> ip(2);
  SolveRun run;
  factr(*run.st, 2, a.data(), ip.data(), 2);
  EXPECT_EQ(ip[0], 2);  // |3| > |2| in the first column of Z
  std::vector<cx> b = {3.0, 7.0};
  solve(*run.st, 2, a.data(), ip.data(), b.data(), 2);
  EXPECT_NEAR(std::abs(b[0] - 1.0), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(b[1] - 1.0), 0.0, 1e-15);
}

TEST(Lu, OrderOneSmallPivotIsReportedAndSolved) {
  std::vector<cx> a = {cx(1e-6, 0.0)};
  std::vector<int> ip(1, 0);
  SolveRun run;
  factr(*run.st, 1, a.data(), ip.data(), 1);
  EXPECT_EQ(ip[0], 1);
  EXPECT_EQ(a[0], cx(1e-6, 0.0));
  EXPECT_EQ(run.lines(), std::vector<std::string>{" PIVOT(  1)=  1.00000000E-12"});
  std::vector<cx> b = {cx(2.0, 0.0)};
  solve(*run.st, 1, a.data(), ip.data(), b.data(), 1);
  EXPECT_NEAR(b[0].real(), 2e6, 1e-6);
  EXPECT_EQ(b[0].imag(), 0.0);
}

TEST(Lu, EqualMagnitudesPivotOnTheLaterRow) {
  // Z = [[1, 1], [1, 1]]: the tie goes to row 2; the second pivot is zero.
  std::vector<cx> a = {1.0, 1.0, 1.0, 1.0};
  std::vector<int> ip(2);
  SolveRun run;
  factr(*run.st, 2, a.data(), ip.data(), 2);
  EXPECT_EQ(ip[0], 2);
  EXPECT_EQ(run.lines(), std::vector<std::string>{" PIVOT(  2)=  0.00000000E+00"});
  std::vector<cx> b = {1.0, 2.0};
  solve(*run.st, 2, a.data(), ip.data(), b.data(), 2);
  EXPECT_FALSE(std::isfinite(b[0].real()) && std::isfinite(b[1].real()));
}

TEST(Lu, ExactlySingularBlockIsReportedAndRunsOn) {
  // Column c of Z is zero: every update of it multiplies a zero, so it stays
  // exactly zero (in the column procedure of one panel and in the blocked
  // factorization alike) and step c finds a zero pivot; the factorization
  // goes on with non-finite multipliers. The first line is the zero pivot;
  // the non-finite values after it decide the rest.
  struct Case {
    int n, c;
    const char* line;
  };
  for (const Case& k :
       {Case{100, 70, " PIVOT( 70)=  0.00000000E+00"}, Case{300, 200, " PIVOT(200)=  0.00000000E+00"}}) {
    SCOPED_TRACE("n = " + std::to_string(k.n));
    const int n = k.n;
    auto a = randomEntries(static_cast<std::size_t>(n) * n, 5u);
    for (int j = 1; j <= n; ++j) a[static_cast<std::size_t>(k.c - 1) + static_cast<std::size_t>(j - 1) * n] = 0.0;
    std::vector<cx> ref = a;
    std::vector<int> ip(n), ipRef(n);
    SolveRun run;
    factr(*run.st, n, a.data(), ip.data(), n);
    const auto small = refFactr(n, ref.data(), ipRef.data(), n);
    const auto lines = run.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], k.line);
    EXPECT_EQ(lines.size(), small.size());
    EXPECT_TRUE(std::equal(ip.begin(), ip.begin() + k.c, ipRef.begin()));
    std::vector<cx> b = randomEntries(n, 6u);
    solve(*run.st, n, a.data(), ip.data(), b.data(), n);
    bool anyNonFinite = false;
    for (const cx& x : b) anyNonFinite = anyNonFinite || !std::isfinite(x.real()) || !std::isfinite(x.imag());
    EXPECT_TRUE(anyNonFinite);
  }
}

// Small pivots in the first panel, at both ends of a panel factored while
// the update before it runs, and in the last panel: one "PIVOT(" line each,
// in column order, with the column procedure's magnitudes, on one thread and
// on several. A column of Z scaled by 1e-7 scales its pivot and nothing else.
TEST(Lu, SmallPivotsOfEveryPanelAreReportedInColumnOrder) {
  const int n = 600;
  auto stored = randomEntries(static_cast<std::size_t>(n) * n, 23u);
  for (const int c : {3, 130, 256, 257, 520})
    for (int j = 1; j <= n; ++j) stored[static_cast<std::size_t>(c - 1) + static_cast<std::size_t>(j - 1) * n] *= 1e-7;
  std::vector<cx> ref = stored;
  std::vector<int> ipRef(n);
  const auto small = refFactr(n, ref.data(), ipRef.data(), n);
  ASSERT_EQ(small.size(), 5u);
  for (const int threads : {1, 4}) {
    SCOPED_TRACE("threads = " + std::to_string(threads));
    std::vector<cx> a = stored;
    std::vector<int> ip(n);
    SolveRun run;
    run.st->options.threads = threads;
    factr(*run.st, n, a.data(), ip.data(), n);
    const auto lines = run.lines();
    ASSERT_EQ(lines.size(), small.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      int column = 0;
      double magnitude = 0.0;
      ASSERT_EQ(std::sscanf(lines[k].c_str(), " PIVOT(%d)=%lf", &column, &magnitude), 2) << lines[k];
      EXPECT_EQ(column, small[k].first);
      EXPECT_NEAR(magnitude / small[k].second, 1.0, 1e-7) << lines[k];
    }
  }
}

// Several right-hand sides at once: up to one panel each column exactly as
// solve gives it; above it the block solve, which solves to rounding, gives
// solve's values to rounding, leaves the rows beyond n alone and the same
// bits for every thread count. 70 columns make two full tiles of 32 and a
// partial one; 300 makes two full panels and a partial one.
TEST(Lu, ManyRightHandSidesSolveAsOneByOne) {
  struct Case {
    int n, ndim, nrh, ldb;
  };
  for (const Case& k : {Case{100, 102, 5, 103}, Case{129, 129, 2, 129}, Case{300, 301, 70, 305}}) {
    SCOPED_TRACE("n = " + std::to_string(k.n) + ", nrh = " + std::to_string(k.nrh));
    const auto stored = randomEntries(static_cast<std::size_t>(k.ndim) * k.n, 11u + static_cast<unsigned>(k.n));
    std::vector<cx> a = stored;
    std::vector<int> ip(static_cast<std::size_t>(k.n));
    SolveRun run;
    factr(*run.st, k.n, a.data(), ip.data(), k.ndim);
    const auto rhs = randomEntries(static_cast<std::size_t>(k.ldb) * k.nrh, 13u);
    std::vector<cx> one = rhs;
    for (int c = 0; c < k.nrh; ++c) solve(*run.st, k.n, a.data(), ip.data(), one.data() + c * k.ldb, k.ndim);
    std::vector<cx> first;
    for (const int threads : {1, 2, 3, 7, 16}) {
      SCOPED_TRACE("threads = " + std::to_string(threads));
      run.st->options.threads = threads;
      std::vector<cx> x = rhs;
      solveMany(*run.st, k.n, a.data(), ip.data(), x.data(), k.ldb, k.nrh, k.ndim);
      if (!first.empty()) {
        EXPECT_EQ(firstDifference(x, first), -1);
        continue;
      }
      first = x;
      double diff = 0.0, size = 0.0;
      for (int c = 0; c < k.nrh; ++c) {
        const auto at = [&](int i) { return static_cast<std::size_t>(c) * k.ldb + i; };
        const std::vector<cx> xc(x.begin() + at(0), x.begin() + at(k.n));
        const std::vector<cx> bc(rhs.begin() + at(0), rhs.begin() + at(k.n));
        EXPECT_LT(backwardError(stored, k.n, k.ndim, xc, bc), 1e-14) << "column " << c;
        for (int i = 0; i < k.n; ++i) {
          diff = std::max(diff, std::abs(x[at(i)] - one[at(i)]));
          size = std::max(size, std::abs(one[at(i)]));
        }
        for (int i = k.n; i < k.ldb; ++i) ASSERT_TRUE(sameBits(x[at(i)], rhs[at(i)]));
      }
      if (k.n <= 128) {
        EXPECT_EQ(firstDifference(x, one), -1);
      } else {
        EXPECT_LT(diff / size, 1e-12);
      }
    }
  }
}

// Independent blocks stacked down the rows (the modes of a symmetric
// structure) factored and solved side by side give the factors, pivots,
// "PIVOT(" lines (block after block) and solutions of factr, solveMany on
// each block in turn. Blocks 2 and 4 have a zero column each, so the lines
// show their order; three blocks of 200 are tiled ones, side by side only
// for 2 and 3 threads.
TEST(Lu, BlocksSideBySideAreTheBlocksInTurn) {
  struct Case {
    int count, n, nrh;
  };
  for (const Case& k : {Case{5, 60, 1}, Case{5, 60, 3}, Case{3, 200, 4}}) {
    SCOPED_TRACE("count = " + std::to_string(k.count) + ", n = " + std::to_string(k.n));
    const int ndim = k.count * k.n;
    auto stored = randomEntries(static_cast<std::size_t>(ndim) * k.n, 17u);
    for (int j = 1; j <= k.n; ++j) {
      stored[static_cast<std::size_t>(j - 1) * ndim + static_cast<std::size_t>(k.n + 9)] = 0.0;  // block 2, column 10
      if (k.count >= 4) stored[static_cast<std::size_t>(j - 1) * ndim + static_cast<std::size_t>(3 * k.n + 4)] = 0.0;
    }
    const auto rhs = randomEntries(static_cast<std::size_t>(ndim) * k.nrh, 19u);
    std::vector<cx> ref = stored, xRef = rhs;
    std::vector<int> ipRef(static_cast<std::size_t>(ndim));
    SolveRun refRun;
    refRun.st->options.threads = 1;
    for (int b = 0; b < k.count; ++b) factr(*refRun.st, k.n, ref.data() + b * k.n, ipRef.data() + b * k.n, ndim);
    for (int b = 0; b < k.count; ++b)
      solveMany(*refRun.st, k.n, ref.data() + b * k.n, ipRef.data() + b * k.n, xRef.data() + b * k.n, ndim, k.nrh,
                ndim);
    ASSERT_FALSE(refRun.lines().empty());
    for (const int threads : {1, 2, 3, 16}) {
      SCOPED_TRACE("threads = " + std::to_string(threads));
      std::vector<cx> a = stored, x = rhs;
      std::vector<int> ip(static_cast<std::size_t>(ndim));
      SolveRun run;
      run.st->options.threads = threads;
      factrModes(*run.st, k.count, k.n, a.data(), ip.data(), ndim);
      solveModes(*run.st, k.count, k.n, a.data(), ip.data(), x.data(), ndim, k.nrh, ndim);
      EXPECT_EQ(ip, ipRef);
      EXPECT_EQ(firstDifference(a, ref), -1);
      EXPECT_EQ(firstDifference(x, xRef), -1);
      EXPECT_EQ(run.lines(), refRun.lines());
    }
  }
}

}  // namespace
}  // namespace zav
