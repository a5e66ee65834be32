// The HTML report through the library: the run's JSON document is inside
// the page whole, and nothing in it (a deck name with "</script>") can end
// its script element early. The page in a browser is tested by web/test.
#include <gtest/gtest.h>

#include <string>

#include "zav/zav.hpp"

namespace zav {
namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(HtmlReport, HoldsTheDocumentAndNoDeckNameEndsItsScript) {
  if (!htmlReportAvailable()) GTEST_SKIP() << "this build has no HTML page (no web/node_modules)";
  const RunResult r = run(deckFromString("CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGE 0\nEX 0 1 5 0 1\nXQ\nEN\n"));
  ASSERT_EQ(r.status, 0);
  const std::optional<std::string> page = htmlReport(r.records, "a</script><script>alert(1)</script>.deck", 75.0);
  ASSERT_TRUE(page.has_value());
  // The three script elements of the page (settings, data, code) and no more.
  EXPECT_EQ(count(*page, "</script>"), 3u);
  EXPECT_EQ(count(*page, "<script"), 3u);
  EXPECT_NE(page->find("\"a\\u003c/script>\\u003cscript>alert(1)\\u003c/script>.deck\""), std::string::npos);
  EXPECT_NE(page->find("{\"z0_ohm\":75}"), std::string::npos);
  EXPECT_NE(page->find("\"impedance_ohm\""), std::string::npos);
  EXPECT_EQ(page->find("/*ZAV:DATA*/"), std::string::npos);
}

}  // namespace
}  // namespace zav
