// Reads the solution tables of a run listing back as numbers: the antenna
// input parameters, the network connection points, the currents, the power
// budget and the admittance-asymmetry report. Each table is located by its
// heading; its rows are read by columns, since neighbouring E fields of the
// listing run together ("9.12877E-03-5.13003E-03").
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace zav::testing::reader {

struct Listing {
  int status = -1;
  std::vector<std::string> lines;  // without their CR LF

  // Indices of the lines containing text, in order, within [from, to).
  std::vector<std::size_t> find(const std::string& text, std::size_t from = 0,
                                std::size_t to = std::string::npos) const {
    std::vector<std::size_t> at;
    for (std::size_t i = from; i < lines.size() && i < to; ++i) {
      if (lines[i].find(text) != std::string::npos) at.push_back(i);
    }
    return at;
  }
};

// Runs zav2d on a deck file of the source tree, listing into the test's own
// temporary directory.
class DeckFixture : public ZavProcess {
 protected:
  Listing runDeck(const std::string& relativePath) {
    return runDeckAt(std::string(ZAV_SOURCE_DIR) + "/" + relativePath);
  }
  // A deck the test writes itself, run from the temporary directory.
  Listing runWrittenDeck(const std::string& deck) {
    writeFile(path("written.deck"), deck);
    return runDeckAt(path("written.deck").string());
  }

 private:
  Listing runDeckAt(const std::string& deckPath) {
    const auto r = run({deckPath, "out.lst"}, "");
    Listing l;
    l.status = r.status;
    l.lines = crlfLines(readFile(path("out.lst")));
    return l;
  }
};

// Every number written on a line, in order: signs, points and exponents
// included; numbers run together ("9.12877E-03-5.13003E-03") and numbers
// glued to text or punctuation ("1R", "(1.0,2.0)") are read apart.
inline std::vector<double> numbersOn(const std::string& line) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::vector<double> out;
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p < end) {
    const bool signed_ = (*p == '-' || *p == '+') && p + 1 < end && digit(p[1]);
    if (!signed_ && !digit(*p)) {
      ++p;
      continue;
    }
    if (*p == '+') ++p;  // from_chars takes a minus sign only
    double v = 0.0;
    p = std::from_chars(p, end, v).ptr;
    out.push_back(v);
  }
  return out;
}

// The number in columns from .. from+width-1 (0-based) of a line.
inline double field(const std::string& line, std::size_t from, std::size_t width) {
  EXPECT_GE(line.size(), from + width) << "short line: " << line;
  if (line.size() < from + width) return std::nan("");
  try {
    return std::stod(line.substr(from, width));
  } catch (...) {
    ADD_FAILURE() << "no number in columns " << from << ".." << from + width - 1 << ": " << line;
    return std::nan("");
  }
}

// One unit of the last digit printed for x by an E edit with `digits`
// significant digits (1P,E12.5 prints 6, 1P,E12.4 prints 5).
inline double printedUnit(double x, int digits) {
  if (x == 0.0) return 0.0;
  return std::pow(10.0, std::floor(std::log10(std::abs(x))) - (digits - 1));
}

// a and b agree to the printed precision: they differ by at most one unit
// of the last printed digit of the larger one (both are rounded).
inline ::testing::AssertionResult samePrinted(double a, double b, int digits) {
  const double unit = printedUnit(std::max(std::abs(a), std::abs(b)), digits);
  if (std::abs(a - b) <= 1.001 * unit) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by " << std::abs(a - b)
                                       << ", more than one printed unit " << unit;
}
// Complex values: both parts to one unit of the last digit printed for the
// larger part of either value, so that a part that is only rounding noise
// beside the other (1.0E+00 and 4.9E-10) does not count.
inline ::testing::AssertionResult samePrinted(std::complex<double> a, std::complex<double> b, int digits) {
  const double big = std::max({std::abs(a.real()), std::abs(a.imag()), std::abs(b.real()), std::abs(b.imag())});
  const double unit = printedUnit(big, digits);
  if (std::abs(a.real() - b.real()) <= 1.001 * unit && std::abs(a.imag() - b.imag()) <= 1.001 * unit) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << a << " and " << b << " differ by more than one printed unit " << unit;
}

