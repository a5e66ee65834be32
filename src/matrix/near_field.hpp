// Near electric and magnetic fields of the solved structure at a point.
//
// The fields are summed over every wire segment from its current
// coefficients A, B, C (record crnt, as cabc leaves them): E = sum of
// fa A + fb B + fc C from efld, H the same from hsfld. Points are in
// wavelengths; with the currents scaled as the solution leaves them the
// results are volts per metre and amperes per metre. Ground, when present,
// is the one of the matrix fill (record gnd); the kernel distance rfar and
// the extended-kernel switch extk are those the last fill left in
// st.work.dataj.
#pragma once

#include <complex>

namespace zav {

class Diagnostics;
struct KernelWork;
struct State;

// Observation radius at (xob, yob, zob): the radius of the first segment
// that contains the point (axially within 0.5001 of its length from the
// centre, radially within the square root of 0.9 of its radius), else 0.
double nearObservationRadius(const State& st, double xob, double yob, double zob);

// The fields below read st only; the kernels work in w and write their
// diagnostic lines to diag, so that points may be evaluated side by side,
// each thread with a workspace of its own (whose rfar and extk are those of
// the last fill).

// Total electric field at (xob, yob, zob).
void nefld(const State& st, KernelWork& w, Diagnostics& diag, double xob, double yob, double zob,
           std::complex<double>& ex, std::complex<double>& ey, std::complex<double>& ez);

// Total magnetic field at (xob, yob, zob): from hsfld of each segment, or
// over the Sommerfeld ground as the curl of the electric field
// (nhfldCurl).
void nhfld(const State& st, KernelWork& w, Diagnostics& diag, double xob, double yob, double zob,
           std::complex<double>& hx, std::complex<double>& hy, std::complex<double>& hz);

// Magnetic field as j / (2 pi eta) times the curl of nefld, by central
// differences over +-0.001 wavelengths along x, y and z: the Sommerfeld path
// of nhfld, callable over any ground.
void nhfldCurl(const State& st, KernelWork& w, Diagnostics& diag, double xob, double yob, double zob,
               std::complex<double>& hx, std::complex<double>& hy, std::complex<double>& hz);

}  // namespace zav
