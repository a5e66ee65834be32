// The NGF file: the records as written, read back field by field, and the
// refusal of files that are short, truncated, foreign or corrupted.
#include "ngf/ngf_file.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "listing/sink.hpp"
#include "listing/stop.hpp"
#include "ngf/ngf_fixture.hpp"
#include "run/driver.hpp"
#include "state/numbers.hpp"
#include "zav/zav.hpp"

namespace zav {
namespace {

namespace fs = std::filesystem;
using testing::item;
using testing::readFile;
using testing::splitRecords;
using testing::writeFile;

class NgfFile : public testing::NgfDir {};

// Two wires joined at one end, a load on segment 2, at 150 MHz.
const std::string kSaveDeck =
    "CM saved structure\nCE\nGW 1 4 0 0 -0.25 0 0 0.25 0.001\nGW 2 3 0 0 0.25 0.2 0 0.25 0.002\nGE 0\n"
    "FR 0 1 0 0 150\nLD 0 1 2 2 50\nEX 0 1 2 0 1\nWG 0 SAVED.NGF\nEN\n";

std::vector<double> reals(const std::string& p, std::size_t first, int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(item<double>(p, (first + static_cast<std::size_t>(i)) * 8));
  return v;
}

TEST_F(NgfFile, RecordsOfAWireStructureAndTheirReadBack) {
  testing::DeckRun w = runText(kSaveDeck);
  ASSERT_EQ(w.status, 0) << w.last();
  const State& a = w.st();
  const int n = 7;
  ASSERT_EQ(a.data.nseg, n);
  // No temporary file is left beside the file.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.path().filename() == "SAVED.NGF" ? 1 : 100;
  EXPECT_EQ(files, 1);

  const testing::Records r = splitRecords(readFile("SAVED.NGF"));
  ASSERT_TRUE(r.ok);
  // Records 1 to 7 (7: loads), 13, 16 and one matrix record.
  ASSERT_EQ(r.payload.size(), 10u);
  const std::string& r1 = r.payload[0];
  ASSERT_EQ(r1.size(), 88u);
  EXPECT_EQ(item<int>(r1, 0), n);
  EXPECT_EQ(item<int>(r1, 4), n);
  EXPECT_EQ(item<int>(r1, 8), 0);
  EXPECT_EQ(item<int>(r1, 12), 0);
  EXPECT_EQ(item<double>(r1, 16), a.data.wavlen);
  EXPECT_EQ(item<double>(r1, 24), 150.0);
  EXPECT_EQ(item<int>(r1, 36), 1);  // free space
  EXPECT_EQ(item<int>(r1, 80), 1);  // one LD card
  EXPECT_EQ(item<int>(r1, 84), 2);  // two comment lines
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    EXPECT_EQ(reals(r.payload[1], k, 1)[0], a.data.posx[i]);
    EXPECT_EQ(reals(r.payload[1], 2 * n + k, 1)[0], a.data.posz[i]);
    EXPECT_EQ(reals(r.payload[2], k, 1)[0], a.data.seglen[i]);
    EXPECT_EQ(reals(r.payload[2], n + k, 1)[0], a.data.segrad[i]);
    EXPECT_EQ(reals(r.payload[3], n + k, 1)[0], a.angl.dirz[i]);
    EXPECT_EQ(item<int>(r.payload[4], 4 * k), a.data.conn1[i]);
    EXPECT_EQ(item<int>(r.payload[4], 4 * (n + k)), a.data.conn2[i]);
    EXPECT_EQ(item<int>(r.payload[5], 4 * k), a.data.itag[i]);
    EXPECT_EQ(item<cx>(r.payload[6], 16 * k), a.zload.seg_load_z[i]);
  }
  EXPECT_EQ(item<int>(r.payload[4], 4 * (n + 3)), 5);  // end 2 of segment 4 meets segment 5
  const std::string& r13 = r.payload[7];
  ASSERT_EQ(r13.size(), 32u);
  EXPECT_EQ(item<int>(r13, 0), 1);       // in core, no symmetry
  EXPECT_EQ(item<int>(r13, 28), n * n);  // imat
  const std::string& r16 = r.payload[8];
  ASSERT_EQ(r16.size(), 4u * n + 760u);
  for (int i = 1; i <= n; ++i) EXPECT_EQ(item<int>(r16, 4 * static_cast<std::size_t>(i - 1)), a.save.pivots[i]);
  // The first comment line " saved structure", as items of 4 characters
  // and 4 blanks.
  EXPECT_EQ(r16.substr(4 * n, 16), " sav    ed s    ");
  const std::string& m = r.payload[9];
  ASSERT_EQ(m.size(), 16u * n * n);
  for (std::size_t e = 0; e < static_cast<std::size_t>(n * n); ++e) EXPECT_EQ(item<cx>(m, 16 * e), a.cmb.cmat[e]);

