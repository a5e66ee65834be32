// Runs a deck of tests/decks/solver through zav2d and reads numbers back
// from its listing, with the table readers of support/listing_reader.hpp.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "support/listing_reader.hpp"

namespace zav::testing {

using reader::Budget;
using reader::budgets;
using reader::field;
using reader::portRow;

// A listing with the lookups of the sequence tests: card echo lines and
// slices.
struct Listing : reader::Listing {
  // Index of the echo line of control card n (DATA CARD NO. n), or the size.
  std::size_t card(int n) const {
    char head[32];
    std::snprintf(head, sizeof head, " ***** DATA CARD NO.%3d ", n);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(head, 0) == 0) return i;
    }
    return lines.size();
  }
  // The lines from..to-1.
  std::vector<std::string> slice(std::size_t from, std::size_t to) const {
    if (to > lines.size()) to = lines.size();
    if (from > to) from = to;
    return {lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(to)};
  }
};

class SolverDeck : public reader::DeckFixture {
 protected:
  Listing runDeck(const std::string& name) {
    Listing l;
    static_cast<reader::Listing&>(l) = DeckFixture::runDeck("tests/decks/solver/" + name);
    return l;
  }
};

// A row of the current or charge table, "(1X,2I5,3F9.4,F9.5,1X,1P,3E12.4,0P,F9.3)":
// the columns of the current table, the value a current or a charge density.
struct SegmentRow {
  int seg = 0, tag = 0;
  double x = 0, y = 0, z = 0, len = 0;
  std::complex<double> value;
  double mag = 0, phase = 0;
};
inline SegmentRow segmentRow(const std::string& line) {
  const reader::CurrentRow c = reader::currentRow(line);
  return {c.seg, c.tag, c.x, c.y, c.z, c.len, c.i, c.mag, c.phase};
}

// The rows of the table whose heading contains title, at or after from:
// the lines after the heading (skip lines) up to the first empty line.
inline std::vector<std::string> tableRows(const Listing& l, const std::string& title, std::size_t skip,
                                          std::size_t from = 0) {
  const auto at = l.find(title, from);
  if (at.empty()) return {};
  std::vector<std::string> rows;
  for (std::size_t i = at[0] + skip; i < l.lines.size() && !l.lines[i].empty(); ++i) {
    rows.push_back(l.lines[i]);
  }
  return rows;
}

inline std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

}  // namespace zav::testing
