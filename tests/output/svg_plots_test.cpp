// The --plot pictures: each is well-formed XML (read by expat), with a
// title, axis labels, a legend and the expected curves and points.
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/listing_reader.hpp"
#include "support/process.hpp"

namespace zav {
namespace {

using testing::readFile;
using Plots = testing::ZavProcess;

// What a parse of an SVG picture found.
struct Picture {
  bool wellFormed = false;
  std::string error;
  std::map<std::string, int> elements;                         // element name -> count
  std::map<std::string, int> classes;                          // class attribute -> count
  std::vector<std::size_t> curvePoints;                        // points of each polyline of class "curve"
  std::vector<std::vector<std::pair<double, double>>> curves;  // the points of each curve
  std::vector<std::string> curveTitles;                        // the title of each curve
  std::vector<double> ringRadii;                               // circles of class "ring"
  double ringX = 0, ringY = 0;                                 // their centre
  std::vector<std::string> texts;                              // character data of the text elements
};

Picture parse(const std::string& svg) {
  Picture p;
  struct Context {
    Picture* p;
    bool inText = false;
    bool inCurveTitle = false;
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
        if (std::string(name) == "title" && c->inCurveTitle) c->p->curveTitles.emplace_back();
        std::map<std::string, std::string> a;
        for (int i = 0; attrs[i] != nullptr; i += 2) a[attrs[i]] = attrs[i + 1];
        const std::string cls = a["class"];
        if (!cls.empty()) ++c->p->classes[cls];
        if (cls == "curve") {
          c->inCurveTitle = true;
          std::istringstream in(a["points"]);
          std::vector<std::pair<double, double>> pts;
          double x = 0, y = 0;
          char comma = 0;
          while (in >> x >> comma >> y) pts.emplace_back(x, y);
          c->p->curvePoints.push_back(pts.size());
          c->p->curves.push_back(pts);
        }
        if (cls == "ring") {
          c->p->ringRadii.push_back(std::stod(a["r"]));
          c->p->ringX = std::stod(a["cx"]);
          c->p->ringY = std::stod(a["cy"]);
        }
      },
      [](void* data, const XML_Char* name) {
        auto* c = static_cast<Context*>(data);
        c->inText = false;
        if (std::string(name) == "polyline") c->inCurveTitle = false;
      });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
    auto* c = static_cast<Context*>(data);
    if (c->inText) c->p->texts.back().append(s, static_cast<std::size_t>(len));
    if (c->inCurveTitle && !c->p->curveTitles.empty())
      c->p->curveTitles.back().append(s, static_cast<std::size_t>(len));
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

// The yagi's horizontal cut (theta 90, phi 0 to 360 in steps of 10): one
// polar picture, three gains of 37 directions each; every point lies at the
// angle of its direction, and the direction of the largest listed total
// gain is the point farthest out.
TEST_F(Plots, APatternCutIsDrawnOnAPolarGrid) {
  const auto r = run({"--plot", "pics", std::string(ZAV_SOURCE_DIR) + "/examples/yagi.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(path("pics/gain.svg")));  // one frequency
  const Picture p = parse(readFile(path("pics/pattern_1.svg")));
  ASSERT_TRUE(p.wellFormed) << p.error;
  EXPECT_EQ(p.curvePoints, (std::vector<std::size_t>{37, 37, 37}));
  EXPECT_EQ(p.curveTitles, (std::vector<std::string>{"vertical", "horizontal", "total"}));
  EXPECT_EQ(p.ringRadii.size(), 4u);  // 40 dB in rings of 10
  for (const char* t : {"Radiation pattern 1 at 299.8 MHz: phi cut at theta = 90 degrees", "dBi", "0\u00b0", "90\u00b0",
                        "total gain", "vertical gain"}) {
    EXPECT_TRUE(hasText(p, t)) << t;
  }
  testing::reader::Listing l;
  l.lines = testing::crlfLines(readFile(path("out.lst")));
  const auto listed = testing::reader::patternTables(l);
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_EQ(listed[0].size(), 37u);
  const double outer = *std::max_element(p.ringRadii.begin(), p.ringRadii.end());
  std::size_t best = 0, farthest = 0;
  double farthestRadius = 0;
  for (std::size_t k = 0; k < 37; ++k) {
    const double dx = p.curves[2][k].first - p.ringX, dy = p.ringY - p.curves[2][k].second;
    const double radius = std::hypot(dx, dy);
    EXPECT_LE(radius, outer + 1e-6) << k;
    if (radius > 1.0) {
      // phi from the x axis, counter-clockwise.
      const double phi = std::atan2(dy, dx) * 180.0 / 3.141592653589793;
      EXPECT_NEAR(std::remainder(phi - listed[0][k].phi, 360.0), 0.0, 1e-3) << k;
    }
    if (listed[0][k].gain[2] > listed[0][best].gain[2]) best = k;
    if (radius > farthestRadius) {
      farthestRadius = radius;
      farthest = k;
    }
  }
  EXPECT_EQ(listed[0][farthest].gain[2], listed[0][best].gain[2]);
}

// A pattern of one direction over a sweep: its gains against frequency; a
// pattern of one direction is no cut.
TEST_F(Plots, ASweptDirectionGivesGainAgainstFrequency) {
  testing::writeFile(path("s.deck"),
                     "CE\nGW 1 11 0 0 -.25 0 0 .25 .001\nGE 0\nFR 0 5 0 0 250 25\nEX 0 1 6 0 1\n"
                     "RP 0 1 1 1000 90 0 0 0\nEN\n");
  const auto r = run({"--plot", "pics", "s.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(path("pics/pattern_1.svg")));
  const Picture g = parse(readFile(path("pics/gain.svg")));
  ASSERT_TRUE(g.wellFormed) << g.error;
  // The horizontal gain of a vertical dipole broadside has no field: no curve.
  EXPECT_EQ(g.curvePoints, (std::vector<std::size_t>{5, 5}));
  EXPECT_EQ(g.curveTitles, (std::vector<std::string>{"vertical", "total"}));
  for (const char* t : {"Gain against frequency at theta = 90, phi = 0 degrees", "frequency (MHz)", "gain (dBi)"}) {
    EXPECT_TRUE(hasText(g, t)) << t;
  }
}

// Two structures (NX): each drawing marks its own sources and loaded
// segments (an LD card on positions 2 to 3 of a tag; one on every segment).
TEST_F(Plots, EachStructureShowsItsSourcesAndLoads) {
  testing::writeFile(path("two.deck"),
                     "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGE 0\nLD 0 1 2 3 10 0 0\nEX 0 1 5 0 1\nXQ\nNX\n"
                     "CE\nGW 1 7 0 0 -.2 0 0 .2 .001\nGW 2 7 .1 0 -.2 .1 0 .2 .001\nGE 0\nLD 4 0 0 0 50 0\n"
                     "EX 0 1 4 0 1\nEX 0 2 4 0 1\nXQ\nEN\n");
  const auto r = run({"--plot", "pics", "two.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  struct Want {
    const char* file;
    int wires, sources, loads;  // in each of the three views
  };
  for (const Want& w : {Want{"pics/structure_1.svg", 9, 1, 2}, Want{"pics/structure_2.svg", 14, 2, 14}}) {
    SCOPED_TRACE(w.file);
    Picture g = parse(readFile(path(w.file)));
    ASSERT_TRUE(g.wellFormed) << g.error;
    EXPECT_EQ(g.classes["wire"], 3 * w.wires);
    EXPECT_EQ(g.classes["source"], 3 * w.sources);
    EXPECT_EQ(g.classes["load"], 3 * w.loads);
    EXPECT_TRUE(hasText(g, "loaded segment (LD)"));
  }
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
