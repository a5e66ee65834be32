// The Touchstone (version 1.1) file of a frequency sweep (--touchstone FILE,
// --z0 OHMS), one line (or group of lines) per frequency in increasing
// order, S parameters as real and imaginary parts for the reference
// impedance Z0:
//   one voltage source: S11 = (Z - Z0) / (Z + Z0) of the input impedance the
//     run listed (a .s1p file);
//   N sources: S = (U + Z0 Y)^-1 (U - Z0 Y) of the sources' short-circuit
//     admittance matrix Y (PortAdmittanceRecord), the ports in the order of
//     the input-parameter table (a .sNp file). Two ports are written on one
//     line as S11 S21 S12 S22; more, matrix row by matrix row, at most four
//     values to a line.
#pragma once

#include <string>

#include "state/results.hpp"

namespace zav {

// The file's text from the input parameters and port admittances of one
// sweep (`records` holds those alone), or an empty text with `error` set
// when they give no network of voltage sources: no voltage source, a plane
// wave, sources that differ between frequencies, or two sources on one
// segment. `comment`, when not empty, is written in the header as comment
// lines, "! " before each (which sweep the file holds; that the run was
// incomplete).
std::string touchstoneFile(const RunRecords& records, double z0, const std::string& deck, const std::string& comment,
                           std::string& error);

}  // namespace zav
