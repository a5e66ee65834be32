/*
 * Turns an error stop into advice for the user: placeOnCard copies the last card read into the
 * stop, and cardHint picks a hint by the text of the stop's message. The geometry and control
 * hints judge the card by its name, the tag hint counts segments of the structure, and the tab
 * check is the fallback. The state is only read; the stop alone is changed. Messages are matched
 * literally, so rewording one where it is raised can lose its hint.
 */
#include "run/card_hints.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>
#include <vector>

#include "listing/stop.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// Each name must have two letters: nearNames reads both without checking the length.
constexpr std::array<std::string_view, 13> kGeometryCards = {"GA", "GC", "GE", "GF", "GH", "GM", "GR",
                                                             "GS", "GW", "GX", "SC", "SM", "SP"};
// The names controlCard accepts. A card added there belongs here too, or geometryHint cannot tell
// that it came before the GE card.
constexpr std::array<std::string_view, 20> kControlCards = {"CP", "EK", "EN", "EX", "FR", "GD", "GN", "KH", "LD", "NE",
                                                            "NH", "NT", "NX", "PL", "PQ", "PT", "RP", "TL", "WG", "XQ"};

// substr stops at the end of s, so a message shorter than the prefix simply compares unequal.
bool starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

template <std::size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

template <std::size_t N>
std::string listOf(const std::array<std::string_view, N>& names) {
  std::string out;
  for (const std::string_view n : names) {
    if (!out.empty()) out += ' ';
    out += n;
  }
  return out;
}

// The card's name as the reader takes it: columns 1-2, upper-cased.
std::string nameOf(const std::string& card) {
  std::string m = card.substr(0, 2);
  // A card of one character, or none, is padded with blanks, so nearNames can index both letters.
  m.resize(2, ' ');
  for (char& c : m) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return m;
}

// The fields of a card after its name, separated by blanks or commas.
std::vector<std::string> fieldsOf(const std::string& card) {
  std::vector<std::string> f;
  std::string cur;
  // An exclamation mark ends the fields. A run of separators counts as one, since an empty cur is
  // not stored.
  for (std::size_t k = 2; k < card.size() && card[k] != '!'; ++k) {
    const char c = card[k];
    if (c == ' ' || c == ',') {
      if (!cur.empty()) f.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) f.push_back(cur);
  return f;
}

// Names of `names` that differ from `name` in one letter (EZ: EK EN EX).
template <std::size_t N>
std::string nearNames(const std::string& name, const std::array<std::string_view, N>& names) {
  std::string out;
  for (const std::string_view n : names) {
    // True when exactly one position agrees. Swapped letters agree in neither, so GW is not
    // suggested for WG; an identical name agrees in both and is left out too.
    if ((n[0] == name[0]) != (n[1] == name[1])) out += (out.empty() ? "" : " or ") + std::string(n);
  }
  return out;
}

std::string blankCard(std::string_view as) {
  return "the card is a blank line, which reads as " + std::string(as) + " with every field 0; remove it";
}

std::string notA(const std::string& name, std::string_view kind, const std::string& list, const std::string& near) {
  std::string h = "'" + printable(name) + "' is not a " + std::string(kind) + " card";
  if (!near.empty()) h += " (did you mean " + near + "?)";
  return h + "; the " + std::string(kind) + " cards are " + list;
}

// A GW card with no radius (the field left out, or 0) asks for a GC card
// right after it.
bool wireWithoutRadius(const std::string& card) {
  if (nameOf(card) != "GW") return false;
  const std::vector<std::string> f = fieldsOf(card);
  // The size test comes first and guards f[8]. A field made only of signs, zeros and points is
  // zero: 0.000 counts as no radius, while 0.001 holds a 1 and is a radius.
  return f.size() < 9 || f[8].find_first_not_of("+-0.") == std::string::npos;
}

std::string geometryHint(const Reader& rd) {
  const std::string name = nameOf(rd.written);
  if (rd.written.empty()) return blankCard("a geometry card");
  // Tested before the card's own name, because after such a GW card even a valid geometry card can
  // be the one that stops the run.
  if (wireWithoutRadius(rd.previous_written) && name != "GC") {
    return "the GW card of line " + std::to_string(rd.previous_line) +
           " has no radius (0), which asks for a GC card (a tapered wire) right after it: give the radius as its "
           "ninth field";
  }
  if (isOneOf(name, kControlCards)) {
    return name + " is a control card: the geometry section must end with a GE card before it";
  }
  return notA(name, "geometry", listOf(kGeometryCards), nearNames(name, kGeometryCards));
}

std::string controlHint(const Reader& rd) {
  if (rd.written.empty()) return blankCard("a control card");
  const std::string name = nameOf(rd.written);
  return notA(name, "control", listOf(kControlCards), nearNames(name, kControlCards));
}

// The tag named by "NO SEGMENT HAS AN ITAG OF t", when it exists: then the
// position within it was wrong or left out.
std::string tagHint(const State& st, const std::string& message) {
  // The tag is what follows the last blank: "OF 7" gives "7". Text that from_chars cannot read as
  // an integer yields no hint.
  const std::string_view number = std::string_view(message).substr(message.find_last_of(' ') + 1);
  int tag = 0;
  if (std::from_chars(number.data(), number.data() + number.size(), tag).ec != std::errc()) return {};
  int count = 0, first = 0, last = 0;
  for (int i = 1; i <= st.data.nseg; ++i) {
    if (st.data.itag[i] != tag) continue;
    if (++count == 1) first = i;
    last = i;
  }
  // An unknown tag returns empty, which lets cardHint go on to the tab check.
  if (count == 0) return {};
  return "tag " + std::to_string(tag) + " has " + std::to_string(count) + " segments (" + std::to_string(first) +
         " to " + std::to_string(last) + "): the segment position on the card must be 1 to " + std::to_string(count) +
         " (a field left out shifts the others)";
}

std::string tabHint(const std::string& card) {
  const std::size_t tab = card.find('\t');
  if (tab == std::string::npos) return {};
  return "the card holds a tab (column " + std::to_string(tab + 1) +
         "): fields are separated by blanks or commas, and a tab is neither; replace it by a blank";
}

}  // namespace

std::string printable(std::string_view card) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : card) {
    // Unsigned, so that bytes above 127 do not turn negative and index outside kHex. Byte 27 is
    // written \x1B: 27 >> 4 is 1 and 27 & 15 is 11, the digit B.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 32 && u < 127) || c == '\t') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

void placeOnCard(const State& st, RunStop& stop) {
  if (stop.card_line != 0 || st.reader.line == 0) return;
  stop.card_line = st.reader.line;
  stop.card = st.reader.written;
  stop.hint = cardHint(st, stop.message);
}

std::string cardHint(const State& st, const std::string& message) {
  const Reader& rd = st.reader;
  if (message == "INCORRECT LABEL FOR A COMMENT CARD") {
    if (rd.written.empty()) return blankCard("a comment card");
    return "the comment cards (CM) end with a CE card: put a CE card before this card";
  }
  if (starts(message, "GEOMETRY DATA CARD ERROR")) return geometryHint(rd);
  if (message == "FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION") return controlHint(rd);
  if (starts(message, "NO SEGMENT HAS AN ITAG OF")) {
    std::string h = tagHint(st, message);
    if (!h.empty()) return h;
  }
  return tabHint(rd.written);
}

}  // namespace zav
