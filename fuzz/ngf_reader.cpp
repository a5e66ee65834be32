// Fuzz target: any input as the image of an NGF file, read by a run whose
// geometry section starts with GF, adds a wire touching nothing in
// particular and solves, all capped to small work as in whole_run.
//
// Checked: the run either ends normally or with an error stop whose last
// listing line is its message and whose status is 1. Anything else (an
// exception, a sanitizer report, a timeout) is a finding. The file lives in
// a store in memory: no file is read or written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "fuzz_state.hpp"
#include "listing/stop.hpp"
#include "run/driver.hpp"

namespace {

constexpr int kMaxElements = 48;
constexpr double kMaxPasses = 400.0;

constexpr char kDeck[] = "CE\nGF 1\nGW 99 2 0.013 0.017 0.019 0.013 0.017 0.219 0.001\nGE 0\nEX 0 99 1 0 1\nXQ\nEN\n";

[[noreturn]] void finding(const char* what, const std::string& line = "") {
  std::fprintf(stderr, "ngf_reader: %s\n%s\n", what, line.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zav::fuzz::FreshState fresh;
  zav::State& st = *fresh.st;
  std::map<std::string, std::string> files{{"NGF2D.ZAV", std::string(reinterpret_cast<const char*>(data), size)}};
  auto sink = std::make_unique<zav::fuzz::CountingSink>();
  zav::fuzz::CountingSink* listing = sink.get();
  zav::fuzz::attachInput(st, reinterpret_cast<const std::uint8_t*>(kDeck), sizeof kDeck - 1, std::move(sink));
  st.io.ngf_memory = &files;
  st.limits.max_elements = kMaxElements;
  st.limits.max_passes = kMaxPasses;
  try {
    zav::runDeck(st);
  } catch (const zav::RunStop& stop) {
    if (stop.status != 1) finding("an error stop with a status other than 1");
    if (listing->lastLine().find_first_not_of(' ') == std::string::npos) {
      finding("an error stop without a message");
    }
  } catch (const zav::LimitReached&) {
  }
  return 0;
}
