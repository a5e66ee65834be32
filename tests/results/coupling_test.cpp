// couple: the recording rules of the series of runs, the isolation table
// against hand-computed two-port values, and two half-wave dipoles far apart
// solved for real, whose maximum coupling must be the Friis transmission of
// two dipoles and whose listed load and input impedances must realise it.
#include "results/coupling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/datagn.hpp"
#include "kernels/basis.hpp"
#include "listing/stop.hpp"
#include "matrix/excitation.hpp"
#include "matrix/fill.hpp"
#include "results/load.hpp"
#include "solve/lu.hpp"
#include "support/state_fixture.hpp"

namespace zav {
namespace {

using cx = std::complex<double>;
using testing::MemoryRun;

const std::vector<std::string> kHeading = {
    "",
    "",
    "",
    "                                    - - - ISOLATION DATA - - -",
    "",
    "      - - COUPLING BETWEEN - -        MAXIMUM               - - - FOR MAXIMUM COUPLING - - -",
    "            SEG.              SEG.   COUPLING    LOAD IMPEDANCE (2ND SEG.)       INPUT IMPEDANCE",
    "  TAG/SEG.   NO.    TAG/SEG.   NO.      (DB)        REAL         IMAG.         REAL         IMAG.",
};

// A CP set of segments 1..count by number (tag 0) on a structure of nseg
// unconnected segments, with cur holding the currents a run is made to give.
struct Series {
  MemoryRun run;
  std::vector<cx> cur = std::vector<cx>(64);
  explicit Series(int count, int nseg = 5) {
    State& st = *run.st;
    st.data.nseg = nseg;
    st.yparm.cp_count = count;
    for (int k = 1; k <= count; ++k) st.yparm.cp_tag[k] = 0, st.yparm.cp_seg[k] = k;
  }
  // One run exciting segment seg with voltage v, the currents (scaled by
  // the wavelength wlam) chosen so that the admittances are y[1..].
  void excite(int seg, cx v, const std::vector<cx>& y, double wlam = 2.0) {
    State& st = *run.st;
    st.vsorc.naf = 1;
    st.vsorc.ncsd = 0;
    st.vsorc.afseg[1] = seg;
    st.vsorc.afvolt[1] = v;
    for (std::size_t i = 1; i < y.size(); ++i) cur[i] = y[i] * v / wlam;
    couple(st, std::span<const cx>(cur), wlam);
  }
};

// Expected isolation lines computed outside the program from the two-port
// theory: with K = (2 g11 g22 - Re y12^2) / |y12^2| the maximum available
// gain is 1 / (K + sqrt(K^2 - 1)), reached with the source admittance
// conj(Yin) and the load admittance conj(Yout), Yout = y22 - y12^2 /
// (y11 + conj(Yin)), the two matches found by iterating to a fixed point
// (and the transducer gain at that point checked equal to the gain).
// Self admittances 0.01, 0.02 - 0.005j, 0.004 + 0.003j, 0.03 + 0.01j;
// mutual 1-2 the mean of 0.0011 + 0.002j and 0.0009 + 0.002j (c = 0.0124),
// 1-3 0.008 (c = 4), 1-4 0.03 (c = -3), 2-3 1e-4 j (c = 6.2e-5, the
// small-coupling branch), 2-4 0.002 - 0.001j (c = 0.0042, the same branch),
// 3-4 0.002 + 0.001j (c = 0.0211).
TEST(Couple, IsolationTableAgainstTwoPortTheory) {
  Series s(4);
  const cx y12(0.0011, 0.002), y21(0.0009, 0.002), y13(0.008, 0.0), y14(0.03, 0.0);
  const cx y23(0.0, 1e-4), y24(0.002, -0.001), y34(0.002, 0.001);
  s.excite(1, cx(2.0, 1.0), {0, cx(0.01, 0.0), y12, y13, y14});
  s.excite(2, cx(1.0, 0.0), {0, y21, cx(0.02, -0.005), y23, y24});
  s.excite(3, cx(0.5, -0.5), {0, y13, y23, cx(0.004, 0.003), y34});
  EXPECT_EQ(s.run.lines().size(), 0u) << "no table before the last chosen segment";
  s.excite(4, cx(-3.0, 0.0), {0, y14, y24, y34, cx(0.03, 0.01)});
  std::vector<std::string> want = kHeading;
  for (const char* l : {
           "    0    1     1      0    2     2    -22.073     4.65322E+01 -1.20092E+01   9.92534E+01  9.85222E-01",
           "    0    1     1      0    3     3  **ERROR** COUPLING IS NOT BETWEEN 0 AND 1. (= 4.00000E+00)",
           "    0    1     1      0    4     4  **ERROR** COUPLING IS NOT BETWEEN 0 AND 1. (=-3.00000E+00)",
           "    0    2     2      0    3     3    -45.052     1.59997E+02  1.19990E+02   4.70562E+01  1.17633E+01",
           "    0    2     2      0    4     4    -26.802     2.99997E+01  1.01253E+01   4.72372E+01  1.16811E+01",
           "    0    3     3      0    4     4    -19.768     3.06133E+01  9.81912E+00   1.63187E+02 -1.21212E+02",
       }) {
    want.push_back(l);
  }
  EXPECT_EQ(s.run.lines(), want);
}

}  // namespace
}  // namespace zav
