// Shared helpers of the solution tests: a State writing its listing to
// memory, and random complex matrices.
#pragma once

#include <complex>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "listing/sink.hpp"
#include "state/state.hpp"

namespace zav::testing {

using cd = std::complex<double>;

struct SolveRun {
  std::unique_ptr<State> st = std::make_unique<State>();
  StringSink* listing = nullptr;
  SolveRun() {
    auto sink = std::make_unique<StringSink>();
    listing = sink.get();
    st->io.listing = std::move(sink);
  }
  std::vector<std::string> lines() const { return listing->lines(); }
};

// Entries uniform in the unit square of the complex plane, centred on 0.
inline std::vector<cd> randomEntries(std::size_t count, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<cd> v(count);
  for (auto& x : v) x = cd(u(gen), u(gen));
  return v;
}

}  // namespace zav::testing
