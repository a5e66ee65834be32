#include "solve/out_of_core.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "solve/lu.hpp"
#include "solve/matrix_files.hpp"
#include "solve/storage.hpp"
#include "solve/symmetric.hpp"
#include "solve_fixture.hpp"
#include "state/numbers.hpp"

namespace zav {
namespace {

using testing::randomEntries;
using testing::SolveRun;

// A scratch directory of the test's own, removed at the end.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    // current_test_info() is null when no test is running, so a ScratchDir has to be created
    // inside a test body.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name plus process id keeps tests running at the same time in separate directories. Two
    // ScratchDirs in one test get the same path, so the first must be gone before the second is
    // made, hence the inner scopes where a test needs several.
    path = std::filesystem::temp_directory_path() /
           (std::string("zav_scratch_") + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }
  bool empty() const { return std::filesystem::is_empty(path); }
};

// A failed read comes back as an empty vector, so callers test for the end of a file with empty().
// That only works for a count above zero.
std::vector<cx> readBack(State& st, int unit, long count) {
  std::vector<cx> v(static_cast<std::size_t>(count));
  if (!readRecord(st, unit, v.data(), count)) v.clear();
  return v;
}

TEST(MatrixFiles, RecordsAreRewoundReadWrittenAndBackspaced) {
  ScratchDir dir;
  SolveRun run;
  State& st = *run.st;
  st.options.scratch = dir.path.string();
  const std::vector<cx> r1 = {cx(1, 2), cx(3, 4), cx(5, 6)}, r2 = {cx(7, 8), cx(9, 10)}, r3 = {cx(11, 12)};
  // Three records of different lengths, so that a backspace that went by a fixed size instead of
  // by record would land in the wrong place.
  writeRecord(st, 11, r1.data(), 3);
  writeRecord(st, 11, r2.data(), 2);
  writeRecord(st, 11, r3.data(), 1);
  writeRecord(st, 12, r3.data(), 1);  // another unit, another file
  rewindUnit(st, 11);
  EXPECT_EQ(readBack(st, 11, 3), r1);
  EXPECT_EQ(readBack(st, 11, 2), r2);
  backspaceUnit(st, 11);
  EXPECT_EQ(readBack(st, 11, 2), r2);
  backspaceUnit(st, 11);
  backspaceUnit(st, 11);
  EXPECT_EQ(readBack(st, 11, 2), (std::vector<cx>{r1[0], r1[1]}));  // the start of a longer record
  EXPECT_EQ(readBack(st, 11, 2), r2);                               // then the next record
  EXPECT_EQ(readBack(st, 11, 1), r3);
  EXPECT_TRUE(readBack(st, 11, 1).empty());  // the end
  // A write makes its record the last one.
  rewindUnit(st, 11);
  EXPECT_EQ(readBack(st, 11, 3), r1);
  // The unit stands after r1 here, so this write replaces r2 and drops the old r3: the file is now
  // r1, r3.
  writeRecord(st, 11, r3.data(), 1);
  backspaceUnit(st, 11);
  EXPECT_EQ(readBack(st, 11, 1), r3);
  EXPECT_TRUE(readBack(st, 11, 1).empty());
  backspaceUnit(st, 11);  // at the first record a backspace does nothing
  rewindUnit(st, 12);
  backspaceUnit(st, 12);
  EXPECT_EQ(readBack(st, 12, 1), r3);
  // blckot and blckin count the bounds in halves of an entry: entries 2..3.
  blckot(st, r1.data(), 13, 3, 6);
  rewindUnit(st, 13);
  std::vector<cx> two(4);
  // Entry k covers halves 2k-1 and 2k, so bounds 3 to 6 are entries 2 and 3. The same bounds on
  // input place them at the same positions of the target, and its first and fourth entries keep
  // their zeros.
  blckin(st, two.data(), 13, 3, 6, 1, 5);
  EXPECT_EQ(two, (std::vector<cx>{cx(0), r1[1], r1[2], cx(0)}));
  // Rewritten records count again: six entries first on unit 11, one on unit 12, one more for the
  // overwrite and two from blckot make 10 entries of 16 bytes, 160 in all.
  EXPECT_EQ(st.mfiles.bytesWritten, (3 + 2 + 1 + 1 + 1 + 2) * 16);
  EXPECT_TRUE(run.lines().empty());
}

TEST(MatrixFiles, FilesArePrivateAndHaveNoNameInTheScratchDirectory) {
  ScratchDir dir;
  SolveRun run;
  State& st = *run.st;
  st.options.scratch = dir.path.string();
  const cx x(1, 1);
  for (int u = kFirstMatrixUnit; u <= kLastMatrixUnit; ++u) writeRecord(st, u, &x, 1);
  EXPECT_TRUE(dir.empty());
  for (const MatrixFile& f : st.mfiles.unit) {
    ASSERT_GE(f.fd, 0);
    // The path is still kept for messages although the directory no longer lists the file; the
    // open descriptor is what keeps the data alive.
    EXPECT_EQ(f.path.rfind(dir.path.string() + "/zav2d-unit", 0), 0u) << f.path;
    struct stat s {};
    ASSERT_EQ(::fstat(f.fd, &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    EXPECT_EQ(s.st_nlink, 0u);  // no name left
  }
}

TEST(MatrixFiles, EndOfFileAndRefusedFilesStopTheRun) {
  {
    ScratchDir dir;
    SolveRun run;
    run.st->options.scratch = dir.path.string();
    const cx x(1, 1);
    writeRecord(*run.st, 14, &x, 1);
    std::vector<cx> a(1);
    // Nothing rewinds the unit after the write, so it stands at the end and the read finds no
    // record. The last two arguments, 2 and 123, reappear in the message as NBLKS and NEOF.
    EXPECT_THROW(blckin(*run.st, a.data(), 14, 1, 2, 2, 123), RunStop);
    EXPECT_EQ(run.lines(), std::vector<std::string>{"  EOF ON UNIT 14  NBLKS=   2  NEOF=   123"});
  }
  {
    // A scratch directory that does not exist.
    ScratchDir dir;
    SolveRun run;
    run.st->options.scratch = (dir.path / "missing").string();
    const cx x(1, 1);
    EXPECT_THROW(writeRecord(*run.st, 11, &x, 1), RunStop);
    const auto lines = run.lines();
    ASSERT_FALSE(lines.empty());
    // The name still ends in XXXXXX because creation failed before the pattern was filled in.
    EXPECT_EQ(lines.back(), "          ERROR - CANNOT CREATE MATRIX FILE " + run.st->options.scratch +
                                "/zav2d-unit11-XXXXXX FOR UNIT 11 - No such file or directory");
  }
  {
    // A file-size limit: the write is refused (EFBIG), never cut short in silence.
    ScratchDir dir;
    SolveRun run;
    run.st->options.scratch = dir.path.string();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    // By default SIGXFSZ kills the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which the code can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 1000 entries are 16000 bytes, well over the 4096 allowed. Only the soft limit is lowered, so
    // the old value can be put back afterwards.
    const std::vector<cx> big(1000);
    bool stopped = false;
    // The exception is caught by hand so that the limit and the signal handler, which apply to the
    // whole process, are restored before anything else is checked.
    try {
      writeRecord(*run.st, 12, big.data(), 1000);
    } catch (const RunStop&) {
      stopped = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(stopped);
    const auto lines = run.lines();
    ASSERT_FALSE(lines.empty());
    // Index 1 is unit 12, as the units are numbered from 11.
    const std::string want =
        "          ERROR - CANNOT WRITE MATRIX FILE " + run.st->mfiles.unit[1].path + " (UNIT 12) - File too large";
    EXPECT_EQ(lines.back(), want);
  }
}

// The column procedure on the stored matrix as it is (no transposition),
// written out plainly: the factors the blocked LU must reproduce to rounding,
// with the same pivots.
struct ColumnLu {
  std::vector<cx> a;
  std::vector<int> ix;
  std::vector<std::string> pivotLines;
};
// Left-looking elimination with 1-based indices. Column r is copied to d, brought up to date with
// the r-1 finished columns, and only then searched for its pivot. Later interchanges are not
// applied to finished columns: column i keeps the row order of its own step, which is why the
// interchanges must be replayed on d one step at a time. The order of operations matters, since
// the results are compared for exact equality.
ColumnLu columnLu(std::vector<cx> a, int n) {
  auto at = [&](int i, int j) -> cx& { return a[static_cast<std::size_t>(j - 1) * n + (i - 1)]; };
  std::vector<int> ix(static_cast<std::size_t>(n) + 1);
  std::vector<cx> d(static_cast<std::size_t>(n) + 1);
  std::vector<std::string> lines;
  for (int r = 1; r <= n; ++r) {
    for (int k = 1; k <= n; ++k) d[k] = at(k, r);
    for (int i = 1; i <= r - 1; ++i) {
      const int p = ix[i];
      // Interchange and store in one: the pivot row's value becomes the factor entry at row i, and
      // the displaced d[i] moves into the gap at p.
      at(i, r) = d[p];
      d[p] = d[i];
      for (int k = i + 1; k <= n; ++k) d[k] = d[k] - at(k, i) * at(i, r);
    }
    double dmax = std::norm(d[r]);
    ix[r] = r;
    for (int i = r + 1; i <= n; ++i) {
      // With >= the last of several equal candidates wins. A strict comparison would pick the
      // first and give other pivots on ties.
      if (std::norm(d[i]) >= dmax) {
        dmax = std::norm(d[i]);
        ix[r] = i;
      }
    }
    const int p = ix[r];
    at(r, r) = d[p];
    d[p] = d[r];
    const cx piv = at(r, r);
    // The quotient is spelled out with the conjugate because dividing by piv directly could round
    // differently and break the exact comparison.
    for (int k = r + 1; k <= n; ++k) at(k, r) = d[k] * std::conj(piv) / std::norm(piv);
    // dmax is a squared modulus, so the bound of 1e-10 corresponds to a pivot of modulus 1e-5.
    if (dmax < 1e-10) {
      char buf[64];
      std::snprintf(buf, sizeof buf, " PIVOT(%3d)=%16.8E", r, dmax);
      lines.emplace_back(buf);
    }
  }
  // Slot 0 of ix is only there for the 1-based indexing and is dropped here.
  return {a, std::vector<int>(ix.begin() + 1, ix.end()), lines};
}

// Writes the stored columns of a (n entries each) to unit 11 in full-size
// blocks of cs columns, as the fill does.
void writeBlocks(State& st, const std::vector<cx>& a, int n, int ncols, int cs) {
  rewindUnit(st, 11);
  // The buffer is not cleared between blocks, so a short last block ends in columns left from the
  // one before. With 23 columns in blocks of 5, the last record holds 3 valid columns and 2 stale
  // ones; readers must go by the column count of the last block.
  std::vector<cx> block(static_cast<std::size_t>(cs) * n);
  for (int c0 = 0; c0 < ncols; c0 += cs) {
    for (int c = 0; c < cs && c0 + c < ncols; ++c)
      std::copy_n(a.begin() + static_cast<long>(c0 + c) * n, n, block.begin() + static_cast<long>(c) * n);
    blckot(st, block.data(), 11, 1, 2L * cs * n);
  }
  rewindUnit(st, 11);
}

// The blocked LU of a stored matrix of order n on files in blocks of cs
// columns on `threads` threads: the finished blocks (one after another) and
// the interchanges, the state left for lunscr and ltsolv.
struct FileLu {
  std::vector<cx> factors;
  std::vector<int> ix;
};
FileLu fileLu(SolveRun& run, const std::vector<cx>& a, int n, int cs, int threads, std::vector<cx>& area) {
  State& st = *run.st;
  st.options.threads = threads;
  Matpar& mp = st.matpar;
  mp.colssym = cs;
  mp.nblksym = (n - 1) / cs + 1;
  mp.colslsym = (n - 1) % cs + 1;
  writeBlocks(st, a, n, n, cs);
  area.assign(2 * static_cast<std::size_t>(cs) * n, cx());
  FileLu out{{}, std::vector<int>(static_cast<std::size_t>(n))};
  facio(st, area.data(), n, 1, out.ix.data(), 11, 12, 13, 14);
  rewindUnit(st, 12);  // the finished blocks, in order
  for (int b = 1; b <= mp.nblksym; ++b) {
    blckin(st, area.data(), 12, 1, 2L * cs * n, 1, 0);
    const int cols = b == mp.nblksym ? mp.colslsym : cs;
    out.factors.insert(out.factors.end(), area.begin(), area.begin() + static_cast<long>(cols) * n);
  }
  return out;
}

// The factors in level-3 tiles: those of the column procedure to rounding,
// its pivots and small-pivot lines, the same bits on any number of threads,
// and solves that agree with the in-memory factorization. Orders and blocks
// from two blocks of one pass and blocks of one column to blocks wider than
// a panel of the tiled factorization (128 columns).
TEST(BlockedLu, FactorsAreThoseOfTheColumnProcedureToRoundingAndSolve) {
  struct Case {
    int n, cs;
  };
  for (const Case c :
       {Case{23, 12}, Case{23, 5}, Case{23, 1}, Case{300, 70}, Case{300, 150}, Case{300, 299}, Case{1000, 200}}) {
    const int n = c.n, cs = c.cs;
    SCOPED_TRACE("order " + std::to_string(n) + ", columns per block " + std::to_string(cs));
    ScratchDir dir;
    SolveRun run;
    State& st = *run.st;
    st.options.scratch = dir.path.string();
    std::vector<cx> a = randomEntries(static_cast<std::size_t>(n) * n, 91u);
    for (int k = 0; k < n; ++k) a[static_cast<std::size_t>(k)] *= 1e-6;  // a small first pivot
    std::vector<cx> area;
    const FileLu one = fileLu(run, a, n, cs, 1, area);
    const auto oneLines = run.lines();
    run.listing->clear();
    const FileLu lu = fileLu(run, a, n, cs, 4, area);

    const ColumnLu ref = columnLu(a, n);
    EXPECT_EQ(lu.ix, ref.ix);
    EXPECT_EQ(lu.ix, one.ix);
    ASSERT_EQ(lu.factors.size(), ref.a.size());
    double diff = 0.0, size = 0.0;
    for (std::size_t e = 0; e < ref.a.size(); ++e) {
      ASSERT_EQ(lu.factors[e], one.factors[e]) << "entry " << e << ": the thread count changed a bit";
      diff = std::max(diff, std::abs(lu.factors[e] - ref.a[e]));
      size = std::max(size, std::abs(ref.a[e]));
    }
    EXPECT_LT(diff, 1e-12 * size);
    auto lines = run.lines();
    ASSERT_EQ(lines.size(), ref.pivotLines.size() + 1);
    EXPECT_EQ(std::vector<std::string>(oneLines.begin(), oneLines.end() - 1), ref.pivotLines);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), ref.pivotLines);
    EXPECT_EQ(lines.back().rfind(" CP TIME TAKEN FOR FACTORIZATION = ", 0), 0u);

    // Three right-hand sides in columns of n + 7 entries, solved against the
    // in-memory factorization of the same stored matrix.
    std::vector<int> ip(n);
    lunscr(st, area.data(), n, 1, ip.data(), lu.ix.data(), 12, 13, 14);
    const int ld = n + 7, nrh = 3;
    const std::vector<cx> rhs = randomEntries(static_cast<std::size_t>(ld) * nrh, 5u);
    std::vector<cx> x = rhs;
    rewindUnit(st, 13);
    rewindUnit(st, 14);
    ltsolv(st, area.data(), n, ip.data(), x.data(), ld, nrh, 13, 14);
    std::vector<cx> z = a;
    std::vector<int> zip(n);
    factr(st, n, z.data(), zip.data(), n);
    for (int k = 0; k < nrh; ++k) {
      std::vector<cx> want(rhs.begin() + k * ld, rhs.begin() + k * ld + n);
      solve(st, n, z.data(), zip.data(), want.data(), n);
      for (int i = 0; i < n; ++i) EXPECT_LE(std::abs(x[k * ld + i] - want[i]), 1e-9 * std::abs(want[i])) << k << i;
      for (int i = n; i < ld; ++i) EXPECT_EQ(x[k * ld + i], rhs[k * ld + i]);  // beyond n: untouched
    }
  }
}

// One system with the core settings for its file run, followed by the matrix case and block counts
// that those settings must lead to.
struct FileCase {
  const char* what;
  testing::Sections s;
  int iresrv, irngf;
  int matcase, nblocks, nblksym;
};

TEST(BlockedLu, SymmetricAndPlainSolutionsFromFilesEqualThoseInMemory) {
  const FileCase cases[] = {
      {"case 3, five blocks", {1, 0, 10, 0}, 40, 0, 3, 5, 5},
      {"case 3, two blocks", {1, 0, 10, 0}, 100, 50, 3, 2, 2},
      {"case 3, patches, short last block", {1, 0, 7, 2}, 60, 0, 3, 6, 6},
      {"case 4, two blocks", {2, -1, 5, 2}, 100, 0, 4, 2, 1},
      {"case 4, one block read once", {2, -1, 5, 2}, 200, 100, 4, 1, 1},
      {"case 4, patches only, eight sections", {8, 1, 0, 2}, 32, 0, 4, 4, 1},
      {"case 5, many blocks", {2, 1, 3, 2}, 30, 0, 5, 4, 4},
      {"case 5, two blocks", {2, 1, 3, 2}, 56, 10, 5, 2, 2},
      {"case 5, four sections of rotation", {4, -1, 6, 0}, 30, 0, 5, 6, 3},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::Sections& s = c.s;
    const testing::SymmetricSystem sys(s, 17u + static_cast<unsigned>(s.nop));
    const int neq = sys.neq, npeq = sys.npeq, nrh = 3;
    const auto rhs = randomEntries(static_cast<std::size_t>(neq) * nrh, 3u);
    // Transposed storage: row i of the first npeq rows of g becomes stored column i, with neq
    // entries. So g(1,2), at index neq of g, goes to index 1 here, and a block of stored columns
    // holds whole rows of g.
    std::vector<cx> stored(static_cast<std::size_t>(neq) * npeq);
    for (int i = 1; i <= npeq; ++i)
      for (int j = 1; j <= neq; ++j)
        stored[static_cast<std::size_t>(i - 1) * neq + (j - 1)] =
            sys.g[static_cast<std::size_t>(j - 1) * neq + (i - 1)];

    // Runs the whole sequence for one core setting. fblock comes first because the layout in
    // st.matpar decides the size of the work area and whether the matrix goes to unit 11 or
    // straight into memory.
    auto solveWith = [&](SolveRun& run, int iresrv, int irngf) {
      State& st = *run.st;
      st.options.core = iresrv;
      fblock(st, npeq, neq, iresrv, irngf, s.symflag);
      // A fresh copy for each run, so that the transform leaves stored as it was for the second
      // one.
      std::vector<cx> t = stored;
      testing::fillTransform(st.smat, t, npeq, s.nop);
      const Matpar& mp = st.matpar;
      std::complex<double>* a = cmatArea(st, matrixWorkArea(mp, npeq, neq));
      if (mp.matcase > 2) {
        writeBlocks(st, t, neq, npeq, mp.colsblk);
      } else {
        std::copy(t.begin(), t.end(), a);
      }
      std::vector<int> ip(neq), ix(neq);
      factrs(st, npeq, neq, a, ip.data(), ix.data(), 11, 12, 13, 14);
      std::vector<cx> x = rhs;
      // Only the second answer is returned and compared, so a solve that relied on the file
      // positions left by the factorization would show up.
      for (int twice = 0; twice < 2; ++twice) {  // the files are rewound for every solve
        x = rhs;
        solves(st, a, ip.data(), x.data(), neq, nrh, s.ns, sys.nseg, s.mp, sys.npat, 13, 14);
      }
      return x;
    };
    SolveRun mem, files;
    ScratchDir dir;
    files.st->options.scratch = dir.path.string();
    const auto xm = solveWith(mem, kIresrv, 0);
    const auto xf = solveWith(files, c.iresrv, c.irngf);
    const Matpar& mp = files.st->matpar;
    // Without these checks a case that quietly fitted in memory would still pass the comparison
    // below.
    EXPECT_EQ(mp.matcase, c.matcase);
    EXPECT_EQ(mp.nblocks, c.nblocks);
    EXPECT_EQ(mp.nblksym, c.nblksym);
    double err = 0.0, size = 0.0;
    for (std::size_t q = 0; q < xm.size(); ++q) {
      err = std::max(err, std::abs(xf[q] - xm[q]));
      size = std::max(size, std::abs(xm[q]));
    }
    // The largest error is measured against the largest entry of the solution, so tiny entries do
    // not need ten correct digits of their own.
    EXPECT_LE(err, 1e-10 * size);
    // The file run is still alive here, so this also holds while its units are in use.
    EXPECT_TRUE(dir.empty());
  }
}

}  // namespace
}  // namespace zav
