// Helpers shared by the geometry tests: a run held in memory, segments put
// in by hand, and the listing lines searched by their text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/stop.hpp"
#include "state/state.hpp"
#include "support/state_fixture.hpp"

namespace zav::testing {

// A segment in the input form, end 1 to end 2, radius 0.001, tag 0.
inline void putSegment(State& st, double x1, double y1, double z1, double x2, double y2, double z2, double rad = 0.001,
                       int tag = 0) {
  Data& d = st.data;
  const int i = ++d.nseg;
  d.nsegcell = d.nseg;
  d.posx[i] = x1;
  d.posy[i] = y1;
  d.posz[i] = z1;
  d.seglen[i] = x2;
  d.dirx[i] = y2;
  d.diry[i] = z2;
  d.segrad[i] = rad;
  d.itag[i] = tag;
}

// The index of the first listing line containing `text`, or -1.
inline int findLine(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    if (lines[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
  }
  return -1;
}

// Runs f, which must end the run with an error stop; returns the listing lines.
template <class F>
std::vector<std::string> expectStop(MemoryRun& run, F&& f) {
  bool stopped = false;
  try {
    f();
  } catch (const RunStop& s) {
    stopped = true;
    EXPECT_EQ(s.status, 1);
  }
  EXPECT_TRUE(stopped) << "the run did not stop";
  return run.lines();
}

// The last non-empty listing line.
inline std::string lastLine(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->find_first_not_of(' ') != std::string::npos) return *it;
  }
  return "";
}

}  // namespace zav::testing
