// The benchmark structures, each a deck of geometry cards (no symmetry
// cards, no comment cards), shared by the benchmark runners.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace zav::bench {

inline constexpr double kFreqMhz = 299.8;       // a wavelength of 1 metre
inline constexpr double kCell = 0.1;            // grid: side of a mesh cell, metres
inline constexpr double kGridRadius = 0.005;    // grid: wire radius, metres
inline constexpr int kSegsPerDipole = 10;       // dipoles: segments per dipole
inline constexpr double kSpacing = 0.6;         // dipoles: metres between neighbours
inline constexpr double kDipoleRadius = 0.001;  // dipoles: wire radius, metres

enum class Kind { grid, dipoles };

// A wire grid: a square-ish mesh of 0.1-metre cells in the plane z = z0,
// one segment per cell side, four segments meeting at every inner node. The
// mesh is laid slice by slice along x (the sides along y at one x, then the
// sides along x to the next), and the last slice stops where the count is
// reached.
inline std::string gridDeck(int nseg, double z0 = 0.0) {
  const int w = std::max(1, static_cast<int>(std::lround(std::sqrt(nseg / 2.0))));
  std::string deck;
  char card[112];
  int made = 0;
  auto side = [&](double x1, double y1, double x2, double y2) {
    if (made == nseg) return;
    ++made;
    std::snprintf(card, sizeof card, "GW %d 1 %.5f %.5f %.5f %.5f %.5f %.5f %.5f\n", made, x1, y1, z0, x2, y2, z0,
                  kGridRadius);
    deck += card;
  };
  for (int i = 0; made < nseg; ++i) {
    const double x = kCell * i;
    for (int j = 0; j < w; ++j) side(x, kCell * j, x, kCell * (j + 1));
    for (int j = 0; j <= w; ++j) side(x, kCell * j, x + kCell, kCell * j);
  }
  deck += "GE 0\n";
  return deck;
}

// An array of nseg / 10 z-directed dipoles of 10 segments, about half a
// wavelength long, centred near z = z0 on a square-ish grid parallel to the
// x-y plane. Lengths and heights vary a little from dipole to dipole so
// that no two are alike.
inline std::string dipoleDeck(int nseg, double z0 = 0.0) {
  const int ndip = nseg / kSegsPerDipole;
  const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(ndip))));
  std::string deck;
  char card[112];
  for (int d = 0; d < ndip; ++d) {
    const double x = kSpacing * (d % cols);
    const double y = kSpacing * (d / cols);
    const double half = 0.25 * (1.0 + 0.04 * std::sin(1.7 * (d + 1)));
    const double zc = z0 + 0.05 * std::cos(2.3 * (d + 1));
    std::snprintf(card, sizeof card, "GW %d %d %.5f %.5f %.5f %.5f %.5f %.5f %.5f\n", d + 1, kSegsPerDipole, x, y,
                  zc - half, x, y, zc + half, kDipoleRadius);
    deck += card;
  }
  deck += "GE 0\n";
  return deck;
}

inline std::string structureDeck(Kind kind, int nseg, double z0 = 0.0) {
  return kind == Kind::grid ? gridDeck(nseg, z0) : dipoleDeck(nseg, z0);
}

}  // namespace zav::bench
