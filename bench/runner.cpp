// zav_bench: fill and factor times of growing wire structures, and the same
// factorization by OpenBLAS zgetrf on a copy of the same matrix.
//
//   zav_bench [--grid | --dipoles] [--fill] [--threads N ...] [--repeat R] [SEGMENTS ...]
//       default: both structures, 250 500 1000 2000 segments, one fill thread;
//       each --threads N adds a fill thread count; every size runs with each;
//       --repeat R runs each R times and reports the medians; --fill times
//       the fill alone (no factorization, no zgetrf, no checks)
//   zav_bench --figures [--json FILE]
//       the figures of the speed targets, medians of 3: the grid factored
//       against zgetrf (1000, 2000, 4000 on one thread and on all usable
//       cores, 7500 on all), the fill's parallel efficiency, and whole runs:
//       the 7441-segment grid on all cores, the 1-degree pattern and the
//       10,000-point near field of a 1072-segment grid on one and on all
//
// Each size runs in a child process of its own, so that its peak resident
// memory (VmHWM) is its own. A child:
//   1. writes the structure (a wire grid or a dipole array) as a deck of GW
//      cards in memory and opens it through the library (zav/steps.hpp:
//      geometry section, storage plan), as a deck is read;
//   2. scales the structure to wavelengths at 299.8 MHz (scaleToFrequency);
//   3. fills the matrix and factors it (fillMatrix, factorMatrix: the
//      solver's own path), keeping a copy of the filled matrix in a
//      temporary file so that the peak memory of this part is that of the
//      solver alone;
//   4. reads the copy back, transposes it to the untransposed system Z and
//      factors it with zgetrf;
//   5. checks that both did the same work: the pivot sequences (and, where
//      they first part, whether each took the largest candidate by its own
//      measure), the factors of the steps taken alike element by element,
//      each factorization against the matrix, and the solution of one
//      right-hand side by each with its backward error.
// The parent prints, per structure, the timings and memory, then the checks.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "listing/stop.hpp"
#include "parallel/cores.hpp"
#include "reference_lapack.hpp"
#include "state/numbers.hpp"
#include "structures.hpp"
#include "zav/steps.hpp"

namespace {

using zav::cx;
using Clock = std::chrono::steady_clock;
using namespace zav::bench;

// What a child reports to the parent (through a pipe).
struct Result {
  int ok = 0;
  int nseg = 0;
  int threads = 1;  // fill threads
  int neq = 0;
  double fill_s = 0.0;
  double factor_s = 0.0;
  double zgetrf_s = 0.0;
  long peak_ours_kib = 0;  // after geometry, fill and factor
  long peak_all_kib = 0;   // after zgetrf, with its matrix and the copy read back
  double ratio = 0.0;      // factor_s / zgetrf_s
  int fill_only = 0;       // the matrix was filled, not factored (--fill)
  int checked = 0;         // the checks below were made
  int zgetrf_info = 0;
  int pivots_differ = 0;         // steps whose pivot row differs
  int first_differ = 0;          // first such step (0: none)
  double pivot_ratio = 0.0;      // there: |our pivot| / |zgetrf's pivot| (>= 1: ours is larger in modulus)
  double pivot_ratio1 = 0.0;     // the same in |re| + |im| (<= 1: zgetrf's is larger in that measure)
  int steps_compared = 0;        // steps 1..steps_compared of the factors compared
  double factor_diff = 0.0;      // max |ours - zgetrf| / max |zgetrf| over those steps
  double rcond = 0.0;            // zgecon's estimate of 1 / cond1(Z)
  double lu_resid_ours = 0.0;    // max |P'Z - L U| / max |Z| of our factors
  double lu_resid_lapack = 0.0;  // the same for zgetrf's
  double resid_ours = 0.0;       // ||Z x - b|| / (||Z|| ||x||), infinity norms
  double resid_lapack = 0.0;
  double solution_diff = 0.0;  // ||x_ours - x_zgetrf|| / ||x_zgetrf||
  char error[160] = {};
};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Peak resident memory of this process in KiB: VmHWM, or ru_maxrss.
long peakKib() {
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, "VmHWM:", 6) == 0) {
        kib = std::strtol(line + 6, nullptr, 10);
        break;
      }
    }
    std::fclose(f);
    if (kib >= 0) return kib;
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

void fail(Result& r, const char* what) { std::snprintf(r.error, sizeof r.error, "%s", what); }