  // Read back: the structure in metres as it was entered, the loads, the
  // plan, the pivots, the matrix and the frequency.
  testing::DeckRun g = runText("CE\nGF 1 SAVED.NGF\nGE 0\nEN\n");
  ASSERT_EQ(g.status, 0) << g.last();
  const State& b = g.st();
  EXPECT_EQ(b.data.nsegngf, n);
  EXPECT_EQ(b.data.isegnew, n + 1);
  EXPECT_EQ(b.zload.ngf_loaded, 1);
  EXPECT_EQ(b.save.freq_mhz, 150.0);
  EXPECT_EQ(b.matpar.imat, n * n);
  EXPECT_EQ(b.matpar.icasx, 1);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(b.zload.seg_load_z[i], a.zload.seg_load_z[i]);
    EXPECT_EQ(b.save.pivots[i], a.save.pivots[i]);
    EXPECT_EQ(b.data.conn1[i], a.data.conn1[i]);
    EXPECT_EQ(b.data.conn2[i], a.data.conn2[i]);
    // After the end card: centre form in metres.
    const double wl = a.data.wavlen;
    EXPECT_NEAR(b.data.posz[i], a.data.posz[i] * wl, 1e-15);
    EXPECT_NEAR(b.data.posy[i], a.data.posy[i] * wl, 1e-15);
    EXPECT_NEAR(b.data.seglen[i], a.data.seglen[i] * wl, 1e-15);
    EXPECT_NEAR(b.data.segrad[i], a.data.segrad[i] * wl, 1e-18);
  }
  for (std::size_t e = 0; e < static_cast<std::size_t>(n * n); ++e) EXPECT_EQ(b.cmb.cmat[e], a.cmb.cmat[e]);

