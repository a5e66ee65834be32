// zav_bench_lu: our factorization (factr) against OpenBLAS zgetrf on the
// same random matrix, both on the same number of threads, in one process.
//
//   zav_bench_lu [--threads N ...] [--repeat R] [ORDER ...]
//       default: all usable cores, R = 7, orders 1000 and 2000.
//
// For every order and thread count the two factorizations run R times each,
// ours first, on fresh copies of one matrix (entries uniform in the unit
// square, a diagonal raised so that it is well conditioned); the table gives
// the medians, the fastest run of each and the ratio of the medians. The
// pool's workers are started by a first, untimed factorization, as the fill
// starts them in a run.
#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "parallel/cores.hpp"
#include "reference_lapack.hpp"
#include "solve/lu.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace {

using zav::cx;
using zav::bench::referenceLapack;
using Clock = std::chrono::steady_clock;

std::vector<cx> testMatrix(int n) {
  std::mt19937_64 gen(static_cast<unsigned>(n));
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<cx> a(static_cast<std::size_t>(n) * n);
  for (cx& x : a) x = cx(u(gen), u(gen));
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i) * n + i] += cx(0.1 * n, 0.0);
  return a;
}

template <class F>
double timed(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void measure(int n, int threads, int repeat) {
  const std::vector<cx> stored = testMatrix(n);
  std::vector<cx> a(stored.size());
  std::vector<int> ip(static_cast<std::size_t>(n));
  auto run = std::make_unique<zav::State>();  // too large for the stack
  zav::State& st = *run;
  st.options.threads = threads;
  int info = 0;
  auto ours = [&] { zav::factr(st, n, a.data(), ip.data(), n); };
  auto theirs = [&] {
    referenceLapack().set_num_threads(threads);
    referenceLapack().zgetrf(&n, &n, a.data(), &n, ip.data(), &info);
    referenceLapack().set_num_threads(1);
  };
  a = stored;
  ours();  // starts the pool's workers
  std::vector<double> tOurs, tTheirs;
  for (int k = 0; k < repeat; ++k) {
    a = stored;
    tOurs.push_back(timed(ours));
  }
  // zgetrf after ours: OpenBLAS's threads keep polling for a while after a
  // call, which would take cores from our pool. A first, untimed call starts
  // its threads and its buffers; the timed calls follow at once, while they
  // still poll.
  a = stored;
  theirs();
  for (int k = 0; k < repeat; ++k) {
    a = stored;
    tTheirs.push_back(timed(theirs));
  }
  const double mo = median(tOurs), mt = median(tTheirs);
  std::printf("%6d %4d %10.4f %10.4f %10.4f %10.4f %8.2f%s\n", n, threads, mo,
              *std::min_element(tOurs.begin(), tOurs.end()), mt, *std::min_element(tTheirs.begin(), tTheirs.end()),
              mo / mt, info != 0 ? "  zgetrf info != 0" : "");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> threads, orders;
  int repeat = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads.push_back(std::max(1, std::atoi(argv[++i])));
    } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (std::atoi(argv[i]) > 0) {
      orders.push_back(std::atoi(argv[i]));
    } else {
      std::fprintf(stderr, "usage: zav_bench_lu [--threads N ...] [--repeat R] [ORDER ...]\n");
      return 2;
    }
  }
  if (threads.empty()) threads.push_back(zav::usableCores());
  if (orders.empty()) orders = {1000, 2000};
  std::printf("median and fastest of %d runs, seconds\n", repeat);
  std::printf("%6s %4s %10s %10s %10s %10s %8s\n", "n", "thr", "factr", "(min)", "zgetrf", "(min)", "ours/ob");
  for (const int n : orders)
    for (const int t : threads) measure(n, t, repeat);
  return 0;
}
