// Working storage of the card reader (parsit, readmn, readgm).
#pragma once

#include <array>
#include <string>

#include "state/arrays.hpp"

namespace zav {

inline constexpr int kCardColumns = 80;  // columns of a card image
inline constexpr int kFieldTable = 12;   // fields whose columns are kept
inline constexpr int kFieldChars = 20;   // longest numeric field
// Bytes read for one card at most. A line longer than this is cut there like
// any line longer than 80 columns (its first 80 columns are the card); the
// bytes after the cut are read as the next card. A stream that never ends a
// line (a device, a broken file) is thus read card by card and cannot hold
// the reader forever.
inline constexpr int kCardLineBytes = 1 << 20;

// Record of the card reader. Nothing here survives between two cards except
// the last card image (and the two last as written) and the last results of
// readmn and readgm.
struct Reader {
  // The card image as read (first 80 columns, blank-padded), then upper-cased.
  std::array<char, kCardColumns> rec{};
  int totcol = kCardColumns;  // columns scanned
  int line = 0;               // lines of the deck read so far: the line of the last card
  // First and last column (1-based) of fields 1..12; further fields are
  // counted in totfld but not stored.
  Arr1<int, kFieldTable> bgnfld, endfld;
  int totfld = 0;  // fields found on the card
  // Text of the field being converted, and its length.
  std::array<char, kFieldChars> buffer{};
  int length = 0;

  // The card last read as the deck holds it (its first 80 columns, not
  // upper-cased, trailing blanks dropped; its line is `line`), and the card
  // before it likewise. For the messages that name a card.
  std::string written;
  int previous_line = 0;
  std::string previous_written;

  // Results of the last readmn (4 integers, 6 reals) and readgm (2, 7).
  Arr1<int, 4> mn_intval;
  Arr1<double, 6> mn_reaval;
  Arr1<int, 2> gm_intval;
  Arr1<double, 7> gm_reaval;
};

}  // namespace zav
