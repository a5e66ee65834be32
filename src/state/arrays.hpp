// Fixed-capacity arrays indexed as the algorithms index them: from 1.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace zav {

// Thrown when an index leaves its array. It signals a fault of the program,
// never of the deck: a bad deck is refused with its own message before any
// array is touched. The driver turns it into an error stop.
struct IndexFault : std::logic_error {
  using std::logic_error::logic_error;
};

[[noreturn]] inline void indexFault(long i, long n) {
  throw IndexFault("index " + std::to_string(i) + " outside 1.." + std::to_string(n));
}

// N usable slots numbered 1..N. Slot 0 exists, is zero and is never used by
// the algorithms; reading it is allowed so that loops written as in the
// algorithms may test a neighbour before stepping onto it.
template <class T, int N>
class Arr1 {
 public:
  static constexpr int size() { return N; }
  T& operator[](int i) {
    if (static_cast<unsigned>(i) > static_cast<unsigned>(N)) indexFault(i, N);
    return v_[static_cast<std::size_t>(i)];
  }
  const T& operator[](int i) const {
    if (static_cast<unsigned>(i) > static_cast<unsigned>(N)) indexFault(i, N);
    return v_[static_cast<std::size_t>(i)];
  }
  T* data1() { return v_.data() + 1; }  // pointer to slot 1
  const T* data1() const { return v_.data() + 1; }
  void fill(const T& x) { v_.fill(x); }

 private:
  std::array<T, static_cast<std::size_t>(N) + 1> v_{};
};

}  // namespace zav
