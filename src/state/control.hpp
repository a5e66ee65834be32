// Run-driver state and the requests stored by the control cards.
#pragma once

namespace zav {

struct Control {};

struct Fpat {};

struct Save {};

struct Csave {};

// Record `plot`: the plot-data request (PL card; the geometry end card's
// plot option sets plot_kind and plot_opt1 to 1).
struct Plot {
  int plot_kind = 0;  // 0 nothing, 1 currents (and GE segment records), 2 near fields, 3 pattern
  int plot_opt1 = 0;
  int plot_opt2 = 0;
  int plot_opt3 = 0;
};

struct Yparm {};

}  // namespace zav
