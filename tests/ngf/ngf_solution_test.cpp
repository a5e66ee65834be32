// A structure solved from an NGF file plus new wires gives the currents and
// input impedance of the whole structure solved in one piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include "ngf/ngf_fixture.hpp"
#include "state/numbers.hpp"

namespace zav {
namespace {

class NgfSolution : public testing::NgfDir {};

struct Case {
  const char* what;
  std::string old;      // geometry cards of the saved structure
  std::string add;      // geometry cards of the new wires
  int ge = 0;           // I1 of the end cards (1: ground plane)
  std::string env;      // frequency and ground: the saved run's, and the direct run's
  std::string kernel;   // kernel cards of every run
  std::string oldLoad;  // loads of the saved structure
  std::string run;      // cards of the runs that solve: new loads, sources, networks
};

// The saved structure (WG), the run from its file and the direct run of the
// whole structure.
struct Decks {
  std::string save, ngf, direct;
};

Decks decks(const Case& c) {
  const std::string ge = "GE " + std::to_string(c.ge) + "\n";
  return {"CE\n" + c.old + ge + c.env + c.kernel + c.oldLoad + "WG 0 A.NGF\nEN\n",
          "CE\nGF 0 A.NGF\n" + c.add + ge + c.kernel + c.run + "XQ\nEN\n",
          "CE\n" + c.old + c.add + ge + c.env + c.kernel + c.oldLoad + c.run + "XQ\nEN\n"};
}

// The largest difference of two current vectors, relative to the largest
// current.
double relativeDifference(const std::vector<cx>& a, const std::vector<cx>& b) {
  double top = 0.0, diff = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    top = std::max(top, std::abs(b[i]));
    diff = std::max(diff, std::abs(a[i] - b[i]));
  }
  return diff / top;
}

// The segment-centre currents and, with patches, the patch currents, as
// cabc leaves them.
std::vector<cx> currents(const State& st, bool withPatches = true) {
  const int n = st.data.nseg + (withPatches ? 3 * st.data.npat : 0);
  return {st.crnt.cvec.begin() + 1, st.crnt.cvec.begin() + 1 + n};
}

// The first line of `l` the run listed that starts with `head`.
std::string lineStarting(const std::vector<std::string>& l, const std::string& head) {
  for (const auto& x : l) {
    if (x.rfind(head, 0) == 0) return x;
  }
  return {};
}

TEST_F(NgfSolution, EqualsTheWholeStructureSolvedDirectly) {
  const std::vector<Case> cases = {
      {"a new wire apart from the saved one (no touched segment), KH", "GW 1 9 0 0 -0.25 0 0 0.25 0.001\n",
       "GW 2 7 0.3 0 -0.2 0.3 0 0.2 0.001\n", 0, "FR 0 1 0 0 299.8\n", "KH 0 0 0 0 0.2\n", "", "EX 0 2 4 0 1\n"},
      {"a new wire on the end of the saved one, the extended kernel", "GW 1 9 0 0 -0.25 0 0 0.25 0.001\n",
       "GW 2 5 0 0 0.25 0 0 0.5 0.001\n", 0, "FR 0 1 0 0 299.8\n", "EK\n", "", "EX 0 1 5 0 1\n"},
      {"a new wire at a junction of two saved segments, fed on the saved wire",
       "GW 1 4 0 0 -0.25 0 0 0 0.001\nGW 2 4 0 0 0 0 0 0.25 0.001\n", "GW 3 4 0 0 0 0.2 0.1 0 0.002\n", 0,
       "FR 0 1 0 0 250\n", "", "", "EX 0 1 2 0 1\n"},
      {"loads on both parts over a perfect ground", "GW 1 6 0 0 0.05 0 0 0.3 0.001\n",
       "GW 2 4 0 0 0.3 0.15 0 0.3 0.001\n", 1, "FR 0 1 0 0 280\nGN 1\n", "", "LD 0 1 5 6 30 1e-8\n",
       "LD 4 2 1 4 5 3\nEX 0 1 1 0 1\n"},
      {"loads over a finite ground, a plane wave", "GW 1 6 0 0 0.05 0 0 0.3 0.001\nGW 2 3 0 0 0.3 0.2 0 0.3 .001\n",
       "GW 3 4 0.2 0 0.3 0.2 0 0.05 0.001\n", 0, "FR 0 1 0 0 280\nGN 0 0 0 0 12 0.005\n", "", "LD 5 1 0 0 1e7\n",
       "LD 0 3 1 1 20\nEX 1 1 1 0 60 30 10\n"},
      {"a Sommerfeld ground", "GW 1 5 0 0 0.1 0 0 0.4 0.001\n", "GW 2 3 0 0 0.4 0.1 0 0.4 0.001\n", 1,
       "FR 0 1 0 0 299.8\nGN 2 0 0 0 10 0.01\n", "", "", "EX 0 1 2 0 1\n"},
      {"a rotationally symmetric saved structure", "GW 1 3 0.3 0 -0.2 0.3 0 0.2 0.001\nGR 0 4\n",
       "GW 9 5 0 0 -0.2 0 0 0.2 0.001\n", 0, "FR 0 1 0 0 299.8\n", "", "", "EX 0 9 3 0 1\n"},
      {"a saved structure with two symmetry planes, a new wire touching it",
       "GW 1 3 0.3 0.1 0.05 0.3 0.1 0.4 0.001\nGX 0 110\n", "GW 9 3 0.3 0.1 0.4 0.3 0.1 0.7 0.001\n", 0,
       "FR 0 1 0 0 299.8\n", "", "", "EX 0 9 2 0 1\nEX 0 1 2 0 0.5\n"},
      {"a transmission line and a network on new segments", "GW 1 9 0 0 -0.25 0 0 0.25 0.001\n",
       "GW 2 7 0.3 0 -0.2 0.3 0 0.2 0.001\nGW 3 5 0.6 0 -0.15 0.6 0 0.15 0.001\n", 0, "FR 0 1 0 0 299.8\n", "", "",
       "EX 0 1 5 0 1\nTL 1 5 2 4 50 0.4\nNT 2 4 3 3 0 0.01 0 0.002 0 0.01\n"},
      {"a saved patch and wire, a new wire apart", "SP 0 0 0.1 0 0.2 0 0 0.01\nGW 1 5 0 0 0 0 0 0.4 0.001\n",
       "GW 2 5 -0.2 0 0 -0.2 0 0.4 0.001\n", 0, "FR 0 1 0 0 299.8\n", "", "", "EX 0 2 3 0 1\n"},
      {"a new patch beside a saved patch and wire", "SP 0 0 0.1 0 0.2 0 0 0.01\nGW 1 5 0 0 0 0 0 0.4 0.001\n",
       "SP 0 0 -0.1 0 0.2 0 0 0.01\n", 0, "FR 0 1 0 0 299.8\n", "", "", "EX 0 1 3 0 1\n"},
      {"a new wire ending on a saved patch", "SM 2 2 -0.1 -0.1 0 0.1 -0.1 0\nSC 0 0 0.1 0.1 0\n",
       "GW 2 5 0.05 0.05 0 0.05 0.05 0.3 0.001\n", 0, "FR 0 1 0 0 299.8\n", "", "", "EX 0 2 2 0 1\n"},
      {"a new wire continuing a saved wire that ends on a saved patch",
       "SP 0 0 0 0 0 90 0 0.01\nGW 1 1 0 0 0 0 0 0.1 0.001\n", "GW 2 4 0 0 0.1 0 0 0.4 0.001\n", 0,
       "FR 0 1 0 0 299.8\n", "", "", "EX 0 2 2 0 1\n"},
      {"a saved wire ending on a new patch", "GW 1 6 0 0 0.05 0 0 0.35 0.001\n", "SP 0 0 0 0 0.05 90 0 0.004\n", 0,
       "FR 0 1 0 0 299.8\n", "", "", "EX 0 1 3 0 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decks d = decks(c);
    testing::DeckRun s = runText(d.save);
    ASSERT_EQ(s.status, 0) << s.last();
    testing::DeckRun n = runText(d.ngf);
    ASSERT_EQ(n.status, 0) << n.last();
    testing::DeckRun w = runText(d.direct);
    ASSERT_EQ(w.status, 0) << w.last();
    ASSERT_EQ(n.st().data.nseg, w.st().data.nseg);
    EXPECT_GT(n.st().netcx.neq2, 0);
    // A saved patch that a new wire touches is replaced by four pieces at
    // the end of the patch list, where the direct run divides it in place:
    // the patches are then numbered differently.
    const bool samePatches = n.st().segj.nconpat == 0;
    ASSERT_EQ(currents(n.st(), samePatches).size(), currents(w.st(), samePatches).size());
    EXPECT_LT(relativeDifference(currents(n.st(), samePatches), currents(w.st(), samePatches)), 1e-8);
    if (c.run.find("EX 1") == std::string::npos) {
      EXPECT_LT(std::abs(n.st().netcx.zinput - w.st().netcx.zinput), 1e-8 * std::abs(w.st().netcx.zinput));
    }
    // Only the new unknowns are filled and factored: the timing line is
    // listed, and the new unknowns are counted after the segmentation data.
    const auto l = n.lines();
    EXPECT_FALSE(lineStarting(l, " N.G.F. - NUMBER OF NEW UNKNOWNS IS").empty());
    EXPECT_FALSE(lineStarting(l, "                        FILL=").empty());
  }
}

// The same equivalence with the old factors and the new sections on matrix
// files: small matrix areas force each storage case of the saved matrix
// (matcase) and of the new sections (icasx). Nothing is left on disk but the
// NGF file.
TEST_F(NgfSolution, FileStorageCasesEqualTheWholeStructureSolvedDirectly) {
  struct FileCase {
    Case c;
    int saveCore, ngfCore;  // matrix areas of the saving run and of the run from the file
    int matcase, icasx;     // the storage cases they give
  };
  const std::string wire20 = "GW 1 20 0 0 -0.5 0 0 0.5 0.001\n";
  const std::string onItsEnd = "GW 2 10 0 0 0.5 0 0 0.8 0.001\n";
  const std::string apart = "GW 2 10 0.2 0 -0.4 0.2 0 0.4 0.001\n";
  const std::string fr = "FR 0 1 0 0 299.8\n";
  const std::vector<FileCase> cases = {
      {{"S in core, B in two blocks of columns", wire20, onItsEnd, 0, fr, "", "", "EX 0 1 10 0 1\n"},
       kIresrv,
       750,
       1,
       3},
      {{"S factored out of core", wire20, onItsEnd, 0, fr, "", "", "EX 0 2 3 0 1\n"}, kIresrv, 460, 1, 4},
      {{"old factors on files, new sections in core and on files", wire20, apart, 0, fr, "", "", "EX 0 2 5 0 1\n"},
       300,
       600,
       3,
       2},
      {{"old factors on files, B in two blocks of rows", wire20, onItsEnd, 0, fr, "", "", "EX 0 1 10 0 1\n"},
       300,
       300,
       3,
       3},
      {{"loads over a perfect ground", "GW 1 6 0 0 0.05 0 0 0.3 0.001\n", "GW 2 4 0 0 0.3 0.15 0 0.3 0.001\n", 1,
        "FR 0 1 0 0 280\nGN 1\n", "", "LD 0 1 5 6 30 1e-8\n", "LD 4 2 1 4 5 3\nEX 0 1 1 0 1\n"},
       kIresrv,
       86,
       1,
       3},
      {{"symmetric mode matrices on files", "GW 1 5 0.3 0 -0.2 0.3 0 0.2 0.001\nGR 0 4\n",
        "GW 9 7 0 0 -0.2 0 0 0.2 0.001\n", 0, fr, "", "", "EX 0 9 4 0 1\n"},
       60,
       kIresrv,
       4,
       1},
      {{"symmetric mode matrices factored blockwise", "GW 1 5 0.3 0 -0.2 0.3 0 0.2 0.001\nGR 0 4\n",
        "GW 9 7 0 0 -0.2 0 0 0.2 0.001\n", 0, fr, "", "", "EX 0 9 4 0 1\n"},
       40,
       200,
       5,
       3},
      {{"two symmetry planes, mode matrices on files, a touching wire",
        "GW 1 3 0.3 0.1 0.05 0.3 0.1 0.4 0.001\nGX 0 110\n", "GW 9 3 0.3 0.1 0.4 0.3 0.1 0.7 0.001\n", 0, fr, "", "",
        "EX 0 9 2 0 1\nEX 0 1 2 0 0.5\n"},
       20,
       112,
       4,
       2},
      {{"a new wire ending on a saved patch", "SM 2 2 -0.1 -0.1 0 0.1 -0.1 0\nSC 0 0 0.1 0.1 0\n",
        "GW 2 5 0.05 0.05 0 0.05 0.05 0.3 0.001\n", 0, fr, "", "", "EX 0 2 2 0 1\n"},
       kIresrv,
       164,
       1,
       4},
      {{"a transmission line and a network on new segments", "GW 1 9 0 0 -0.25 0 0 0.25 0.001\n",
        "GW 2 7 0.3 0 -0.2 0.3 0 0.2 0.001\nGW 3 5 0.6 0 -0.15 0.6 0 0.15 0.001\n", 0, fr, "", "",
        "EX 0 1 5 0 1\nTL 1 5 2 4 50 0.4\nNT 2 4 3 3 0 0.01 0 0.002 0 0.01\n"},
       kIresrv,
       141,
       1,
       4},
  };
  for (const FileCase& fc : cases) {
    const Case& c = fc.c;
    SCOPED_TRACE(c.what);
    const Decks d = decks(c);
    testing::DeckRun s = runText(d.save, fc.saveCore);
    ASSERT_EQ(s.status, 0) << s.last();
    testing::DeckRun n = runText(d.ngf, fc.ngfCore);
    ASSERT_EQ(n.status, 0) << n.last();
    testing::DeckRun w = runText(d.direct);
    ASSERT_EQ(w.status, 0) << w.last();
    EXPECT_EQ(n.st().matpar.matcase, fc.matcase);
    EXPECT_EQ(n.st().matpar.icasx, fc.icasx);
    const bool samePatches = n.st().segj.nconpat == 0;
    ASSERT_EQ(currents(n.st(), samePatches).size(), currents(w.st(), samePatches).size());
    EXPECT_LT(relativeDifference(currents(n.st(), samePatches), currents(w.st(), samePatches)), 1e-8);
    EXPECT_LT(std::abs(n.st().netcx.zinput - w.st().netcx.zinput), 1e-8 * std::abs(w.st().netcx.zinput));
    if (fc.icasx > 1) {
      const auto l = n.lines();
      EXPECT_EQ(lineStarting(l, " FILE STORAGE FOR NEW MATRIX SECTIONS -  ICASX ="),
                " FILE STORAGE FOR NEW MATRIX SECTIONS -  ICASX = " + std::to_string(fc.icasx));
    }
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"A.NGF"});
  }
}

