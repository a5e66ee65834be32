/*
 * Compares the exact text produced from FORMAT-style layouts, byte for byte, with the expected
 * output, CR LF line ends included. Most cases write into a StringSink in memory, so what is
 * checked is how a layout consumes its data items: widths, rounding, scale factor, and where
 * output resumes when items outlast the layout. Malformed layouts and mismatched item types must
 * throw. The later tests write through FileSink to real files and devices, where a sink must be
 * created, filled and then closed or dropped in that order, and each step has its own effect on
 * the target and its own way to fail.
 */
#include "listing/writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "listing/layout.hpp"
#include "listing/replacement.hpp"
#include "listing/stop.hpp"

namespace zav {
namespace {

// n must not be negative: the cast would turn it into a huge length and the string constructor
// would throw.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The whole output of one statement, lines joined by CR LF as written.
template <class... A>
std::string out(std::string_view layout, const A&... a) {
  // A fresh sink for each call, so the returned text holds this statement alone.
  StringSink s;
  write(s, layout, a...);
  return s.text();
}

// got is computed while the table is being built, so a row that throws ends its test before any
// row is compared.
struct Case {
  const char* what;
  std::string got;
  std::string want;
};

// Widths are strict. In F4.3 the value 0.5 fits as .500 once the optional zero is dropped, but
// -.500 needs five characters and fills the field with asterisks. 0.125 and 0.375 are exact in
// binary, hence true ties: two decimals give the even neighbours 0.12 and 0.38. Under 1P an F
// field shows ten times the value (1.0 as 10.00), while an E field moves the point and lowers the
// exponent, leaving the value unchanged. An exponent of three digits takes the place of the letter
// E.
TEST(Writer, EditCases) {
  const std::vector<Case> cases = {
      {"layout without data items", out("(///,40X,'- - - EXCITATION - - -')"),
       "\r\n\r\n\r\n" + blanks(40) + "- - - EXCITATION - - -\r\n"},
      {"five slashes make six lines", out("(/////)"), "\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"blanks between items ignored",
       out("(   ////,20X,55HAPPROXIMATE INTEGRATION EMPLOYED FOR SEGMENTS MORE THAN,F8.3,18H WAVELENGTHS APART)", 0.25),
       "\r\n\r\n\r\n\r\n" + blanks(20) + "APPROXIMATE INTEGRATION EMPLOYED FOR SEGMENTS MORE THAN   0.250" +
           " WAVELENGTHS APART\r\n"},
      {"I3 overflow", out("(I3)", 1000), "***\r\n"},
      {"I5 negative", out("(I5)", -12), "  -12\r\n"},
      {"F7.2 of minus a thousandth", out("(F7.2)", -0.001), "  -0.00\r\n"},
      {"F7.4 of one half", out("(F7.4)", 0.5), " 0.5000\r\n"},
      {"F4.3 drops the zero", out("(F4.3)", 0.5), ".500\r\n"},
      {"F4.3 negative overflows", out("(F4.3)", -0.5), "****\r\n"},
      {"F rounds half to even on the exact value", out("(2F5.2)", 0.125, 0.375), " 0.12 0.38\r\n"},
      {"F10.3 rounds up", out("(F10.3)", 9.9999996), "    10.000\r\n"},
      {"E12.5 scale 0", out("(E12.5)", 12.5), " 0.12500E+02\r\n"},
      {"E12.5 scale 1", out("(1P,E12.5)", 12.5), " 1.25000E+01\r\n"},
      {"E12.5 scale 1 of zero", out("(1P,E12.5)", 0.0), " 0.00000E+00\r\n"},
      {"E12.5 scale 1 negative", out("(1P,E12.5)", -12.5), "-1.25000E+01\r\n"},
      {"three-digit exponent", out("(1P,E12.5)", 1.5e-120), " 1.50000-120\r\n"},
      {"E rounds into the next decade", out("(1P,E12.5)", 0.9999996), " 1.00000E+00\r\n"},
      {"E11.5 scale 0 drops the zero", out("(E11.5)", -12.5), "-.12500E+02\r\n"},
      {"fused scale factor and repeat", out("(1P2E12.5)", 1.0, -2.0), " 1.00000E+00-2.00000E+00\r\n"},
      {"scale factor stays until 0P", out("(1P,E12.5,F7.2,0P,F7.2)", 1.0, 1.0, 1.0), " 1.00000E+00  10.00   1.00\r\n"},
      {"A6 of a short string", out("(A6)", "AB"), "    AB\r\n"},
      {"A2 of a long string", out("(A2)", "ABCDEF"), "AB\r\n"},
      {"A at its own length", out("(A,'|')", "ABC"), "ABC|\r\n"},
      {"doubled apostrophe", out("('IT''S')"), "IT'S\r\n"},
      {"H literal with comma and parentheses", out("(1H ,6HPIVOT(,I3,2H)=)", 7), " PIVOT(  7)=\r\n"},
      {"trailing X not written", out("(1X,I5,3X)", 5), "     5\r\n"},
      {"items run out before a trailing X", out("(1X,I5,3X,I5)", 5), "     5\r\n"},
      {"literal blanks are written", out("(I1,'  ')", 5), "5  \r\n"},
      {"empty list stops at the first data item", out("(/,11H RUN TIME =,F10.3)"), "\r\n RUN TIME =\r\n"},
      {"dollar leaves the line open", out("(' ENTER NAME OF INPUT FILE >',$)"), " ENTER NAME OF INPUT FILE >"},
      {"complex is two reals", out("(2F6.2)", std::complex<double>(1.0, -2.0)), "  1.00 -2.00\r\n"},
      {"group repeat", out("(3(1X,I2))", 1, 2, 3), "  1  2  3\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// The first line takes 1 + 20 values and the slash starts the second, where the group takes 22 to
// 41. The layout is then used up with four values left, so a new line begins at the group
// (11X,20I5), not at the leading 1X.
TEST(Writer, ResumesAtLastTopLevelGroup) {
  std::vector<int> v(45);
  // Each value is its own position, so the first number on a line shows how many were consumed
  // before it.
  for (int i = 0; i < 45; ++i) v[static_cast<std::size_t>(i)] = i + 1;
  StringSink s;
  write(s, "(1X,I5,5X,20I5,/,(11X,20I5))", v);
  std::vector<std::string> l = s.lines();
  // Fatal on a wrong count, since the checks below index the lines.
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].size(), 1u + 5 + 5 + 100);  // 21 values
  EXPECT_EQ(l[0].substr(0, 11), "     1     ");
  EXPECT_EQ(l[1].size(), 11u + 100);  // 20 values
  EXPECT_EQ(l[1].substr(0, 16), blanks(11) + "   22");
  EXPECT_EQ(l[2], blanks(11) + "   42   43   44   45");  // 4 values
}

TEST(Writer, ResumesAtStartWithoutGroupAndKeepsScale) {
  // Ten of the twelve values fill the first line, 1 + 10 * 12 = 121 characters. With no inner
  // group the layout restarts at its beginning, so the second line has the 1X blank again.
  std::vector<double> v(12, 1.0);
  StringSink s;
  write(s, "(1X,1P10E12.5)", v);
  std::vector<std::string> l = s.lines();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].size(), 121u);
  EXPECT_EQ(l[1], "  1.00000E+00 1.00000E+00");
  // The scale factor in force carries over the resumption; each statement
  // starts again at 0.
  StringSink t;
  // 1P stands after the only data item, so it first acts on the second value, when E12.5 is
  // reached again.
  write(t, "(E12.5,1P)", 1.0, 1.0);
  write(t, "(E12.5)", 1.0);
  EXPECT_EQ(t.text(), " 0.10000E+01\r\n 1.00000E+00\r\n 0.10000E+01\r\n");
}

TEST(Writer, DataCardEcho) {
  StringSink s;
  // Card number 1000 overflows I3 without disturbing the columns after it. 1P is set anew in each
  // of the six repeats and does not accumulate. The run of blanks inside the layout has no effect.
  write(s, "(1X,'***** DATA CARD NO.',I3,3X,A2,1X,I3,3(1X,I5),          6(1X,1P,E12.5))", 1000, "EX", 0, 1, 5, 0, 1.0,
        0.0, -2.5, 0.0, 0.0, 1.5e-120);
  EXPECT_EQ(s.text(),
            " ***** DATA CARD NO.***   EX   0     1     5     0  1.00000E+00  0.00000E+00 -2.50000E+00"
            "  0.00000E+00  0.00000E+00  1.50000-120\r\n");
}

TEST(Writer, InfinityAndNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The long form is used where it fits, right-aligned: Infinity needs 8 characters, -Infinity 9.
  // Narrower fields take Inf or -Inf, and -Inf in a width of 3 overflows to asterisks.
  EXPECT_EQ(out("(F10.3,F4.1,F3.1,E12.5,E9.2,F3.1)", inf, -inf, nan, inf, -inf, -inf),
            "  Infinity-InfNaN    Infinity-Infinity***\r\n");
}

TEST(Writer, ParsesOnceAndRejectsMalformedLayouts) {
  StringSink s;
  const ParsedLayout* a = &s.layout("(1X,I5)");
  std::string copy = "(1X,I5)";
  EXPECT_EQ(&s.layout(copy), a);  // cached by content, not by address
  // One fault per layout, among them an empty item, an unknown letter, F without decimals, an H
  // count running past the end, an item after the dollar, a zero width and a missing comma.
  for (const char* bad : {"1X,I5", "(1X,I5", "(1X,I5))", "(1X,,I5)", "(Q5)", "(F5)", "(10H SHORT)", "('open)", "($,I5)",
                          "(E0.3)", "(1XI5)"}) {
    EXPECT_THROW(parseLayout(bad), std::logic_error) << bad;
  }
  // The outermost parentheses count as a level: kMaxLayoutDepth pairs are accepted, one more is
  // refused.
  std::string deep = std::string(kMaxLayoutDepth, '(') + "I1" + std::string(kMaxLayoutDepth, ')');
  EXPECT_NO_THROW(parseLayout(deep));
  EXPECT_THROW(parseLayout("(" + deep + ")"), std::logic_error);
}

TEST(Writer, TypeMismatchIsAProgrammingFault) {
  StringSink s;
  EXPECT_THROW(write(s, "(F7.2)", 1), std::logic_error);
  EXPECT_THROW(write(s, "(I5)", 1.0), std::logic_error);
  EXPECT_THROW(write(s, "(A4)", 1), std::logic_error);
  // After I5 takes the 1, output would resume at (1X), which holds no data descriptor, so
  // repeating it could never use up the list.
  EXPECT_THROW(write(s, "(I5,(1X))", 1, 2), std::logic_error);  // nothing takes the second item
}

TEST(Writer, StopWritesTheMessageThenThrows) {
  StringSink s;
  // The text is checked after the throw, so the message must be complete, line end included,
  // before RunStop leaves. The 26 characters of the H literal include its last blank.
  EXPECT_THROW(stopWith(s, "(///,10X,26HNO SEGMENT HAS AN ITAG OF ,I5)", 7), RunStop);
  EXPECT_EQ(s.text(), "\r\n\r\n\r\n" + blanks(10) + "NO SEGMENT HAS AN ITAG OF     7\r\n");
}

TEST(Writer, FreeFormRecords) {
  // Every record opens with one blank. Integers take 12 columns and reals 25, with 17 significant
  // digits; five trailing blanks stand where an exponent such as E-002 would go, so both forms are
  // equally wide.
  const std::vector<Case> cases = [] {
    auto f = [](auto... a) {
      StringSink s;
      writeFree(s, a...);
      return s.text();
    };
    return std::vector<Case>{
        {"empty record", f(), "\r\n"},
        {"label and integer", f("maxMAT=", 7500), " maxMAT=" + blanks(8) + "7500\r\n"},
        {"strings run together", f("Error opening input-file:", "deck"), " Error opening input-file:deck\r\n"},
        {"one", f(1.0), "   1.0000000000000000     \r\n"},
        {"zero", f(0.0), "   0.0000000000000000     \r\n"},
        {"hundredth in exponent form", f(0.01), "   1.0000000000000000E-002\r\n"},
        {"negative", f(-3.25), "  -3.2500000000000000     \r\n"},
        {"complex", f(std::complex<double>(1.0, -0.5)), " (  1.0000000000000000     ,-0.50000000000000000     )\r\n"},
    };
  }();
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Sinks, LinesSplitOnCrLfAndFilesAreReplaced) {
  StringSink s;
  write(s, "(' A',/,' B')");
  // The dollar leaves this line without CR LF, and lines() must still return the unfinished C.
  write(s, "('C',$)");
  EXPECT_EQ(s.lines(), (std::vector<std::string>{" A", " B", "C"}));

  std::string path = testing::TempDir() + "zav_listing_sink_" + std::to_string(::getpid()) + ".txt";
  std::string reason;
  // The second text is shorter than the first, so a file that was not truncated would show the
  // tail of the old one. Each sink goes out of scope at the end of its pass, before the file is
  // read.
  for (const char* text : {"FIRST LONGER TEXT", "SECOND"}) {
    auto f = FileSink::create(path, reason);
    ASSERT_NE(f, nullptr);
    write(*f, "(A)", text);
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  char buf[64] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf, in);
  std::fclose(in);
  std::remove(path.c_str());
  EXPECT_EQ(std::string(buf, n), "SECOND\r\n");
  // A file that cannot be opened gives a null pointer and the system's wording in reason, not an
  // exception.
  EXPECT_EQ(FileSink::create(testing::TempDir() + "no/such/dir/x.txt", reason), nullptr);
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_EQ(FileSink::create(testing::TempDir(), reason), nullptr);
  EXPECT_EQ(reason, "Is a directory");
}

// A renamed file keeps its target as it was until its close puts the whole
// new file there; it has no name while it is written, so dropped unclosed
// (or a run killed meanwhile) it leaves the target and no temporary file.
// A symbolic link stays a link, a device is written in place, a replaced
// file keeps its mode.
TEST(Sinks, RenamedFilesReplaceTheirTargetWholeOnClose) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / ("zav_renamed_sink_" + std::to_string(::getpid()));
  // Clears leftovers of an earlier run with the same process number, which would upset the entry
  // counts.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto text = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto entries = [&dir] { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); };
  const fs::path target = dir / "t.txt";
  // The temporary stream closes at the end of this statement, so OLD is in the file before a sink
  // opens it.
  std::ofstream(target) << "OLD";
  std::string reason;

