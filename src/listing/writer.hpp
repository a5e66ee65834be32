// The formatted-record writer: a layout string and an item list become lines.
//
// write(sink, "(1X,I5,F10.3)", n, x) writes the items through the layout;
// writeFree(sink, items...) writes one free-form record. Items are ints,
// doubles, complex values, strings, and spans or vectors of those, which
// contribute their elements in order. Under a layout a complex value is two
// reals, real part first; in a free-form record it is written "(re,im)".
//
// An item whose type does not fit its edit item (an int under F, a real under
// I, a string under a numeric item) is a programming fault: the writer throws
// std::logic_error rather than converting, as the Fortran runtime stops on it.
#pragma once

#include <complex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listing/sink.hpp"

namespace zav {

// One item of an item list.
struct Item {
  enum class Kind { Int, Real, Complex, Text };
  Kind kind;
  int i = 0;
  double r = 0.0;        // a real, or the real part of a complex value
  std::string_view s{};  // refers to the caller's string for the call's duration
  double im = 0.0;       // the imaginary part of a complex value
};

using ItemList = std::vector<Item>;

inline void addItem(ItemList& l, int v) { l.push_back({Item::Kind::Int, v, 0.0, {}}); }
inline void addItem(ItemList& l, double v) { l.push_back({Item::Kind::Real, 0, v, {}}); }
inline void addItem(ItemList& l, std::complex<double> v) {
  l.push_back({Item::Kind::Complex, 0, v.real(), {}, v.imag()});
}
inline void addItem(ItemList& l, std::string_view v) { l.push_back({Item::Kind::Text, 0, 0.0, v}); }
inline void addItem(ItemList& l, const char* v) { addItem(l, std::string_view(v)); }
inline void addItem(ItemList& l, const std::string& v) { addItem(l, std::string_view(v)); }
template <class T>
void addItem(ItemList& l, std::span<T> v) {
  for (const auto& x : v) addItem(l, x);
}
template <class T>
void addItem(ItemList& l, const std::vector<T>& v) {
  for (const auto& x : v) addItem(l, x);
}

template <class... A>
ItemList items(const A&... a) {
  ItemList l;
  l.reserve(sizeof...(a));
  (addItem(l, a), ...);
  return l;
}

// Write a formatted record group through a layout string.
void writeItems(Sink& sink, std::string_view layout, const ItemList& list);
// Write one free-form record.
void writeFreeItems(Sink& sink, const ItemList& list);

template <class... A>
void write(Sink& sink, std::string_view layout, const A&... a) {
  writeItems(sink, layout, items(a...));
}

template <class... A>
void writeFree(Sink& sink, const A&... a) {
  writeFreeItems(sink, items(a...));
}

}  // namespace zav
