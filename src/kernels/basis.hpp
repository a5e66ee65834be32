// Basis functions of the wire current and the current coefficients.
//
// On segment m the current is I(s) = A + B sin(k s) + C cos(k s), s the
// distance from the segment centre in wavelengths, k = 2 pi. The basis
// function of segment i has one part on i and one on every segment joined to
// i at either end (or an image/patch part on i itself at a ground or patch
// end); it vanishes at the far ends of those neighbours, keeps the current
// continuous at each junction and shares the junction charge among the
// members in proportion to aj = 1 / (ln(1 / (pi a)) - 0.577215664).
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "state/system_observer.hpp"

namespace zav {

struct State;
struct Segj;
struct Data;

// Basis function centred on segment i into sj: bfseg(p) is the segment the
// part lies on, (bfa, bfb, bfc)(p) its coefficients for a unit amplitude.
// Order: parts reached from end 1 (ring order), from end 2, then the part
// on i itself (at nbf). endcap nonzero switches the end-cap factor on at free
// ends. A broken ring or more than 360 parts stops the run.
void tbf(State& st, Segj& sj, int i, int endcap);
void tbf(State& st, int i, int endcap);  // into st.segj
// The basis function of a slope-discontinuity source on segment i: tbf with
// end 1 taken as free and the end cap off. The connection of end 1 is the
// same afterwards, also when the walk stops the run.
void tbfEnd1Free(State& st, Segj& sj, int i);

// Coefficients (a, b, c) of the part of basis function i lying on segment
// is (i itself, or a segment the walks from i's ends reach). For is = i the
// centre part plus the last image/patch part found on i. End cap always on.
void sbf(State& st, int i, int is, double& a, double& b, double& c);
// The same without the stop: false when a walk from i's ends meets a broken
// junction (sbf's connection error).
bool sbfParts(const Data& d, int i, int is, double& a, double& b, double& c);

// The junction walk of trio or of one of its sbf calls that met a broken
// junction, and the segment the error names.
struct ConnectionFault {
  enum Where { in_trio, in_sbf } where = in_trio;
  int segment = 0;
};

// Every basis-function part lying on segment j into sj: bfseg(p) is the
// segment the basis function is centred on (the index of its amplitude),
// (bfa, bfb, bfc)(p) = sbf(bfseg(p), j). Order: members reached from end 1,
// from end 2, then j itself. A broken junction stops the run (the one line
// it writes).
void trio(const State& st, Segj& sj, int j);
void trio(State& st, int j);  // into st.segj
// trio without the stop, reading only d: false on a connection error, which
// fault then describes (trio stops with its message). Threads may call it
// side by side, each with its own sj.
bool trioParts(const Data& d, Segj& sj, int j, ConnectionFault& fault);

// Solved amplitudes to coefficients: fills crnt.ca_re .. cc_im, adds the
// slope-discontinuity sources of the last excitation (vsorc.actseg,
// actvolt), and rewrites cvec (indexed from 1; slot 0 unused) to the
// segment-centre currents followed by the Cartesian (x, y, z) surface
// current of each patch.
void cabc(State& st, std::span<std::complex<double>> cvec);

// The linear part of cabc as a map to the listed currents, term by term:
// the current of each row is the sum of value times amplitude over the
// row's terms (for a segment, the wavelength times A + C of every
// basis-function part on it: amperes). The slope-discontinuity
// sources' own currents are not in it.
std::vector<CurrentMapEntry> currentMap(State& st);

}  // namespace zav