// The backward error ||Z x - b|| / (||Z|| ||x||) in infinity norms, with Z
// given in the stored (transposed) form: Z(i, j) = s[(i - 1) n + j - 1].
double backwardError(const std::vector<cx>& s, int n, const std::vector<cx>& x, const std::vector<cx>& b) {
  double rmax = 0.0, zmax = 0.0, xmax = 0.0;
  for (int i = 0; i < n; ++i) {
    const cx* row = s.data() + static_cast<std::size_t>(i) * n;
    cx acc = 0.0;
    double rowsum = 0.0;
    for (int j = 0; j < n; ++j) {
      acc += row[j] * x[j];
      rowsum += std::abs(row[j]);
    }
    rmax = std::max(rmax, std::abs(acc - b[i]));
    zmax = std::max(zmax, rowsum);
    xmax = std::max(xmax, std::abs(x[i]));
  }
  return rmax / (zmax * xmax);
}

// max |P'Z - L U| / max |Z| for factors in zgetrf's form (unit lower L
// below the diagonal, U on and above it, interchanges piv applied in order),
// Z given in the stored form: Z(i, j) = s[(i - 1) n + j - 1].
double factorResidual(const std::vector<cx>& s, int neq, const cx* lu, const std::vector<int>& piv) {
  const std::size_t n = static_cast<std::size_t>(neq);
  std::vector<cx> w(n * n);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i <= j; ++i) w[j * n + i] = lu[j * n + i];
  const cx one = 1.0;
  referenceLapack().ztrmm("L", "L", "N", "U", &neq, &neq, &one, lu, &neq, w.data(), &neq, 1, 1, 1, 1);
  std::vector<std::size_t> q(n);  // row i of P'Z is row q[i] of Z
  for (std::size_t i = 0; i < n; ++i) q[i] = i;
  for (std::size_t r = 0; r < n; ++r) std::swap(q[r], q[static_cast<std::size_t>(piv[r]) - 1]);
  double dmax = 0.0, zmax = 0.0;
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < n; ++i) {
      const cx zij = s[q[i] * n + j];
      dmax = std::max(dmax, std::abs(zij - w[j * n + i]));
      zmax = std::max(zmax, std::abs(zij));
    }
  return dmax / zmax;
}

// What a child does with its size: fill only, fill and both factorizations,
// or that with the comparison of the two factorizations.
enum class Work { fill, timings, checks };

