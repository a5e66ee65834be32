// The connection pass: partners, ground contact, patches, junctions, symmetry.
#include "geometry/connectivity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/geometry_support.hpp"
#include "geometry/patches.hpp"
#include "geometry/transform.hpp"
#include "geometry/wires.hpp"

namespace zav {
namespace {

using testing::expectStop;
using testing::findLine;
using testing::lastLine;
using testing::MemoryRun;
using testing::putSegment;

std::string totals(int nseg, int ncell, int flag) {
  char b[160];
  std::snprintf(b, sizeof b, "   TOTAL SEGMENTS USED=%5d     NO. SEG. IN A SYMMETRIC CELL=%5d     SYMMETRY FLAG=%3d",
                nseg, ncell, flag);
  return b;
}

TEST(Conect, CollinearWiresJoinWithoutJunctionLine) {
  MemoryRun run;
  State& st = *run.st;
  wire(st, 0, 0, 0, 0, 0, 1, 0.001, 1.0, 1.0, 3, 1);
  wire(st, 0, 0, 1, 0, 0, 2, 0.001, 1.0, 1.0, 2, 2);
  conect(st, 0);
  const Data& d = st.data;
  EXPECT_EQ(d.conn1[1], 0);
  EXPECT_EQ(d.conn2[1], 2);
  EXPECT_EQ(d.conn1[2], 1);
  EXPECT_EQ(d.conn2[3], 4);  // first segment of the second wire
  EXPECT_EQ(d.conn1[4], 3);  // last segment of the first wire
  EXPECT_EQ(d.conn2[5], 0);
  const auto lines = run.lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], totals(5, 5, 0));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "         - MULTIPLE WIRE JUNCTIONS -");
  EXPECT_EQ(lines[5], " JUNCTION    SEGMENTS  (- FOR END 1, + FOR END 2)");
  EXPECT_EQ(lines[6], "  NONE");
}

TEST(Conect, ThreeWireJunctionMovesEndsToTheMean) {
  MemoryRun run;
  State& st = *run.st;
  // Three ends within 0.0006 of each other (tolerance 0.001 of length ~1).
  putSegment(st, 1, 0, 0, 0.0003, 0, 0);
  putSegment(st, 0, 0.0003, 0, 0, 1, 0);
  putSegment(st, 0, 0, 0, 0, 0, 1);
  conect(st, 0);
  const Data& d = st.data;
  EXPECT_EQ(d.conn2[1], 2);   // end 2 of 1 meets end 1 of 2
  EXPECT_EQ(d.conn1[2], -3);  // end 1 of 2 meets end 1 of 3 (cyclic: 3 before 1)
  EXPECT_EQ(d.conn1[3], 1);   // end 1 of 3 meets end 2 of 1
  const double mx = (0.0003 + 0.0 + 0.0) / 3;
  const double my = (0.0 + 0.0003 + 0.0) / 3;
  EXPECT_EQ(d.seglen[1], mx);
  EXPECT_EQ(d.dirx[1], my);
  EXPECT_EQ(d.diry[1], 0.0);
  EXPECT_EQ(d.posx[2], mx);
  EXPECT_EQ(d.posy[2], my);
  EXPECT_EQ(d.posx[3], mx);
  EXPECT_EQ(d.posy[3], my);
  EXPECT_EQ(d.posx[1], 1.0);  // the free ends stay
  EXPECT_EQ(d.dirx[2], 1.0);
  const auto lines = run.lines();
  EXPECT_EQ(lines.back(), "     1         1   -2   -3");
  EXPECT_EQ(lines[lines.size() - 2], " JUNCTION    SEGMENTS  (- FOR END 1, + FOR END 2)");
}

TEST(Conect, JunctionOfTwentyFiveEndsContinuesOnASecondLine) {
  MemoryRun run;
  State& st = *run.st;
  for (int k = 0; k < 25; ++k) {
    const double a = 6.283185307179586 * k / 25;
    putSegment(st, 0, 0, 0, std::cos(a), std::sin(a), 0);
  }
  conect(st, 0);
  for (int j = 1; j < 25; ++j) EXPECT_EQ(st.data.conn1[j], -(j + 1));
  EXPECT_EQ(st.data.conn1[25], -1);
  std::string first = "     1     ";
  for (int j = 1; j <= 20; ++j) first += (j < 10 ? "   -" : "  -") + std::to_string(j);
  const auto lines = run.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], first);
  EXPECT_EQ(lines.back(), "             -21  -22  -23  -24  -25");
}

