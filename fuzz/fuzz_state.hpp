// A State for one fuzz input: the input is the deck, the listing and the
// other text streams go to sinks that keep nothing, and no file is created
// (the plot-data stream is open from the start, so a PL card opens none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>

#include "listing/sink.hpp"
#include "state/state.hpp"

namespace zav::fuzz {

// The listing so far is not kept; its size is, and the last line, so that a
// target can check how an error stop ended the listing. A run that writes
// more than kMaxListing bytes is dropped like one that passes a work bound.
class CountingSink : public Sink {
 public:
  static constexpr std::size_t kMaxListing = std::size_t{4} << 20;

  void put(std::string_view text) override {
    bytes_ += text.size();
    if (bytes_ > kMaxListing) throw LimitReached{};
    // Lines end with CR LF; a put may hold several line ends, or none.
    for (;;) {
      const std::size_t e = text.find("\r\n");
      if (e == std::string_view::npos) break;
      line_.append(text.substr(0, e));
      if (line_.find_first_not_of(' ') != std::string::npos) last_ = line_;
      line_.clear();
      text.remove_prefix(e + 2);
    }
    line_.append(text);
  }
  // The last line with more than blanks ended so far, or the open line when
  // it has more than blanks.
  std::string lastLine() const { return line_.find_first_not_of(' ') == std::string::npos ? last_ : line_; }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
  std::string line_, last_;
};

class NullSink : public Sink {
 public:
  void put(std::string_view) override {}
};

// Points the streams of a State at one input: the input is the deck, the
// listing goes to a CountingSink, the other streams to sinks that keep
// nothing. Returns the listing sink.
inline CountingSink* attachInput(State& st, const std::uint8_t* data, std::size_t size,
                                 std::unique_ptr<CountingSink> listing) {
  st.io.deck = std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size));
  CountingSink* l = listing.get();
  st.io.listing = std::move(listing);
  st.io.console = std::make_unique<NullSink>();
  st.io.errors = std::make_unique<NullSink>();
  st.io.plot = std::make_unique<NullSink>();
  return l;
}

// A fresh State for one input, built in storage kept for the whole fuzzing
// process: a State is some megabytes, and allocating it afresh for every
// input (with the sanitizer's bookkeeping) costs more than most runs.
class FreshState {
 public:
  FreshState() : st(new (storage()) State()) {}
  ~FreshState() { st->~State(); }
  FreshState(const FreshState&) = delete;
  FreshState& operator=(const FreshState&) = delete;
  State* const st;

 private:
  static void* storage() {
    static void* p = ::operator new (sizeof(State), std::align_val_t{alignof(State)});
    return p;
  }
};

}  // namespace zav::fuzz
