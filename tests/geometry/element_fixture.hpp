// A State with an in-memory listing, and helpers to lay down segments and
// read back patches, for the tests of the geometry operations.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "listing/sink.hpp"
#include "listing/stop.hpp"
#include "state/state.hpp"

namespace zav::testing {

using Vec = std::array<double, 3>;

inline Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

struct ElementFixture : ::testing::Test {
  std::unique_ptr<State> owner = std::make_unique<State>();
  State& st = *owner;
  StringSink* listing = nullptr;

  ElementFixture() {
    auto sink = std::make_unique<StringSink>();
    listing = sink.get();
    st.io.listing = std::move(sink);
  }

  // Appends a segment in input form (end 1, end 2, radius, tag), as a wire
  // generator would.
  int addSeg(const Vec& e1, const Vec& e2, double rad = 0.001, int tag = 0) {
    Data& d = st.data;
    const int i = ++d.nseg;
    d.posx[i] = e1[0];
    d.posy[i] = e1[1];
    d.posz[i] = e1[2];
    d.seglen[i] = e2[0];
    d.dirx[i] = e2[1];
    d.diry[i] = e2[2];
    d.segrad[i] = rad;
    d.itag[i] = tag;
    d.nsegcell = d.nseg;
    return i;
  }
  Vec end1(int i) const { return {st.data.posx[i], st.data.posy[i], st.data.posz[i]}; }
  Vec end2(int i) const { return {st.data.seglen[i], st.data.dirx[i], st.data.diry[i]}; }

  // Patch k's values, read through its slot.
  int slot(int k) const { return st.data.patchSlot(k); }
  Vec centre(int k) const {
    const int s = slot(k);
    return {st.data.posx[s], st.data.posy[s], st.data.posz[s]};
  }
  Vec t1(int k) const {
    const int s = slot(k);
    return {st.data.seglen[s], st.data.dirx[s], st.data.diry[s]};
  }
  Vec t2(int k) const {
    const int s = slot(k);
    return {st.data.tan2x[s], st.data.tan2y[s], st.data.tan2z[s]};
  }
  double area(int k) const { return st.data.segrad[slot(k)]; }
  double sign(int k) const { return st.angl.dirz[slot(k)]; }
  // The unit normal as the listing and the kernels take it: normsign (t1 x t2).
  Vec normal(int k) const {
    const Vec n = cross(t1(k), t2(k));
    const double s = sign(k);
    return {s * n[0], s * n[1], s * n[2]};
  }

  // Runs f, which must stop the run; returns the listing lines it wrote.
  template <class F>
  std::vector<std::string> stopLines(F f) {
    listing->clear();
    try {
      f();
    } catch (const RunStop&) {
      return listing->lines();
    }
    ADD_FAILURE() << "the run did not stop";
    return {};
  }
};

inline void expectVec(const Vec& got, const Vec& want, double tol, const std::string& what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tol) << what << " component " << c;
}

}  // namespace zav::testing
