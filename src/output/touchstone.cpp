/*
 * Turns the records of one sweep into the text of a Touchstone file. With one source at each
 * frequency, onePort works straight from the listed impedance; as soon as one record has several,
 * nPort takes the admittance matrices, and scattering turns each into S through solveSquare. Both
 * gather their solutions in a map keyed by frequency, which gives the order of the lines. nPort
 * also checks that the ports stay the same, since one header describes them for the whole file.
 */
#include "output/touchstone.hpp"

#include <cmath>
#include <cstddef>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "output/text_fields.hpp"

namespace zav {

namespace {

// A square complex matrix of order n, by rows.
struct Square {
  int n = 0;
  std::vector<cx> v;
  // Indices count from 0: in a matrix of order 3, element (1, 2) is v[5]. There is no range check,
  // so v must hold n * n values.
  cx& operator()(int i, int j) { return v[static_cast<std::size_t>(i * n + j)]; }
  cx operator()(int i, int j) const { return v[static_cast<std::size_t>(i * n + j)]; }
};

// X with A X = B, by elimination with partial pivoting; false when A is
// singular.
bool solveSquare(Square a, Square b, Square& x) {
  // a and b are copies, so the elimination may overwrite them while the caller's matrices stay as
  // they were.
  const int n = a.n;
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r) {
      if (std::abs(a(r, c)) > std::abs(a(p, c))) p = r;
    }
    // The pivot is the largest entry left in the column, so an exact zero here means that the
    // whole rest of the column is zero. A nearly singular matrix still passes.
    if (a(p, c) == cx(0.0, 0.0)) return false;
    for (int k = 0; k < n; ++k) {
      std::swap(a(c, k), a(p, k));
      std::swap(b(c, k), b(p, k));
    }
    for (int r = c + 1; r < n; ++r) {
      // The factor is taken before the row changes, because the first step of the next loop (k =
      // c) overwrites a(r, c).
      const cx f = a(r, c) / a(c, c);
      for (int k = c; k < n; ++k) a(r, k) -= f * a(c, k);
      for (int k = 0; k < n; ++k) b(r, k) -= f * b(c, k);
    }
  }
  // Gives x its order and size; the values are then replaced from the last row upward, so that row
  // c finds the rows below it already solved.
  x = b;
  for (int c = n - 1; c >= 0; --c) {
    for (int k = 0; k < n; ++k) {
      cx s = b(c, k);
      for (int j = c + 1; j < n; ++j) s -= a(c, j) * x(j, k);
      x(c, k) = s / a(c, c);
    }
  }
  return true;
}

// S = (U + z0 Y)^-1 (U - z0 Y); false when U + z0 Y is singular.
bool scattering(const PortAdmittanceRecord& r, double z0, Square& s) {
  const int n = static_cast<int>(r.ports.size());
  // y must hold n * n values by rows for the n ports. For a single port with z0 = 50 and y = 0.01
  // this gives (1 - 0.5) / (1 + 0.5) = 0.333, the same as (100 - 50) / (100 + 50) from the
  // impedance.
  Square plus{n, std::vector<cx>(r.y.size())}, minus{n, std::vector<cx>(r.y.size())};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const cx zy = z0 * r.y[static_cast<std::size_t>(i * n + j)];
      const double unit = i == j ? 1.0 : 0.0;
      plus(i, j) = unit + zy;
      minus(i, j) = unit - zy;
    }
  }
  return solveSquare(plus, minus, s);
}

std::string pair(cx z) { return " " + exactText(z.real()) + " " + exactText(z.imag()); }

std::string header(const std::string& what, const std::string& deck, const std::string& comment) {
  return "! zav2d " ZAV_VERSION " - " + what + "\n! deck: " + deck + "\n" +
         (comment.empty() ? std::string() : "! " + comment + "\n");
}

std::string optionLine(double z0) { return "# MHZ S RI R " + exactText(z0) + "\n"; }