  auto dropped = FileSink::create(target.string(), reason, FileCommit::renamed);
  ASSERT_NE(dropped, nullptr) << reason;
  dropped->put("HALF");
  dropped->flush();
  EXPECT_EQ(text(target), "OLD");
  EXPECT_EQ(entries(), 1);  // the new file has no name yet
  // Destroying the sink without close discards the text here, whereas the default mode in the test
  // above keeps it.
  dropped.reset();
  EXPECT_EQ(text(target), "OLD");
  EXPECT_EQ(entries(), 1);

  auto whole = FileSink::create(target.string(), reason, FileCommit::renamed);
  ASSERT_NE(whole, nullptr) << reason;
  whole->put("NEW");
  whole->close();
  EXPECT_EQ(text(target), "NEW");
  EXPECT_EQ(entries(), 1);

  // The relative target is resolved from the link's own folder, so it names t.txt beside it.
  fs::create_symlink("t.txt", dir / "link");
  auto linked = FileSink::create((dir / "link").string(), reason, FileCommit::renamed);
  ASSERT_NE(linked, nullptr) << reason;
  linked->put("LINKED");
  linked->close();
  // Renaming onto the link's own path would have replaced the link and left NEW in t.txt.
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(text(target), "LINKED");

  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  auto kept = FileSink::create(target.string(), reason, FileCommit::renamed);
  ASSERT_NE(kept, nullptr) << reason;
  kept->close();
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A name as long as the folder allows: its temporary name fits as well.
  const fs::path longest = dir / std::string(255, 'n');
  auto longName = FileSink::create(longest.string(), reason, FileCommit::renamed);
  ASSERT_NE(longName, nullptr) << reason;
  longName->put("LONG");
  longName->close();
  EXPECT_EQ(text(longest), "LONG");
  // A suffix merely appended to 255 characters would pass the limit, so the temporary name has to
  // shorten the original.
  EXPECT_LE(fs::path(temporaryName(longest.string(), 99)).filename().string().size(), 255u);

