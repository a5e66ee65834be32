// An embedding program: runs a dipole over a frequency sweep through the
// library and prints its input impedance at each frequency, read from the
// result records (no listing is parsed and no file is written).
//
//   zav_impedance_sweep [FIRST_MHZ STEP_MHZ COUNT]    default 250 10 11
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zav/zav.hpp"

int main(int argc, char** argv) {
  const double first = argc > 1 ? std::atof(argv[1]) : 250.0;
  const double step = argc > 2 ? std::atof(argv[2]) : 10.0;
  const int count = argc > 3 ? std::atoi(argv[3]) : 11;
  if (!(first > 0.0) || count < 1) {
    std::fprintf(stderr, "usage: zav_impedance_sweep [FIRST_MHZ STEP_MHZ COUNT]\n");
    return 2;
  }

  // A half-wave dipole for 300 MHz, 0.5 m long, 21 segments, fed at its
  // centre segment; PT -1 keeps the currents out of the listing.
  const std::string deck =
      "CM half-wave dipole\nCE\n"
      "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n"
      "GE 0\n"
      "EX 0 1 11 0 1\n"
      "PT -1\n"
      "FR 0 " +
      std::to_string(count) + " 0 0 " + std::to_string(first) + " " + std::to_string(step) + "\nXQ\nEN\n";

  const zav::RunResult r = zav::run(zav::deckFromString(deck));
  if (r.status != 0) {
    std::fprintf(stderr, "the run stopped:\n%s", r.listing.c_str());
    return 1;
  }
  std::printf("%10s %14s %14s\n", "MHz", "R (ohms)", "X (ohms)");
  for (const zav::InputParametersRecord& p : r.records.input_parameters) {
    const zav::PortRow& feed = p.rows.at(0);
    std::printf("%10.3f %14.5f %14.5f\n", p.freq_mhz, feed.impedance.real(), feed.impedance.imag());
  }
  return 0;
}
