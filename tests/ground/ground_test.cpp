// Which ground model the GN card's numbers select, as every kernel and field
// routine sees it.
#include "ground/ground.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zav {
namespace {

TEST(Ground, ModelOfTheGroundRecord) {
  using M = Ground::Model;
  struct Case {
    int gndkind, gndmethod;
    M model;
    int passes;
  };
  // Method numbers other than 1 and 2 are listed as the reflection
  // approximation by the environment step, and are that ground everywhere.
  const std::vector<Case> cases = {
      {1, 0, M::free_space, 1}, {2, 0, M::reflection, 2},  {2, 1, M::perfect, 2},
      {2, 2, M::sommerfeld, 2}, {2, -3, M::reflection, 2}, {2, 7, M::reflection, 2},
  };
  const Ggrid grid{};
  const NearGrid near{};
  const Gwav gwav{};
  for (const Case& c : cases) {
    Gnd g;
    g.gndkind = c.gndkind;
    g.gndmethod = c.gndmethod;
    const Ground ground(g, grid, near, gwav);
    EXPECT_EQ(ground.model(), c.model) << c.gndkind << " " << c.gndmethod;
    EXPECT_EQ(ground.passes(), c.passes) << c.gndkind << " " << c.gndmethod;
    EXPECT_EQ(ground.present(), c.model != M::free_space);
    EXPECT_EQ(&ground.parameters(), &g);
  }
}

}  // namespace
}  // namespace zav
