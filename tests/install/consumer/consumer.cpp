// Runs a dipole deck through the installed library and prints its input
// impedance: exit status 0 when the run ended normally with one source.
#include <cstdio>

#include "zav/zav.hpp"

int main() {
  const zav::RunResult r = zav::run(
      zav::deckFromString("CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 299.8\nEX 0 1 5 0 1\nXQ\nEN\n"));
  if (r.status != 0 || r.records.input_parameters.size() != 1) return 1;
  const auto z = r.records.input_parameters[0].rows.at(0).impedance;
  std::printf("Z = %.6g %+.6g j ohms\n", z.real(), z.imag());
  return 0;
}