// The rows of every table whose heading contains `title`: the lines from
// heading + skip up to the next empty line, one vector per occurrence.
inline std::vector<std::vector<std::string>> tables(const Listing& l, const std::string& title, std::size_t skip) {
  std::vector<std::vector<std::string>> out;
  for (std::size_t h : l.find(title)) {
    std::vector<std::string> rows;
    for (std::size_t i = h + skip; i < l.lines.size() && !l.lines[i].empty(); ++i) {
      rows.push_back(l.lines[i]);
    }
    out.push_back(rows);
  }
  return out;
}

// A row "(2(1X,I5),1P,9E12.5)" of the input-parameter and connection-point
// tables: tag, segment, V, I, Z, Y, P.
struct PortRow {
  int tag = 0, seg = 0;
  std::complex<double> v, i, z, y;
  double p = 0.0;
};
inline PortRow portRow(const std::string& line) {
  PortRow r;
  r.tag = static_cast<int>(field(line, 1, 5));
  r.seg = static_cast<int>(field(line, 7, 5));
  auto e = [&](std::size_t k) { return field(line, 12 + 12 * k, 12); };
  r.v = {e(0), e(1)};
  r.i = {e(2), e(3)};
  r.z = {e(4), e(5)};
  r.y = {e(6), e(7)};
  r.p = e(8);
  return r;
}
inline std::vector<std::vector<PortRow>> portTables(const Listing& l, const std::string& title) {
  std::vector<std::vector<PortRow>> out;
  for (const auto& t : tables(l, title, 4)) {
    std::vector<PortRow> rows;
    for (const auto& s : t) rows.push_back(portRow(s));
    out.push_back(rows);
  }
  return out;
}
// One table per execution: the antenna input parameters.
inline std::vector<std::vector<PortRow>> inputTables(const Listing& l) {
  return portTables(l, "- - - ANTENNA INPUT PARAMETERS - - -");
}
inline std::vector<std::vector<PortRow>> connectionTables(const Listing& l) {
  return portTables(l, "- - - STRUCTURE EXCITATION DATA AT NETWORK CONNECTION POINTS - - -");
}

// A row "(1X,2I5,3F9.4,F9.5,1X,1P,3E12.4,0P,F9.3)" of the current table.
struct CurrentRow {
  int seg = 0, tag = 0;
  double x = 0, y = 0, z = 0, len = 0;  // wavelengths
  std::complex<double> i;               // amperes
  double mag = 0, phase = 0;
};
inline CurrentRow currentRow(const std::string& line) {
  CurrentRow r;
  r.seg = static_cast<int>(field(line, 1, 5));
  r.tag = static_cast<int>(field(line, 6, 5));
  r.x = field(line, 11, 9);
  r.y = field(line, 20, 9);
  r.z = field(line, 29, 9);
  r.len = field(line, 38, 9);
  r.i = {field(line, 48, 12), field(line, 60, 12)};
  r.mag = field(line, 72, 12);
  r.phase = field(line, 84, 9);
  return r;
}
inline std::vector<std::vector<CurrentRow>> currentTables(const Listing& l) {
  std::vector<std::vector<CurrentRow>> out;
  for (const auto& t : tables(l, "- - - CURRENTS AND LOCATION - - -", 7)) {
    std::vector<CurrentRow> rows;
    for (const auto& s : t) rows.push_back(currentRow(s));
    out.push_back(rows);
  }
  return out;
}

// The power budget: input, radiated, structure loss, network loss (watts)
// and efficiency (percent).
struct Budget {
  double in = 0, rad = 0, loss = 0, net = 0, eff = 0;
  std::size_t at = 0;  // line of the heading
};
inline std::vector<Budget> budgets(const Listing& l) {
  std::vector<Budget> out;
  for (std::size_t h : l.find("- - - POWER BUDGET - - -")) {
    if (h + 6 >= l.lines.size()) {
      ADD_FAILURE() << "power budget cut short";
      break;
    }
    Budget b;
    b.at = h;
    b.in = field(l.lines[h + 2], 58, 11);
    b.rad = field(l.lines[h + 3], 58, 11);
    b.loss = field(l.lines[h + 4], 58, 11);
    b.net = field(l.lines[h + 5], 58, 11);
    b.eff = field(l.lines[h + 6], 58, 7);
    out.push_back(b);
  }
  return out;
}

