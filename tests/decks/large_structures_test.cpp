// Structures of more than 10000 segments: every segment number up to the
// slot capacity is a segment in the basis functions, the fill, the currents
// and the NGF file, and a wire on a patch still meets its patch there. Each
// check compares a fed element with the same element alone, far from the
// rest, or with its mirror image.
//
// Tests of a suite whose name ends in Slow are labelled "slow" in ctest
// (`ctest -LE slow` leaves them out): the mirrored dipoles are a dense solve
// of 10010 unknowns (about 30 s on two cores). The large rings are solved
// through their 16-fold rotational symmetry, so that only the equations of
// one cell are filled and 16 blocks of one cell's size factored: 29920
// segments cost about what 7500 would without symmetry, where a dense
// matrix of 29920 unknowns (14 GB, hours of factorization) would not fit a
// test run at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ngf/ngf_fixture.hpp"
#include "support/process.hpp"

namespace zav {
namespace {

using nlohmann::json;
using cx = std::complex<double>;

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// A vertical half-wave dipole of 10 segments (1 m wavelength at 299.8 MHz)
// centred at (x, y, z).
std::string dipole(int tag, double x, double y, double z) {
  return "GW " + std::to_string(tag) + " 10 " + num(x) + " " + num(y) + " " + num(z - 0.25) + " " + num(x) + " " +
         num(y) + " " + num(z + 0.25) + " 0.001\n";
}

const std::string kFrequency = "FR 0 1 0 0 299.8\n";

std::string feed(int seg) { return "EX 0 0 " + std::to_string(seg) + " 0 1\n"; }

// Two fed dipoles mirrored about the plane x = 0 (segments 1-10 and
// 10001-10010) beside 999 unfed dipoles on that plane (segments 11-10000).
std::string mirroredDipoles() {
  std::string d = "CM two fed dipoles mirrored about x = 0 beside 999 unfed dipoles on that plane\nCE\n";
  d += dipole(1, -500, 0, 0);
  for (int k = 1; k <= 999; ++k) d += dipole(k + 1, 0, (k - 500) * 0.6, 0);
  d += dipole(1001, 500, 0, 0);
  return d + "GE 0\n" + kFrequency + feed(5) + feed(10005) + "XQ\nEN\n";
}

// A structure whose last element is fed: `cells` copies rotated about the z
// axis (GR; 1 for none) of a column of `dipoles` vertical dipoles 5 m apart
// end to end at 1000 m from the axis, topped, with `junction`, by a
// monopole of 5 segments standing on the centre patch of a plate of 3 x 3
// patches. The element is the last dipole, or the monopole, fed at its base.
// The columns are 390 m apart, so that each element carries nearly the
// current it carries alone.
struct FedStructure {
  std::string deck;
  int nseg = 0;
  int fed = 0;    // the fed segment
  int first = 0;  // the first segment of the fed element
  int count = 0;  // its segments
};

FedStructure ring(int cells, int dipoles, bool junction) {
  const double r = 1000.0;
  FedStructure f;
  f.deck = "CM a ring of columns of dipoles\nCE\n";
  for (int k = 0; k < dipoles; ++k) f.deck += dipole(k + 1, r, 0, 5.0 * k);
  int perCell = 10 * dipoles;
  if (junction) {
    const double z = 5.0 * dipoles + 10.0;
    f.deck += "GW 900 5 " + num(r) + " 0 " + num(z) + " " + num(r) + " 0 " + num(z + 0.25) + " 0.001\n";
    f.deck += "SM 3 3 " + num(r - 0.15) + " -0.15 " + num(z) + " " + num(r + 0.15) + " -0.15 " + num(z) + "\n";
    f.deck += "SC 0 0 " + num(r + 0.15) + " 0.15 " + num(z) + "\n";
    perCell += 5;
  }
  if (cells > 1) f.deck += "GR 1000 " + std::to_string(cells) + "\n";
  f.nseg = cells * perCell;
  f.count = junction ? 5 : 10;
  f.first = f.nseg - f.count + 1;
  f.fed = junction ? f.first : f.first + 4;
  f.deck += "GE 0\n" + kFrequency + feed(f.fed) + "XQ\nEN\n";
  return f;
}

class LargeStructures : public testing::ZavProcess {
 protected:
  // Runs the deck with the options and returns its JSON document.
  json run(const std::string& deck, std::vector<std::string> options = {}) {
    testing::writeFile(path("deck.dat"), deck);
    options.insert(options.end(), {"-q", "--json", "out.json", "deck.dat", "out.lst"});
    const testing::ProcessResult r = ZavProcess::run(options, "");
    EXPECT_EQ(r.status, 0) << r.err;
    if (r.status != 0) return json::object();
    return json::parse(testing::readFile(path("out.json")));
  }
};

class LargeStructuresSlow : public LargeStructures {};

cx complexOf(const json& v) { return {v.at("re").get<double>(), v.at("im").get<double>()}; }

// The input impedance at the source on segment seg.
cx impedanceAt(const json& doc, int seg) {
  for (const json& s : doc.at("frequencies").at(0).at("input_parameters").at(0).at("sources")) {
    if (s.at("segment").get<int>() == seg) return complexOf(s.at("impedance_ohm"));
  }
  ADD_FAILURE() << "no source on segment " << seg;
  return {};
}

// The currents of segments first .. first + n - 1.
std::vector<cx> currentsOf(const json& doc, int first, int n) {
  const json& segs = doc.at("frequencies").at(0).at("currents").at(0).at("segments");
  std::vector<cx> out;
  for (int s = first; s < first + n; ++s) {
    const json& row = segs.at(static_cast<std::size_t>(s - 1));
    EXPECT_EQ(row.at("segment").get<int>(), s);
    out.push_back(complexOf(row.at("current_a")));
  }
  return out;
}

// The largest difference of two currents along an element, relative to the
// largest current of the second.
double shapeDifference(const std::vector<cx>& a, const std::vector<cx>& b) {
  double diff = 0.0, peak = 0.0;
  for (std::size_t k = 0; k < b.size(); ++k) {
    diff = std::max(diff, std::abs(a[k] - b[k]));
    peak = std::max(peak, std::abs(b[k]));
  }
  return diff / peak;
}

// The fed element of a large ring against the same element alone: the
// input impedance and the current along it agree to 1e-3, which the
// coupling over the ring's distances leaves (about 1e-5 seen). Segment
// numbers above 10000 taken for patch codes made them differ by 1 % and 4 %.
void expectLikeAlone(const json& big, const FedStructure& f, const json& alone, const FedStructure& a) {
  const cx z = impedanceAt(big, f.fed), z0 = impedanceAt(alone, a.fed);
  EXPECT_LT(std::abs(z - z0) / std::abs(z0), 1e-3) << z << " alone " << z0;
  EXPECT_LT(shapeDifference(currentsOf(big, f.first, f.count), currentsOf(alone, a.first, a.count)), 1e-3);
}

// The two fed dipoles are mirror images in a symmetric structure: the same
// impedance and the same current, each segment for segment. Read as a patch
// code, each segment number above 10000 joined the second dipole to
// patches: 6.65 - j890 ohms and a flat current, against 85.73 + j47.82.
TEST_F(LargeStructuresSlow, MirroredDipolesListOneImpedance) {
  const json doc = run(mirroredDipoles(), {"--core", "100200100"});
  ASSERT_FALSE(doc.empty());
  const cx z1 = impedanceAt(doc, 5), z2 = impedanceAt(doc, 10005);
  EXPECT_LT(std::abs(z2 - z1) / std::abs(z1), 1e-7) << z1 << " " << z2;
  EXPECT_LT(shapeDifference(currentsOf(doc, 10001, 10), currentsOf(doc, 1, 10)), 1e-7);
  EXPECT_NEAR(z1.real(), 85.73, 0.01);
  EXPECT_NEAR(z1.imag(), 47.84, 0.01);
}

TEST_F(LargeStructures, TwelveThousandSegmentRingCarriesTheLoneDipoleCurrent) {
  const FedStructure f = ring(16, 75, false), a = ring(1, 1, false);
  ASSERT_EQ(f.nseg, 12000);
  expectLikeAlone(run(f.deck), f, run(a.deck), a);
}

TEST_F(LargeStructuresSlow, RingNearTheSlotCapacityCarriesTheLoneDipoleCurrent) {
  const FedStructure f = ring(16, 187, false), a = ring(1, 1, false);
  ASSERT_EQ(f.nseg, 29920);
  expectLikeAlone(run(f.deck), f, run(a.deck), a);
}

// A monopole on a plate of patches, its segments numbered above 10000: its
// base still meets its patch (the JSON segment table says so) and it
// carries the current of the same monopole and plate alone.
TEST_F(LargeStructures, WireOnAPatchBeyondSegment10000) {
  const FedStructure f = ring(16, 63, true), a = ring(1, 0, true);
  ASSERT_EQ(f.nseg, 10160);
  const json big = run(f.deck);
  ASSERT_FALSE(big.empty());
  const json& base = big.at("sections").at(0).at("segment_table").at("segments").at(f.first - 1);
  EXPECT_EQ(base.at("segment").get<int>(), f.first);
  EXPECT_EQ(base.at("end1").at("to").get<std::string>(), "patch");
  EXPECT_EQ(base.at("end2").at("to").get<std::string>(), "segment");
  EXPECT_EQ(base.at("end2").at("segment").get<int>(), f.first + 1);
  expectLikeAlone(big, f, run(a.deck), a);
}

// The NGF file of a structure above 10000 segments with a wire on a patch:
// its connection record stores that patch beyond the slot capacity
// (30000 + p), so that no code can be taken for a segment; every end reads
// back joined as it was written, and a run on the file gives the impedance
// of the run that wrote it.
TEST_F(LargeStructures, NgfFileBeyond10000SegmentsReadsBack) {
  FedStructure f = ring(16, 63, true);
  f.deck.replace(f.deck.find("XQ\n"), 3, "XQ\nWG 0 RING.NGF\n");
  const json written = run(f.deck);
  ASSERT_FALSE(written.empty());
  const json read = run("CE\nGF 0 RING.NGF\nGE 0\n" + feed(f.fed) + "XQ\nEN\n");
  ASSERT_FALSE(read.empty());

  const json& was = written.at("sections").at(0).at("segment_table").at("segments");
  const json& is = read.at("sections").at(0).at("segment_table").at("segments");
  ASSERT_EQ(is.size(), static_cast<std::size_t>(f.nseg));
  EXPECT_EQ(is, was);
  const int patch = was.at(f.first - 1).at("end1").at("patch").get<int>();

  // Records 1 to 5 lie in the first megabyte; record 5 holds conn1 of all
  // segments, then conn2.
  std::ifstream in(path("RING.NGF"), std::ios::binary);
  std::string head(1 << 20, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  const testing::Records r = testing::splitRecords(head);
  ASSERT_GE(r.payload.size(), 5u);
  const std::string& r5 = r.payload[4];
  ASSERT_EQ(r5.size(), 8u * static_cast<std::size_t>(f.nseg));
  EXPECT_EQ(testing::item<int>(r5, 4 * static_cast<std::size_t>(f.first - 1)), 30000 + patch);
  EXPECT_EQ(testing::item<int>(r5, 4 * static_cast<std::size_t>(f.nseg + f.first - 1)), f.first + 1);

  const cx z0 = impedanceAt(written, f.fed), z = impedanceAt(read, f.fed);
  EXPECT_LT(std::abs(z - z0) / std::abs(z0), 1e-9) << z << " written " << z0;
}

}  // namespace
}  // namespace zav