// One size: the timings, then, with Work::checks, the comparison of the two
// factorizations.
void runOne(Kind kind, int nseg, int threads, Work work, Result& r) {
  r.nseg = nseg;
  r.threads = threads;
  zav::RunOptions options;
  options.threads = threads;
  const auto st = zav::openStructure(zav::deckFromString("CE\n" + structureDeck(kind, nseg)), options);
  const int neq = st->netcx.neq;
  r.neq = neq;
  if (st->matpar.matcase != 1) return fail(r, "storage plan is not a whole matrix in core");
  zav::scaleToFrequency(*st, kFreqMhz);
  const std::size_t n = static_cast<std::size_t>(neq);
  const std::size_t nn = n * n;

  const auto t0 = Clock::now();
  zav::fillMatrix(*st);
  const auto t1 = Clock::now();
  r.fill_s = seconds(t0, t1);
  cx* cm = st->cmb.cmat.data();
  if (work == Work::fill) {
    r.fill_only = 1;
    r.peak_ours_kib = peakKib();
    r.ok = 1;
    return;
  }

  // The filled matrix goes to a temporary file: held in memory, the copy
  // would count in the solver's own peak.
  std::FILE* copy = std::tmpfile();
  if (!copy) return fail(r, "cannot create a temporary file for the matrix copy");
  if (std::fwrite(cm, sizeof(cx), nn, copy) != nn) return fail(r, "cannot write the matrix copy");
  std::fflush(copy);

  const auto t2 = Clock::now();
  zav::factorMatrix(*st);
  const auto t3 = Clock::now();
  r.factor_s = seconds(t2, t3);
  r.peak_ours_kib = peakKib();
  const int* ip = st->save.pivots.data1();

  // The same matrix for zgetrf, untransposed: Z(i, j) = stored(j, i).
  std::vector<cx> stored(nn);
  std::rewind(copy);
  if (std::fread(stored.data(), sizeof(cx), nn, copy) != nn) return fail(r, "cannot read the matrix copy");
  std::fclose(copy);
  std::vector<cx> z(nn);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < n; ++i) z[j * n + i] = stored[i * n + j];
  double znorm1 = 0.0;  // 1-norm of Z, for the condition estimate
  for (std::size_t j = 0; j < n; ++j) {
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i) s += std::abs(z[j * n + i]);
    znorm1 = std::max(znorm1, s);
  }
  std::vector<int> ipiv(n);
  // zgetrf on as many OpenBLAS threads as our factorization had, warmed up
  // first by an untimed call on a leading block (its threads started and
  // polling, its buffers allocated).
  referenceLapack().set_num_threads(threads);
  {
    const int m = std::min(neq, 2000);
    std::vector<cx> w(static_cast<std::size_t>(m) * m);
    for (std::size_t j = 0; j < static_cast<std::size_t>(m); ++j) std::copy_n(z.data() + j * n, m, w.data() + j * m);
    std::vector<int> wp(static_cast<std::size_t>(m));
    int winfo = 0;
    referenceLapack().zgetrf(&m, &m, w.data(), &m, wp.data(), &winfo);
  }
  const auto t4 = Clock::now();
  referenceLapack().zgetrf(&neq, &neq, z.data(), &neq, ipiv.data(), &r.zgetrf_info);
  const auto t5 = Clock::now();
  r.zgetrf_s = seconds(t4, t5);
  r.ratio = r.factor_s / r.zgetrf_s;
  r.peak_all_kib = peakKib();
  referenceLapack().set_num_threads(1);
  if (work != Work::checks) {
    r.ok = 1;
    return;
  }
  {
    std::vector<cx> work(2 * n);
    std::vector<double> rwork(2 * n);
    int info = 0;
    referenceLapack().zgecon("1", &neq, z.data(), &neq, &znorm1, &r.rcond, work.data(), rwork.data(), &info, 1);
  }

  // One right-hand side b = Z x0, solved by each factorization.
  std::vector<cx> x0(n), b(n);
  for (std::size_t j = 0; j < n; ++j)
    x0[j] = cx(1.0 + 0.5 * std::sin(0.37 * static_cast<double>(j)), std::cos(0.23 * static_cast<double>(j)));
  for (std::size_t i = 0; i < n; ++i) {
    cx acc = 0.0;
    for (std::size_t j = 0; j < n; ++j) acc += stored[i * n + j] * x0[j];
    b[i] = acc;
  }
  std::vector<cx> xo = b, xl = b;
  zav::solveMatrix(*st, xo);
  const int one = 1;
  int info = 0;
  referenceLapack().zgetrs("N", &neq, &one, z.data(), &neq, ipiv.data(), xl.data(), &neq, &info, 1);
  r.resid_ours = backwardError(stored, neq, xo, b);
  r.resid_lapack = backwardError(stored, neq, xl, b);
  double dx = 0.0, xn = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    dx = std::max(dx, std::abs(xo[i] - xl[i]));
    xn = std::max(xn, std::abs(xl[i]));
  }
  r.solution_diff = dx / xn;

  // Pivots. Where the first one differs, the column being pivoted is the
  // same in both (all earlier steps agree): ours takes the largest |.|^2,
  // zgetrf the largest |re| + |im|, so the ratio of the two chosen pivots
  // shows whether a near tie split them.
  for (std::size_t k = 0; k < n; ++k) {
    if (ip[k] == ipiv[k]) continue;
    ++r.pivots_differ;
    if (r.first_differ == 0) {
      r.first_differ = static_cast<int>(k) + 1;
      const cx p = cm[k * n + k], q = z[k * n + k];
      r.pivot_ratio = std::abs(p) / std::abs(q);
      r.pivot_ratio1 = (std::abs(p.real()) + std::abs(p.imag())) / (std::abs(q.real()) + std::abs(q.imag()));
    }
  }
  // Factors of the steps both took alike, 1..f. Rows 1..f of U are stored
  // alike. A multiplier column j of ours stays in the row order of step j;
  // zgetrf applies each later interchange to it, so those are undone (last
  // first) on a copy of the column before comparing.
  const std::size_t f = r.first_differ == 0 ? n : static_cast<std::size_t>(r.first_differ) - 1;
  r.steps_compared = static_cast<int>(f);
  double dmax = 0.0, fmax = 0.0;
  auto compare = [&](cx ours, cx theirs) {
    dmax = std::max(dmax, std::abs(ours - theirs));
    fmax = std::max(fmax, std::abs(theirs));
  };
  std::vector<cx> col(n);
  for (std::size_t j = 0; j < f; ++j) {
    std::copy_n(z.data() + j * n, n, col.data());
    for (std::size_t t = n; t > j + 1; --t) std::swap(col[t - 1], col[static_cast<std::size_t>(ipiv[t - 1]) - 1]);
    for (std::size_t i = j + 1; i < n; ++i) compare(cm[j * n + i], col[i]);  // L
  }
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < std::min(f, j + 1); ++i) compare(cm[j * n + i], z[j * n + i]);  // U
  r.factor_diff = fmax > 0.0 ? dmax / fmax : 0.0;

  // Each factorization against the matrix: max |P'Z - L U| / max |Z|, with
  // our multipliers brought into zgetrf's row order first (each column
  // receives the interchanges of the later steps).
  for (std::size_t j = 0; j + 1 < n; ++j) {
    cx* c = cm + j * n;
    for (std::size_t t = j + 2; t <= n; ++t) std::swap(c[t - 1], c[static_cast<std::size_t>(ip[t - 1]) - 1]);
  }
  // The factor residuals are cubic in n: their BLAS calls on the same threads.
  referenceLapack().set_num_threads(threads);
  r.lu_resid_ours = factorResidual(stored, neq, cm, std::vector<int>(ip, ip + n));
  r.lu_resid_lapack = factorResidual(stored, neq, z.data(), ipiv);
  referenceLapack().set_num_threads(1);
  r.checked = 1;
  r.ok = 1;
}

