// The listings of one excitation: what was excited, the networks, the
// currents (or the receiving-pattern lines), the charge densities, the
// surface patch currents and the power budget.
#pragma once

#include <array>
#include <string_view>

namespace zav {

struct State;

// Polarization name of a plane wave of EX type 1, 2, 3 ("LINEAR", "RIGHT",
// "LEFT", six characters); blank for the other types.
std::string_view polarizationName(int type);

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

// The currents of the solved vector as PT selects them (all, none, selected
// segments, or receiving-pattern lines that store the magnitude of direction
// inc for the normalized receiving pattern), and the ohmic loss in the loads,
// pwr_loss of fpat, summed over every segment.
void currentListing(State& st);

// The charge densities of the segments PQ selects (none with PQ -1).
void chargeListing(State& st);

// The surface current of every patch, along its tangents and in x, y, z.
void patchCurrentListing(State& st);

// Input, radiated, structure-loss and network-loss power and the efficiency
// of a voltage-source excitation (EX types 0 and 5); nothing for the others.
void powerBudget(State& st);

}  // namespace zav