// The admittance-asymmetry report: the largest relative asymmetry, its pair
// of segments, and the rms relative asymmetry.
struct Asymmetry {
  double largest = 0;
  int segP = 0, segQ = 0;
  double rms = 0;
};
inline std::vector<Asymmetry> asymmetries(const Listing& l) {
  std::vector<Asymmetry> out;
  for (std::size_t h : l.find("MAXIMUM RELATIVE ASYMMETRY OF THE DRIVING POINT")) {
    if (h + 1 >= l.lines.size()) {
      ADD_FAILURE() << "asymmetry report cut short";
      break;
    }
    Asymmetry a;
    a.largest = field(l.lines[h], 71, 10);
    a.segP = static_cast<int>(field(l.lines[h], 94, 5));
    a.segQ = static_cast<int>(field(l.lines[h], 103, 5));
    a.rms = field(l.lines[h + 1], 28, 10);
    out.push_back(a);
  }
  return out;
}

// The average power gains of the pattern listings, in order.
inline std::vector<double> averageGains(const Listing& l) {
  std::vector<double> out;
  for (std::size_t h : l.find("AVERAGE POWER GAIN=")) out.push_back(field(l.lines[h], 22, 12));
  return out;
}

// A near-field point "(2X,3(2X,F9.4),1X,3(3X,1P,E11.4,2X,0P,F7.2))": the
// point in metres and three components as magnitude and phase (degrees).
struct FieldRow {
  double x = 0, y = 0, z = 0;
  double mag[3] = {0, 0, 0}, phase[3] = {0, 0, 0};
};
// The points of every near-field table of the kind ("ELECTRIC" or
// "MAGNETIC"), one vector per table.
inline std::vector<std::vector<FieldRow>> nearFieldTables(const Listing& l, const std::string& kind) {
  std::vector<std::vector<FieldRow>> out;
  for (const auto& t : tables(l, "- - - NEAR " + kind + " FIELDS - - -", 5)) {
    std::vector<FieldRow> rows;
    for (const auto& s : t) {
      FieldRow r;
      r.x = field(s, 4, 9);
      r.y = field(s, 15, 9);
      r.z = field(s, 26, 9);
      for (std::size_t k = 0; k < 3; ++k) {
        r.mag[k] = field(s, 39 + 23 * k, 11);
        r.phase[k] = field(s, 52 + 23 * k, 7);
      }
      rows.push_back(r);
    }
    out.push_back(rows);
  }
  return out;
}

// A pattern line "(1X,F7.2,F9.2,3X,3F8.2,F11.5,F9.2,2X,A6,2(1P,E15.5,0P,F9.2))":
// the direction, the three gains (dB) and E-theta, E-phi as magnitude and
// phase.
struct PatternRow {
  double theta = 0, phi = 0;
  double gain[3] = {0, 0, 0};
  double ethMag = 0, ethPhase = 0, ephMag = 0, ephPhase = 0;
};
// The lines of every pattern table, one vector per table.
inline std::vector<std::vector<PatternRow>> patternTables(const Listing& l) {
  std::vector<std::vector<PatternRow>> out;
  for (std::size_t h : l.find("- - - RADIATION PATTERNS - - -")) {
    std::size_t i = h + 1;
    while (i < l.lines.size() && l.lines[i].rfind(" DEGREES  DEGREES", 0) != 0) ++i;
    std::vector<PatternRow> rows;
    for (++i; i < l.lines.size() && !l.lines[i].empty(); ++i) {
      const std::string& s = l.lines[i];
      PatternRow r;
      r.theta = field(s, 1, 7);
      r.phi = field(s, 8, 9);
      for (std::size_t k = 0; k < 3; ++k) r.gain[k] = field(s, 20 + 8 * k, 8);
      r.ethMag = field(s, 72, 15);
      r.ethPhase = field(s, 87, 9);
      r.ephMag = field(s, 96, 15);
      r.ephPhase = field(s, 111, 9);
      rows.push_back(r);
    }
    out.push_back(rows);
  }
  return out;
}

}  // namespace zav::testing::reader
