#include "results/load.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "results/zint.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {
namespace {

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A structure at 149.9 MHz (wavelength 2 m) and a set of stored LD cards.
class Loads : public ::testing::Test {
 protected:
  void SetUp() override {
    st = std::make_unique<State>();
    auto sink = std::make_unique<StringSink>();
    out = sink.get();
    st->io.listing = std::move(sink);
    st->data.wavlen = 2.0;
  }

  // Appends n segments of one tag, length and radius (wavelengths).
  void wire(int tag, int n, double len, double rad = 1.0e-3) {
    Data& d = st->data;
    for (int k = 0; k < n; ++k) {
      ++d.nseg;
      d.itag[d.nseg] = tag;
      d.seglen[d.nseg] = len;
      d.segrad[d.nseg] = rad;
    }
    d.nsegcell = d.nseg;
  }

  // Stores an LD card as the card reader leaves it (last = first when 0).
  void card(int type, int tag, int first, int last, double f1, double f2 = 0.0, double f3 = 0.0) {
    Zload& z = st->zload;
    const int k = ++z.load_count;
    z.ldtyp[k] = type;
    z.ldtag[k] = tag;
    z.ldtagf[k] = first;
    z.ldtagt[k] = last == 0 ? first : last;
    z.zlr[k] = f1;
    z.zli[k] = f2;
    z.zlc[k] = f3;
  }

  // Loads the structure and hands the finished table to the reports, as
  // the matrix step does; the record stays in `loading`.
  void run() {
    Zload& z = st->zload;
    loading = LoadingRecord{};
    load(*st, loading, z.ldtyp, z.ldtag, z.ldtagf, z.ldtagt, z.zlr, z.zli, z.zlc);
    loading.complete = true;
    st->reports.publish(&Report::loading, loading);
  }

  // Runs and expects an error stop; returns the listing lines.
  std::vector<std::string> runToStop() {
    EXPECT_THROW(run(), RunStop);
    return out->lines();
  }

  // Impedance of segment i in ohms.
  cx zseg(int i) { return st->zload.seg_load_z[i] * st->data.seglen[i]; }