  const auto l = g.lines();
  auto has = [&](const std::string& s) {
    for (const auto& x : l) {
      if (x == s) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("     ** NUMERICAL GREEN'S FUNCTION                                                     **"));
  EXPECT_TRUE(has("     ** NO. SEGMENTS =   7          NO. PATCHES =   0                                  **"));
  EXPECT_TRUE(has("     ** N.G.F. MATRIX -  CORE STORAGE =     49 COMPLEX NUMBERS,  CASE 1                **"));
  EXPECT_TRUE(has("     ** FREQUENCY = 1.50000E+02 MHZ.                                                   **"));
  EXPECT_TRUE(has("     **  saved structure                                                             **"));
  EXPECT_TRUE(
      has("       7   1.333333E-01   0.000000E+00   2.500000E-01   2.000000E-01   0.000000E+00   2.500000E-01"));
  EXPECT_TRUE(has(" N.G.F. - NUMBER OF NEW UNKNOWNS IS   0"));
  for (const auto& x : l) {
    EXPECT_EQ(x.find("GROUND"), std::string::npos) << x;  // free space: no ground lines
    EXPECT_EQ(x.find("SYMMETRIC SECTIONS"), std::string::npos) << x;
  }
}

// A rotationally symmetric structure over a finite ground: the symmetry
// transform travels in record 15, the ground in record 1.
TEST_F(NgfFile, SymmetryAndGroundTravelWithTheFile) {
  testing::DeckRun w = runText(
      "CE\nGW 1 3 0.3 0 0.1 0.3 0 0.4 0.001\nGR 0 4\nGE 1\nGN 0 0 0 0 10 0.01\nEX 0 1 2 0 1\nWG 0 RING.NGF\nEN\n");
  ASSERT_EQ(w.status, 0) << w.last();
  const testing::Records r = splitRecords(readFile("RING.NGF"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.payload.size(), 10u);           // no loads; record 15 present
  EXPECT_EQ(item<int>(r.payload[0], 36), 2);  // ground
  EXPECT_EQ(item<int>(r.payload[0], 40), 0);  // reflection-coefficient approximation
  const std::string& r15 = r.payload[7];
  ASSERT_EQ(r15.size(), 16u * 16u);
  EXPECT_EQ(item<cx>(r15, 16 * (1 * 4 + 2)), w.st().smat.symtab[3][2]);  // (k = 3, l = 2), column by column

  testing::DeckRun g = runText("CE\nGF 0 RING.NGF\nGE 1\nEN\n");
  ASSERT_EQ(g.status, 0) << g.last();
  EXPECT_EQ(g.st().data.nsegcell, 3);
  EXPECT_EQ(g.st().gnd.gndkind, 2);
  EXPECT_EQ(g.st().save.gnd_epsr, 10.0);
  EXPECT_EQ(g.st().smat.symtab[3][2], w.st().smat.symtab[3][2]);
  const auto l = g.lines();
  const std::vector<std::string> want = {
      "     ** NO. SYMMETRIC SECTIONS =   4                                                   **",
      "     ** FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION                           **",
      "     ** GROUND PARAMETERS - DIELECTRIC CONSTANT = 1.00000E+01                          **",
      "     **                     CONDUCTIVITY = 1.00000E-02 MHOS/M.                         **"};
  for (const auto& s : want) {
    int found = 0;
    for (const auto& x : l) found += x == s;
    EXPECT_EQ(found, 1) << s;
  }
}

// A matrix kept on matrix files travels as its blocks: those of the forward
// pass, then those of the backward pass, one record each. Reading it needs a
// matrix area for one block in the reading run (--core), and a plan whose
// blocks do not split the matrix is refused.
TEST_F(NgfFile, AMatrixOnMatrixFilesTravelsAsItsBlocks) {
  const std::string wire = "CE\nGW 1 20 0 0 -0.5 0 0 0.5 0.001\nGE 0\nFR 0 1 0 0 299.8\n";
  // Half of the area is reserved while a file is asked for: blocks of 7
  // stored columns of 20 entries.
  ASSERT_EQ(runText(wire + "WG 0 BLOCKS.NGF\nEN\n", 300).status, 0);
  ASSERT_EQ(runText(wire + "WG 0 CORE.NGF\nEN\n").status, 0);
  const std::string blocks = readFile("BLOCKS.NGF");
  const testing::Records r = splitRecords(blocks);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.payload.size(), 14u);  // records 1 to 6, 13, 16 and 2 x 3 blocks
  const std::vector<int> plan = {3, 3, 7, 6, 3, 7, 6, 140};
  for (std::size_t k = 0; k < plan.size(); ++k) EXPECT_EQ(item<int>(r.payload[6], 4 * k), plan[k]) << k;
  for (std::size_t k = 8; k < 14; ++k) EXPECT_EQ(r.payload[k].size(), 140u * 16u) << k;

  testing::DeckRun g = runText("CE\nGF 0 BLOCKS.NGF\nGE 0\nEN\n", 140);
  ASSERT_EQ(g.status, 0) << g.last();
  EXPECT_EQ(g.st().matpar.matcase, 3);
  EXPECT_EQ(g.st().matpar.imat, 140);
  int sizeLines = 0;
  for (const auto& x : g.lines()) {
    sizeLines += x == "     **                   MATRIX SIZE =    400 COMPLEX NUMBERS                         **";
  }
  EXPECT_EQ(sizeLines, 1);

  // The offset of record k's payload (k counted from 0).
  auto payloadAt = [&](std::size_t k) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < k; ++i) at += 8 + r.payload[i].size();
    return at + 4;
  };
  std::string badPlan = blocks;
  const std::int32_t four = 4;
  std::memcpy(badPlan.data() + payloadAt(6) + 4, &four, 4);  // nblocks
  struct Case {
    const char* what;
    std::string image;
    int core;
    std::string last;
  };
  const std::vector<Case> cases = {
      {"a matrix in core larger than this run's area", readFile("CORE.NGF"), 399,
       "RECORD  13 NEEDS A MATRIX AREA OF 400 ENTRIES, MORE THAN THE 399 OF THIS RUN (--core)"},
      {"a block larger than this run's area", blocks, 139,
       "RECORD  13 NEEDS A MATRIX AREA OF 140 ENTRIES, MORE THAN THE 139 OF THIS RUN (--core)"},
      {"blocks that do not split the matrix", badPlan, kIresrv,
       "RECORD  13 HOLDS A STORAGE PLAN (CASE 3, 140 ENTRIES) THAT DOES NOT FIT A MATRIX OF 20 BY 20"},
      {"the last block missing", blocks.substr(0, payloadAt(13) - 4), kIresrv,
       "RECORD  22 IS MISSING OR CUT SHORT (THE FILE ENDS BEFORE ITS LENGTH)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("BAD.NGF", c.image);
    testing::DeckRun b = runText("CE\nGF 0 BAD.NGF\nGE 0\nEN\n", c.core);
    EXPECT_EQ(b.status, 1);
    const auto l = b.lines();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], " ERROR - N.G.F. FILE BAD.NGF");
    EXPECT_EQ(l.back(), "          " + c.last);
    EXPECT_EQ(b.st().data.nsegngf, 0);
  }
}

