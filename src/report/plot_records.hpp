// The plot-data file "PLTDAT.ZAV": one free-form record of numbers after
// each listed line of the result the plot request (record `plot`) chooses.
// Each writer below belongs to one kind of listed line and is called right
// after that line; each writes nothing unless the request is for its kind
// (plot_kind and the option that selects it) and the file is open.
// Units as listed: metres, degrees, amperes, volts or amperes per metre, dB.
#pragma once

#include <complex>

namespace zav {

struct State;
struct Plot;
class Sink;

// Opens the plot-data destination (st.io.open_plot: by default "PLTDAT.ZAV"
// in the working directory, created or replaced), unless
// it is already open (then it stays open and keeps its records). Stops the
// run when the file cannot be created.
void openPlotFile(State& st);

// The plot request and the open plot file (null while none is open) that
// the record writers below write to.
struct PlotFile {
  const Plot& request;
  Sink* file;
};
PlotFile plotFile(State& st);

// A segment line of the geometry listing (plot_kind 1): centre x, y, z,
// length, ALPHA, BETA, radius, the two connection codes around the segment
// number i, as listed.
void segmentPlotRecord(const PlotFile& pf, double x, double y, double z, double len, double alpha, double beta,
                       double rad, int c1, int i, int c2);

// A segment current line (plot_kind 1): the current curi (plot_opt1 1), or
// its magnitude and phase in degrees (plot_opt1 2).
void currentPlotRecord(const PlotFile& pf, std::complex<double> curi, double cmag, double ph);

// A surface patch line (plot_kind 1): the x, y or z component of the surface
// current (plot_opt2 1, 2, 3), or all three (plot_opt2 4).
void patchPlotRecord(const PlotFile& pf, std::complex<double> ex, std::complex<double> ey, std::complex<double> ez);

// A near-field point line (plot_kind 2): the abscissa (the point's x, or y
// with plot_opt3 2, or z with plot_opt3 3, metres) and the components
// plot_opt2 selects (1, 2, 3 one of x, y, z; 4 all three), as magnitude and
// phase (plot_opt1 2) or complex values (plot_opt1 1).
void nearFieldPlotRecord(const PlotFile& pf, double xob, double yob, double zob, std::complex<double> ex,
                         std::complex<double> ey, std::complex<double> ez);

// A radiation-pattern line, its field record (plot_kind 3): the abscissa
// (theta with plot_opt1 1, phi with plot_opt1 2, no record otherwise) and
// the listed magnitude and phase of E-theta (plot_opt2 1) or E-phi
// (plot_opt2 2).
void patternFieldPlotRecord(const PlotFile& pf, double theta, double phi, double ethMag, double ethPhase, double ephMag,
                            double ephPhase);

// A radiation-pattern line, its gain record (plot_kind 3), written after the
// field record: the abscissa as above and the first listed gain column
// (plot_opt3 1), the second (2) or the total gain (3), dB.
void patternGainPlotRecord(const PlotFile& pf, double theta, double phi, double g1, double g2, double gtot);

}  // namespace zav
