// The card reader: every card of the deck is read through one parser.
#pragma once

#include <array>
#include <istream>
#include <span>
#include <string>

#include "state/reader.hpp"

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

// Reads the next card of `unit` into rec.reader.rec and parses it: the
// mnemonic (columns 1-2), nint integers and nreal reals (fields not on the
// card are 0). ieof is -1 at the end of the deck (no card read, values zero),
// 0 otherwise. A malformed card writes its two-line message to the listing
// and stops the run with the stop text "CARD ERROR".
void parsit(State& st, std::istream& unit, int nint, int nreal, std::string& mnemonic, std::span<int> intval,
            std::span<double> reaval, int& ieof);

// Copies length characters of in to out, every code of 96 or more (taken as
// unsigned) made 32 smaller: lower-case letters become capitals.
void upcase(const char* in, char* out, int length);

// Reads one line of `unit` as a card image: its first 80 columns, blank-padded
// (a line ends at LF, CR LF or a lone CR; columns beyond 80 are skipped
// without being held). At most kCardLineBytes bytes are read:
// the rest of a longer line is left for the next call. Returns false at the
// end of the stream.
bool readCardImage(std::istream& unit, std::array<char, kCardColumns>& rec);

// readCardImage for the deck's cards: counts the line and keeps the card as
// written (Reader::line, Reader::written) for the messages that name it.
bool readDeckCard(State& st, std::istream& unit, std::array<char, kCardColumns>& rec);

// Skips a UTF-8 byte-order mark at the current position of `unit` (the start
// of a deck written by an editor that marks its files); anything else is
// left unread.
void skipByteOrderMark(std::istream& unit);

}  // namespace zav