// A file from a run over the Sommerfeld ground carries the interpolation
// tables (record 14), whole, and they come back as they were.
TEST_F(NgfFile, TheSommerfeldGroundTravelsWithItsGrid) {
  testing::DeckRun w = runText("CE\nGW 1 5 0 0 0.1 0 0 0.4 0.001\nGE 1\nGN 2 0 0 0 10 0.01\nWG 0 SOMM.NGF\nEN\n");
  ASSERT_EQ(w.status, 0) << w.last();
  const testing::Records r = splitRecords(readFile("SOMM.NGF"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.payload.size(), 10u);  // 1 to 6, 13, 14, 16 and the matrix
  const std::string& r14 = r.payload[7];
  ASSERT_EQ(r14.size(), (440u + 340u + 288u + 1u) * 16u + 12u * 8u + 6u * 4u);
  const Ggrid& grid = w.st().ggrid;
  EXPECT_EQ(item<cx>(r14, 16 * 7), grid.gtab1[7]);
  EXPECT_EQ(item<cx>(r14, 16 * (440 + 5)), grid.gtab2[5]);
  EXPECT_EQ(item<cx>(r14, 16 * 1068), grid.gridepsc);
  EXPECT_EQ(item<int>(r14, 1069 * 16 + 12 * 8), 11);  // the radial points of grid 1

  testing::DeckRun g = runText("CE\nGF 0 SOMM.NGF\nGE 1\nEN\n");
  ASSERT_EQ(g.status, 0) << g.last();
  EXPECT_EQ(g.st().gnd.gndmethod, 2);
  EXPECT_TRUE(g.st().ggrid.gtab1 == grid.gtab1 && g.st().ggrid.gtab3 == grid.gtab3);
  EXPECT_EQ(g.st().ggrid.gridepsc, grid.gridepsc);
  int lines = 0;
  for (const auto& x : g.lines()) {
    lines += x == "     ** FINITE GROUND.  SOMMERFELD SOLUTION                                            **";
  }
  EXPECT_EQ(lines, 1);
}

// A run of the library keeps its NGF files in memory: WG writes there, GF
// reads there, and nothing reaches the disk.
TEST_F(NgfFile, ALibraryRunKeepsItsFilesInMemory) {
  const RunResult r =
      run(deckFromString("CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nWG 0 M.NGF\nNX\nCE\nGF 0 M.NGF\nGE 0\nEN\n"));
  ASSERT_EQ(r.status, 0) << r.stop_message;
  EXPECT_TRUE(fs::is_empty(dir_));
  ASSERT_EQ(r.ngf_files.count("M.NGF"), 1u);
  EXPECT_EQ(splitRecords(r.ngf_files.at("M.NGF")).payload.size(), 9u);
  EXPECT_NE(r.listing.find("** NO. SEGMENTS =   9"), std::string::npos);
}

// Damaged files: each stops with a message that names the file and the
// record, before anything reads or writes outside an array.
TEST_F(NgfFile, DamagedFilesStopWithTheRecordAtFault) {
  ASSERT_EQ(runText(kSaveDeck).status, 0);
  const std::string good = readFile("SAVED.NGF");
  // The good image with 32-bit integers replaced at the given offsets.
  auto withInts = [&](std::initializer_list<std::pair<std::size_t, std::int32_t>> changes) {
    std::string s = good;
    for (const auto& [at, v] : changes) std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  auto withInt = [&](std::size_t at, std::int32_t v) { return withInts({{at, v}}); };
  // Offsets of the records, from the framing itself.
  std::vector<std::size_t> start;
  for (std::size_t at = 0; at < good.size();) {
    start.push_back(at);
    std::uint32_t c;
    std::memcpy(&c, good.data() + at, 4);
    at += 8 + c;
  }
  ASSERT_EQ(start.size(), 10u);
  const double nan = std::nan("");
  std::string nanMatrix = good;
  std::memcpy(nanMatrix.data() + start[9] + 4 + 16 * 5, &nan, 8);

  struct Case {
    const char* what;
    std::string image;
    std::string last;
  };
  const std::vector<Case> cases = {
      {"empty", "", "RECORD   1 IS MISSING OR CUT SHORT (THE FILE ENDS BEFORE ITS LENGTH)"},
      {"foreign", "CM this is a deck, not an NGF file\nCE\n", "RECORD   1 HOLDS 1948273987 BYTES, EXPECTED 88"},
      {"cut in record 1", good.substr(0, 50), "RECORD   1 IS CUT SHORT (THE FILE ENDS INSIDE IT)"},
      {"cut in the matrix", good.substr(0, good.size() - 100), "RECORD  17 IS CUT SHORT (THE FILE ENDS INSIDE IT)"},
      {"closing count lost", good.substr(0, good.size() - 2),
       "RECORD  17 IS MISSING OR CUT SHORT (THE FILE ENDS BEFORE ITS CLOSING LENGTH)"},
      {"trailing bytes", good + "xyz", "RECORD  17 IS FOLLOWED BY DATA THAT BELONG TO NO RECORD"},
      {"flipped count", withInt(0, 89), "RECORD   1 HOLDS 89 BYTES, EXPECTED 88"},
      {"closing count differs", withInt(4 + 88, 87),
       "RECORD   1 IS CORRUPTED (ITS CLOSING LENGTH DIFFERS FROM ITS OPENING LENGTH)"},
      {"segments beyond the slots", withInt(4, 40000),
       "RECORD   1 COUNTS 40000 SEGMENTS AND 0 PATCHES, EXPECTED 0 TO 30000 IN ALL"},
      {"one segment more", withInt(4, 8),
       "RECORD   1 HOLDS SYMMETRIC SECTIONS OF 7 SEGMENTS AND 0 PATCHES THAT DO NOT "
       "DIVIDE THE STRUCTURE INTO 1 TO 16 EQUAL SECTIONS"},
      {"both counts one more", withInts({{4, 8}, {8, 8}}), "RECORD   2 HOLDS 168 BYTES, EXPECTED 192"},
      {"negative comment count", withInt(4 + 84, 0),
       "RECORD   1 HOLDS A LOAD COUNT OR COMMENT COUNT OUTSIDE ITS RANGE"},
      {"connection to nothing", withInt(start[4] + 4 + 4 * 2, 99),
       "RECORD   5 GIVES SEGMENT 3 A CONNECTION TO NO SEGMENT OR PATCH OF THE FILE"},
      {"storage case", withInt(start[7] + 4, 9), "RECORD  13 HOLDS STORAGE CASE 9, EXPECTED 1 TO 5"},
      {"plan of another size", withInt(start[7] + 4 + 28, 50),
       "RECORD  13 HOLDS A STORAGE PLAN (CASE 1, 50 ENTRIES) THAT DOES NOT FIT A MATRIX OF 7 BY 7"},
      {"pivot outside", withInt(start[8] + 4 + 4 * 3, 8), "RECORD  16 HOLDS PIVOT 8, EXPECTED 1 TO 7"},
      {"matrix not finite", nanMatrix, "RECORD  17 HOLDS A MATRIX WITH ENTRIES THAT ARE NOT FINITE NUMBERS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("BAD.NGF", c.image);
    testing::DeckRun g = runText("CE\nGF 0 BAD.NGF\nGE 0\nEN\n");
    EXPECT_EQ(g.status, 1);
    const auto l = g.lines();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], " ERROR - N.G.F. FILE BAD.NGF");
    EXPECT_EQ(l.back(), "          " + c.last);
    EXPECT_EQ(g.st().data.nsegngf, 0);  // nothing of the file was stored
  }
}

// A checksum of every byte guards the file: no single flipped bit anywhere
// reads as good (an exponent bit of the matrix used to give an impedance of
// 1E133 ohms with status 0). A file without a checksum (an earlier version
// wrote blanks where it goes) still reads, with a note on the error stream;
// the layout is the same, so a reader of the earlier version reads the
// files written now (it skips the blank halves of the comment items).
TEST_F(NgfFile, AChecksumRefusesEveryFlippedBitAndOldFilesReadWithANote) {
  ASSERT_EQ(runText(kSaveDeck).status, 0);
  const std::string good = readFile("SAVED.NGF");
  const std::size_t mark = good.find("SUM:");
  ASSERT_NE(mark, std::string::npos);
  auto read = [](const std::string& image, std::string& errors) {
    writeFile("BAD.NGF", image);
    testing::MemoryRun m("CE\nGF 0 BAD.NGF\nGE 0\nEN\n");
    auto sink = std::make_unique<StringSink>();
    const StringSink* text = sink.get();
    m.st->io.errors = std::move(sink);
    m.st->options.scratch = fs::current_path().string();
    int status = 0;
    try {
      runDeck(*m.st);
    } catch (const RunStop&) {
      status = 1;
    }
    errors = text->text();
    return status;
  };
  std::string errors;
  EXPECT_EQ(read(good, errors), 0);
  EXPECT_EQ(errors, "");

  // One bit in every 7th byte, the framing, the counts, the sum and the
  // matrix alike.
  int accepted = 0, tried = 0;
  for (std::size_t at = 0; at < good.size(); at += 7) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ (1 << (at % 8)));
    ++tried;
    if (read(bad, errors) == 0) ++accepted;
  }
  EXPECT_GT(tried, 50);
  EXPECT_EQ(accepted, 0);
  // A flipped bit of the matrix, named as a failed checksum.
  std::string flipped = good;
  flipped[good.size() - 20] = static_cast<char>(flipped[good.size() - 20] ^ 0x10);
  writeFile("BAD.NGF", flipped);
  testing::DeckRun g = runText("CE\nGF 0 BAD.NGF\nGE 0\nEN\n");
  EXPECT_EQ(g.status, 1);
  ASSERT_FALSE(g.lines().empty());
  EXPECT_NE(g.lines().back().find("RECORD  17 ENDS A FILE WHOSE CHECKSUM FAILS"), std::string::npos)
      << g.lines().back();

  // The file as an earlier version wrote it: blanks in place of the sum.
  std::string old = good;
  old.replace(mark, 4, "    ");
  for (std::size_t k = 1; k < 5; ++k) old.replace(mark + 8 * k, 4, "    ");
  EXPECT_EQ(read(old, errors), 0);
  EXPECT_NE(errors.find("zav2d: note: N.G.F. file BAD.NGF holds no checksum"), std::string::npos) << errors;
}