// A matrix area with no room for one row of the new sections beside the
// saved matrix stops the run with the sizes involved.
TEST_F(NgfSolution, NoRoomForTheNewSectionsStops) {
  ASSERT_EQ(runText("CE\nGW 1 20 0 0 -0.5 0 0 0.5 0.001\nGE 0\nWG 0 A.NGF\nEN\n").status, 0);
  testing::DeckRun n = runText("CE\nGF 0 A.NGF\nGW 2 10 0 0 0.5 0 0 0.8 0.001\nGE 0\nEX 0 1 10 0 1\nXQ\nEN\n", 450);
  EXPECT_EQ(n.status, 1);
  EXPECT_EQ(n.last(),
            " ERROR - INSUFFICIENT STORAGE FOR INTERACTION MATRICIES  IRESRV,IMAT,NEQ,NEQ2 =  450  400   20   11");
}

// A run from the file that adds nothing solves the saved system alone: no
// fill, no timing line, the currents of the saved run.
TEST_F(NgfSolution, NothingNewIsThePlainSolveOfTheSavedSystem) {
  ASSERT_EQ(runText("CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nXQ\nWG 0 A.NGF\nEN\n").status, 0);
  testing::DeckRun direct = runText("CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 3 0 1\nXQ\nEN\n");
  testing::DeckRun n = runText("CE\nGF 0 A.NGF\nGE 0\nEX 0 1 3 0 1\nXQ\nEN\n");
  ASSERT_EQ(n.status, 0) << n.last();
  EXPECT_EQ(n.st().netcx.neq2, 0);
  EXPECT_LT(relativeDifference(currents(n.st()), currents(direct.st())), 1e-12);
  const auto l = n.lines();
  EXPECT_EQ(lineStarting(l, " N.G.F. - NUMBER OF NEW UNKNOWNS IS"), " N.G.F. - NUMBER OF NEW UNKNOWNS IS   0");
  EXPECT_TRUE(lineStarting(l, "                        FILL=").empty());
}

// Several structures in one deck: the first saves, the second (after NX)
// reads the file just written and adds a wire; a third without GF is an
// ordinary structure again, with the defaults of a deck without a file.
TEST_F(NgfSolution, WriteThenReadInOneDeck) {
  testing::DeckRun r = runText(
      "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 200\nEX 0 1 5 0 1\nXQ\nWG 0 ONE.NGF\nNX\n"
      "CE\nGF 0 ONE.NGF\nGW 2 5 0 0 0.25 0 0 0.5 0.001\nGE 0\nEX 0 2 1 0 1\nXQ\nNX\n"
      "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1\nXQ\nEN\n");
  ASSERT_EQ(r.status, 0) << r.last();
  EXPECT_EQ(r.st().matpar.icasx, 0);
  EXPECT_EQ(r.st().data.nsegngf, 0);
  EXPECT_EQ(r.st().save.freq_mhz, 299.79998779296875);
  const auto l = r.lines();
  int freqs200 = 0;
  for (const auto& x : l) freqs200 += x.find("FREQUENCY= 2.0000E+02 MHZ") != std::string::npos;
  EXPECT_EQ(freqs200, 2);  // the saved run and the run from its file
}

}  // namespace
}  // namespace zav