// Runs one size in a child process and returns its result.
Result runChild(Kind kind, int nseg, int threads, Work work) {
  Result r;
  r.nseg = nseg;
  r.threads = threads;
  int fd[2];
  if (pipe(fd) != 0) {
    fail(r, "pipe failed");
    return r;
  }
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) {
    fail(r, "fork failed");
    return r;
  }
  if (pid == 0) {
    close(fd[0]);
    Result c;
    try {
      runOne(kind, nseg, threads, work, c);
    } catch (const zav::RunStop&) {
      fail(c, "the run stopped (error stop in the library)");
    } catch (const std::exception& e) {
      fail(c, e.what());
    }
    const char* p = reinterpret_cast<const char*>(&c);
    std::size_t left = sizeof c;
    while (left > 0) {
      const ssize_t w = write(fd[1], p, left);
      if (w <= 0) break;
      p += w;
      left -= static_cast<std::size_t>(w);
    }
    _exit(0);
  }
  close(fd[1]);
  char* p = reinterpret_cast<char*>(&r);
  std::size_t got = 0;
  while (got < sizeof r) {
    const ssize_t n = read(fd[0], p + got, sizeof r - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got != sizeof r) {
    r = Result{};
    r.nseg = nseg;
    r.threads = threads;
    fail(r, "the child process ended without a result");
  }
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// One size run `repeat` times, each in its own process: the median of each
// time and of the ratio, the largest peaks, the checks of the first run
// (none when fillOnly).
Result measure(Kind kind, int nseg, int threads, int repeat, bool fillOnly) {
  std::vector<Result> runs;
  for (int k = 0; k < repeat; ++k) {
    runs.push_back(runChild(kind, nseg, threads, fillOnly ? Work::fill : k == 0 ? Work::checks : Work::timings));
    if (!runs.back().ok) return runs.back();
  }
  Result r = runs.front();
  auto med = [&](double Result::*field) {
    std::vector<double> v;
    for (const Result& x : runs) v.push_back(x.*field);
    return median(v);
  };
  r.fill_s = med(&Result::fill_s);
  r.factor_s = med(&Result::factor_s);
  r.zgetrf_s = med(&Result::zgetrf_s);
  r.ratio = med(&Result::ratio);
  for (const Result& x : runs) {
    r.peak_ours_kib = std::max(r.peak_ours_kib, x.peak_ours_kib);
    r.peak_all_kib = std::max(r.peak_all_kib, x.peak_all_kib);
  }
  return r;
}

void printTables(const char* title, const std::vector<Result>& results) {
  std::printf("%s\n", title);
  const bool fillOnly = !results.empty() && results.front().fill_only;
  if (fillOnly) {
    std::printf("%6s %4s %6s %9s %10s\n", "segs", "thr", "unkn", "fill s", "peak MiB");
  } else {
    std::printf("%6s %4s %6s %9s %9s %9s %8s %10s %12s\n", "segs", "thr", "unkn", "fill s", "factor s", "zgetrf s",
                "ours/ob", "peak MiB", "+copies MiB");
  }
  for (const Result& r : results) {
    if (!r.ok) {
      std::printf("%6d %4d  failed: %s\n", r.nseg, r.threads, r.error);
    } else if (fillOnly) {
      std::printf("%6d %4d %6d %9.3f %10.1f\n", r.nseg, r.threads, r.neq, r.fill_s, r.peak_ours_kib / 1024.0);
    } else {
      std::printf("%6d %4d %6d %9.3f %9.3f %9.3f %8.2f %10.1f %12.1f\n", r.nseg, r.threads, r.neq, r.fill_s, r.factor_s,
                  r.zgetrf_s, r.ratio, r.peak_ours_kib / 1024.0, r.peak_all_kib / 1024.0);
    }
  }
  if (fillOnly) {
    std::printf("\n");
    return;
  }
  std::printf("  same work:\n");
  std::printf("%6s %4s %4s %8s %5s %8s %8s %6s %10s %9s %9s %9s %9s %9s %9s\n", "segs", "thr", "info", "piv.diff",
              "first", "|p|/|q|", "|p|1/|q|1", "equal", "|dLU|/|LU|", "LU ours", "LU ob", "rcond", "res ours", "res ob",
              "|dx|/|x|");
  for (const Result& r : results) {
    if (!r.ok || !r.checked) continue;
    std::printf("%6d %4d %4d %8d %5d %8.5f %8.5f %6d %10.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e\n", r.nseg, r.threads,
                r.zgetrf_info, r.pivots_differ, r.first_differ, r.pivot_ratio, r.pivot_ratio1, r.steps_compared,
                r.factor_diff, r.lu_resid_ours, r.lu_resid_lapack, r.rcond, r.resid_ours, r.resid_lapack,
                r.solution_diff);
  }
  std::printf("\n");
}

bool allOk(const std::vector<Result>& results) {
  for (const Result& r : results)
    if (!r.ok || r.zgetrf_info != 0) return false;
  return true;
}

}  // namespace

