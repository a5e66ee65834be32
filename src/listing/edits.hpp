// The data edits of the record writer, each appending one field to a line.
//
// Rounding is done on the exact binary value, ties to even (std::to_chars),
// which is what the reference Fortran runtime does in its default rounding mode.
#pragma once

#include <string>
#include <string_view>

namespace zav {

// Iw: right-justified decimal, w asterisks when it does not fit; I0 takes the
// digits' own width.
void editInt(std::string& out, int v, int w);
// Fw.d under scale factor k (the value times ten to the power k); F0.d takes
// the digits' own width.
void editFixed(std::string& out, double v, int w, int d, int k);
// Ew.d under scale factor k.
void editExp(std::string& out, double v, int w, int d, int k);
// A (w = 0: the string at its own length) or Aw.
void editChars(std::string& out, std::string_view s, int w);

// The free-form fields: an integer in 11 columns, a real in 25 columns with
// 17 significant digits.
void freeInt(std::string& out, int v);
void freeReal(std::string& out, double v);

}  // namespace zav
