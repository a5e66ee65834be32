// zav_bench_ground: the cost of the Sommerfeld ground.
//
//   zav_bench_ground [--threads N ...] [SEGMENTS ...]
//       default: 1000 and 2000 segments, one fill thread and all cores
//   zav_bench_ground --accuracy
//       the interpolated correction against the integrals near the image
//
// 1. kgrid: the interpolation tables (257 evaluations of the Sommerfeld
//    integrals) for three grounds, each built five times; the median time.
//    The near table of a highly conducting ground (kgridNear) likewise.
// 2. The matrix fill of the two benchmark structures (the wire grid and the
//    dipole array of bench/structures.hpp), raised above the ground (the
//    grid 0.1 wavelength, the dipoles' lower ends about 0.1 wavelength), in
//    free space and over the Sommerfeld ground of average soil (relative
//    dielectric constant 13, 0.005 S/m), with each thread count; the fill
//    over the ground reuses one set of tables. Wall-clock seconds.
// 3. The same structures low over sea water and over a metal (the grid at
//    0.02 wavelength, the dipoles' lower ends about 0.02 wavelength), where
//    the pairs near the image take the near table: the fill with it and
//    with it dropped (grid 1 throughout, the fill as it was before).
//
// --accuracy: for grounds from poor soil to a metal at 7.1 MHz, the largest
// difference between the interpolated correction and evlua evaluated at the
// same points, by bands of the distance R from the image, for grid 1 alone
// and with the near table: in units of the R = 0 value (188.37) and of the
// point's own largest component.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ground/grid.hpp"
#include "ground/interpolation.hpp"
#include "ground/sommerfeld.hpp"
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
constexpr Soil kSea{"sea water", 80.0, 5.0};
constexpr Soil kMetal{"metal", 13.0, 1e8};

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

