// The symmetry a structure is solved with, against its environment: a
// structure built with GX or GR (then moved in place by GM, or not), in free
// space, over a perfect ground, over a reflection-coefficient ground with and
// without a radial-wire screen, gives the currents and input impedance of
// the same structure written out wire by wire (no symmetry at all). The
// symmetry is used exactly where the environment keeps it.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "state/numbers.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

struct Wire {
  double x1, y1, z1, x2, y2, z2;
};

// The wire every structure starts from: above the ground, off every plane
// of symmetry, spanning less than one cell of the finest rotation.
const Wire kBase{0.1, 0.05, 0.2, 0.12, 0.3, 0.25};
constexpr int kSegments = 5;
constexpr double kRadius = 0.0004;

enum class Env { freeSpace, perfect, reflection, screen };
const char* const kEnvName[] = {"free", "perfect", "reflection", "screen"};
const char* const kGround[] = {"", "GN 1\n", "GN 0 0 0 0 5 0.5\n", "GN 0 54 0 0 5 0.5 0.25 0.001\n"};

struct Symmetry {
  int planes;  // GX digits (x y z), or 0 for a rotation
  int cells;   // GR cell count (rotation), or 0
};

struct Move {
  double x, y, z;
};

// A number in at most 10 columns: seven significant digits, the leading
// zero dropped (".0353553"), so that a GW card fits its 80 columns.
std::string field(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.7g", v);
  std::string s(t);
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

std::string gw(const Wire& w) {
  std::string card = "GW 1 " + std::to_string(kSegments);
  for (const double v : {w.x1, w.y1, w.z1, w.x2, w.y2, w.z2, kRadius}) card += " " + field(v);
  EXPECT_LE(card.size(), 80u) << card;
  return card + "\n";
}

// The wires of the structure in the order the symmetry cards make them:
// reflections along z, then y, then x, each doubling the list; or cells
// turned one cell angle at a time about the z axis. Then the move.
std::vector<Wire> writtenOut(const Symmetry& s, const Move& m) {
  std::vector<Wire> w{kBase};
  if (s.planes != 0) {
    const bool rx = s.planes / 100 != 0, ry = s.planes / 10 % 10 != 0, rz = s.planes % 10 != 0;
    auto mirror = [&w](int axis) {
      const std::size_t n = w.size();
      for (std::size_t i = 0; i < n; ++i) {
        Wire c = w[i];
        if (axis == 0) c.x1 = -c.x1, c.x2 = -c.x2;
        if (axis == 1) c.y1 = -c.y1, c.y2 = -c.y2;
        if (axis == 2) c.z1 = -c.z1, c.z2 = -c.z2;
        w.push_back(c);
      }
    };
    if (rz) mirror(2);
    if (ry) mirror(1);
    if (rx) mirror(0);
  } else {
    const double a = 6.283185307179586 / s.cells;
    for (int k = 1; k < s.cells; ++k) {
      const Wire& p = w.back();
      const double c = std::cos(a), sn = std::sin(a);
      w.push_back({c * p.x1 - sn * p.y1, sn * p.x1 + c * p.y1, p.z1, c * p.x2 - sn * p.y2, sn * p.x2 + c * p.y2, p.z2});
    }
  }
  for (Wire& c : w) {
    c.x1 += m.x, c.y1 += m.y, c.z1 += m.z;
    c.x2 += m.x, c.y2 += m.y, c.z2 += m.z;
  }
  return w;
}

std::string controls(Env e) {
  return std::string("FR 0 1 0 0 420.2 0\n") + kGround[static_cast<int>(e)] + "EX 0 1 3 0 1 0\nXQ\nEN\n";
}

std::string symmetricDeck(const Symmetry& s, const Move& m, Env e) {
  std::string d = "CE\n" + gw(kBase);
  char card[96];
  if (s.planes != 0) {
    std::snprintf(card, sizeof card, "GX 0 %03d\n", s.planes);
  } else {
    std::snprintf(card, sizeof card, "GR 0 %d\n", s.cells);
  }
  d += card;
  if (m.x != 0.0 || m.y != 0.0 || m.z != 0.0) {
    std::snprintf(card, sizeof card, "GM 0 0 0 0 0 %g %g %g 0\n", m.x, m.y, m.z);
    d += card;
  }
  return d + (e == Env::freeSpace ? "GE 0\n" : "GE 1\n") + controls(e);
}

std::string wireDeck(const Symmetry& s, const Move& m, Env e) {
  std::string d = "CE\n";
  for (const Wire& w : writtenOut(s, m)) d += gw(w);
  return d + (e == Env::freeSpace ? "GE 0\n" : "GE 1\n") + controls(e);
}

// The screen is centred on the z axis: a plane of reflection along x is
// kept only when the structure has not moved in x, one along y only when it
// has not moved in y, and the rotation only about the z axis itself.
bool symmetryDropped(const Symmetry& s, const Move& m, Env e) {
  if (e != Env::screen) return false;
  if (s.planes == 0) return m.x != 0.0 || m.y != 0.0;
  return (s.planes / 100 != 0 && m.x != 0.0) || (s.planes / 10 % 10 != 0 && m.y != 0.0);
}

struct Solution {
  cx z;
  std::vector<cx> currents;
  bool symmetryNotUsed = false;
};

Solution solve(const std::string& deck, std::size_t answer = 0) {
  const RunResult r = run(deckFromString(deck));
  EXPECT_EQ(r.status, 0) << r.listing;
  Solution s;
  if (r.status != 0 || r.records.input_parameters.size() <= answer || r.records.currents.size() <= answer) return s;
  s.z = r.records.input_parameters[answer].rows.at(0).impedance;
  for (const SegmentCurrent& c : r.records.currents[answer].segments) s.currents.push_back(c.current.value);
  s.symmetryNotUsed = r.listing.find("SYMMETRY NOT USED - ") != std::string::npos;
  return s;
}

void expectSame(const Solution& sym, const Solution& plain) {
  EXPECT_LE(std::abs(sym.z - plain.z), 1e-6 * std::abs(plain.z)) << sym.z << " against " << plain.z;
  ASSERT_EQ(sym.currents.size(), plain.currents.size());
  double largest = 0.0;
  for (const cx& c : plain.currents) largest = std::max(largest, std::abs(c));
  for (std::size_t i = 0; i < plain.currents.size(); ++i) {
    EXPECT_LE(std::abs(sym.currents[i] - plain.currents[i]), 1e-6 * largest) << "segment " << i + 1;
  }
}

TEST(SymmetryUnderTheEnvironment, SymmetricDeckAgreesWithTheWiresWrittenOut) {
  std::vector<Symmetry> symmetries = {{100, 0}, {10, 0}, {110, 0}, {111, 0}};
  for (int n = 2; n <= 8; ++n) symmetries.push_back({0, n});
  const Move moves[] = {{0, 0, 0}, {-0.07, 0, 0}, {0, 0.06, 0}, {0, 0, 0.05}};
  int dropped = 0;
  for (const Symmetry& s : symmetries) {
    for (const Move& m : moves) {
      for (const Env e : {Env::freeSpace, Env::perfect, Env::reflection, Env::screen}) {
        if (s.planes % 10 != 0 && e != Env::freeSpace) continue;  // a plane z = 0 cannot stand over a ground
        SCOPED_TRACE(std::string(s.planes != 0 ? "GX " + std::to_string(s.planes) : "GR " + std::to_string(s.cells)) +
                     " moved (" + std::to_string(m.x) + ", " + std::to_string(m.y) + ", " + std::to_string(m.z) + ") " +
                     kEnvName[static_cast<int>(e)]);
        const Solution sym = solve(symmetricDeck(s, m, e));
        const Solution plain = solve(wireDeck(s, m, e));
        expectSame(sym, plain);
        EXPECT_EQ(sym.symmetryNotUsed, symmetryDropped(s, m, e));
        EXPECT_FALSE(plain.symmetryNotUsed);
        dropped += sym.symmetryNotUsed ? 1 : 0;
      }
    }
  }
  // GX 100 and 110 moved in x; GX 010 and 110 moved in y; GR 2..8 moved in x or y.
  EXPECT_EQ(dropped, 2 + 2 + 7 * 2);
}

// A ground card after a solution in free space: the plan made for the
// symmetric cells is made again for one cell, and the solution over the
// screen is that of the wires written out.
TEST(SymmetryUnderTheEnvironment, GroundCardAfterASolutionPlansAgain) {
  const Symmetry s{100, 0};
  const Move m{-0.07, 0, 0};
  std::string deck = symmetricDeck(s, m, Env::freeSpace);
  deck.replace(deck.find("EN\n"), 3, std::string(kGround[static_cast<int>(Env::screen)]) + "XQ\nEN\n");
  const RunResult r = run(deckFromString(deck));
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.records.input_parameters.size(), 2u);
  const std::size_t first = r.listing.find("SYMMETRY NOT USED - ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(r.listing.find("SYMMETRY NOT USED - ", first + 1), std::string::npos);  // one plan, one line
  // The line comes after the first solution, before the second matrix.
  EXPECT_GT(first, r.listing.find("ANTENNA INPUT PARAMETERS"));
  const Solution screen = solve(symmetricDeck(s, m, Env::screen));
  const Solution second = solve(deck, 1);
  expectSame(second, screen);
  expectSame(second, solve(wireDeck(s, m, Env::screen)));
  // The geometry listing is the symmetric structure's in both.
  EXPECT_NE(r.listing.find("STRUCTURE HAS 1 PLANES OF SYMMETRY"), std::string::npos);
}

}  // namespace
}  // namespace zav
