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
  std::string report;    // written as "zav2d: <report>" on the error stream when not empty
};

template <class... A>
[[noreturn]] void stopWith(Sink& listing, std::string_view layout, const A&... a) {
  write(listing, layout, a...);
  throw RunStop{};
}

// As stopWith, with `report` for the error stream as well: a stop about a
// file, which the user must see even when the listing is not looked at.
template <class... A>
[[noreturn]] void stopReporting(Sink& listing, std::string report, std::string_view layout, const A&... a) {
  write(listing, layout, a...);
  throw RunStop{1, {}, std::move(report)};
}

}  // namespace zav
