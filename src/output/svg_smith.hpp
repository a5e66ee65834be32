// The Smith chart of --plot (smith.svg): the input impedance of each
// source over a sweep as its reflection coefficient (Z - Z0)/(Z + Z0),
// normalized to the reference impedance Z0, on circles of constant
// resistance and arcs of constant reactance; every frequency marked, the
// first, the last and a few between labelled.
#pragma once

#include <complex>
#include <string>
#include <vector>

namespace zav {

struct SmithCurve {
  std::string label;
  std::vector<double> freq_mhz;
  std::vector<std::complex<double>> impedance;  // ohms, at each frequency
};

std::string smithPicture(const std::vector<SmithCurve>& curves, double z0);

}  // namespace zav