TEST(Conect, GroundContact) {
  struct Case {
    int iflg;
    double z1;      // end 1 of a vertical segment of length 1 (tolerance 0.001)
    int conn1;      // expected code; -1 = the run stops
    double zAfter;  // z of end 1 afterwards
  };
  const Case cases[] = {
      {1, 0.0, 1, 0.0},  {1, -1.0e-4, 1, 0.0}, {1, 9.0e-4, 1, 0.0},   {1, 0.0011, 0, 0.0011},
      {-1, 0.0, 0, 0.0}, {-1, -0.5, 0, -0.5},  {1, -0.0011, -1, 0.0},
  };
  for (const Case& c : cases) {
    MemoryRun run;
    State& st = *run.st;
    putSegment(st, 0, 0, c.z1, 0, 0, c.z1 + 1.0);
    if (c.conn1 < 0) {
      const auto lines = expectStop(run, [&] { conect(st, c.iflg); });
      EXPECT_EQ(lastLine(lines), " GEOMETRY DATA ERROR-- SEGMENT    1 EXTENDS BELOW GROUND");
      continue;
    }
    conect(st, c.iflg);
    EXPECT_EQ(st.data.conn1[1], c.conn1) << c.iflg << " " << c.z1;
    EXPECT_EQ(st.data.posz[1], c.zAfter) << c.iflg << " " << c.z1;
    EXPECT_TRUE(c.conn1 != 1 || !std::signbit(st.data.posz[1]));  // exactly +0
    const auto lines = run.lines();
    EXPECT_EQ(lines[1], "   GROUND PLANE SPECIFIED.");
    const bool joining = findLine(lines, "WHERE WIRE ENDS TOUCH GROUND") >= 0;
    EXPECT_EQ(joining, c.iflg > 0);
    if (c.iflg > 0) {
      EXPECT_EQ(lines[findLine(lines, "WHERE WIRE")],
                "   WHERE WIRE ENDS TOUCH GROUND, CURRENT WILL BE INTERPOLATED TO IMAGE IN GROUND "
                "PLANE.");
    }
  }
  MemoryRun flat;
  putSegment(*flat.st, 0, 0, 0, 1, 0, 0.0005);
  const auto lines = expectStop(flat, [&] { conect(*flat.st, 1); });
  EXPECT_EQ(lastLine(lines), " GEOMETRY DATA ERROR--SEGMENT    1 LIES IN GROUND PLANE.");
}

TEST(Conect, ClosedRing) {
  MemoryRun run;
  State& st = *run.st;
  arc(st, 1, 8, 1.0, 0.0, 360.0, 0.001);
  conect(st, 0);
  EXPECT_EQ(st.data.conn1[1], 8);
  EXPECT_EQ(st.data.conn2[8], 1);
  for (int j = 2; j <= 8; ++j) EXPECT_EQ(st.data.conn1[j], j - 1);
}

TEST(Conect, WireOnPatchDividesIt) {
  MemoryRun run;
  State& st = *run.st;
  patch(st, 0, 2, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0);  // unit square, centre (0.5, 0.5, 0)
  patch(st, 0, 2, 2, 0, 0, 3, 0, 0, 3, 1, 0, 0, 0, 0);
  wire(st, 0.5, 0.5, 0, 0.5, 0.5, 1, 0.001, 1.0, 1.0, 2, 1);
  wire(st, 2.5, 0.5, 1, 2.5, 0.5, 0, 0.001, 1.0, 1.0, 2, 2);  // end 2 on patch 2
  conect(st, 0);
  const Data& d = st.data;
  EXPECT_EQ(d.conn1[1], 0);
  EXPECT_EQ(d.connpat1[1], 1);
  EXPECT_EQ(d.connpat2[4], 5);  // patch 2 moved up to 5 by the first division
  EXPECT_EQ(d.conn1[4], 3);
  EXPECT_EQ(d.npat, 8);
  EXPECT_EQ(d.conn2[1], 2);
  const auto lines = run.lines();
  EXPECT_EQ(lines[findLine(lines, "TOTAL PATCHES")],
            "   TOTAL PATCHES USED=    8      NO. PATCHES IN A SYMMETRIC CELL=    8");
}

TEST(Conect, MoreThanTenThousandConnectedSegments) {
  MemoryRun run;
  State& st = *run.st;
  wire(st, 0, 0, 0, 12, 0, 0, 0.0001, 1.0, 1.0, 12000, 1);
  // The far end (12, 0, 0) is the centre of a patch in the plane x = 12.
  patch(st, 0, 2, 12, -0.5, -0.5, 12, 0.5, -0.5, 12, 0.5, 0.5, 0, 0, 0);
  conect(st, 0);
  const Data& d = st.data;
  for (int j = 2; j < 12000; ++j) {
    ASSERT_EQ(d.conn1[j], j - 1) << j;
    ASSERT_EQ(d.conn2[j], j + 1) << j;
  }
  EXPECT_EQ(d.conn1[12000], 11999);
  EXPECT_EQ(d.conn2[12000], 0);
  EXPECT_EQ(d.connpat2[12000], 1);
  EXPECT_EQ(d.npat, 4);
  const auto lines = run.lines();
  EXPECT_EQ(lines[1], totals(12000, 12000, 0));
  EXPECT_EQ(lines.back(), "  NONE");
}

