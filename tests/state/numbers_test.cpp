/*
 * Pins the numeric constants and the edge cases of the angle and decibel helpers: zero vectors
 * give angle 0, and values too small or negative give kDbFloor instead of a logarithm.
 */
#include "state/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zav {
namespace {

// The widened single-precision constants must be the exact float values.
TEST(Numbers, WidenedSinglePrecisionConstants) {
  EXPECT_EQ(kCvel, static_cast<double>(299.8f));
  EXPECT_EQ(kCondFactor, static_cast<double>(59.96f));
  EXPECT_EQ(kEta0, static_cast<double>(376.73f));
  EXPECT_EQ(kDbFloor, static_cast<double>(-999.99f));
}

TEST(Numbers, Atgn2AndCang) {
  EXPECT_EQ(atgn2(0.0, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(atgn2(1.0, -1.0), 3.0 * std::atan(1.0));
  EXPECT_DOUBLE_EQ(atgn2(-1.0, -1.0), -3.0 * std::atan(1.0));
  EXPECT_NEAR(cang({0.0, -2.0}), -90.0, 1e-7);
  EXPECT_EQ(cang({0.0, 0.0}), 0.0);
}

TEST(Numbers, DecibelsAndFloor) {
  EXPECT_DOUBLE_EQ(db10(100.0), 20.0);
  EXPECT_DOUBLE_EQ(db20(100.0), 40.0);
  EXPECT_EQ(db10(0.0), kDbFloor);
  EXPECT_EQ(db20(9.9e-21), kDbFloor);
  EXPECT_EQ(db10(-1.0), kDbFloor);
  // The limit itself still takes the logarithm, 10 * -20 = -200; 9.9e-21 just below it gives the
  // floor.
  EXPECT_DOUBLE_EQ(db10(1e-20), -200.0);
}

}  // namespace
}  // namespace zav