double nearSeconds(const Soil& g) {
  std::vector<double> t;
  auto st = std::make_unique<zav::State>();
  zav::DiagnosticList console;
  zav::kgrid(st->somm, st->ggrid, console, kFreqMhz, g.epr, g.sig);
  for (int k = 0; k < 5; ++k) {
    zav::NearGrid ng;
    const auto t0 = Clock::now();
    zav::kgridNear(st->somm, st->ggrid, ng, console);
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

// Fill time of one structure low over the ground g, with the near table
// or with it dropped.
double lowFillSeconds(Kind kind, int nseg, int threads, const Soil& g, bool near) {
  zav::RunOptions options;
  options.threads = threads;
  const double z0 = kind == Kind::grid ? 0.02 : 0.33;
  const auto st = zav::openStructure(zav::deckFromString("CE\n" + structureDeck(kind, nseg, z0)), options);
  zav::scaleToFrequency(*st, kFreqMhz);
  sommerfeldGround(*st, g);
  if (st->neargrid.nr == 0) std::fprintf(stderr, "zav_bench_ground: no near table for %s\n", g.name);
  if (!near) st->neargrid.nr = 0;
  const auto t0 = Clock::now();
  zav::fillMatrix(*st);
  return seconds(t0, Clock::now());
}

// The four correction fields at (R, theta) from evlua, times the factor
// -j 4.77147 R exp(j k0 R) of the tables.
std::array<std::complex<double>, 4> integrals(zav::Sommerfeld& sm, zav::Diagnostics& notes, double r, double th) {
  sm.evlcom.evrho = std::max(r * std::cos(th), 1e-8 * r);
  sm.evlcom.evz = r * std::sin(th);
  std::array<std::complex<double>, 4> f;
  zav::evlua(sm, notes, f[0], f[1], f[2], f[3]);
  const std::complex<double> fac =
      std::complex<double>(0.0, -4.771470069885254 * r) * std::exp(std::complex<double>(0.0, r * sm.evlcom.k0));
  for (auto& v : f) v *= fac;
  return f;
}

void accuracy() {
  constexpr double kMhz = 7.1;
  constexpr double kR0 = 188.37;  // the R = 0 values are about this large
  const double bands[] = {1e-4, 1e-3, 1e-2, 0.06, 0.12};
  std::printf("Interpolated correction against evlua at %.1f MHz: largest difference by band of R (wavelengths)\n",
              kMhz);
  std::printf("in units of 188.37 (the R = 0 values) / of the point's largest component\n");
  std::printf("%-24s %6s %-6s %21s %21s %21s %21s\n", "ground", "1/|kg|", "table", "R 1e-4..1e-3", "1e-3..1e-2",
              "1e-2..0.06", "0.06..0.12");
  for (const Soil& g : {Soil{"poor ground", 4.0, 0.001}, kAverage, Soil{"dry ground", 13.0, 0.05},
                        Soil{"wet ground", 13.0, 0.5}, kSea, kMetal}) {
    zav::Sommerfeld sm;
    zav::Ggrid gg;
    zav::NearGrid ng;
    zav::DiagnosticList notes;
    zav::kgrid(sm, gg, notes, kMhz, g.epr, g.sig);
    zav::kgridNear(sm, gg, ng, notes);
    const zav::NearGrid none;
    double worst[2][4][2] = {};  // table (grid 1, near), band, (absolute, relative)
    for (double lr = std::log(bands[0]); lr < std::log(bands[4]); lr += 0.137) {
      const double r = std::exp(lr);
      const int b = r < bands[1] ? 0 : r < bands[2] ? 1 : r < bands[3] ? 2 : 3;
      for (const double deg : {0.0, 0.5, 3.0, 7.0, 13.0, 27.0, 44.0, 58.0, 71.0, 83.0, 87.0, 89.5, 90.0}) {
        const double th = deg * 0.017453292519943295;
        const auto want = integrals(sm, notes, r, th);
        double big = 0.0;
        for (const auto& v : want) big = std::max(big, std::abs(v));
        for (int k = 0; k < 2; ++k) {
          zav::IntrpCache ca;
          std::complex<double> f[4];
          zav::intrp(gg, k == 0 ? none : ng, ca, r, th, f);
          for (int c = 0; c < 4; ++c) {
            const double d = std::abs(f[c] - want[c]);
            worst[k][b][0] = std::max(worst[k][b][0], d / kR0);
            worst[k][b][1] = std::max(worst[k][b][1], d / big);
          }
        }
      }
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s (%g, %g)", g.name, g.epr, g.sig);
    for (int k = 0; k < 2; ++k) {
      std::printf("%-24s %6.1e %-6s", k == 0 ? name : "", 1.0 / std::abs(sm.evlcom.kg), k == 0 ? "grid 1" : "near");
      for (int b = 0; b < 4; ++b) std::printf("   %8.1e / %8.1e", worst[k][b][0], worst[k][b][1]);
      std::printf("\n");
    }
    if (!notes.entries.empty()) std::printf("  (%zu notes of the integration)\n", notes.entries.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--accuracy") {
    accuracy();
    return 0;
  }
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
  std::printf("near table of a highly conducting ground (kgridNear), median of 5, wall-clock seconds\n");
  for (const Soil& g : {kSea, kMetal}) {
    std::printf("  %-13s eps %5.1f sigma %6.0e S/m: %8.4f s\n", g.name, g.epr, g.sig, nearSeconds(g));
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
  std::printf(
      "\nMatrix fill at %.1f MHz low over the ground (grid at 0.02 wavelength, dipoles' lower ends about 0.02),\n"
      "grid 1 alone and with the near table, wall-clock seconds\n",
      kFreqMhz);
  std::printf("%-9s %-10s %6s %4s %10s %11s %7s\n", "structure", "ground", "segs", "thr", "grid 1 s", "near s",
              "ratio");
  for (const Kind kind : {Kind::grid, Kind::dipoles}) {
    for (const Soil& g : {kSea, kMetal}) {
      for (const int n : sizes) {
        for (const int t : threadCounts) {
          const double a = lowFillSeconds(kind, n, t, g, false);
          const double b = lowFillSeconds(kind, n, t, g, true);
          std::printf("%-9s %-10s %6d %4d %10.3f %11.3f %7.2f\n", kind == Kind::grid ? "grid" : "dipoles", g.name, n, t,
                      a, b, b / a);
          std::fflush(stdout);
        }
      }
    }
  }
  return 0;
}