TEST(Conect, BrokenRingStops) {
  MemoryRun run;
  State& st = *run.st;
  // The long segment's tolerance (0.01) reaches the short one's end, not
  // the other way round (0.0005): a one-way link.
  putSegment(st, 0, 0, 0, 10, 0, 0);
  putSegment(st, 10.005, 0, 0, 10.505, 0, 0);
  const auto lines = expectStop(run, [&] { conect(st, 0); });
  EXPECT_EQ(st.data.conn2[1], 2);
  EXPECT_EQ(st.data.conn1[2], 0);
  EXPECT_EQ(lastLine(lines), " CONNECT - SEGMENT CONNECTION ERROR FOR SEGMENT    2");
}

TEST(Conect, SymmetryLines) {
  struct Case {
    const char* what;
    int gx;  // GX I2, or -n for GR with n cells
    int iflg;
    const char* line;  // the symmetry line, or nullptr
    int ncell;
    int flag;
  };
  const Case cases[] = {
      {"two planes", 110, 0, " STRUCTURE HAS 2 PLANES OF SYMMETRY", 2, 1},
      {"three planes", 111, 0, " STRUCTURE HAS 3 PLANES OF SYMMETRY", 2, 2},
      {"rotation", -4, 0, " STRUCTURE HAS   4 FOLD ROTATIONAL SYMMETRY", 2, -1},
      {"z plane over ground", 1, -1, nullptr, 4, 0},
      {"y and z over ground", 11, -1, " STRUCTURE HAS 1 PLANES OF SYMMETRY", 4, 2},
  };
  for (const Case& c : cases) {
    MemoryRun run;
    State& st = *run.st;
    wire(st, 0.5, 0.5, 0.5, 1, 1, 1, 0.001, 1.0, 1.0, 2, 1);
    if (c.gx < 0) {
      reflc(st, -1, 0, 0, 1, -c.gx);
    } else {
      reflc(st, c.gx / 100 ? 1 : 0, (c.gx / 10) % 10 ? 1 : 0, c.gx % 10 ? 1 : 0, 1, c.gx);
    }
    conect(st, c.iflg);
    const auto lines = run.lines();
    const int at = findLine(lines, "STRUCTURE HAS");
    if (c.line) {
      ASSERT_GE(at, 0) << c.what;
      EXPECT_EQ(lines[static_cast<std::size_t>(at)], c.line) << c.what;
    } else {
      EXPECT_EQ(at, -1) << c.what;
    }
    EXPECT_EQ(st.data.nsegcell, c.ncell) << c.what;
    EXPECT_EQ(st.data.symflag, c.flag) << c.what;
  }
}

TEST(Conect, OnlyPatches) {
  MemoryRun run;
  State& st = *run.st;
  patch(st, 2, 3, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0);
  conect(st, 0);
  const auto lines = run.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], totals(0, 0, 0));
  EXPECT_EQ(lines[2], "   TOTAL PATCHES USED=    6      NO. PATCHES IN A SYMMETRIC CELL=    6");
}

TEST(Conect, NgfPatchAndSegmentLists) {
  MemoryRun run;
  State& st = *run.st;
  Data& d = st.data;
  // As read from an NGF file: one patch and one segment ending at (5, 0, 1).
  patch(st, 0, 2, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0);
  putSegment(st, 5, 0, 0, 5, 0, 1);
  d.npatngf = 1;
  d.ipatnew = 2;
  d.nsegngf = 1;
  d.isegnew = 2;
  // New: a wire onto the NGF patch centre, and one continuing the NGF segment.
  putSegment(st, 0.5, 0.5, 1, 0.5, 0.5, 0);
  putSegment(st, 5, 0, 1, 5, 0, 2);
  conect(st, 0);
  EXPECT_EQ(d.connpat2[2], 2);  // the first of the four pieces appended
  EXPECT_EQ(d.npat, 5);
  EXPECT_EQ(st.segj.nconpat, 1);
  EXPECT_EQ(st.segj.conpat[1], 1);
  EXPECT_EQ(d.posz[d.patchSlot(1)], 10000.0);
  EXPECT_EQ(st.segj.nconseg, 1);
  EXPECT_EQ(st.segj.conseg[1], 1);
  EXPECT_EQ(d.ngfpos[1], 1);
}