// One end-to-end run of zav2d on a benchmark deck.
// One whole run of a bench deck: the deck, the options beyond --threads,
// and the program (this build's zav2d, or the one of --before).
struct DeckCase {
  std::string deck;
  int threads = 0;
  std::string option, value;  // one more option and its value ("" for none)
};

struct DeckRun {
  DeckCase c;
  bool before = false;  // run by the --before program
  int status = -1;
  double wall_s = 0.0;
  double cpu_s = 0.0;  // the child's processor time, user and system
  long peak_kib = 0;   // the child's maximum resident set
};

// Runs zav2d --threads N [OPTION VALUE] on bench/decks/NAME.deck, the listing
// into a temporary folder; wall-clock time, the child's processor time and
// peak memory (wait4).
DeckRun runDeck(const DeckCase& c, const char* exe, const std::string& folder) {
  DeckRun r;
  r.c = c;
  const std::string deck = std::string(ZAV_BENCH_DECKS) + "/" + c.deck + ".deck";
  const std::string listing = folder + "/" + c.deck + "-" + std::to_string(c.threads) + ".lst";
  const std::string t = std::to_string(c.threads);
  std::fflush(stdout);
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    // The program's console and warnings are not the benchmark's. Its
    // OpenBLAS sees the environment of a user's run (bench/run sets one
    // thread for the runner's own zgetrf).
    unsetenv("OPENBLAS_NUM_THREADS");
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<const char*> args = {exe, "--threads", t.c_str()};
    if (!c.option.empty()) args.insert(args.end(), {c.option.c_str(), c.value.c_str()});
    args.insert(args.end(), {deck.c_str(), listing.c_str(), nullptr});
    execv(exe, const_cast<char* const*>(args.data()));
    _exit(127);
  }
  int wstatus = 0;
  rusage ru{};
  if (wait4(pid, &wstatus, 0, &ru) != pid) return r;
  r.wall_s = seconds(t0, Clock::now());
  r.cpu_s = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.peak_kib = ru.ru_maxrss;
  return r;
}

nlohmann::json resultJson(const char* structure, const Result& r) {
  nlohmann::json j = {{"structure", structure}, {"segments", r.nseg}, {"threads", r.threads}, {"ok", r.ok != 0}};
  if (!r.ok) {
    j["error"] = r.error;
    return j;
  }
  const double matrixMib = static_cast<double>(r.neq) * r.neq * sizeof(cx) / (1024.0 * 1024.0);
  j.update({{"unknowns", r.neq},
            {"fill_s", r.fill_s},
            {"peak_mib", r.peak_ours_kib / 1024.0},
            {"matrix_mib", matrixMib},
            {"peak_over_matrix", r.peak_ours_kib / 1024.0 / matrixMib}});
  if (r.fill_only) return j;
  j.update({{"factor_s", r.factor_s},
            {"zgetrf_s", r.zgetrf_s},
            {"factor_over_zgetrf", r.ratio},
            {"peak_with_copies_mib", r.peak_all_kib / 1024.0}});
  if (!r.checked) return j;
  j.update({{"pivots_differ_from_zgetrf", r.pivots_differ},
            {"lu_residual_ours", r.lu_resid_ours},
            {"lu_residual_zgetrf", r.lu_resid_lapack},
            {"backward_error_ours", r.resid_ours},
            {"backward_error_zgetrf", r.resid_lapack}});
  return j;
}

