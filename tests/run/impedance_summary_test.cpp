// The input-impedance summary of an FR sweep and the normalized receiving
// pattern of a plane wave, from stored values against hand-written lines.
// The expected numbers were worked out by hand (magnitudes, phases and
// ratios of the impedances chosen; dB of the pattern ratios).
#include "run/impedance_summary.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "state/numbers.hpp"
#include "support/state_fixture.hpp"

namespace zav {
namespace {

using testing::MemoryRun;

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The heading of the summary for source segment `seg` and the factor as
// it is printed.
std::vector<std::string> summaryHeading(const std::string& seg, const std::string& factor) {
  return {"",
          "",
          "",
          sp(36) + "- - - INPUT IMPEDANCE DATA - - -",
          sp(45) + "SOURCE SEGMENT NO." + seg,
          sp(45) + "NORMALIZATION FACTOR=" + factor,
          "",
          sp(7) + "FREQ." + sp(13) + "-  -  UNNORMALIZED IMPEDANCE  -  -" + sp(21) + "-  -  NORMALIZED IMPEDANCE  -  -",
          sp(19) + "RESISTANCE" + sp(4) + "REACTANCE" + sp(6) + "MAGNITUDE" + sp(4) + "PHASE" + sp(7) + "RESISTANCE" +
              sp(4) + "REACTANCE" + sp(6) + "MAGNITUDE" + sp(4) + "PHASE",
          sp(8) + "MHZ" + sp(11) + "OHMS" + sp(10) + "OHMS" + sp(11) + "OHMS" + sp(5) + "DEGREES" + sp(47) + "DEGREES",
          ""};
}

// A sweep as the sequence leaves it after its last frequency: freq_mhz the
// last frequency, the impedance stored after each solution.
struct Sweep {
  MemoryRun run;
  Sweep(int ifrq, double delfrq, int iped, double zpnorm) {
    Control& k = run.st->ctl;
    k.ifrq = ifrq;
    k.delfrq = delfrq;
    k.iped = iped;
    k.zpnorm = zpnorm;
    run.st->vsorc.naf = 1;
    run.st->vsorc.afseg[1] = 5;
  }
  void solved(int mhz, double fmhz, cx z) {
    State& st = *run.st;
    st.seq.mhz = mhz;
    st.ctl.nfrq = mhz;
    st.save.freq_mhz = fmhz;
    st.netcx.zinput = z;
    storeImpedance(st);
  }
};

TEST(ImpedanceSummary, SweepsAndNormalizations) {
  struct Case {
    const char* what;
    int ifrq;
    double delfrq;
    int iped;
    double zpnorm;
    std::vector<double> freqs;
    std::string factor;
    std::vector<std::string> rows;
  };
  const std::vector<cx> z = {cx(30, -40), cx(0, 100), cx(120, 50)};
  const std::vector<Case> cases = {
      {"additive, normalized to the largest magnitude (130)",
       0,
       5.0,
       1,
       0.0,
       {10, 15, 20},
       " 1.30000E+02",
       {"      10.000     3.00000E+01  -4.00000E+01    5.00000E+01   -53.13     2.30769E-01  -3.07692E-01    3.84615E-01   -53.13",
        "      15.000     0.00000E+00   1.00000E+02    1.00000E+02    90.00     0.00000E+00   7.69231E-01    7.69231E-01    90.00",
        "      20.000     1.20000E+02   5.00000E+01    1.30000E+02    22.62     9.23077E-01   3.84615E-01    1.00000E+00    22.62"}},
      {"multiplicative, normalized to 50 ohms whatever the impedances",
       1,
       2.0,
       2,
       50.0,
       {10, 20, 40},
       " 5.00000E+01",
       {"      10.000     3.00000E+01  -4.00000E+01    5.00000E+01   -53.13     6.00000E-01  -8.00000E-01    1.00000E+00   -53.13",
        "      20.000     0.00000E+00   1.00000E+02    1.00000E+02    90.00     0.00000E+00   2.00000E+00    2.00000E+00    90.00",
        "      40.000     1.20000E+02   5.00000E+01    1.30000E+02    22.62     2.40000E+00   1.00000E+00    2.60000E+00    22.62"}},
  };
  for (const Case& c : cases) {
    Sweep s(c.ifrq, c.delfrq, c.iped, c.zpnorm);
    for (int m = 1; m <= 3; ++m)
      s.solved(m, c.freqs[static_cast<std::size_t>(m - 1)], z[static_cast<std::size_t>(m - 1)]);
    impedanceSummary(*s.run.st);
    std::vector<std::string> want = summaryHeading("   5", c.factor);
    want.insert(want.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(s.run.lines(), want) << c.what;
  }
}

// One frequency (no FR card, 299.8 MHz): one row, normalized magnitude 1.
// The last slope-discontinuity source names the source segment even beside
// applied-field sources.
TEST(ImpedanceSummary, SingleFrequencyAndSlopeSourceSegment) {
  Sweep s(0, 0.0, 1, 0.0);
  State& st = *s.run.st;
  st.vsorc.ncsd = 2;
  st.vsorc.csdseg[1] = 3;
  st.vsorc.csdseg[2] = 7;
  s.solved(1, 299.79998779296875, cx(73.1, 42.5));
  impedanceSummary(st);
  std::vector<std::string> want = summaryHeading("   7", " 8.45568E+01");
  want.push_back(
      "     299.800     7.31000E+01   4.25000E+01    8.45568E+01    30.17     8.64507E-01   5.02620E-01    1.00000E+00    30.17");
  EXPECT_EQ(s.run.lines(), want);
}

// Sixty frequencies 1, 2, .. 60 MHz: only the first fifty are stored, the
// fifty rows carry their own frequencies, and the truncation message
// follows the heading. A later frequency neither overwrites a row nor
// raises the normalization.
TEST(ImpedanceSummary, SixtyFrequenciesAreTruncatedToFifty) {
  Sweep s(0, 1.0, 1, 0.0);
  for (int m = 1; m <= 60; ++m) s.solved(m, m, m <= 50 ? cx(m, 0.0) : cx(1000.0, 0.0));
  const State& st = *s.run.st;
  EXPECT_EQ(st.ctl.zpnorm, 50.0);
  EXPECT_EQ(st.summary.zsum_re[50], 50.0);
  impedanceSummary(*s.run.st);
  const auto lines = s.run.lines();
  const auto head = summaryHeading("   5", " 5.00000E+01");
  ASSERT_EQ(lines.size(), head.size() + 4 + 50);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 11), head);
  EXPECT_EQ(lines[11], "");
  EXPECT_EQ(lines[13], "");
  EXPECT_EQ(lines[14], "    STORAGE FOR IMPEDANCE NORMALIZATION TOO SMALL, ARRAY TRUNCATED");
  EXPECT_EQ(
      lines[15],
      "       1.000     1.00000E+00   0.00000E+00    1.00000E+00     0.00     2.00000E-02   0.00000E+00    2.00000E-02     0.00");
  EXPECT_EQ(
      lines.back(),
      "      50.000     5.00000E+01   0.00000E+00    5.00000E+01     0.00     1.00000E+00   0.00000E+00    1.00000E+00     0.00");
}

// A plane wave of nthi x nphi directions with PT 2: the receiving-pattern
// magnitudes as the current listing stores them.
struct Pattern {
  MemoryRun run;
  Pattern(int nthi, int nphi) {
    Control& k = run.st->ctl;
    k.exc_type = 1;
    k.nthi = nthi;
    k.nphi = nphi;
    k.thetis = k.xpr1 = 10.0;
    k.phiss = k.xpr2 = 0.0;
    k.xpr3 = 30.0;
    k.xpr4 = 10.0;
    k.xpr5 = 45.0;
    k.src_moment = 0.5;
    k.iptflg = 2;
    run.st->seq.isave = 4;
  }
};

std::vector<std::string> patternHeading(const std::string& factor) {
  return {"",
          "",
          "",
          sp(32) + "- - - NORMALIZED RECEIVING PATTERN - - -",
          sp(41) + "NORMALIZATION FACTOR=" + factor,
          sp(41) + "ETA=  30.00 DEGREES",
          sp(41) + "TYPE -LINEAR",
          sp(41) + "AXIAL RATIO= 0.500",
          sp(41) + "SEGMENT NO.=    4",
          "",
          sp(21) + "THETA" + sp(6) + "PHI" + sp(9) + "-  PATTERN  -",
          sp(21) + "(DEG)" + sp(5) + "(DEG)" + sp(8) + "DB" + sp(8) + "MAGNITUDE",
          ""};
}

// Normalized to the largest value (0 dB there), theta fastest; a zero
// magnitude is -999.99 dB; the angles are left at the first direction.
TEST(ReceivingPattern, NormalizedToItsMaximum) {
  Pattern p(3, 2);
  State& st = *p.run.st;
  const double v[] = {0.5, 2.0, 1.0, 0.0, 2.0, 0.25};
  for (int i = 1; i <= 6; ++i) st.seq.rcvmag[i] = v[i - 1];
  receivingPattern(st);
  std::vector<std::string> want = patternHeading(" 2.0000E+00");
  for (const char* l : {"                      10.00      0.00     -12.04     2.5000E-01",
                        "                      20.00      0.00       0.00     1.0000E+00",
                        "                      30.00      0.00      -6.02     5.0000E-01",
                        "                      10.00     45.00    -999.99     0.0000E+00",
                        "                      20.00     45.00       0.00     1.0000E+00",
                        "                      30.00     45.00     -18.06     1.2500E-01"}) {
    want.push_back(l);
  }
  EXPECT_EQ(p.run.lines(), want);
  EXPECT_EQ(st.ctl.xpr1, 10.0);
  EXPECT_EQ(st.ctl.xpr2, 0.0);
}

// 7 x 30 = 210 directions: 200 values are listed after the truncation
// message; phi row 29 is cut after its fourth theta and row 30 is empty.
TEST(ReceivingPattern, TwoHundredValuesAtMost) {
  Pattern p(7, 30);
  State& st = *p.run.st;
  for (int i = 1; i <= 200; ++i) st.seq.rcvmag[i] = i == 150 ? 4.0 : 1.0;
  receivingPattern(st);
  const auto lines = p.run.lines();
  ASSERT_EQ(lines.size(), 4 + 13 + 200u);
  EXPECT_EQ(lines[3], "    RECEIVING PATTERN STORAGE TOO SMALL,ARRAY TRUNCATED");
  const auto head = patternHeading(" 4.0000E+00");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 17), head);
  // Value 150: phi row 22 (phi 945), theta index 3 (theta 30).
  EXPECT_EQ(lines[17 + 149], "                      30.00    945.00       0.00     1.0000E+00");
  EXPECT_EQ(lines[17 + 148], "                      20.00    945.00     -12.04     2.5000E-01");
  EXPECT_EQ(lines.back(), "                      40.00   1260.00     -12.04     2.5000E-01");
  EXPECT_EQ(st.ctl.xpr1, 10.0);
  EXPECT_EQ(st.ctl.xpr2, 0.0);
}

}  // namespace
}  // namespace zav