std::string onePort(const RunRecords& records, double z0, const std::string& deck, const std::string& comment) {
  // The last solution of each frequency (a deck may solve one twice), in
  // increasing frequency as the format requires.
  std::map<double, cx> s11;
  for (const InputParametersRecord& r : records.input_parameters) {
    const cx z = r.rows.front().impedance;
    s11[r.freq_mhz] = (z - z0) / (z + z0);
  }
  std::string text = header("reflection coefficient at the voltage source", deck, comment) + optionLine(z0);
  for (const auto& [f, s] : s11) text += exactText(f) + pair(s) + "\n";
  return text;
}

// The order counts too: the same sources listed in another order would give the rows and columns
// of S another meaning.
bool samePorts(const std::vector<PortId>& a, const std::vector<PortId>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k].tag != b[k].tag || a[k].seg != b[k].seg || a[k].slope_source != b[k].slope_source) return false;
  }
  return true;
}

std::string nPort(const RunRecords& records, double z0, const std::string& deck, const std::string& comment,
                  std::string& error) {
  std::map<double, const PortAdmittanceRecord*> last;
  // The map points into `records`, which must outlive it; a later record of the same frequency
  // replaces the pointer.
  for (const PortAdmittanceRecord& r : records.port_admittances) last[r.freq_mhz] = &r;
  for (const InputParametersRecord& r : records.input_parameters) {
    if (last.count(r.freq_mhz) == 0) {
      error = "--touchstone: the run has " + std::to_string(r.rows.size()) + " sources at " + exactText(r.freq_mhz) +
              " MHz but one source elsewhere; the file needs the same sources throughout";
      return {};
    }
  }
  // `last` cannot be empty here: touchstoneFile has made sure of at least one input-parameter
  // record, and the loop above found the frequency of each in the map.
  const std::vector<PortId>& ports = last.begin()->second->ports;
  std::set<int> segments;
  for (const PortId& p : ports) {
    if (!segments.insert(p.seg).second) {
      error = "--touchstone: two voltage sources on segment " + std::to_string(p.seg) +
              " are one port; give each port its own segment";
      return {};
    }
  }
  const int n = static_cast<int>(ports.size());
  std::string text = header("S parameters of the " + std::to_string(n) + " voltage sources as ports", deck, comment);
  for (int k = 0; k < n; ++k) {
    const PortId& p = ports[static_cast<std::size_t>(k)];
    text += "! port " + std::to_string(k + 1) + ": tag " + std::to_string(p.tag) + ", segment " +
            std::to_string(p.seg) + (p.slope_source ? " (slope source)" : "") + "\n";
  }
  text += optionLine(z0);
  for (const auto& [f, r] : last) {
    if (!samePorts(r->ports, ports)) {
      error = "--touchstone: the voltage sources at " + exactText(f) + " MHz differ from those at " +
              exactText(last.begin()->first) + " MHz; the file needs the same sources throughout";
      return {};
    }
    Square s;
    if (!scattering(*r, z0, s)) {
      error = "--touchstone: the admittances of the sources at " + exactText(f) + " MHz give no S matrix";
      return {};
    }
    text += exactText(f);
    if (n == 2) {
      text += pair(s(0, 0)) + pair(s(1, 0)) + pair(s(0, 1)) + pair(s(1, 1)) + "\n";
      continue;
    }
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        // Breaks a long matrix row after four values: with 6 ports a row takes a line of four
        // pairs and a line of two.
        if (j > 0 && j % 4 == 0) text += "\n";
        text += pair(s(i, j));
      }
      text += "\n";
    }
  }
  return text;
}

}  // namespace

std::string touchstoneFile(const RunRecords& records, double z0, const std::string& deck, const std::string& comment,
                           std::string& error) {
  if (records.input_parameters.empty()) {
    error = "--touchstone needs a voltage source (EX type 0 or 5) and a solution; the run has none";
    return {};
  }
  bool several = false;
  for (const InputParametersRecord& r : records.input_parameters) several = several || r.rows.size() > 1;
  return several ? nPort(records, z0, deck, comment, error) : onePort(records, z0, deck, comment);
}

}  // namespace zav
