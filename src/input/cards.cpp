// The two entry points of the card reader and the card-image reader.
#include "input/cards.hpp"

#include <stdexcept>
#include <streambuf>
#include <string_view>
#include <utility>

#include "state/state.hpp"

namespace zav {

bool readCardImage(std::istream& unit, std::array<char, kCardColumns>& rec) {
  std::streambuf* sb = unit.rdbuf();
  if (sb == nullptr) return false;
  rec.fill(' ');
  using Traits = std::streambuf::traits_type;
  const auto next = [sb](char ch) { return Traits::eq_int_type(sb->sgetc(), Traits::to_int_type(ch)); };
  int n = 0;  // characters of the line seen so far, counted up to 80
  bool any = false;
  bool ended = false;
  for (int bytes = 0; bytes < kCardLineBytes && !ended; ++bytes) {
    const Traits::int_type c = sb->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      if (!any) {
        unit.setstate(std::ios::eofbit);
        return false;
      }
      break;  // a last line without its line end
    }
    any = true;
    const char ch = Traits::to_char_type(c);
    // A line ends at LF, at CR LF, or at a lone CR (a deck saved with the
    // line ends of old desktop systems).
    ended = ch == '\n' || ch == '\r';
    if (ch == '\r' && next('\n')) sb->sbumpc();
    if (ended) break;
    if (n < kCardColumns) rec[static_cast<std::size_t>(n++)] = ch;
  }
  // A line cut at the byte bound right before its end: the end belongs to
  // this card, not to an empty card after it.
  if (!ended) {
    if (next('\r')) {
      sb->sbumpc();
      if (next('\n')) sb->sbumpc();
    } else if (next('\n')) {
      sb->sbumpc();
    }
  }
  return true;
}

bool readDeckCard(State& st, std::istream& unit, std::array<char, kCardColumns>& rec) {
  if (!readCardImage(unit, rec)) return false;
  Reader& rd = st.reader;
  rd.previous_line = rd.line;
  rd.previous_written = std::move(rd.written);
  ++rd.line;
  const std::string_view card(rec.data(), rec.size());
  const std::size_t end = card.find_last_not_of(' ');
  rd.written.assign(card.substr(0, end == std::string_view::npos ? 0 : end + 1));
  return true;
}

void skipByteOrderMark(std::istream& unit) {
  std::streambuf* sb = unit.rdbuf();
  if (sb == nullptr) return;
  using Traits = std::streambuf::traits_type;
  static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
  int taken = 0;
  while (taken < 3 && Traits::eq_int_type(sb->sgetc(), Traits::to_int_type(static_cast<char>(kMark[taken])))) {
    sb->sbumpc();
    ++taken;
  }
  // Not a whole mark: the bytes taken go back (a stream buffer keeps at
  // least the bytes of its current buffer for this).
  if (taken < 3) {
    while (taken-- > 0) sb->sungetc();
  }
}

// At the end of the deck both entry points return their end mnemonic with
// every value zero. Parsing the previous card image again would hand its
// fields to the substituted card: the tag of a last GW card, say, would
// become the ground flag of the geometry end.
namespace {
std::istream& deck(State& st) {
  if (!st.io.deck) throw std::logic_error("card read without an open deck");
  return *st.io.deck;
}

// Parses the next card into the reader's value arrays and copies them into
// the card's fields, named in order by `ints` and `reals`; `endMnemonic` at
// the end of the deck. One piece for both kinds of card: they differ only in
// their field counts and names.
template <class Card, int NI, int NR, std::size_t NIF, std::size_t NRF>
Card readCard(State& st, Arr1<int, NI>& intval, Arr1<double, NR>& reaval, const char* endMnemonic,
              int Card::*const (&ints)[NIF], double Card::*const (&reals)[NRF]) {
  static_assert(NIF == NI && NRF == NR, "one named field per parsed value");
  Card c;
  int ieof = 0;
  parsit(st, deck(st), NI, NR, c.mnemonic, std::span<int>(intval.data1(), NI), std::span<double>(reaval.data1(), NR),
         ieof);
  if (ieof < 0) c.mnemonic = endMnemonic;
  for (int k = 0; k < NI; ++k) c.*ints[k] = intval[k + 1];
  for (int k = 0; k < NR; ++k) c.*reals[k] = reaval[k + 1];
  return c;
}
}  // namespace

ControlCard readmn(State& st) {
  using C = ControlCard;
  static constexpr int C::*kInts[] = {&C::i1, &C::i2, &C::i3, &C::i4};
  static constexpr double C::*kReals[] = {&C::f1, &C::f2, &C::f3, &C::f4, &C::f5, &C::f6};
  return readCard<C>(st, st.reader.mn_intval, st.reader.mn_reaval, "EN", kInts, kReals);
}

GeometryCard readgm(State& st) {
  using C = GeometryCard;
  static constexpr int C::*kInts[] = {&C::i1, &C::i2};
  static constexpr double C::*kReals[] = {&C::f1, &C::f2, &C::f3, &C::f4, &C::f5, &C::f6, &C::f7};
  return readCard<C>(st, st.reader.gm_intval, st.reader.gm_reaval, "GE", kInts, kReals);
}

}  // namespace zav
