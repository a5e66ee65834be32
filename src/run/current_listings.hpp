// The listings of one excitation before its solution: what was excited and
// the networks.
#pragma once

#include <array>
#include <string_view>

namespace zav {

struct State;

// Excitation heading and line of EX types 1 to 4, and the arguments
// a[1..6] of etmns (a[0] unused): a plane wave's angles in radians and its
// axial ratio; a current source's position in wavelengths, its orientation in
// radians and its moment divided by the square of the wavelength. Voltage
// sources (types 0 and 5) write nothing and leave a as it is.
void excitationListing(State& st, std::array<double, 7>& a);

// The network data table, NT networks and transmission lines in at most two
// passes, each under its heading. A line of length 0 or less gets the distance
// between the centres of its two port segments (metres), kept from then on.
void networkListing(State& st);

}  // namespace zav
