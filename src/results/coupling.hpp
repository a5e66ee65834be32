// couple: the maximum coupling between every pair of the segments chosen on
// CP cards, from a series of runs that excite those segments one after the
// other.
//
// Each run drives one chosen segment with a single applied-field voltage
// source V. Its current I_j and the currents I_l on the other chosen segments
// give the short-circuit admittances y_jj = I_j / V and y_lj = I_l / V. Once
// every chosen segment has been excited, each pair is treated as a two-port
// with y11, y22 and y12 (the mean of the two measured mutual admittances),
// and the maximum available power gain under a simultaneous conjugate match
// is listed in dB with the load impedance at the second segment and the
// input impedance at the first that realise it.
#pragma once

#include <complex>
#include <span>

namespace zav {

struct State;

// cur: the solved current vector, cur(i) (cur[0] unused) times wlam being
// the current in amperes at the centre of segment i; wlam: the wavelength in
// metres. Records the admittances of this run when it excites the next
// chosen segment, and hands the isolation table (CouplingRecord) to the
// reports after the last one. A pair
// whose coupling factor is outside 0..1 gets an error line and the table
// goes on. A chosen segment beyond the last segment stops the run.
void couple(State& st, std::span<const std::complex<double>> cur, double wlam);

}  // namespace zav
