#include "listing/edits.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zav {

namespace {

// Longest fixed-point text of a double: 309 integer digits, the point and up
// to 99 + 99 decimals (d and the scale factor are bounded by the parser).
constexpr int kBuf = 640;

void pad(std::string& out, int n, char c = ' ') {
  if (n > 0) out.append(static_cast<std::size_t>(n), c);
}

void stars(std::string& out, int w) { pad(out, w, '*'); }

// Right-justifies `body` (with an optional leading minus) in w columns; w = 0
// is a field of the body's own width.
void place(std::string& out, bool minus, std::string_view body, int w) {
  int len = static_cast<int>(body.size()) + (minus ? 1 : 0);
  if (w == 0) w = len;
  if (len > w) {
    stars(out, w);
    return;
  }
  pad(out, w - len);
  if (minus) out.push_back('-');
  out.append(body);
}

// Infinity and NaN under F and E, as the Fortran runtime writes them:
// "Infinity" when the field has room for it (and its sign), else "Inf";
// "NaN"; asterisks in fields narrower than three (four for -Inf).
void infNan(std::string& out, double v, int w) {
  if (w == 0) w = std::signbit(v) && !std::isnan(v) ? 4 : 3;  // F0.d: "Inf", "-Inf", "NaN"
  if (w < 3) {
    stars(out, w);
    return;
  }
  if (std::isnan(v)) {
    pad(out, w - 3);
    out.append("NaN");
    return;
  }
  bool minus = std::signbit(v);
  if (minus && w == 3) {
    stars(out, w);
    return;
  }
  int mark = minus ? 8 : 7;
  std::string_view word = w > mark ? "Infinity" : "Inf";
  int len = static_cast<int>(word.size()) + (minus ? 1 : 0);
  pad(out, w - len);
  if (minus) out.push_back('-');
  out.append(word);
}

// Digits of |v| in scientific form with `sig` significant digits:
// digits[0..sig) and the exponent x with |v| ~ d.ddd * 10^x.
int sciDigits(double a, int sig, char* digits) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, sig - 1);
  const char* p = buf;
  int n = 0;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int x = 0;
  ++p;
  if (*p == '+') ++p;  // from_chars takes a minus sign only
  std::from_chars(p, r.ptr, x);
  return x;
}

}  // namespace

void editInt(std::string& out, int v, int w) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  int len = static_cast<int>(r.ptr - buf);
  if (w == 0) w = len;
  if (len > w) {
    stars(out, w);
    return;
  }
  pad(out, w - len);
  out.append(buf, static_cast<std::size_t>(len));
}

void editFixed(std::string& out, double v, int w, int d, int k) {
  if (!std::isfinite(v)) {
    infNan(out, v, w);
    return;
  }
  bool minus = std::signbit(v);
  double a = std::fabs(v);
  char buf[kBuf];
  // The value times 10^k rounded to d decimals is the value rounded to d + k
  // decimals with the point moved k places; exact for k >= -d.
  int prec = d + k;
  if (prec < 0) {
    // Not reached by any layout of the system: scale by multiplication.
    a *= std::pow(10.0, k);
    prec = d;
    k = 0;
  }
  auto r = std::to_chars(buf, buf + kBuf, a, std::chars_format::fixed, prec);
  // Split into the digit string and the number of integer digits.
  char digits[kBuf];
  int n = 0, intDigits = -1;
  for (const char* p = buf; p < r.ptr; ++p) {
    if (*p == '.') {
      intDigits = n;
    } else {
      digits[n++] = *p;
    }
  }
  if (intDigits < 0) intDigits = n;
  intDigits += k;  // move the point (prec - k = d decimals remain)
  char body[kBuf + 8];
  int b = 0;
  if (intDigits <= 0) {
    body[b++] = '0';
    body[b++] = '.';
    for (int i = 0; i < -intDigits; ++i) body[b++] = '0';
    std::memcpy(body + b, digits, static_cast<std::size_t>(n));
    b += n;
  } else {
    int z = 0;  // leading zeros of the integer part, keeping one digit
    while (z + 1 < intDigits && digits[z] == '0') ++z;
    std::memcpy(body + b, digits + z, static_cast<std::size_t>(intDigits - z));
    b += intDigits - z;
    body[b++] = '.';
    std::memcpy(body + b, digits + intDigits, static_cast<std::size_t>(n - intDigits));
    b += n - intDigits;
  }
  // A lone zero before the point is dropped when the field has no room for
  // it, unless no digit would be left (F2.0 of -0.1 is asterisks, not "-.").
  std::string_view shown(body, static_cast<std::size_t>(b));
  int len = b + (minus ? 1 : 0);
  if (len > w && d > 0 && body[0] == '0' && body[1] == '.') shown.remove_prefix(1);
  place(out, minus, shown, w);
}

