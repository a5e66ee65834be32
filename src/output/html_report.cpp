#include "output/html_report.hpp"

#include <cstdio>
#include <string_view>

#include "output/html_page.hpp"

namespace zav {

namespace {

// JSON text made safe inside a <script> element: a '<' can only stand in a
// JSON string, where \u003c means the same character, so no "</script>" or
// "<!--" of a deck name or a comment can end or bend the element.
std::string scriptSafe(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (const char c : json) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

// Replaces the one `placeholder` of `page` by `value`.
void fill(std::string& page, std::string_view placeholder, const std::string& value) {
  const std::size_t at = page.find(placeholder);
  if (at != std::string::npos) page.replace(at, placeholder.size(), value);
}

}  // namespace

bool htmlReportAvailable() { return !htmlPageTemplate().empty(); }

std::optional<std::string> htmlReport(const RunRecords& records, const RunDescription& run, double z0) {
  const std::string_view page = htmlPageTemplate();
  if (page.empty()) return std::nullopt;
  char settings[64];
  std::snprintf(settings, sizeof settings, "{\"z0_ohm\":%.17g}", z0);
  // The settings first: the document could hold the text of a placeholder.
  std::string out(page);
  fill(out, "/*ZAV:PAGE*/", settings);
  fill(out, "/*ZAV:DATA*/", scriptSafe(jsonDocument(records, run)));
  return out;
}

}  // namespace zav
