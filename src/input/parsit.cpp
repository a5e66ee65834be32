// The card parser behind readmn and readgm.
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "input/cards.hpp"
#include "listing/stop.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Stops the run on the card being read.
template <class... A>
[[noreturn]] void cardError(State& st, std::string_view layout, const A&... a) {
  stopOnCard(st.listing(), std::string_view(st.reader.rec.data(), kCardColumns), layout, a...);
}

// An optionally signed decimal integer, after a single trailing point has
// been dropped ("12." is 12). Values outside the 32-bit range are invalid
// rather than wrapped.
bool convertInteger(const char* text, int n, int& value) {
  if (n > kFieldChars) return false;
  for (int k = 0; k < n; ++k) {
    if (text[k] == '.' && k != n - 1) return false;
  }
  if (n > 0 && text[n - 1] == '.') --n;
  int k = 0;
  bool negative = false;
  if (k < n && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  if (k == n) return false;  // nothing, a lone point or a lone sign
  std::int64_t v = 0;
  for (; k < n; ++k) {
    if (!isDigit(text[k])) return false;
    v = v * 10 + (text[k] - '0');
    if (v > std::int64_t{2147483648}) return false;
  }
  if (negative) v = -v;
  if (v > std::int64_t{2147483647}) return false;
  value = static_cast<int>(v);
  return true;
}

// An optionally signed decimal number with a point and an optional exponent
// (E, an optionally signed integer). A missing point is inserted before the
// E or at the end first ("1E3" is 1.E3, "12" is 12.). The exponent letter D
// and repeat counts are not accepted. A value too large for a double (1E999)
// is an invalid number at its position: it would otherwise enter the
// solution as infinity. A value too small for one (1E-999) reads as zero.
bool convertReal(const char* text, int n, double& value) {
  if (n > kFieldChars) return false;
  std::array<char, kFieldChars + 1> t{};
  int m = 0;
  bool hasPoint = false;
  for (int k = 0; k < n; ++k) hasPoint = hasPoint || text[k] == '.';
  bool inserted = hasPoint;
  for (int k = 0; k < n; ++k) {
    if (!inserted && text[k] == 'E') {
      t[m++] = '.';
      inserted = true;
    }
    t[m++] = text[k];
  }
  if (!inserted) t[m++] = '.';

  // Syntax: [sign] digits* . digits* [E [sign] digits+], one digit at least
  // in the mantissa.
  int k = 0;
  bool negative = false;
  if (t[k] == '+' || t[k] == '-') negative = t[k++] == '-';
  const int mantissa = k;
  int intDigits = 0, leadZeros = 0, fracDigits = 0;
  bool nonzeroSeen = false;
  int fracLeadZeros = 0;
  for (; k < m && isDigit(t[k]); ++k) {
    ++intDigits;
    if (t[k] != '0') nonzeroSeen = true;
    if (!nonzeroSeen) ++leadZeros;
  }
  if (k >= m || t[k] != '.') return false;
  ++k;
  for (; k < m && isDigit(t[k]); ++k) {
    ++fracDigits;
    if (t[k] != '0') nonzeroSeen = true;
    if (!nonzeroSeen) ++fracLeadZeros;
  }
  if (intDigits + fracDigits == 0) return false;
  long exponent = 0;
  if (k < m) {
    if (t[k] != 'E') return false;
    ++k;
    bool expNegative = false;
    if (k < m && (t[k] == '+' || t[k] == '-')) expNegative = t[k++] == '-';
    if (k == m) return false;
    for (; k < m; ++k) {
      if (!isDigit(t[k])) return false;
      if (exponent < 100000) exponent = exponent * 10 + (t[k] - '0');
    }
    if (expNegative) exponent = -exponent;
  }

  double v = 0.0;
  auto r = std::from_chars(t.data() + mantissa, t.data() + m, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Decimal position of the leading digit: above zero the value overflowed.
    const long lead = intDigits - leadZeros > 0 ? exponent + (intDigits - leadZeros) : exponent - fracLeadZeros;
    if (lead > 0) return false;
    v = 0.0;
  } else if (r.ec != std::errc() || r.ptr != t.data() + m) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace

void upcase(const char* in, char* out, int length) {
  for (int k = 0; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(in[k]);
    out[k] = static_cast<char>(c >= 96 ? c - 32 : c);
  }
}

void parsit(State& st, std::istream& unit, int nint, int nreal, std::string& mnemonic, std::span<int> intval,
            std::span<double> reaval, int& ieof) {
  Reader& rd = st.reader;
  for (int k = 0; k < nint; ++k) intval[static_cast<std::size_t>(k)] = 0;
  for (int k = 0; k < nreal; ++k) reaval[static_cast<std::size_t>(k)] = 0.0;

  // 1. One record. At the end of the deck nothing is read and every value
  //    stays zero (the callers substitute their end mnemonic).
  if (!readDeckCard(st, unit, rd.rec)) {
    ieof = -1;
    mnemonic = "  ";
    return;
  }
  ieof = 0;
  // 2. Upper-case the 80 columns; 3. the mnemonic is columns 1-2.
  upcase(rd.rec.data(), rd.rec.data(), kCardColumns);
  mnemonic.assign(rd.rec.data(), 2);

  // 4. Field limits cleared.
  rd.totcol = kCardColumns;
  rd.bgnfld.fill(0);
  rd.endfld.fill(0);
  rd.totfld = 0;

  // 5. Scan columns 3..80. Blanks and commas separate; "!" ends the card.
  bool open = false;
  for (int col = 3; col <= rd.totcol; ++col) {
    const char c = rd.rec[static_cast<std::size_t>(col - 1)];
    if (c == ' ' || c == ',' || c == '!') {
      open = false;
      if (c == '!') break;
      continue;
    }
    if (!open) {
      open = true;
      ++rd.totfld;
      if (rd.totfld <= kFieldTable) rd.bgnfld[rd.totfld] = col;
    }
    if (rd.totfld <= kFieldTable) rd.endfld[rd.totfld] = col;
  }

  // 6. GF and WG cards start from the default NGF file name.
  const bool ngfCard = mnemonic == "GF" || mnemonic == "WG";
  if (ngfCard) st.ngfnam.ngfname = std::string("NGF2D.ZAV") + std::string(71, ' ');

  // 7. No fields: all values zero.
  if (rd.totfld == 0) return;

  // 8. Too many fields, whatever they contain.
  if (rd.totfld > nint + nreal) {
    cardError(st, "(//,' ***** CARD ERROR - TOO MANY FIELDS IN RECORD')");
  }

  // Copies field i into buffer (at most 20 characters); the full length is
  // kept in `length`, so that a longer field is refused by the conversions.
  auto field = [&rd](int i) {
    const int first = rd.bgnfld[i], last = rd.endfld[i];
    rd.length = last - first + 1;
    const int n = rd.length < kFieldChars ? rd.length : kFieldChars;
    for (int k = 0; k < n; ++k) {
      rd.buffer[static_cast<std::size_t>(k)] = rd.rec[static_cast<std::size_t>(first - 1 + k)];
    }
  };

  // 9. Integer fields.
  const int nints = rd.totfld < nint ? rd.totfld : nint;
  for (int i = 1; i <= nints; ++i) {
    field(i);
    const char first = rd.rec[static_cast<std::size_t>(rd.bgnfld[i] - 1)];
    if (ngfCard && first != '0' && first != '1') {
      // The NGF file name: it ends the conversion of the card.
      std::string name(rd.rec.data() + rd.bgnfld[i] - 1, static_cast<std::size_t>(rd.length));
      name.resize(kCardColumns, ' ');
      st.ngfnam.ngfname = name;
      return;
    }
    int v = 0;
    if (!convertInteger(rd.buffer.data(), rd.length, v)) {
      cardError(st, "(//,' ***** CARD ERROR - INVALID NUMBER AT INTEGER',               ' POSITION ',I1)", i);
    }
    intval[static_cast<std::size_t>(i - 1)] = v;
  }

  // 10. Real fields.
  for (int i = nint + 1; i <= rd.totfld; ++i) {
    field(i);
    double v = 0.0;
    if (!convertReal(rd.buffer.data(), rd.length, v)) {
      cardError(st, "(//,' ***** CARD ERROR - INVALID NUMBER AT REAL',                  ' POSITION ',I1)", i - nint);
    }
    reaval[static_cast<std::size_t>(i - nint - 1)] = v;
  }
}

}  // namespace zav
