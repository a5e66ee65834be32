// zav_bench_ground: the cost of the Sommerfeld ground.
//
//   zav_bench_ground [--threads N ...] [SEGMENTS ...]
//       default: 1000 and 2000 segments, one fill thread and all cores
//
// 1. kgrid: the interpolation tables (257 evaluations of the Sommerfeld
//    integrals) for three grounds, each built five times; the median time.
// 2. The matrix fill of the two benchmark structures (the wire grid and the
//    dipole array of bench/structures.hpp), raised above the ground (the
//    grid 0.1 wavelength, the dipoles' lower ends about 0.1 wavelength), in
//    free space and over the Sommerfeld ground of average soil (relative
//    dielectric constant 13, 0.005 S/m), with each thread count; the fill
//    over the ground reuses one set of tables. Wall-clock seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ground/grid.hpp"
#include "listing/sink.hpp"
#include "state/diagnostics.hpp"
#include "structures.hpp"
#include "zav/steps.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace zav::bench;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Soil {
  const char* name;
  double epr, sig;  // relative dielectric constant, S/m
};
constexpr Soil kAverage{"average soil", 13.0, 0.005};

// The Sommerfeld ground of soil g as a GN 2 card asks for it, set up for
// kFreqMhz by the run's own environment step (complex dielectric constant,
// surface impedance, quasi-static image factor and the tables).
void sommerfeldGround(zav::State& st, const Soil& g) {
  st.gnd.gndkind = 2;
  st.gnd.gndmethod = 2;
  st.gnd.nradial = 0;
  st.save.gnd_epsr = g.epr;
  st.save.gnd_sig = g.sig;
  st.save.freq_mhz = kFreqMhz;
  zav::setUpEnvironment(st, true);
}

double kgridSeconds(const Soil& g) {
  std::vector<double> t;
  for (int k = 0; k < 5; ++k) {
    auto st = std::make_unique<zav::State>();
    zav::DiagnosticList console;
    const auto t0 = Clock::now();
    zav::kgrid(st->somm, st->ggrid, console, kFreqMhz, g.epr, g.sig);
    t.push_back(seconds(t0, Clock::now()));
  }
  std::sort(t.begin(), t.end());
  return t[2];
}

// Fill time of one structure at one thread count, free space or Sommerfeld.
double fillSeconds(Kind kind, int nseg, int threads, bool ground) {
  zav::RunOptions options;
  options.threads = threads;
  const double z0 = kind == Kind::grid ? 0.1 : 0.35;
  const auto st = zav::openStructure(zav::deckFromString("CE\n" + structureDeck(kind, nseg, z0)), options);
  zav::scaleToFrequency(*st, kFreqMhz);
  if (ground) sommerfeldGround(*st, kAverage);
  const auto t0 = Clock::now();
  zav::fillMatrix(*st);
  return seconds(t0, Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes, threadCounts;
  for (int i = 1; i < argc; ++i) {
    const std::string a(argv[i]);
    char* end = nullptr;
    if (a == "--threads") {
      const long t = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
      if (end == nullptr || *end != '\0' || t < 1 || t > 256) {
        std::fprintf(stderr, "zav_bench_ground: --threads needs a number of fill threads from 1 to 256\n");
        return 2;
      }
      threadCounts.push_back(static_cast<int>(t));
      ++i;
      continue;
    }
    const long v = std::strtol(argv[i], &end, 10);
    if (*end != '\0' || v < kSegsPerDipole || v % kSegsPerDipole != 0 || v > 7500) {
      std::fprintf(stderr,
                   "usage: zav_bench_ground [--threads N ...] [SEGMENTS ...]\n"
                   "  SEGMENTS: multiples of %d up to 7500; default 1000 2000\n",
                   kSegsPerDipole);
      return 2;
    }
    sizes.push_back(static_cast<int>(v));
  }
  if (sizes.empty()) sizes = {1000, 2000};
  if (threadCounts.empty()) threadCounts = {1, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))};

  std::printf("kgrid (257 evaluations of the Sommerfeld integrals), median of 5, wall-clock seconds\n");
  for (const Soil& g : {Soil{"poor ground", 4.0, 0.001}, kAverage, Soil{"sea water", 80.0, 5.0}}) {
    std::printf("  %-13s eps %5.1f sigma %6.3f S/m: %8.4f s\n", g.name, g.epr, g.sig, kgridSeconds(g));
  }
  std::printf("\nMatrix fill at %.1f MHz, free space and over the Sommerfeld ground of %s, wall-clock seconds\n",
              kFreqMhz, kAverage.name);
  std::printf("%-9s %6s %4s %10s %11s %7s\n", "structure", "segs", "thr", "free s", "ground s", "ratio");
  for (const Kind kind : {Kind::grid, Kind::dipoles}) {
    for (const int n : sizes) {
      for (const int t : threadCounts) {
        const double f = fillSeconds(kind, n, t, false);
        const double g = fillSeconds(kind, n, t, true);
        std::printf("%-9s %6d %4d %10.3f %11.3f %7.2f\n", kind == Kind::grid ? "grid" : "dipoles", n, t, f, g, g / f);
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