void editExp(std::string& out, double v, int w, int d, int k) {
  if (!std::isfinite(v)) {
    infNan(out, v, w);
    return;
  }
  // Significant digits: d + k under k <= 0 (the mantissa is 0.00ddd with
  // -k zeros), d + 1 under k > 0 (k digits before the point).
  int sig = k <= 0 ? d + k : d + 1;
  if (sig <= 0 || k > d + 1) {
    stars(out, w);
    return;
  }
  bool minus = std::signbit(v);
  double a = std::fabs(v);
  char digits[128];
  int ex = 0;
  if (a == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(sig));
  } else {
    ex = sciDigits(a, sig, digits) + 1 - k;
  }
  char body[160];
  int n = 0;
  if (k <= 0) {
    body[n++] = '0';
    body[n++] = '.';
    for (int i = 0; i < -k; ++i) body[n++] = '0';
    std::memcpy(body + n, digits, static_cast<std::size_t>(sig));
    n += sig;
  } else {
    std::memcpy(body + n, digits, static_cast<std::size_t>(k));
    n += k;
    body[n++] = '.';
    std::memcpy(body + n, digits + k, static_cast<std::size_t>(sig - k));
    n += sig - k;
  }
  int mag = std::abs(ex);
  if (mag > 999) {
    stars(out, w);
    return;
  }
  if (mag <= 99) {
    body[n++] = 'E';
    body[n++] = ex < 0 ? '-' : '+';
  } else {
    body[n++] = ex < 0 ? '-' : '+';
    body[n++] = static_cast<char>('0' + mag / 100);
  }
  body[n++] = static_cast<char>('0' + mag / 10 % 10);
  body[n++] = static_cast<char>('0' + mag % 10);
  std::string_view shown(body, static_cast<std::size_t>(n));
  int len = n + (minus ? 1 : 0);
  if (len > w && k <= 0) shown.remove_prefix(1);  // drop the zero before the point
  place(out, minus, shown, w);
}

void editChars(std::string& out, std::string_view s, int w) {
  if (w == 0) {
    out.append(s);
    return;
  }
  int len = static_cast<int>(s.size());
  if (len >= w) {
    out.append(s.substr(0, static_cast<std::size_t>(w)));
  } else {
    pad(out, w - len);
    out.append(s);
  }
}

void freeInt(std::string& out, int v) { editInt(out, v, 11); }

void freeReal(std::string& out, double v) {
  if (!std::isfinite(v)) {
    infNan(out, v, 25);
    return;
  }
  bool minus = std::signbit(v);
  double a = std::fabs(v);
  char digits[32];
  int x = 0;
  if (a == 0.0) {
    std::memset(digits, '0', 17);
  } else {
    x = sciDigits(a, 17, digits);
  }
  char body[40];
  int n = 0;
  if (a == 0.0 || (x >= -1 && x <= 16)) {
    // Fixed point: 17 significant digits, in 20 columns and 5 blanks.
    if (x < 0) {
      body[n++] = '0';
      body[n++] = '.';
      std::memcpy(body + n, digits, 17);
      n += 17;
    } else {
      std::memcpy(body + n, digits, static_cast<std::size_t>(x + 1));
      n += x + 1;
      body[n++] = '.';
      std::memcpy(body + n, digits + x + 1, static_cast<std::size_t>(16 - x));
      n += 16 - x;
    }
    place(out, minus, std::string_view(body, static_cast<std::size_t>(n)), 20);
    pad(out, 5);
    return;
  }
  body[n++] = digits[0];
  body[n++] = '.';
  std::memcpy(body + n, digits + 1, 16);
  n += 16;
  body[n++] = 'E';
  body[n++] = x < 0 ? '-' : '+';
  int mag = std::abs(x);
  body[n++] = static_cast<char>('0' + mag / 100);
  body[n++] = static_cast<char>('0' + mag / 10 % 10);
  body[n++] = static_cast<char>('0' + mag % 10);
  place(out, minus, std::string_view(body, static_cast<std::size_t>(n)), 25);
}

}  // namespace zav
