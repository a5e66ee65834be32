// Fuzz target: a whole run of any input read as a deck (comments, geometry
// and control sections, every execution), capped to small work.
//
// The caps (RunLimits): at most kMaxElements segments plus patches per
// structure and kMaxPasses solution passes in the run; a listing beyond
// 4 MB. An input that would pass one is dropped (LimitReached), so the time
// goes into parsing and set-up paths, not large solves.
//
// Checked: an error stop ends with a non-empty last listing line (its
// message) and status 1; and, when the input itself holds no "nan" or "inf"
// (a comment or a card image may echo them), a run that ends without an
// error stop lists no non-finite number (an exactly singular matrix lists
// its PIVOT( line and then stops: its solutions are not finite).
// Set ZAV_FUZZ_ALLOW_NONFINITE=1 to skip that second check.
// Anything else escaping the run (an exception, a sanitizer report, a
// timeout) is a finding.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_state.hpp"
#include "listing/stop.hpp"
#include "run/driver.hpp"

namespace {

constexpr int kMaxElements = 48;
constexpr double kMaxPasses = 400.0;

[[noreturn]] void finding(const char* what, const std::string& line = "") {
  std::fprintf(stderr, "whole_run: %s\n%s\n", what, line.c_str());
  std::abort();
}

bool holdsWord(std::string_view text, std::string_view word) {
  auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  return it != text.end();
}

// A listing sink that also keeps the first line showing a non-finite number.
class CheckingSink : public zav::fuzz::CountingSink {
 public:
  bool check = true;
  std::string nonFinite;
  void put(std::string_view text) override {
    if (check && nonFinite.empty() && (holdsWord(text, "nan") || holdsWord(text, "inf"))) {
      nonFinite = std::string(text);
    }
    CountingSink::put(text);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zav::fuzz::FreshState fresh;
  zav::State& st = *fresh.st;
  auto sink = std::make_unique<CheckingSink>();
  CheckingSink* listing = sink.get();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static const bool allowNonFinite = std::getenv("ZAV_FUZZ_ALLOW_NONFINITE") != nullptr;
  listing->check = !allowNonFinite && !holdsWord(input, "nan") && !holdsWord(input, "inf");
  zav::fuzz::attachInput(st, data, size, std::move(sink));
  std::map<std::string, std::string> ngfFiles;  // WG and GF use this store, not the disk
  st.io.ngf_memory = &ngfFiles;
  st.limits.max_elements = kMaxElements;
  st.limits.max_passes = kMaxPasses;
  bool stopped = false;
  try {
    zav::runDeck(st);
  } catch (const zav::RunStop& stop) {
    stopped = true;
    if (stop.status != 1) finding("an error stop with a status other than 1");
    if (listing->lastLine().find_first_not_of(' ') == std::string::npos) {
      finding("an error stop without a message");
    }
  } catch (const zav::LimitReached&) {
  }
  // A non-finite number may stand in the line that leads to an error stop
  // (the segment line before SEGMENT DATA ERROR shows the length it
  // refuses); in a run that goes on it is a table of garbage.
  if (!stopped && !listing->nonFinite.empty()) {
    finding("a non-finite number in the listing of a run without an error stop", listing->nonFinite);
  }
  return 0;
}