// A write that fails stops the run with the file and the cause, and leaves
// neither a partial file under the name nor a temporary file beside it.
TEST_F(NgfFile, FailedWritesStopAndLeaveNoPartialFile) {
  fs::create_directory("ADIR.NGF");
  struct Case {
    const char* name;
    const char* what;
    const char* cause;
  };
  const Case cases[] = {{"NODIR/X.NGF", "CANNOT BE CREATED", "No such file or directory"},
                        {"ADIR.NGF", "CANNOT REPLACE THE FILE OF THAT NAME", "Is a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DeckRun w = runText(std::string("CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nWG 0 ") + c.name + "\nEN\n");
    EXPECT_EQ(w.status, 1);
    const auto l = w.lines();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], std::string(" ERROR - N.G.F. FILE ") + c.name + " " + c.what);
    EXPECT_EQ(l.back(), std::string("          ") + c.cause);
  }
  EXPECT_TRUE(fs::is_directory("ADIR.NGF"));
  EXPECT_TRUE(fs::is_empty("ADIR.NGF"));
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_)) entries += e.path().filename() != "ADIR.NGF";
  EXPECT_EQ(entries, 0);  // no temporary file left
}

// A disk that fills up during the write (here a file-size limit on the
// process): the run stops, and the file written by an earlier run is kept.
TEST_F(NgfFile, AFullDiskKeepsThePreviousFile) {
  writeFile("KEEP.NGF", "the file of an earlier run");
  writeFile("in.deck", "CE\nGW 1 40 0 0 -0.5 0 0 0.5 0.001\nGE 0\nPT -1\nWG 0 KEEP.NGF\nEN\n");
  // 24 kB: room for the listing, not for the 25.6 kB matrix record. The
  // signal of the limit is ignored, so that the write returns the error.
  const std::string cmd = "cd '" + dir_.string() + "' && bash -c \"trap '' XFSZ; ulimit -f 24; exec '" + ZAV2D_EXE +
                          "' in.deck out.lst\" > console.out 2>&1";
  const int w = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(w));
  EXPECT_EQ(WEXITSTATUS(w), 1);
  EXPECT_EQ(readFile("KEEP.NGF"), "the file of an earlier run");
  const auto l = testing::crlfLines(readFile("out.lst"));
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[l.size() - 2], " ERROR - N.G.F. FILE KEEP.NGF CANNOT BE WRITTEN");
  EXPECT_EQ(l.back(), "          File too large");
  for (const auto& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

}  // namespace
}  // namespace zav
