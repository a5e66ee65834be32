// The solution steps driven one by one through the library: the structure
// in wavelengths, the fill, the factorization and a solve.
#include "zav/steps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "state/numbers.hpp"

namespace zav {
namespace {

// A dipole, and a wire on a plate of patches (a wire-patch junction).
const char* const kDipole = "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\n";
const char* const kWireOnPlate =
    "CE\n"
    "GW 1 3 0.05 0.05 0 0.05 0.05 0.25 0.001\n"
    "SM 4 4 -0.2 -0.2 0 0.2 -0.2 0\n"
    "SC 0 0 0.2 0.2 0\n"
    "GE 0\n";

// Centre, length and radius of every segment, position and area of every
// patch: what the frequency step scales.
std::vector<double> scaled(const State& st) {
  const Data& d = st.data;
  std::vector<double> v;
  for (int i = 1; i <= d.nseg; ++i) v.insert(v.end(), {d.posx[i], d.posy[i], d.posz[i], d.seglen[i], d.segrad[i]});
  for (int p = 1; p <= d.npat; ++p) {
    const int s = d.patchSlot(p);
    v.insert(v.end(), {d.posx[s], d.posy[s], d.posz[s], d.patarea(s)});
  }
  return v;
}

// Each frequency scales the geometry in metres, never the geometry of the
// frequency before: lengths by f / 299.8 (single), areas by its square.
TEST(Steps, EveryFrequencyScalesTheGeometryInMetres) {
  for (const char* deck : {kDipole, kWireOnPlate}) {
    SCOPED_TRACE(deck);
    const auto st = openStructure(deckFromString(deck));
    const int nseg = st->data.nseg;
    const std::vector<double> metres = scaled(*st);
    for (const double f : {146.0, 299.8, 30.0}) {
      const FrequencyScale s = scaleToFrequency(*st, f);
      EXPECT_EQ(s.freq_mhz, f);
      EXPECT_EQ(s.wavlen, kCvel / f);
      const double fr = f * (1.0 / kCvel);
      const std::vector<double> now = scaled(*st);
      ASSERT_EQ(now.size(), metres.size());
      for (std::size_t k = 0; k < now.size(); ++k) {
        const bool area = k >= 5u * static_cast<std::size_t>(nseg) && (k - 5u * nseg) % 4 == 3;
        EXPECT_EQ(now[k], area ? metres[k] * (fr * fr) : metres[k] * fr) << "entry " << k << " at " << f << " MHz";
      }
    }
  }
}

TEST(Steps, AFrequencyWithoutWavelengthStopsAndLeavesTheStructure) {
  for (const double f : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN()}) {
    const auto st = openStructure(deckFromString(kDipole));
    const std::vector<double> before = scaled(*st);
    try {
      scaleToFrequency(*st, f);
      ADD_FAILURE() << "no stop at " << f << " MHz";
    } catch (const RunStop& stop) {
      EXPECT_NE(stop.message.find("IS NOT POSITIVE - NO SOLUTION POSSIBLE"), std::string::npos) << stop.message;
    }
    EXPECT_EQ(scaled(*st), before);
  }
}

// The factors and the solve of the steps solve the system the fill made:
// b = Z x0 solved gives x0 back. Z(i, j) is entry (i - 1) neq + j - 1 of the
// matrix area (the transposed storage of the fill).
TEST(Steps, TheFactoredMatrixSolvesTheFilledSystem) {
  for (const char* deck : {kDipole, kWireOnPlate}) {
    SCOPED_TRACE(deck);
    const auto st = openStructure(deckFromString(deck));
    scaleToFrequency(*st, 299.8);
    fillMatrix(*st);
    const int n = st->netcx.neq;
    ASSERT_EQ(n, st->data.nseg + 2 * st->data.npat);
    const std::vector<cx> z(st->cmb.cmat.begin(), st->cmb.cmat.begin() + static_cast<std::ptrdiff_t>(n) * n);
    std::vector<cx> x0(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) x0[j] = cx(1.0 + 0.1 * j, 0.5 - 0.03 * j);
    for (int i = 0; i < n; ++i) {
      cx acc = 0.0;
      for (int j = 0; j < n; ++j) acc += z[static_cast<std::size_t>(i) * n + j] * x0[j];
      b[i] = acc;
    }
    factorMatrix(*st);
    solveMatrix(*st, b);
    double err = 0.0, size = 0.0;
    for (int j = 0; j < n; ++j) {
      err = std::max(err, std::abs(b[j] - x0[j]));
      size = std::max(size, std::abs(x0[j]));
    }
    EXPECT_LT(err / size, 1e-10);
  }
}

// The matrix step of the driver leaves the factors the two steps leave one
// after the other, bit for bit.
TEST(Steps, FillAndFactorIsTheFillThenTheFactorization) {
  const auto one = openStructure(deckFromString(kWireOnPlate));
  const auto two = openStructure(deckFromString(kWireOnPlate));
  scaleToFrequency(*one, 299.8);
  scaleToFrequency(*two, 299.8);
  const auto t = fillAndFactor(*one);
  ASSERT_TRUE(t.has_value());
  EXPECT_GE(t->fill_s, 0.0);
  EXPECT_GE(t->factor_s, 0.0);
  fillMatrix(*two);
  const std::vector<cx> filled(two->cmb.cmat.begin(), two->cmb.cmat.end());
  factorMatrix(*two);
  const int n = one->netcx.neq;
  const auto entries = static_cast<std::ptrdiff_t>(n) * n;
  EXPECT_TRUE(std::equal(one->cmb.cmat.begin(), one->cmb.cmat.begin() + entries, two->cmb.cmat.begin()));
  EXPECT_FALSE(std::equal(filled.begin(), filled.begin() + entries, two->cmb.cmat.begin()));  // factored
  for (int k = 1; k <= n; ++k) EXPECT_EQ(one->save.pivots[k], two->save.pivots[k]) << "pivot " << k;
}

TEST(Steps, OpenStructureStopsAtABadGeometryCard) {
  try {
    openStructure(deckFromString("CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGQ 1\nGE 0\n"));
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& stop) {
    // The error, then the card as read.
    EXPECT_EQ(stop.message.rfind("GEOMETRY DATA CARD ERROR GQ  1    0", 0), 0u) << stop.message;
  }
}

// The geometry section is listed into memory, where the caller can read it.
TEST(Steps, OpenStructureKeepsTheGeometryListing) {
  const auto st = openStructure(deckFromString(kDipole));
  const std::vector<std::string> lines = listingLines(*st);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "                                 - - - - SEGMENTATION DATA - - - -"),
            lines.end());
}

}  // namespace
}  // namespace zav
