// zav_bench_files: the matrix on files against the matrix in memory.
//
//   zav_bench_files [--grid | --dipoles] [--threads N] [--core N] [SEGMENTS]
//
// Builds the structure (default: the dipole array of 9000 segments), plans
// its storage with the capacity of --core (default 56,250,000 entries, so a
// structure of more than 7500 unknowns goes to the matrix files, storage case
// 3), fills, factors and solves one right-hand side exactly as the solver
// does (fillMatrix, factorMatrix, solveMatrix of zav/steps.hpp), then, in a second process, the same with a
// capacity that holds the whole matrix in memory. Each configuration runs in
// a process of its own so that its peak memory is its own. Prints per
// configuration: the plan, fill, factor and solve wall-clock seconds, the
// processor time of the blocked LU (its CP TIME line), megabytes written to
// and read from the matrix files, the peak resident memory, and at the end
// the largest difference of the two solutions relative to their largest entry.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "state/numbers.hpp"
#include "structures.hpp"
#include "zav/steps.hpp"

namespace {

using zav::cx;
using Clock = std::chrono::steady_clock;
using zav::bench::Kind;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Peak resident memory of this process in MiB (VmHWM).
double peakMib() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0.0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
  }
  std::fclose(f);
  return kib / 1024.0;
}

struct Config {
  Kind kind = Kind::dipoles;
  int nseg = 9000;
  int threads = 1;
  int core = zav::kIresrv;
};

// One configuration: prints its row and writes the solution to `out`.
int runOne(const Config& c, const char* out) {
  zav::RunOptions options;
  options.threads = c.threads;
  options.core = c.core;
  const auto st = zav::openStructure(zav::deckFromString("CE\n" + zav::bench::structureDeck(c.kind, c.nseg)), options);
  const int neq = st->netcx.neq;
  const zav::Matpar& mp = st->matpar;
  zav::scaleToFrequency(*st, zav::bench::kFreqMhz);

  const auto t0 = Clock::now();
  zav::fillMatrix(*st);
  const auto t1 = Clock::now();
  zav::factorMatrix(*st);
  const auto t2 = Clock::now();
  // A unit field on the middle segment of every tenth dipole.
  std::vector<cx> b(static_cast<std::size_t>(neq), cx(0.0, 0.0));
  for (int i = 5; i <= neq; i += 10) b[static_cast<std::size_t>(i - 1)] = cx(1.0, 0.0);
  zav::solveMatrix(*st, b);
  const auto t3 = Clock::now();

  double cp = 0.0;
  for (const std::string& l : zav::listingLines(*st)) {
    if (l.rfind(" CP TIME TAKEN FOR FACTORIZATION = ", 0) == 0) cp = std::atof(l.c_str() + 35);
  }
  std::printf("%6d %11d %5d %7d %7d %9.2f %9.2f %8.2f %9.2f %10.1f %10.1f %9.1f\n", neq, c.core, mp.matcase, mp.nblocks,
              mp.colsblk, seconds(t0, t1), seconds(t1, t2), seconds(t2, t3), cp, st->mfiles.bytesWritten / 1e6,
              st->mfiles.bytesRead / 1e6, peakMib());
  std::fflush(stdout);
  std::FILE* f = std::fopen(out, "wb");
  if (f == nullptr || std::fwrite(b.data(), sizeof(cx), b.size(), f) != b.size()) return 1;
  std::fclose(f);
  return 0;
}

// Runs one configuration in a child process.
bool runChild(const Config& c, const char* out) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) std::_Exit(runOne(c, out));
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<cx> readSolution(const char* path) {
  std::vector<cx> v;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return v;
  cx x;
  while (std::fread(&x, sizeof x, 1, f) == 1) v.push_back(x);
  std::fclose(f);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  Config c;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--grid") {
      c.kind = Kind::grid;
    } else if (a == "--dipoles") {
      c.kind = Kind::dipoles;
    } else if (a == "--threads" && i + 1 < argc) {
      c.threads = std::atoi(argv[++i]);
    } else if (a == "--core" && i + 1 < argc) {
      c.core = std::atoi(argv[++i]);
    } else if (!a.empty() && a[0] != '-') {
      c.nseg = std::atoi(a.c_str());
    } else {
      std::fprintf(stderr, "usage: zav_bench_files [--grid | --dipoles] [--threads N] [--core N] [SEGMENTS]\n");
      return 2;
    }
  }
  std::printf(
      "%s of %d segments, %d fill thread(s); times in wall-clock seconds, CP: processor time of the\n"
      "blocked LU; MB written and read: matrix-file data; peak: VmHWM of the configuration's process\n\n",
      c.kind == Kind::grid ? "Wire grid" : "Dipole array", c.nseg, c.threads);
  std::printf("%6s %11s %5s %7s %7s %9s %9s %8s %9s %10s %10s %9s\n", "neq", "core", "case", "blocks", "cols", "fill s",
              "factor s", "solve s", "CP s", "MB written", "MB read", "peak MiB");
  const std::string dir = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
  const std::string files = dir + "/zav_bench_files_" + std::to_string(::getpid()) + "_a";
  const std::string memory = dir + "/zav_bench_files_" + std::to_string(::getpid()) + "_b";
  Config inMemory = c;
  const long whole = static_cast<long>(c.nseg) * c.nseg;  // wire structures: one unknown per segment
  inMemory.core = static_cast<int>(std::max<long>(whole, c.core));
  const bool ok = runChild(c, files.c_str()) && runChild(inMemory, memory.c_str());
  const std::vector<cx> xa = readSolution(files.c_str()), xb = readSolution(memory.c_str());
  std::remove(files.c_str());
  std::remove(memory.c_str());
  if (!ok || xa.size() != xb.size() || xa.empty()) {
    std::fprintf(stderr, "zav_bench_files: a configuration failed\n");
    return 1;
  }
  double err = 0.0, size = 0.0;
  for (std::size_t q = 0; q < xa.size(); ++q) {
    err = std::max(err, std::abs(xa[q] - xb[q]));
    size = std::max(size, std::abs(xb[q]));
  }
  std::printf("\nlargest difference of the two solutions / largest entry: %.2e\n", err / size);
  return 0;
}
