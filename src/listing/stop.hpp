// The one way a run ends early: the message goes to the listing, then a
// RunStop unwinds to the driver, which flushes the listing and exits with 1.
#pragma once

#include <string>
#include <string_view>

#include "listing/writer.hpp"

namespace zav {

struct RunStop {
  int status = 1;
  std::string stopText;  // written as "STOP <text>" on the error stream when not empty
};

template <class... A>
[[noreturn]] void stopWith(Sink& listing, std::string_view layout, const A&... a) {
  write(listing, layout, a...);
  throw RunStop{};
}

}  // namespace zav
