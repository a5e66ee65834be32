// Near-field requests (NE, NH cards): the field on a grid of points.
#pragma once

#include <complex>

namespace zav {

struct State;

// Lists the electric (fpat.nf_magnetic 0) or magnetic (1) field of the
// solved structure on the grid of the stored request: rectangular x, y, z
// in metres (fpat.nf_mode 0) or spherical radius (metres), phi and theta
// (degrees) (any other nf_mode). Third coordinate outermost, first
// innermost; each runs from its first value in nf_n* steps of nf_d*. One
// heading, then one line per point with the point in metres and the
// magnitude and phase of each Cartesian component; with plot_kind 2 a plot
// record follows each line.
void nfpat(State& st);

// The plot-data record of one near-field point (plot_kind 2): the abscissa
// (the point's x, or y with plot_opt3 2, or z with plot_opt3 3, metres) and
// the components plot_opt2 selects (1, 2, 3 one of x, y, z; 4 all three), as
// magnitude and phase (plot_opt1 2) or complex values (plot_opt1 1). Writes
// nothing for other options or while no plot file is open.
void nearFieldPlotRecord(State& st, double xob, double yob, double zob, std::complex<double> ex,
                         std::complex<double> ey, std::complex<double> ez);

}  // namespace zav