// The partner rules written out directly (every candidate of every end, in
// the cyclic order), as a reference for the search conect does through its
// grid of cells.
void referencePartners(Data& d, int iflg, std::vector<int>& c1, std::vector<int>& c2) {
  const int n = d.nseg;
  c1.assign(static_cast<std::size_t>(n) + 1, 0);
  c2.assign(static_cast<std::size_t>(n) + 1, 0);
  auto touch = [](double ax, double ay, double az, double bx, double by, double bz, double tol) {
    return std::fabs(ax - bx) + std::fabs(ay - by) + std::fabs(az - bz) <= tol;
  };
  for (int j = 1; j <= n; ++j) {
    const double xd = d.seglen[j] - d.posx[j], yd = d.dirx[j] - d.posy[j], zd = d.diry[j] - d.posz[j];
    const double tol = 0.001 * std::sqrt(xd * xd + yd * yd + zd * zd);
    for (int end = 1; end <= 2; ++end) {
      double& pz = end == 1 ? d.posz[j] : d.diry[j];
      const double px = end == 1 ? d.posx[j] : d.seglen[j];
      const double py = end == 1 ? d.posy[j] : d.dirx[j];
      int& code = end == 1 ? c1[static_cast<std::size_t>(j)] : c2[static_cast<std::size_t>(j)];
      if (iflg > 0 && pz <= tol) {
        code = j;
        pz = 0.0;
        continue;
      }
      for (int k = 1; k < n && code == 0; ++k) {
        const int i = (j + k - 1) % n + 1;
        if (touch(px, py, pz, d.posx[i], d.posy[i], d.posz[i], tol)) {
          code = end == 1 ? -i : i;
        } else if (touch(px, py, pz, d.seglen[i], d.dirx[i], d.diry[i], tol)) {
          code = end == 1 ? i : -i;
        }
      }
    }
  }
}

TEST(Conect, GridSearchFindsTheSamePartnersAsTheFullSearch) {
  // Segment ends drawn from a lattice of nodes, each end jittered so that
  // some pairs touch and some just miss; lengths vary (a few segments are
  // 40 times longer than the rest), so tolerances differ and many links are
  // one-way. Some nodes lie at z = 0 for the ground case.
  std::uint64_t seed = 12345;
  auto rnd = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  int linked = 0, free = 0;
  for (int iflg : {0, 1}) {
    for (int trial = 0; trial < 4; ++trial) {
      MemoryRun run, ref;
      const int nodes = 27;  // a 3 x 3 x 3 lattice of spacing 1
      auto node = [&](int k, double& x, double& y, double& z) {
        x = k % 3 * 1.0 + (rnd() - 0.5) * 0.0016;
        y = k / 3 % 3 * 1.0 + (rnd() - 0.5) * 0.0016;
        z = k / 9 * 1.0 + (rnd() - 0.5) * 0.0016;
        if (k / 9 == 0 && iflg > 0) z = std::fabs(z) * 0.5;  // never below ground
      };
      const int nseg = 40 + 150 * trial;
      for (int s = 0; s < nseg; ++s) {
        const int a = static_cast<int>(rnd() * nodes);
        int b = static_cast<int>(rnd() * (nodes - 1));
        if (b >= a) b += 1;
        if (iflg > 0 && a / 9 == 0 && b / 9 == 0) b = a + 9;  // not both ends on the ground
        double x1, y1, z1, x2, y2, z2;
        node(a, x1, y1, z1);
        node(b, x2, y2, z2);
        // Every tenth segment is some 40 long: its tolerance (about 0.04)
        // takes in every end at its first node, far beyond the usual cell.
        if (s % 10 == 9) x2 += 40.0;
        putSegment(*run.st, x1, y1, z1, x2, y2, z2);
        putSegment(*ref.st, x1, y1, z1, x2, y2, z2);
      }
      std::vector<int> c1, c2;
      referencePartners(ref.st->data, iflg, c1, c2);
      try {
        conect(*run.st, iflg);
      } catch (const RunStop&) {
        // A one-way link stops the junction walk; the codes are complete by then.
      }
      int links = 0;
      for (int j = 1; j <= nseg; ++j) {
        ASSERT_EQ(run.st->data.conn1[j], c1[static_cast<std::size_t>(j)]) << iflg << " " << trial << " " << j;
        ASSERT_EQ(run.st->data.conn2[j], c2[static_cast<std::size_t>(j)]) << iflg << " " << trial << " " << j;
        links += (c1[static_cast<std::size_t>(j)] != 0) + (c2[static_cast<std::size_t>(j)] != 0);
      }
      linked += links;
      free += 2 * nseg - links;
    }
  }
  // The cases really mix ends that touch and ends that just miss.
  EXPECT_GT(linked, 1000);
  EXPECT_GT(free, 20);
}

}  // namespace
}  // namespace zav