// A deck run `repeat` times: the median wall and processor times, the
// largest peak, the first failing status.
DeckRun measureDeck(const DeckCase& c, const char* exe, const std::string& folder, int repeat) {
  std::vector<double> walls, cpus;
  DeckRun r;
  for (int k = 0; k < repeat; ++k) {
    const DeckRun x = runDeck(c, exe, folder);
    if (k == 0 || (r.status == 0 && x.status != 0)) r.status = x.status;
    r.c = x.c;
    r.peak_kib = std::max(r.peak_kib, x.peak_kib);
    walls.push_back(x.wall_s);
    cpus.push_back(x.cpu_s);
  }
  r.wall_s = median(walls);
  r.cpu_s = median(cpus);
  return r;
}

// What one invocation measures.
struct Plan {
  struct Case {
    Kind kind;
    int nseg;
    int threads;
  };
  std::vector<Case> cases;
  std::vector<DeckCase> decks;
  int repeat = 1;
  bool fillOnly = false;  // --fill: the matrices are filled, not factored
};

// The figures of the speed targets (--figures), p the usable cores.
Plan figuresPlan(int p) {
  Plan plan;
  plan.repeat = 3;
  std::vector<int> counts = {1};
  if (p > 1) counts.push_back(p);
  for (int t : counts)
    for (int n : {1000, 2000, 4000}) plan.cases.push_back({Kind::grid, n, t});
  plan.cases.push_back({Kind::grid, 7500, p});
  for (int t : counts)
    for (const char* d : {"solve1000", "pattern1000", "nearfield1000"}) plan.decks.push_back({d, t, "", ""});
  plan.decks.push_back({"grid7500", p, "", ""});
  // The matrix on files against the matrix in memory: the 3960-unknown grid
  // with a third of its matrix as capacity, and the same in memory.
  plan.decks.push_back({"grid4000", p, "", ""});
  plan.decks.push_back({"grid4000", p, "--core", std::to_string(3960 * 3960 / 3)});
  // A matrix beyond the classic capacity (9940 unknowns, 1.6 GB) with the
  // default capacity, which follows the machine's memory.
  plan.decks.push_back({"grid10000", p, "", ""});
  return plan;
}

// The machine's own ceiling for the efficiency of p threads: the same
// compute-only loop (sin, exp and square roots on a few registers, as in the
// kernels, no memory traffic and nothing shared) run by one thread, then by
// each of p threads at once; t1 / tp, the median of three. Below 1 when the
// cores run slower all busy than one alone (clock, a host's shared cores).
double computeCeiling(int p) {
  auto loop = [](double& out) {
    double s = 0.0, x = 0.1;
    for (int i = 0; i < 4000000; ++i) {
      x += 1e-7;
      s += std::sin(x) * std::exp(-x) + std::sqrt(x);
    }
    out = s;
  };
  auto wall = [&](int threads) {
    std::vector<double> out(static_cast<std::size_t>(threads));
    std::vector<std::thread> team;
    const auto t0 = Clock::now();
    for (int k = 0; k < threads; ++k) team.emplace_back(loop, std::ref(out[static_cast<std::size_t>(k)]));
    for (std::thread& t : team) t.join();
    return seconds(t0, Clock::now());
  };
  std::vector<double> ratios;
  for (int k = 0; k < 3; ++k) {
    const double t1 = wall(1);
    ratios.push_back(t1 / wall(p));
  }
  return median(ratios);
}

// t1 / (p tp) of the fill, and the factorization's speed-up t1 / tp, for
// every size measured on one thread and on p > 1, with the machine's ceiling
// for p threads beside the efficiency.
nlohmann::json printEfficiency(const std::vector<Result>& results) {
  nlohmann::json out = nlohmann::json::array();
  bool header = false;
  std::map<int, double> ceilings;  // measured once per thread count
  for (const Result& one : results) {
    if (!one.ok || one.threads != 1) continue;
    for (const Result& r : results) {
      if (!r.ok || r.nseg != one.nseg || r.threads <= 1) continue;
      if (!header) {
        std::printf("  parallel efficiency of the fill t1/(p tp), the ceiling of p threads here%s:\n",
                    r.fill_only ? "" : ", speed-up of the factorization t1/tp");
        std::printf("%6s %4s %9s %9s %10s %8s%s\n", "segs", "thr", "fill 1", "fill p", "fill eff.", "ceiling",
                    r.fill_only ? "" : "   factor x");
        header = true;
      }
      const double eff = one.fill_s / (r.threads * r.fill_s);
      if (ceilings.count(r.threads) == 0) ceilings[r.threads] = computeCeiling(r.threads);
      const double ceiling = ceilings[r.threads];
      std::printf("%6d %4d %9.3f %9.3f %10.2f %8.2f", r.nseg, r.threads, one.fill_s, r.fill_s, eff, ceiling);
      nlohmann::json e = {
          {"segments", r.nseg}, {"threads", r.threads}, {"fill_efficiency", eff}, {"compute_ceiling", ceiling}};
      if (!r.fill_only) {  // --fill: nothing factored
        const double speedup = one.factor_s / r.factor_s;
        std::printf(" %10.2f", speedup);
        e["factor_speedup"] = speedup;
      }
      std::printf("\n");
      out.push_back(e);
    }
  }
  if (header) std::printf("\n");
  return out;
}