  std::unique_ptr<State> st;
  StringSink* out = nullptr;
  LoadingRecord loading;
};

const double kPi = 3.14159265358979323846;
const double kOmega = 2.0 * kPi * 149.9e6;  // angular frequency at 299.8 / 2 MHz

void expectNear(cx got, cx want, double rel, const std::string& what) {
  EXPECT_LT(std::abs(got - want), rel * std::abs(want)) << what << ": got " << got << " want " << want;
}

// Every load type on one segment of 0.05 wavelength (0.1 m), against the
// impedance computed by hand in SI units; terms whose value is zero are
// left out instead of dividing by zero.
TEST_F(Loads, ImpedanceOfEachType) {
  const double lm = 0.1;  // segment length in metres
  const cx j(0.0, 1.0);
  const double w = kOmega;
  struct Row {
    const char* what;
    int type;
    double f1, f2, f3;
    cx want;  // ohms on the segment
  };
  const double sigma = 5.8e7, a = 2.0e-3;  // copper, 2 mm
  // Thick wire (x = 524): R = X = Rs l / (2 pi a); the constants of the
  // wire impedance stand for a light speed of 3e8, 3.3e-4 above 299.8.
  const double rs = std::sqrt(w * 4.0e-7 * kPi / (2.0 * sigma)) * 1.00033 * lm / (2.0 * kPi * a);
  const std::vector<Row> rows = {
      {"series RLC", 0, 50.0, 1.0e-7, 1.0e-11, 50.0 + j * w * 1.0e-7 + 1.0 / (j * w * 1.0e-11)},
      {"series R only, no C term", 0, 50.0, 0.0, 0.0, 50.0},
      {"series L only", 0, 0.0, 2.0e-8, 0.0, j * w * 2.0e-8},
      {"parallel RLC", 1, 300.0, 1.0e-7, 1.0e-11, 1.0 / (1.0 / 300.0 + 1.0 / (j * w * 1.0e-7) + j * w * 1.0e-11)},
      {"parallel C only", 1, 0.0, 0.0, 1.0e-12, 1.0 / (j * w * 1.0e-12)},
      {"parallel R only", 1, 1000.0, 0.0, 0.0, 1000.0},
      {"series per metre", 2, 20.0, 1.0e-6, 1.0e-10, 20.0 * lm + j * w * 1.0e-6 * lm + 1.0 / (j * w * 1.0e-10 * lm)},
      {"series per metre, no C", 2, 20.0, 1.0e-6, 0.0, 20.0 * lm + j * w * 1.0e-6 * lm},
      {"parallel per metre", 3, 2000.0, 1.0e-6, 1.0e-12,
       1.0 / (1.0 / (2000.0 * lm) + 1.0 / (j * w * 1.0e-6 * lm) + j * w * 1.0e-12 * lm)},
      {"parallel per metre, C only", 3, 0.0, 0.0, 1.0e-12, 1.0 / (j * w * 1.0e-12 * lm)},
      {"fixed impedance", 4, 100.0, -50.0, 0.0, cx(100.0, -50.0)},
      {"copper wire", 5, sigma, 0.0, 0.0, cx(rs, rs)},
  };
  for (const Row& r : rows) {
    SetUp();
    wire(1, 1, 0.05, a / 2.0);
    card(r.type, 0, 0, 0, r.f1, r.f2, r.f3);
    run();
    expectNear(zseg(1), r.want, r.type == 5 ? 2e-5 : 1e-9, r.what);
  }
}

// Each card finds its segments by tag and position among that tag's
// segments, all segments of a tag, absolute numbers with tag 0, or all
// segments; a segment loaded twice sums the impedances and gets the note.
TEST_F(Loads, SegmentsByTagAndRange) {
  wire(1, 4, 0.1);             // segments 1..4
  wire(2, 3, 0.05);            // 5..7
  wire(1, 2, 0.2);             // 8, 9: positions 5 and 6 of tag 1
  card(4, 1, 2, 3, 10.0);      // segments 2, 3
  card(4, 2, 0, 0, 20.0);      // 5, 6, 7
  card(4, 0, 7, 8, 0.0, 4.0);  // absolute 7, 8
  card(4, 1, 6, 0, 1.0);       // 9 (last read as first)
  run();
  const std::vector<cx> want = {0.0, 10.0, 10.0, 0.0, 20.0, 20.0, cx(20.0, 4.0), cx(0.0, 4.0), 1.0};
  for (int i = 1; i <= 9; ++i) {
    EXPECT_LT(std::abs(zseg(i) - want[i - 1]), 1e-12 * (1.0 + std::abs(want[i - 1]))) << "segment " << i;
  }
  // Impedance per wavelength of length.
  EXPECT_DOUBLE_EQ(st->zload.seg_load_z[2].real(), 10.0 / 0.1);
  EXPECT_EQ(out->lines().back(),
            blanks(10) + "NOTE, SOME OF THE ABOVE SEGMENTS HAVE BEEN LOADED TWICE - IMPEDANCES ADDED");
}

// The listing: heading, one line per card (location, values, type text)
// and the note once after the table.
TEST_F(Loads, TableLines) {
  wire(1, 3, 0.1);
  card(0, 0, 0, 0, 50.0);                // every segment
  card(4, 1, 2, 2, 100.0, 50.0);         // tag 1, second segment
  card(1, 0, 3, 0, 0.0, 1.0e-7, 0.0);    // absolute segment 3 (thru = from), inductance only
  card(5, 0, 1, 3, 5.8e7);               // segments 1..3, copper
  card(2, 1, 1, 1, -2.5, 0.0, 1.0e-31);  // capacitance below the print floor
  run();
  const std::string e = blanks(13);
  const std::vector<std::string> want = {
      "",
      "",
      "",
      blanks(30) + " - - - STRUCTURE IMPEDANCE LOADING - - -",
      "",
      "",
      blanks(7) + "LOCATION" + blanks(10) + "RESISTANCE" + blanks(3) + "INDUCTANCE" + blanks(2) + "CAPACITANCE" +
          blanks(7) + "IMPEDANCE (OHMS)" + blanks(5) + "CONDUCTIVITY" + blanks(4) + "TYPE",
      blanks(4) + "ITAG FROM THRU" + blanks(10) + "OHMS" + blanks(8) + "HENRYS" + blanks(7) + "FARADS" + blanks(8) +
          "REAL" + blanks(6) + "IMAGINARY" + blanks(4) + "MHOS/METER",
      "",
      "     ALL" + blanks(10) + "   " + "   5.0000E+01" + e + e + e + e + e + "    SERIES ",
      "",
      "       1    2    2   " + e + e + e + "   1.0000E+02   5.0000E+01" + e + "   FIXED IMPEDANCE ",
      "",
      blanks(8) + "    3    3   " + e + "   1.0000E-07" + e + e + e + e + "   PARALLEL",
      "",
      blanks(8) + "    1    3   " + e + e + e + e + e + "   5.8000E+07   " + "  WIRE  ",
      "",
      "       1    1    1     -2.5000E+00" + e + e + e + e + e + "    SERIES (PER METER) ",
      "",
      blanks(10) + "NOTE, SOME OF THE ABOVE SEGMENTS HAVE BEEN LOADED TWICE - IMPEDANCES ADDED",
  };
  EXPECT_EQ(out->lines(), want);
}

// LD 0 0 0 0 R puts R ohms on every segment, R / length per wavelength;
// without a repeated segment there is no note and the table ends with the
// last card's line.
TEST_F(Loads, AllSegmentsAndNoNote) {
  wire(1, 2, 0.1);
  wire(2, 1, 0.25);
  card(0, 0, 0, 0, 50.0);
  run();
  EXPECT_DOUBLE_EQ(st->zload.seg_load_z[1].real(), 500.0);
  EXPECT_DOUBLE_EQ(st->zload.seg_load_z[2].real(), 500.0);
  EXPECT_DOUBLE_EQ(st->zload.seg_load_z[3].real(), 200.0);
  EXPECT_EQ(st->zload.seg_load_z[3].imag(), 0.0);
  const auto lines = out->lines();
  EXPECT_EQ(lines.size(), 10u);  // the loading heading, the table heading, one card
  EXPECT_EQ(st->zload.iwarn, 0);
  EXPECT_FALSE(loading.loaded_twice);
  EXPECT_NE(lines.back().find("  ALL"), std::string::npos);
}

// The loads of the first cell are copied to every other cell, replacing
// what was put there; with an NGF file in use nothing is copied.
TEST_F(Loads, SymmetricCellsCopyTheFirst) {
  wire(1, 3, 0.1);
  wire(2, 3, 0.1);
  wire(3, 3, 0.1);
  st->data.nsegcell = 3;
  card(4, 1, 2, 2, 10.0);
  card(4, 2, 1, 1, 99.0);  // on the second cell: overwritten
  run();
  for (int m = 0; m < 3; ++m) {
    EXPECT_DOUBLE_EQ(zseg(1 + 3 * m).real(), 0.0) << m;
    EXPECT_DOUBLE_EQ(zseg(2 + 3 * m).real(), 10.0) << m;
    EXPECT_DOUBLE_EQ(zseg(3 + 3 * m).real(), 0.0) << m;
  }

  SetUp();
  wire(1, 3, 0.1);
  wire(2, 3, 0.1);
  st->data.nsegcell = 3;
  st->data.npatngf = 1;
  card(4, 2, 1, 1, 99.0);
  run();
  EXPECT_DOUBLE_EQ(zseg(4).real(), 99.0);
  EXPECT_DOUBLE_EQ(zseg(1).real(), 0.0);
}

// With an NGF file in use only the new segments are cleared and loaded;
// the loads that came with the file stay.
TEST_F(Loads, NgfSegmentsKeepTheirLoads) {
  wire(1, 4, 0.1);
  wire(2, 2, 0.1);
  Data& d = st->data;
  d.nsegngf = 4;
  d.isegnew = 5;
  for (int i = 1; i <= 6; ++i) st->zload.seg_load_z[i] = cx(7.0, 0.0);
  card(4, 0, 0, 0, 1.0);  // all new segments
  card(4, 1, 0, 0, 2.0);  // tag 1 has only NGF segments: nothing loaded
  EXPECT_THROW(run(), RunStop);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(st->zload.seg_load_z[i], cx(7.0, 0.0)) << i;
  EXPECT_DOUBLE_EQ(zseg(5).real(), 1.0);
  EXPECT_DOUBLE_EQ(zseg(6).real(), 1.0);
  EXPECT_EQ(out->lines().back(), blanks(10) + "LOADING DATA CARD ERROR, NO SEGMENT HAS AN ITAG =     1");
}

// Each error writes its message as the last lines of the listing and stops.
TEST_F(Loads, ErrorStops) {
  struct Row {
    const char* what;
    int type, tag, first, last;
    std::vector<std::string> tail;  // last lines of the listing
  };
  const std::string noSeg = blanks(10) + "LOADING DATA CARD ERROR, NO SEGMENT HAS AN ITAG = ";
  const std::string ngf = " ERROR - LOADING MAY NOT BE ADDED TO SEGMENTS IN N.G.F. SECTION";
  const std::vector<Row> rows = {
      {"type above 5", 6, 1, 0, 0, {"", blanks(10) + "IMPROPER LOAD TYPE CHOOSEN, REQUESTED TYPE IS   6"}},
      {"negative type", -1, 1, 0, 0, {"", blanks(10) + "IMPROPER LOAD TYPE CHOOSEN, REQUESTED TYPE IS  -1"}},
      {"tag no segment has", 4, 9, 0, 0, {"", noSeg + "    9"}},
      {"positions beyond the tag's segments", 4, 2, 3, 4, {"", noSeg + "    2"}},
      {"absolute range into the NGF segments", 4, 0, 2, 5, {ngf}},
      {"absolute range beyond the structure", 4, 0, 9, 12, {"", noSeg + "    0"}},
  };
  for (const Row& r : rows) {
    SetUp();
    wire(1, 3, 0.1);
    wire(2, 2, 0.1);
    if (r.tail.front() == ngf) {
      st->data.nsegngf = 2;
      st->data.isegnew = 3;
    }
    card(4, 1, 1, 1, 5.0);  // a good card first: its line is listed
    card(r.type, r.tag, r.first, r.last, 5.0);
    const auto lines = runToStop();
    ASSERT_GE(lines.size(), r.tail.size()) << r.what;
    const std::vector<std::string> tail(lines.end() - static_cast<long>(r.tail.size()), lines.end());
    EXPECT_EQ(tail, r.tail) << r.what;
    EXPECT_NE(lines[lines.size() - r.tail.size() - 1].find("FIXED IMPEDANCE"), std::string::npos) << r.what;
  }
}

// An absolute range that runs past the last segment loads the segments
// that exist.
TEST_F(Loads, AbsoluteRangeClippedAtLastSegment) {
  wire(1, 3, 0.1);
  card(4, 0, 2, 40000, 5.0);
  run();
  EXPECT_DOUBLE_EQ(zseg(1).real(), 0.0);
  EXPECT_DOUBLE_EQ(zseg(2).real(), 5.0);
  EXPECT_DOUBLE_EQ(zseg(3).real(), 5.0);
  EXPECT_EQ(out->lines().back(),
            blanks(8) + "    2" + "40000   " + blanks(39) + "   5.0000E+00" + blanks(26) + "   FIXED IMPEDANCE ");
}

}  // namespace
}  // namespace zav
