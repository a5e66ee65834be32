#include "output/html_report.hpp"

#include <cstdio>
#include <string_view>

#include "output/html_page.hpp"

namespace zav {

namespace {

constexpr std::string_view kData = "/*ZAV:DATA*/", kSettings = "/*ZAV:PAGE*/";

// JSON text made safe inside a <script> element on its way to `out`: a '<'
// can only stand in a JSON string, where \u003c means the same character,
// so no "</script>" or "<!--" of a deck name or a comment can end or bend
// the element.
class ScriptSafeSink : public Sink {
 public:
  explicit ScriptSafeSink(Sink& out) : out_(out) {}
  void put(std::string_view text) override {
    std::size_t from = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', from)) {
      out_.put(text.substr(from, at - from));
      out_.put("\\u003c");
      from = at + 1;
    }
    out_.put(text.substr(from));
  }

 private:
  Sink& out_;
};

// The page before and after its data, the settings filled in.
struct PageParts {
  std::string head;
  std::string_view tail;
};

PageParts partsOf(double z0) {
  const std::string_view page = htmlPageTemplate();
  const std::size_t at = page.find(kData);
  PageParts parts{std::string(page.substr(0, at)), page.substr(at + kData.size())};
  char settings[64];
  std::snprintf(settings, sizeof settings, "{\"z0_ohm\":%.17g}", z0);
  if (const std::size_t s = parts.head.find(kSettings); s != std::string::npos) {
    parts.head.replace(s, kSettings.size(), settings);
  }
  return parts;
}

}  // namespace

bool htmlReportAvailable() {
  const std::string_view page = htmlPageTemplate();
  // The settings stand before the data, which the page's script reads.
  return page.find(kSettings) < page.find(kData) && page.find(kData) != std::string_view::npos;
}

void writeHtmlReport(Sink& out, JsonDocument& doc, const RunDescription& run, double z0) {
  const PageParts parts = partsOf(z0);
  out.put(parts.head);
  ScriptSafeSink data(out);
  doc.write(data, run);
  out.put(parts.tail);
}

std::optional<std::string> htmlReport(const RunRecords& records, const RunDescription& run, double z0) {
  if (!htmlReportAvailable()) return std::nullopt;
  const PageParts parts = partsOf(z0);
  StringSink page;
  page.put(parts.head);
  ScriptSafeSink data(page);
  data.put(jsonDocument(records, run));
  page.put(parts.tail);
  return page.text();
}

}  // namespace zav