  auto device = FileSink::create("/dev/null", reason, FileCommit::renamed);
  ASSERT_NE(device, nullptr) << reason;
  device->put("NOTHING");
  device->close();
  // A rename onto the path would have put a regular file in place of the device.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // Both errors must appear at creation, before any text is accepted, just as in the default mode.
  EXPECT_EQ(FileSink::create(dir.string(), reason, FileCommit::renamed), nullptr);
  EXPECT_EQ(reason, "Is a directory");
  EXPECT_EQ(FileSink::create((dir / "no/x.txt").string(), reason, FileCommit::renamed), nullptr);
  EXPECT_EQ(reason, "No such file or directory");
  fs::remove_all(dir);
}

// A write that the system refuses is never lost silently: it throws
// FileFailure with the name and the reason, whether the C library reports
// it at the put, at a flush or at the close. Nothing is written after it.
TEST(Sinks, FailedWritesThrowWithNameAndReason) {
  enum class At { put, flush, close };
  for (const At at : {At::put, At::flush, At::close}) {
    std::string reason;
    // This device opens normally and refuses every write for lack of space. SHORT stays in the
    // buffer, so its failure appears only at the flush or close.
    auto f = FileSink::create("/dev/full", reason);
    ASSERT_NE(f, nullptr) << reason;
    try {
      // A text longer than any stdio buffer fails in the put itself.
      write(*f, "(A)", at == At::put ? std::string(1 << 20, 'x') : std::string("SHORT"));
      if (at == At::flush) f->flush();
      if (at == At::close) f->close();
      ADD_FAILURE() << "no failure reported";
    } catch (const FileFailure& e) {
      EXPECT_EQ(e.file, f.get());
      EXPECT_EQ(e.name, "/dev/full");
      EXPECT_EQ(e.reason, "No space left on device");
    }
    // Using the sink after a failure is a programming fault, hence logic_error and not a second
    // FileFailure.
    EXPECT_THROW(f->put("more"), std::logic_error);
    // In the put and flush rounds close has not been called before, so the failure itself must
    // have closed the sink.
    EXPECT_NO_THROW(f->close());  // closed already: nothing to do
  }
}

}  // namespace
}  // namespace zav
