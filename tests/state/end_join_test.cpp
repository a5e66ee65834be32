#include "state/end_join.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "state/structure.hpp"

namespace zav {
namespace {

// The listed code folds a patch into 10000 + p whatever the segment count;
// the stored code does so up to 10000 segments (files as they always were)
// and above that puts patches beyond the slot capacity, where the reader
// cannot take them for segments.
TEST(EndJoin, ListedAndStoredCodes) {
  struct Row {
    EndJoin join;
    int nseg, listed, stored;
  } rows[] = {
      {segmentJoin(0), 12000, 0, 0},
      {segmentJoin(-7), 12, -7, -7},
      {segmentJoin(10001), 12000, 10001, 10001},
      {segmentJoin(-29999), 30000, -29999, -29999},
      {patchJoin(1), 10000, 10001, 10001},
      {patchJoin(25), 9999, 10025, 10025},
      {patchJoin(1), 10001, 10001, 30001},
      {patchJoin(19999), 10001, 29999, 49999},
  };
  for (const Row& r : rows) {
    const std::string what = "code " + std::to_string(r.join.code) + " patch " + std::to_string(r.join.patch) + " of " +
                             std::to_string(r.nseg) + " segments";
    EXPECT_EQ(listedCode(r.join), r.listed) << what;
    EXPECT_EQ(storedCode(r.join, r.nseg), r.stored) << what;
    const EndJoin back = joinFromStoredCode(r.stored, r.nseg);
    EXPECT_EQ(back.code, r.join.code) << what;
    EXPECT_EQ(back.patch, r.join.patch) << what;
  }
}

// What an end is joined to, read through the one accessor: the ground is
// the segment's own number, a patch is never a neighbour, and a segment
// ending on patches at both ends names the end-2 one.
TEST(EndJoin, KindsOfEnds) {
  auto d = std::make_unique<Data>();
  d->nseg = 3;
  setEndJoin(*d, 1, 1, segmentJoin(1));
  setEndJoin(*d, 1, 2, segmentJoin(-2));
  setEndJoin(*d, 2, 1, patchJoin(4));
  setEndJoin(*d, 3, 1, patchJoin(5));
  setEndJoin(*d, 3, 2, patchJoin(6));
  EXPECT_TRUE(endJoin(*d, 1, 1).onGround(1));
  EXPECT_EQ(endJoin(*d, 1, 1).neighbour(1), 0);
  EXPECT_EQ(endJoin(*d, 1, 2).neighbour(1), 2);
  EXPECT_TRUE(endJoin(*d, 2, 1).onPatch());
  EXPECT_EQ(endJoin(*d, 2, 1).neighbour(2), 0);
  EXPECT_TRUE(endJoin(*d, 2, 2).free());
  EXPECT_EQ(patchEnd(*d, 2).patch, 4);
  EXPECT_EQ(patchEnd(*d, 2).end, 1);
  EXPECT_EQ(patchEnd(*d, 3).patch, 6);
  EXPECT_EQ(patchEnd(*d, 3).end, 2);
  EXPECT_EQ(patchEnd(*d, 1).patch, 0);
}

}  // namespace
}  // namespace zav
