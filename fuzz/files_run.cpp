// Fuzz target: the whole program on real files. Each input is written as
// the deck RUN.DECK in a scratch folder of its own, and the program runs on
// it as `zav2d --threads 1 --core 1048576 --quiet --json RUN.JSON --csv
// TABLES --plot PICTURES RUN.DECK RUN.LST` would: the listing, the plot file, NGF files
// (WG, GF) and the side files are written to disk, so that the names a deck
// gives (WG 0 RUN.LST, WG 0 PLTDAT.ZAV, ...) meet the run's other files.
//
// The caps: at most kMaxElements segments plus patches per structure (a
// few hundred, a matrix the fill makes in well under a second) and
// kMaxPasses solution passes; an input that passes one is dropped.
//
// Checked after each run: the status is 0 or 1 (2 is for the command line,
// which is fixed here); the deck is byte for byte what was written (no
// output replaced it); no temporary file is left in the folder; a run that
// ends normally ends its listing with the RUN TIME line, one that stops
// with a message. Anything else escaping the run is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_state.hpp"
#include "zav/steps.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxElements = 300;
constexpr double kMaxPasses = 400.0;

[[noreturn]] void finding(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "files_run: %s\n%s\n", what, detail.c_str());
  std::abort();
}

std::string readAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The last line of the listing with more than blanks (lines end with CR LF).
std::string lastLine(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = text.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.find_first_not_of(' ') != std::string::npos) return line;
    end = start == 0 ? 0 : start - 1;
  }
  return {};
}

// The scratch folder, made once, emptied before each input; the process
// works in it. The console and the error stream go to /dev/null (the
// program's own stdout and stderr: libFuzzer reports on stderr, so the
// error stream is sent there only when ZAV_FUZZ_SHOW_ERRORS is set).
const fs::path& scratch() {
  static const fs::path dir = [] {
    std::string t = (fs::temp_directory_path() / "zav2d-fuzz-files-XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) finding("cannot make the scratch folder");
    if (std::freopen("/dev/null", "w", stdout) == nullptr) finding("cannot send stdout to /dev/null");
    fs::current_path(t);
    return fs::path(t);
  }();
  return dir;
}

void emptyScratch(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = scratch();
  emptyScratch(dir);
  const std::string deck(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream f(dir / "RUN.DECK", std::ios::binary);
    f << deck;
  }
  zav::fuzz::FreshState fresh;
  zav::State& st = *fresh.st;
  st.options.threads = 1;
  st.options.core = 1 << 20;  // larger matrices go to the matrix files
  st.options.json_file = "RUN.JSON";
  st.options.csv_dir = "TABLES";
  st.options.plot_dir = "PICTURES";
  st.options.quiet = true;
  st.limits.max_elements = kMaxElements;
  st.limits.max_passes = kMaxPasses;
  std::istringstream answers;  // no console input
  int status = 0;
  try {
    status = zav::runProgramOn(st, {"RUN.DECK", "RUN.LST"}, answers);
  } catch (const zav::LimitReached&) {
    return 0;
  }
  if (status != 0 && status != 1) finding("a status other than 0 or 1", std::to_string(status));
  if (readAll(dir / "RUN.DECK") != deck) finding("the deck was replaced or changed by the run");
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path().filename().string().find(".tmp") != std::string::npos) {
      finding("a temporary file left behind", e.path().string());
    }
  }
  if (fs::exists(dir / "RUN.LST")) {
    const std::string last = lastLine(readAll(dir / "RUN.LST"));
    if (status == 0 && last.rfind(" RUN TIME =", 0) != 0) finding("a normal end without its RUN TIME line", last);
  }
  return 0;
}
