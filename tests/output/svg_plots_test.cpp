// The --plot pictures: each is well-formed XML (read by expat), with a
// title, axis labels, a legend and the expected curves and points.
#include <expat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace zav {
namespace {

using testing::readFile;
using Plots = testing::ZavProcess;

// What a parse of an SVG picture found.
struct Picture {
  bool wellFormed = false;
  std::string error;
  std::map<std::string, int> elements;   // element name -> count
  std::map<std::string, int> classes;    // class attribute -> count
  std::vector<std::size_t> curvePoints;  // points of each polyline of class "curve"
  std::vector<std::string> texts;        // character data of the text elements
};

Picture parse(const std::string& svg) {
  Picture p;
  struct Context {
    Picture* p;
    bool inText = false;
  } ctx{&p};
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &ctx);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attrs) {
        auto* c = static_cast<Context*>(data);
        ++c->p->elements[name];
        c->inText = std::string(name) == "text";
        if (c->inText) c->p->texts.emplace_back();
        std::string cls, points;
        for (int i = 0; attrs[i] != nullptr; i += 2) {
          if (std::string(attrs[i]) == "class") cls = attrs[i + 1];
          if (std::string(attrs[i]) == "points") points = attrs[i + 1];
        }
        if (!cls.empty()) ++c->p->classes[cls];
        if (cls == "curve") {
          std::istringstream in(points);
          std::string pair;
          std::size_t n = 0;
          while (in >> pair) ++n;
          c->p->curvePoints.push_back(n);
        }
      },
      [](void* data, const XML_Char*) { static_cast<Context*>(data)->inText = false; });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
    auto* c = static_cast<Context*>(data);
    if (c->inText) c->p->texts.back().append(s, static_cast<std::size_t>(len));
  });
  p.wellFormed = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
  if (!p.wellFormed) p.error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return p;
}

bool hasText(const Picture& p, const std::string& t) {
  for (const std::string& s : p.texts) {
    if (s.find(t) != std::string::npos) return true;
  }
  return false;
}

TEST_F(Plots, SweepGivesStructureImpedanceAndSwrPictures) {
  const auto r = run(
      {"--plot", "pics", "--z0=75", std::string(ZAV_SOURCE_DIR) + "/tests/decks/results/sweep.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path("pics"))) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"impedance.svg", "structure.svg", "swr.svg"}));

  const Picture z = parse(readFile(path("pics/impedance.svg")));
  ASSERT_TRUE(z.wellFormed) << z.error;
  EXPECT_EQ(z.elements.at("title"), 3);                        // the picture's and one per curve
  EXPECT_EQ(z.curvePoints, (std::vector<std::size_t>{4, 4}));  // R and X at four frequencies
  for (const char* t : {"Input impedance against frequency", "frequency (MHz)", "impedance (ohms)",
                        "R, tag 1, segment 6", "X, tag 1, segment 6"}) {
    EXPECT_TRUE(hasText(z, t)) << t;
  }

  const Picture s = parse(readFile(path("pics/swr.svg")));
  ASSERT_TRUE(s.wellFormed) << s.error;
  EXPECT_EQ(s.curvePoints, (std::vector<std::size_t>{4}));
  EXPECT_TRUE(hasText(s, "SWR against frequency (Z0 = 75 ohms)"));

  const Picture g = parse(readFile(path("pics/structure.svg")));
  ASSERT_TRUE(g.wellFormed) << g.error;
  EXPECT_EQ(g.classes.at("view"), 3);
  EXPECT_EQ(g.classes.at("wire"), 3 * 11);  // 11 segments in each view
  EXPECT_EQ(g.classes.at("source"), 3);     // the source segment in each view
  for (const char* t : {"x (m)", "y (m)", "z (m)", "wire segment", "voltage source"}) EXPECT_TRUE(hasText(g, t)) << t;
}

TEST_F(Plots, PatchesAreDrawnAndOneFrequencyGivesNoSweepPictures) {
  testing::writeFile(path("plate.deck"),
                     "CE\nSM 2 2 -.1 -.1 0 .1 -.1 0\nSC 0 0 .1 .1 0\nGE 0\nFR 0 1 0 0 299.8\nEX 1 1 1 0 0 0 0\nXQ\n"
                     "EN\n");
  const auto r = run({"--plot=pics", "plate.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(path("pics/impedance.svg")));
  const Picture g = parse(readFile(path("pics/structure.svg")));
  ASSERT_TRUE(g.wellFormed) << g.error;
  EXPECT_EQ(g.classes.at("patch"), 3 * 4);
  EXPECT_EQ(g.classes.count("wire"), 0u);
}

}  // namespace
}  // namespace zav
