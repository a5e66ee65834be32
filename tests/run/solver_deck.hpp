// Runs a deck of tests/decks/solver through zav2d and reads numbers back
// from its listing.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace zav::testing {

struct Listing {
  int status = -1;
  std::vector<std::string> lines;

  // Indices of the lines containing text, in order.
  std::vector<std::size_t> find(const std::string& text, std::size_t from = 0,
                                std::size_t to = std::string::npos) const {
    std::vector<std::size_t> at;
    for (std::size_t i = from; i < lines.size() && i < to; ++i) {
      if (lines[i].find(text) != std::string::npos) at.push_back(i);
    }
    return at;
  }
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

class SolverDeck : public ZavProcess {
 protected:
  Listing runDeck(const std::string& name) {
    const auto r =
        run({std::string(ZAV_SOURCE_DIR) + "/tests/decks/solver/" + name, "out.lst"}, "");
    Listing l;
    l.status = r.status;
    l.lines = crlfLines(readFile(path("out.lst")));
    return l;
  }
};

// The real number in columns from..from+width-1 of a listing line.
inline double num(const std::string& line, std::size_t from, std::size_t width) {
  EXPECT_GE(line.size(), from + width) << line;
  if (line.size() < from + width) return 0.0;
  return std::stod(line.substr(from, width));
}

// A row of an input-parameter table, "(2(1X,I5),1P,9E12.5)": the segment
// and V, I, Z, Y (complex), P.
struct InputRow {
  int seg = 0;
  std::complex<double> v, i, z, y;
  double p = 0.0;
};
inline InputRow inputRow(const std::string& line) {
  InputRow r;
  r.seg = static_cast<int>(num(line, 6, 6));
  auto f = [&](int k) { return num(line, 12 + 12 * static_cast<std::size_t>(k), 12); };
  r.v = {f(0), f(1)};
  r.i = {f(2), f(3)};
  r.z = {f(4), f(5)};
  r.y = {f(6), f(7)};
  r.p = f(8);
  return r;
}

// A row of the current or charge table, "(1X,2I5,3F9.4,F9.5,1X,1P,3E12.4,0P,F9.3)".
struct SegmentRow {
  int seg = 0, tag = 0;
  double x = 0, y = 0, z = 0, len = 0;
  std::complex<double> value;
  double mag = 0, phase = 0;
};
inline SegmentRow segmentRow(const std::string& line) {
  SegmentRow r;
  r.seg = static_cast<int>(num(line, 1, 5));
  r.tag = static_cast<int>(num(line, 6, 5));
  r.x = num(line, 11, 9);
  r.y = num(line, 20, 9);
  r.z = num(line, 29, 9);
  r.len = num(line, 38, 9);
  r.value = {num(line, 48, 12), num(line, 60, 12)};
  r.mag = num(line, 72, 12);
  r.phase = num(line, 84, 9);
  return r;
}

// The rows of the table whose heading contains title, at or after from:
// the lines after the heading (skip lines) up to the first empty line.
inline std::vector<std::string> tableRows(const Listing& l, const std::string& title,
                                          std::size_t skip, std::size_t from = 0) {
  const auto at = l.find(title, from);
  if (at.empty()) return {};
  std::vector<std::string> rows;
  for (std::size_t i = at[0] + skip; i < l.lines.size() && !l.lines[i].empty(); ++i) {
    rows.push_back(l.lines[i]);
  }
  return rows;
}

// Values of the power budget at or after line from: input, radiated,
// structure loss, network loss, efficiency.
struct Budget {
  double in = 0, rad = 0, loss = 0, net = 0, eff = 0;
  std::size_t at = 0;  // line of the heading
};
inline std::vector<Budget> budgets(const Listing& l) {
  std::vector<Budget> out;
  for (std::size_t h : l.find("- - - POWER BUDGET - - -")) {
    Budget b;
    b.at = h;
    b.in = num(l.lines[h + 2], 58, 11);
    b.rad = num(l.lines[h + 3], 58, 11);
    b.loss = num(l.lines[h + 4], 58, 11);
    b.net = num(l.lines[h + 5], 58, 11);
    b.eff = num(l.lines[h + 6], 58, 7);
    out.push_back(b);
  }
  return out;
}

inline std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

}  // namespace zav::testing