// The pattern and near-field requests: the whole run with the request less
// the run that only solves, per thread count.
nlohmann::json printRequests(const std::vector<DeckRun>& runs) {
  nlohmann::json out = nlohmann::json::array();
  auto find = [&](const std::string& name, int t) -> const DeckRun* {
    for (const DeckRun& r : runs)
      if (r.c.deck == name && r.c.threads == t && r.status == 0 && !r.before) return &r;
    return nullptr;
  };
  bool header = false;
  for (const DeckRun& base : runs) {
    if (base.c.deck != "solve1000" || base.status != 0 || base.before) continue;
    for (const char* name : {"pattern1000", "nearfield1000"}) {
      const DeckRun* with = find(name, base.c.threads);
      if (with == nullptr) continue;
      if (!header) {
        std::printf("  the requests alone (the run less solve1000):\n%-14s %4s %9s\n", "deck", "thr", "request s");
        header = true;
      }
      const double t = with->wall_s - base.wall_s;
      std::printf("%-14s %4d %9.3f\n", name, base.c.threads, t);
      out.push_back({{"deck", name}, {"threads", base.c.threads}, {"request_s", t}});
    }
  }
  if (header) std::printf("\n");
  return out;
}

int main(int argc, char** argv) {
  bool grid = true, dipoles = true, decks = false, figures = false, fillOnly = false;
  std::vector<int> sizes;
  std::vector<int> threadCounts;
  std::string jsonFile;
  std::string before;  // --before ZAV2D: the whole runs also with that program
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a(argv[i]);
    if (a == "--json" && i + 1 < argc) {
      jsonFile = argv[++i];
      continue;
    }
    if (a == "--before" && i + 1 < argc) {
      before = argv[++i];
      continue;
    }
    if (a == "--figures") {
      figures = true;
      continue;
    }
    if (a == "--fill") {
      fillOnly = true;
      continue;
    }
    if (a == "--decks") {
      decks = true;
      grid = dipoles = false;
      continue;
    }
    if (a == "--grid") {
      dipoles = false;
      continue;
    }
    if (a == "--dipoles") {
      grid = false;
      continue;
    }
    if (a == "--threads" || a == "--repeat") {
      char* end = nullptr;
      const long t = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
      if (end == nullptr || *end != '\0' || t < 1 || t > 256) {
        std::fprintf(stderr, "zav_bench: %s needs a number from 1 to 256\n", a.c_str());
        return 2;
      }
      if (a == "--threads")
        threadCounts.push_back(static_cast<int>(t));
      else
        repeat = static_cast<int>(t);
      ++i;
      continue;
    }
    char* end = nullptr;
    const long v = std::strtol(argv[i], &end, 10);
    if (*end != '\0' || v < kSegsPerDipole || v % kSegsPerDipole != 0 || v > 7500) {
      std::fprintf(
          stderr,
          "usage: zav_bench [--grid | --dipoles | --decks] [--fill] [--threads N ...] [--repeat R] [--json FILE] "
          "[SEGMENTS ...]\n"
          "       zav_bench --figures [--json FILE] [--before ZAV2D]\n"
          "  SEGMENTS: multiples of %d up to 7500; default 250 500 1000 2000\n",
          kSegsPerDipole);
      return 2;
    }
    sizes.push_back(static_cast<int>(v));
  }
  if (!grid && !dipoles && !decks) grid = dipoles = true;
  if (sizes.empty()) sizes = {250, 500, 1000, 2000};
  if (threadCounts.empty()) threadCounts = {1};

  Plan plan;
  if (figures) {
    plan = figuresPlan(zav::usableCores());
  } else {
    plan.repeat = repeat;
    plan.fillOnly = fillOnly;
    for (Kind kind : {Kind::grid, Kind::dipoles}) {
      if ((kind == Kind::grid && !grid) || (kind == Kind::dipoles && !dipoles)) continue;
      for (int n : sizes)
        for (int t : threadCounts) plan.cases.push_back({kind, n, t});
    }
    // The pattern and near field decks are the solve deck plus their request.
    if (decks) {
      for (const char* name :
           {"solve1000", "pattern1000", "nearfield1000", "junctions", "grid2000", "grid4000", "grid7500"})
        for (int t : threadCounts) plan.decks.push_back({name, t, "", ""});
    }
  }

  const auto start = Clock::now();
  const char* env = std::getenv("OPENBLAS_NUM_THREADS");
  std::printf("OpenBLAS: OPENBLAS_NUM_THREADS=%s, threads in use %d, core %s\n", env ? env : "(unset)",
              referenceLapack().get_num_threads(), referenceLapack().get_corename());
  std::printf("OpenBLAS config: %s\n", referenceLapack().get_config());
  std::printf(
      "Frequency %.1f MHz (wavelength 1 m). Times: wall-clock seconds%s. Peak: VmHWM of the size's own\n"
      "process, %s.\n\n",
      kFreqMhz, plan.repeat > 1 ? (", medians of " + std::to_string(plan.repeat) + " runs").c_str() : "",
      plan.fillOnly ? "after our geometry and fill (peak MiB)"
                    : "after our geometry, fill and factor (peak MiB) and after zgetrf (+copies MiB)");

  bool ok = true;
  nlohmann::json doc = {{"openblas_core", referenceLapack().get_corename()},
                        {"repeat", plan.repeat},
                        {"usable_cores", zav::usableCores()},
                        {"matrices", nlohmann::json::array()},
                        {"fill_efficiency", nlohmann::json::array()},
                        {"decks", nlohmann::json::array()},
                        {"requests", nlohmann::json::array()}};
  for (Kind kind : {Kind::grid, Kind::dipoles}) {
    std::vector<Result> results;
    for (const Plan::Case& c : plan.cases)
      if (c.kind == kind) results.push_back(measure(kind, c.nseg, c.threads, plan.repeat, plan.fillOnly));
    if (results.empty()) continue;
    const bool isGrid = kind == Kind::grid;
    char title[160];
    if (isGrid) {
      std::snprintf(title, sizeof title,
                    "Wire grid: square-ish mesh of %.1f m cells in the x-y plane, one segment per side, radius %.3f m",
                    kCell, kGridRadius);
    } else {
      std::snprintf(title, sizeof title,
                    "Dipole array: z-directed dipoles of %d segments, about 0.5 m long, %.1f m apart, radius %.3f m",
                    kSegsPerDipole, kSpacing, kDipoleRadius);
    }
    printTables(title, results);
    for (const Result& r : results) doc["matrices"].push_back(resultJson(isGrid ? "grid" : "dipoles", r));
    for (auto& e : printEfficiency(results)) {
      e["structure"] = isGrid ? "grid" : "dipoles";
      doc["fill_efficiency"].push_back(e);
    }
    ok = ok && allOk(results);
  }
  if (!plan.decks.empty()) {
    char folder[] = "/tmp/zav_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
      std::fprintf(stderr, "zav_bench: cannot create a temporary folder\n");
      return 1;
    }
    std::printf(
        "Whole runs of zav2d (wall-clock and processor seconds, peak resident MiB)%s:\n%-14s %4s %-16s %-6s %9s %9s "
        "%10s %6s\n",
        before.empty() ? "" : ", this build's and the one of --before", "deck", "thr", "option", "build", "wall s",
        "cpu s", "peak MiB", "status");
    std::vector<DeckRun> runs;
    for (const DeckCase& c : plan.decks) {
      for (const bool old : {false, true}) {
        if (old && before.empty()) continue;
        DeckRun r = measureDeck(c, old ? before.c_str() : ZAV2D_EXE, folder, plan.repeat);
        r.before = old;
        const std::string option = c.option.empty() ? "" : c.option + " " + c.value;
        std::printf("%-14s %4d %-16s %-6s %9.3f %9.3f %10.1f %6d\n", c.deck.c_str(), c.threads, option.c_str(),
                    old ? "before" : "this", r.wall_s, r.cpu_s, r.peak_kib / 1024.0, r.status);
        doc["decks"].push_back({{"deck", c.deck},
                                {"threads", c.threads},
                                {"option", option},
                                {"build", old ? "before" : "this"},
                                {"status", r.status},
                                {"wall_s", r.wall_s},
                                {"cpu_s", r.cpu_s},
                                {"peak_mib", r.peak_kib / 1024.0}});
        ok = ok && r.status == 0;
        runs.push_back(r);
      }
    }
    std::printf("\n");
    doc["requests"] = printRequests(runs);
  }
  const double total = seconds(start, Clock::now());
  std::printf("Benchmark time: %.1f s\n", total);
  doc["benchmark_s"] = total;
  if (!jsonFile.empty()) {
    std::FILE* f = std::fopen(jsonFile.c_str(), "w");
    const std::string text = doc.dump(2) + "\n";
    if (f == nullptr || std::fputs(text.c_str(), f) == EOF || std::fclose(f) != 0) {
      std::fprintf(stderr, "zav_bench: cannot write %s\n", jsonFile.c_str());
      return 1;
    }
  }
  return ok ? 0 : 1;
}
