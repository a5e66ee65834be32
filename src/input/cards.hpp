// The card reader: every card of the deck is read through one parser.
#pragma once

#include <string>

namespace zav {

struct State;

// A geometry card: mnemonic, two integers, seven reals.
struct GeometryCard {
  std::string mnemonic;
  int i1 = 0, i2 = 0;
  double f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, f6 = 0, f7 = 0;
};

// A program-control card: mnemonic, four integers, six reals.
struct ControlCard {
  std::string mnemonic;
  int i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, f6 = 0;
};

// Next geometry card; "GE" at the end of the deck.
GeometryCard readgm(State& st);
// Next control card; "EN" at the end of the deck.
ControlCard readmn(State& st);

}  // namespace zav
