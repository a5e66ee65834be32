// The example program embedding the library: an impedance sweep of a
// half-wave dipole, printed from the result records.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace zav {
namespace {

class ExampleProgram : public testing::ZavProcess {};

TEST_F(ExampleProgram, PrintsTheImpedanceSweepOfTheDipole) {
  const std::string cmd = "'" + std::string(ZAV_EXAMPLE_EXE) + "' > '" + path("sweep.txt").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::istringstream out(testing::readFile(path("sweep.txt")));
  std::string heading;
  std::getline(out, heading);
  EXPECT_NE(heading.find("R (ohms)"), std::string::npos);
  std::vector<double> f, r, x;
  double a, b, c;
  while (out >> a >> b >> c) {
    f.push_back(a);
    r.push_back(b);
    x.push_back(c);
  }
  ASSERT_EQ(f.size(), 11u);  // 250 to 350 MHz in steps of 10
  EXPECT_EQ(f.front(), 250.0);
  EXPECT_EQ(f.back(), 350.0);
  // A thin half-wave dipole for 300 MHz: its reactance grows with frequency
  // through zero (resonance a little below 300 MHz), where the resistance is
  // about 70 ohms.
  for (std::size_t i = 1; i < x.size(); ++i) EXPECT_GT(x[i], x[i - 1]) << f[i];
  EXPECT_LT(x.front(), 0.0);
  EXPECT_GT(x.back(), 0.0);
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0 && x[i] >= 0.0) {
      EXPECT_GT(r[i], 55.0);
      EXPECT_LT(r[i], 95.0);
    }
  }
}

}  // namespace
}  // namespace zav
