// Shared helpers of the solution tests: a State writing its listing to
// memory, random complex matrices, and matrices of symmetric structures.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "listing/sink.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav::testing {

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
inline std::vector<cx> randomEntries(std::size_t count, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<cx> v(count);
  for (auto& x : v) x = cx(u(gen), u(gen));
  return v;
}

// A structure of nop sections, each of ns segments and mp patches. Its
// matrix in the section-grouped order has the blocks G(k, l) = C(d(k, l)):
// d = (l - k) mod nop for rotation (block-circulant), d = (k-1) xor (l-1)
// for mirror planes.
struct Sections {
  int nop, symflag, ns, mp;
};

struct SymmetricSystem {
  int npeq, neq, nseg, npat;
  std::vector<cx> g;  // neq x neq, section-grouped order, g[(col-1)*neq + row-1]

  explicit SymmetricSystem(const Sections& s, unsigned seed)
      : npeq(s.ns + 2 * s.mp), neq(s.nop * npeq), nseg(s.nop * s.ns), npat(s.nop * s.mp) {
    std::vector<std::vector<cx>> c;
    for (int d = 0; d < s.nop; ++d) {
      c.push_back(randomEntries(static_cast<std::size_t>(npeq) * npeq, seed + static_cast<unsigned>(d)));
    }
    for (int i = 0; i < npeq; ++i) c[0][static_cast<std::size_t>(i) * npeq + i] += cx(3.0 * npeq, 1.0);
    g.resize(static_cast<std::size_t>(neq) * neq);
    for (int k = 1; k <= s.nop; ++k) {
      for (int l = 1; l <= s.nop; ++l) {
        const int d = s.symflag < 1 ? ((l - k) % s.nop + s.nop) % s.nop : ((k - 1) ^ (l - 1));
        for (int i = 1; i <= npeq; ++i)
          for (int j = 1; j <= npeq; ++j)
            at(g, (k - 1) * npeq + i, (l - 1) * npeq + j) =
                c[static_cast<std::size_t>(d)][static_cast<std::size_t>(j - 1) * npeq + (i - 1)];
      }
    }
  }
  cx& at(std::vector<cx>& m, int row, int col) const { return m[static_cast<std::size_t>(col - 1) * neq + (row - 1)]; }

  // Structure order (all segments, then all patches) of section-grouped position q.
  int natural(int q, int ns, int mp) const {
    const int k = (q - 1) / npeq + 1;
    const int t = q - (k - 1) * npeq;
    return t <= ns ? (k - 1) * ns + t : nseg + (k - 1) * 2 * mp + (t - ns);
  }
};

// The transform the fill applies to the stored equations of section 1.
inline void fillTransform(const Smat& sm, std::vector<cx>& stored, int npeq, int nop) {
  const int neq = npeq * nop;
  for (int i = 1; i <= npeq; ++i) {
    for (int j = 1; j <= npeq; ++j) {
      std::vector<cx> v(static_cast<std::size_t>(nop) + 1);
      for (int l = 1; l <= nop; ++l) v[l] = stored[static_cast<std::size_t>(i - 1) * neq + j - 1 + (l - 1) * npeq];
      cx s = v[1];
      for (int l = 2; l <= nop; ++l) s = s + v[l];
      stored[static_cast<std::size_t>(i - 1) * neq + j - 1] = s;
      for (int k = 2; k <= nop; ++k) {
        s = v[1];
        for (int l = 2; l <= nop; ++l) s = s + v[l] * sm.symtab[k][l];
        stored[static_cast<std::size_t>(i - 1) * neq + j - 1 + (k - 1) * npeq] = s;
      }
    }
  }
}

}  // namespace zav::testing
