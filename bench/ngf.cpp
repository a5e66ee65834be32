// zav_bench_ngf: the numerical Green's function against the direct solve.
//
//   zav_bench_ngf [OLD NEW]
//       default: an array of 3000 dipole segments saved once, 30 segments
//       (three dipoles of the same array) added
//
// 1. save: the old structure filled, factored and written to the NGF file
//    (WG), on disk in a temporary folder.
// 2. ngf: a run from the file (GF) that adds the new dipoles and solves one
//    excitation on the first new dipole.
// 3. direct: the whole structure, old and new, filled, factored and solved
//    for the same excitation.
// Each is one run of a deck in this process (the listing kept in memory, the
// NGF file on disk), timed wall-clock; the last column is the difference of
// the input impedances of the NGF and the direct run, relative to the
// direct one.
#include <unistd.h>

#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "listing/sink.hpp"
#include "listing/stop.hpp"
#include "run/driver.hpp"
#include "run/startup.hpp"
#include "state/state.hpp"
#include "structures.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace zav::bench;

// The GW cards of the dipole array from dipole first + 1 on.
std::string dipolesFrom(const std::string& deck, int first) {
  std::size_t at = 0;
  for (int i = 0; i < first; ++i) at = deck.find('\n', at) + 1;
  const std::size_t end = deck.find("GE 0\n");
  return deck.substr(at, end - at);
}

struct Run {
  double seconds = 0.0;
  std::complex<double> zin;  // input impedance of the last source row
  std::string stop;          // the last listing line of an error stop
};

Run timed(const std::string& deck) {
  auto st = std::make_unique<zav::State>();
  st->io.deck = std::make_unique<std::istringstream>(deck);
  auto listing = std::make_unique<zav::StringSink>();
  zav::StringSink* text = listing.get();
  st->io.listing = std::move(listing);
  st->io.console = std::make_unique<zav::StringSink>();
  st->io.errors = std::make_unique<zav::StringSink>();
  Run r;
  const auto t0 = Clock::now();
  try {
    zav::startRun(*st);
    zav::runDeck(*st);
  } catch (const zav::RunStop&) {
    const auto lines = text->lines();
    r.stop = lines.empty() ? "(no message)" : lines.back();
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.zin = st->netcx.zinput;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int oldSegs = 3000, newSegs = 30;
  if (argc == 3) {
    oldSegs = std::atoi(argv[1]);
    newSegs = std::atoi(argv[2]);
  }
  if ((argc != 1 && argc != 3) || oldSegs % kSegsPerDipole != 0 || newSegs % kSegsPerDipole != 0 || oldSegs <= 0 ||
      newSegs <= 0) {
    std::fprintf(stderr, "usage: zav_bench_ngf [OLD NEW] (multiples of %d segments)\n", kSegsPerDipole);
    return 2;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zav_bench_ngf_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir);

  const std::string whole = dipoleDeck(oldSegs + newSegs);
  const std::string oldDeck = "CE\n" + dipoleDeck(oldSegs);
  const int firstNew = oldSegs / kSegsPerDipole + 1;
  const std::string source = "PT -1\nEX 0 " + std::to_string(firstNew) + " 5 0 1\nXQ\nEN\n";
  const Run save = timed(oldDeck + "WG 0 BENCH.NGF\nEN\n");
  const Run ngf = timed("CE\nGF 0 BENCH.NGF\n" + dipolesFrom(whole, oldSegs / kSegsPerDipole) + "GE 0\n" + source);
  const Run direct = timed("CE\n" + whole + source);
  std::filesystem::current_path(back);
  std::filesystem::remove_all(dir);
  for (const Run* r : {&save, &ngf, &direct}) {
    if (!r->stop.empty()) {
      std::fprintf(stderr, "zav_bench_ngf: a run stopped: %s\n", r->stop.c_str());
      return 1;
    }
  }
  std::printf("%6s %6s %9s %9s %9s %11s %12s\n", "old", "new", "save s", "ngf s", "direct s", "direct/ngf", "|dZ|/|Z|");
  std::printf("%6d %6d %9.3f %9.3f %9.3f %11.1f %12.2e\n", oldSegs, newSegs, save.seconds, ngf.seconds, direct.seconds,
              direct.seconds / ngf.seconds, std::abs(ngf.zin - direct.zin) / std::abs(direct.zin));
  return 0;
}
