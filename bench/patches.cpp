// zav_bench_patches: the matrix fill of a patch structure.
//
//   zav_bench_patches [--threads N ...]
//       default: one fill thread and all cores
//
// A quarter-wave monopole of 5 segments joined to a plate of 20 x 20
// patches, 2 wavelengths on a side (0.1-wavelength patches); the patch under
// the wire is divided into four at the junction, so the structure has 403
// patches and 811 unknowns. Its fill (fillMatrix: cmset; wire, wire-patch,
// patch-wire with the junction integral, and patch-patch blocks), the
// median of three, wall-clock seconds, with each thread count.
#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "structures.hpp"
#include "zav/steps.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace zav::bench;

const char* const kPlateMonopole =
    "GW 1 5 0.05 0.05 0 0.05 0.05 0.25 0.001\n"
    "SM 20 20 -1 -1 0 1 -1 0\n"
    "SC 0 0 1 1 0\n"
    "GE 0\n";

struct Fill {
  double seconds = 0.0;
  int unknowns = 0, patches = 0;
};

Fill fillOnce(int threads) {
  zav::RunOptions options;
  options.threads = threads;
  const auto st = zav::openStructure(zav::deckFromString(std::string("CE\n") + kPlateMonopole), options);
  zav::scaleToFrequency(*st, kFreqMhz);
  const auto t0 = Clock::now();
  zav::fillMatrix(*st);
  return {std::chrono::duration<double>(Clock::now() - t0).count(), st->netcx.neq, st->data.npat};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> threadCounts;
  for (int i = 1; i < argc; ++i) {
    const std::string a(argv[i]);
    char* end = nullptr;
    const long t = a == "--threads" && i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
    if (end == nullptr || *end != '\0' || t < 1 || t > 256) {
      std::fprintf(stderr, "usage: zav_bench_patches [--threads N ...]  (N fill threads, 1 to 256)\n");
      return 2;
    }
    threadCounts.push_back(static_cast<int>(t));
    ++i;
  }
  if (threadCounts.empty()) threadCounts = {1, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))};

  const Fill probe = fillOnce(1);
  std::printf("Monopole on a plate of 20 x 20 patches at %.1f MHz: %d patches, %d unknowns\n", kFreqMhz, probe.patches,
              probe.unknowns);
  std::printf("%4s %12s\n", "thr", "fill s");
  for (const int t : threadCounts) {
    std::vector<double> s;
    for (int k = 0; k < 3; ++k) s.push_back(fillOnce(t).seconds);
    std::sort(s.begin(), s.end());
    std::printf("%4d %12.3f\n", t, s[1]);
    std::fflush(stdout);
  }
  return 0;
}
