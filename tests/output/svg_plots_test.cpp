// The --plot pictures: each is well-formed XML (read by expat), with a
// title, axis labels, a legend and the expected curves and points.
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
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
  // Every element in document order: its name, attributes and text.
  struct Element {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::string text;
    int view = -1;  // the view (g of class "view") it is in, from 0; -1 none
    double num(const std::string& a) const { return std::stod(attrs.at(a)); }
    bool is(const std::string& cls) const { return attrs.count("class") && attrs.at("class") == cls; }
  };
  std::vector<Element> all;
  double width = 0, height = 0;  // of the svg element
};

Picture parse(const std::string& svg) {
  Picture p;
  struct Context {
    Picture* p;
    bool inText = false;
    bool inCurveTitle = false;
    std::vector<std::size_t> open = {};  // indices into all of the open elements
    int view = -1, views = 0;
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
        if (std::string(name) == "svg") {
          c->p->width = std::stod(a["width"]);
          c->p->height = std::stod(a["height"]);
        }
        if (std::string(name) == "g" && a["class"] == "view") c->view = c->views++;
        c->open.push_back(c->p->all.size());
        c->p->all.push_back({name, a, "", c->view});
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
        if (c->p->all[c->open.back()].is("view")) c->view = -1;
        c->open.pop_back();
        if (std::string(name) == "polyline") c->inCurveTitle = false;
      });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
    auto* c = static_cast<Context*>(data);
    if (!c->open.empty()) c->p->all[c->open.back()].text.append(s, static_cast<std::size_t>(len));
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

// The elements of a class, in document order.
std::vector<const Picture::Element*> ofClass(const Picture& p, const std::string& cls) {
  std::vector<const Picture::Element*> out;
  for (const Picture::Element& e : p.all) {
    if (e.is(cls)) out.push_back(&e);
  }
  return out;
}

// The points of a polygon or polyline.
std::vector<std::pair<double, double>> pointsOf(const Picture::Element& e) {
  std::istringstream in(e.attrs.at("points"));
  std::vector<std::pair<double, double>> pts;
  double x = 0, y = 0;
  char comma = 0;
  while (in >> x >> comma >> y) pts.emplace_back(x, y);
  return pts;
}

// The texts of a class.
std::vector<std::string> textsOf(const Picture& p, const std::string& cls) {
  std::vector<std::string> out;
  for (const Picture::Element* e : ofClass(p, cls)) out.push_back(e->text);
  return out;
}

// Approximate width of a text as the pictures place it (0.6 em a character).
double textWidth(const std::string& s, double size = 12) {
  double n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
  return n * size * 0.6;
}

TEST_F(Plots, SweepGivesStructureImpedanceSwrAndSmithPictures) {
  const auto r = run(
      {"--plot", "pics", "--z0=75", std::string(ZAV_SOURCE_DIR) + "/tests/decks/results/sweep.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path("pics"))) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"impedance.svg", "smith.svg", "structure.svg", "swr.svg"}));
  testing::reader::Listing l;
  l.lines = testing::crlfLines(readFile(path("out.lst")));
  const auto inputs = testing::reader::inputTables(l);
  ASSERT_EQ(inputs.size(), 4u);

  const Picture z = parse(readFile(path("pics/impedance.svg")));
  ASSERT_TRUE(z.wellFormed) << z.error;
  EXPECT_EQ(z.elements.at("title"), 3);                        // the picture's and one per curve
  EXPECT_EQ(z.curvePoints, (std::vector<std::size_t>{4, 4}));  // R and X at four frequencies
  for (const char* t : {"Input impedance against frequency", "frequency (MHz)", "impedance (ohms)",
                        "R, tag 1, segment 6", "X, tag 1, segment 6"}) {
    EXPECT_TRUE(hasText(z, t)) << t;
  }
  // The axes end on labelled ticks: the plot's top and bottom edges carry
  // a tick label, every point lies within the plot, and the legend lies
  // within the picture.
  const Picture::Element* plot = ofClass(z, "plot").at(0);
  const double top = plot->num("y"), bottom = top + plot->num("height");
  std::vector<double> tickYs;
  for (const Picture::Element* t : ofClass(z, "tick y")) tickYs.push_back(t->num("y") - 4);
  ASSERT_FALSE(tickYs.empty());
  EXPECT_NEAR(*std::min_element(tickYs.begin(), tickYs.end()), top, 1e-6);
  EXPECT_NEAR(*std::max_element(tickYs.begin(), tickYs.end()), bottom, 1e-6);
  for (const auto& c : z.curves) {
    for (const auto& [x, y] : c) EXPECT_TRUE(y >= top - 1e-6 && y <= bottom + 1e-6) << y;
  }
  for (const Picture::Element* t : ofClass(z, "legend-label")) {
    EXPECT_LE(t->num("x") + textWidth(t->text), z.width) << t->text;
  }

  // The SWR axis starts at 1, and the minimum is marked at the lowest point
  // of its curve and named.
  const Picture s = parse(readFile(path("pics/swr.svg")));
  ASSERT_TRUE(s.wellFormed) << s.error;
  EXPECT_EQ(s.curvePoints, (std::vector<std::size_t>{4}));
  EXPECT_TRUE(hasText(s, "SWR against frequency (Z0 = 75 ohms)"));
  const Picture::Element* swrPlot = ofClass(s, "plot").at(0);
  const double swrBottom = swrPlot->num("y") + swrPlot->num("height");
  bool one = false;
  for (const Picture::Element* t : ofClass(s, "tick y")) {
    EXPECT_GE(std::stod(t->text), 1.0);
    one = one || (t->text == "1" && std::fabs(t->num("y") - 4 - swrBottom) < 1e-6);
  }
  EXPECT_TRUE(one) << "no tick 1 at the bottom of the SWR axis";
  double lowest = 0, lowestX = 0, best = 1e300;
  for (const auto& [x, y] : s.curves[0]) {
    if (y > lowest) std::tie(lowest, lowestX) = std::make_pair(y, x);
  }
  const Picture::Element* mark = ofClass(s, "mark").at(0);
  EXPECT_NEAR(mark->num("cx"), lowestX, 1e-6);
  EXPECT_NEAR(mark->num("cy"), lowest, 1e-6);
  for (const auto& t : inputs) {
    const std::complex<double> g = (t[0].z - 75.0) / (t[0].z + 75.0);
    best = std::min(best, (1 + std::abs(g)) / (1 - std::abs(g)));
  }
  const std::vector<std::string> notes = textsOf(s, "annotation");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NEAR(std::stod(notes[0].substr(notes[0].find("SWR ") + 4)), best, 1e-3) << notes[0];

  // The Smith chart: each frequency at its reflection coefficient, on the
  // unit circle's scale.
  const Picture m = parse(readFile(path("pics/smith.svg")));
  ASSERT_TRUE(m.wellFormed) << m.error;
  const Picture::Element* rim = ofClass(m, "rim").at(0);
  const double cx = rim->num("cx"), cy = rim->num("cy"), radius = rim->num("r");
  ASSERT_EQ(m.curves.size(), 1u);
  ASSERT_EQ(m.curves[0].size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    const std::complex<double> g = (inputs[k][0].z - 75.0) / (inputs[k][0].z + 75.0);
    EXPECT_NEAR((m.curves[0][k].first - cx) / radius, g.real(), 1e-4) << k;
    EXPECT_NEAR((cy - m.curves[0][k].second) / radius, g.imag(), 1e-4) << k;
  }
  EXPECT_EQ(ofClass(m, "frequency").size(), 4u);
  EXPECT_TRUE(hasText(m, "Smith chart of the input impedance (Z0 = 75 ohms)"));
}

// The yagi's horizontal cut (theta 90, phi 0 to 360 in steps of 10): one
// azimuth chart of the total and vertical gains (the horizontal gain has no
// field in that plane, so no curve); every point lies at the angle of its
// direction, the direction of the largest listed total gain is the point
// farthest out, and the figures are the listing's.
TEST_F(Plots, APatternCutIsDrawnOnAPolarGrid) {
  const auto r = run({"--plot", "pics", std::string(ZAV_SOURCE_DIR) + "/examples/yagi.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(path("pics/gain.svg")));  // one frequency
  const Picture p = parse(readFile(path("pics/pattern_1.svg")));
  ASSERT_TRUE(p.wellFormed) << p.error;
  EXPECT_EQ(p.curvePoints, (std::vector<std::size_t>{37, 37}));
  EXPECT_EQ(p.curveTitles, (std::vector<std::string>{"total", "vertical"}));
  EXPECT_EQ(p.ringRadii.size(), 4u);  // 40 dB in rings of 10
  for (const char* t : {"Radiation pattern 1 at 299.8 MHz: azimuth cut at theta = 90 degrees", "dBi", "0\u00b0",
                        "90\u00b0", "total gain", "vertical gain"}) {
    EXPECT_TRUE(hasText(p, t)) << t;
  }
  EXPECT_FALSE(hasText(p, "horizontal gain"));
  testing::reader::Listing l;
  l.lines = testing::crlfLines(readFile(path("out.lst")));
  const auto listed = testing::reader::patternTables(l);
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_EQ(listed[0].size(), 37u);
  const double outer = *std::max_element(p.ringRadii.begin(), p.ringRadii.end());
  std::size_t best = 0, farthest = 0;
  double farthestRadius = 0;
  for (std::size_t k = 0; k < 37; ++k) {
    const double dx = p.curves[0][k].first - p.ringX, dy = p.ringY - p.curves[0][k].second;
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
  // The figures: the maximum (to the listing's 0.01 dB) and the
  // front-to-back ratio against the listed gain at phi + 180.
  std::string maximum, frontToBack;
  for (const Picture::Element& e : p.all) {
    if (e.name != "text") continue;
    if (e.text.rfind("maximum ", 0) == 0) maximum = e.text;
    if (e.text.rfind("front-to-back ", 0) == 0) frontToBack = e.text;
  }
  ASSERT_FALSE(maximum.empty());
  ASSERT_FALSE(frontToBack.empty());
  EXPECT_NEAR(std::stod(maximum.substr(8)), listed[0][best].gain[2], 0.006);
  const double back = listed[0][(best + 18) % 36].gain[2];
  EXPECT_NEAR(std::stod(frontToBack.substr(14)), listed[0][best].gain[2] - back, 0.011);
  EXPECT_TRUE(hasText(p, "\u22123 dB beamwidth "));
}

// Cuts in theta over ground: one side (theta 0 to 90) and both sides
// (theta -90 to 90) are elevation charts labelled 0 to 90 degrees above
// the horizon; every point lies above the horizon, and the one-sided cut
// in the quarter to the right of the zenith. A cut in theta through the
// whole circle in free space keeps its theta labels.
TEST_F(Plots, ElevationCutsAreElevationCharts) {
  struct Case {
    const char* rp;
    const char* kind;
    bool oneSided;
  };
  for (const Case& c : {Case{"RP 0 19 1 1000 0 0 5 0", "elevation cut at phi = 0", true},
                        Case{"RP 0 37 1 1000 -90 0 5 0", "elevation cut at phi = 0", false}}) {
    SCOPED_TRACE(c.rp);
    testing::writeFile(path("v.deck"),
                       std::string("CE\nGW 1 9 0 0 .1 0 0 .6 .002\nGE 1\nGN 1\nEX 0 1 1 0 1\n") + c.rp + "\nEN\n");
    std::filesystem::remove_all(path("pics"));
    const auto r = run({"--plot", "pics", "v.deck", "out.lst"}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture p = parse(readFile(path("pics/pattern_1.svg")));
    ASSERT_TRUE(p.wellFormed) << p.error;
    EXPECT_TRUE(hasText(p, c.kind));
    EXPECT_TRUE(hasText(p, "elevation (degrees above the horizon)"));
    for (const std::string& t : textsOf(p, "spoke")) {
      const double v = std::stod(t);
      EXPECT_TRUE(v >= 0 && v <= 90) << t;
    }
    for (const auto& curve : p.curves) {
      for (const auto& [x, y] : curve) {
        EXPECT_LE(y, p.ringY + 1e-6);
        if (c.oneSided) {
          EXPECT_GE(x, p.ringX - 1e-6);
        }
      }
    }
    // The chart fills its picture: a half disc is about half as high as wide.
    if (!c.oneSided) {
      EXPECT_LT(p.height, 0.8 * p.width);
    }
  }
}

// A pattern that is no cut (a grid of both angles) gets no picture and is
// named on the error stream.
TEST_F(Plots, AGridPatternIsNamedNotDrawn) {
  testing::writeFile(path("g.deck"),
                     "CE\nGW 1 9 0 0 -.25 0 0 .25 .001\nGE 0\nEX 0 1 5 0 1\nRP 0 3 4 1000 0 0 45 90\nEN\n");
  const auto r = run({"--plot", "pics", "g.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(path("pics/pattern_1.svg")));
  EXPECT_NE(r.err.find("zav2d: pattern 1 at 299.8 MHz is a grid of 3 theta by 4 phi directions, not one cut: "
                       "no pattern_1.svg"),
            std::string::npos)
      << r.err;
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

// Every point an element of a view draws, by view.
std::vector<std::vector<std::pair<double, double>>> drawnPoints(const Picture& p) {
  std::vector<std::vector<std::pair<double, double>>> out(3);
  for (const Picture::Element& e : p.all) {
    const bool structure =
        e.is("wire") || e.is("patch") || e.is("source") || e.is("load") || e.is("ground") || e.is("radial");
    if (e.view < 0 || !structure) continue;
    if (e.name == "line") {
      out[e.view].emplace_back(e.num("x1"), e.num("y1"));
      out[e.view].emplace_back(e.num("x2"), e.num("y2"));
    } else if (e.name == "polygon") {
      for (const auto& pt : pointsOf(e)) out[e.view].push_back(pt);
    } else if (e.name == "circle") {
      out[e.view].emplace_back(e.num("cx"), e.num("cy"));
    }
  }
  return out;
}

// A square plate of 2 x 2 patches in z = 0 (0.2 m on a side): in the top
// view the patches are squares that together make the plate, at the scale
// of the frame; seen edge-on (front, side) each is a line; everything drawn
// lies in its view's frame, with ticks on both axes; one frequency gives no
// sweep pictures, and the legend names patches but no wire, source or load.
TEST_F(Plots, PatchesAreDrawnFromTheirCornersAndEdgeOnAreLines) {
  testing::writeFile(path("plate.deck"),
                     "CE\nSM 2 2 -.1 -.1 0 .1 -.1 0\nSC 0 0 .1 .1 0\nGE 0\nFR 0 1 0 0 299.8\nEX 1 1 1 0 0 0 0\nXQ\n"
                     "EN\n");
  const auto r = run({"--plot=pics", "plate.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(path("pics/impedance.svg")));
  const Picture g = parse(readFile(path("pics/structure.svg")));
  ASSERT_TRUE(g.wellFormed) << g.error;
  const auto patches = ofClass(g, "patch");
  ASSERT_EQ(patches.size(), 3u * 4);
  EXPECT_EQ(g.classes.count("wire"), 0u);
  EXPECT_EQ(textsOf(g, "legend-label"), (std::vector<std::string>{"surface patch"}));
  const auto frames = ofClass(g, "frame");
  ASSERT_EQ(frames.size(), 3u);
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const Picture::Element* e : patches) {
    const auto pts = pointsOf(*e);
    ASSERT_EQ(pts.size(), 4u);
    if (e->view == 0) {
      for (const auto& [x, y] : pts) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    } else {
      for (const auto& pt : pts) EXPECT_NEAR(pt.second, pts[0].second, 1e-6) << "view " << e->view;
    }
  }
  // The plate is the largest extent: it spans the frame less its margins.
  const double side = frames[0]->num("width") - 24;
  EXPECT_NEAR(x1 - x0, side, 1e-3);
  EXPECT_NEAR(y1 - y0, side, 1e-3);
  const auto drawn = drawnPoints(g);
  for (int v = 0; v < 3; ++v) {
    const Picture::Element& f = *frames[static_cast<std::size_t>(v)];
    for (const auto& [x, y] : drawn[static_cast<std::size_t>(v)]) {
      EXPECT_TRUE(x >= f.num("x") && x <= f.num("x") + f.num("width") && y >= f.num("y") &&
                  y <= f.num("y") + f.num("height"))
          << "view " << v << " (" << x << ", " << y << ")";
    }
  }
  EXPECT_GE(ofClass(g, "tick").size(), 3u * 2 * 3);  // three or more a side
}

// A vertical wire 1 m long with its bottom 3 m over the ground: the ground
// is a line at z = 0 in the front and side views, 3 wire lengths under the
// wire; wires are drawn over patches; the radials of a screen are drawn;
// each legend names what its picture holds.
TEST_F(Plots, TheGroundRadialsAndLegendShowWhatIsThere) {
  struct Case {
    const char* deck;
    std::vector<std::string> legend;
    std::size_t radials;
  };
  const Case cases[] = {
      {"CE\nGW 1 9 0 0 3 0 0 4 .002\nGE 0\nGN 1\nEX 0 1 5 0 1\nXQ\nEN\n",
       {"wire segment", "voltage source", "ground (z = 0)"},
       0},
      {"CE\nGW 1 10 0 0 0 0 0 3 .005\nGE 1\nGN 0 16 0 0 13 .005 5 .001\nLD 0 1 4 4 0 4.2E-6\nLD 5 1 0 0 5.8E7\n"
       "EX 0 1 1 0 1\nXQ\nEN\n",
       {"wire segment", "voltage source", "loaded segment (LD)", "ground (z = 0)", "16 radial wires of 5 m"},
       16},
      {"CE\nGW 1 5 0 0 0 0 0 .25 .001\nSM 4 4 -.2 -.2 0 .2 -.2 0\nSC 0 0 .2 .2 0\nGE 0\nEX 0 1 1 0 1\nXQ\nEN\n",
       {"wire segment", "surface patch", "voltage source"},
       0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    testing::writeFile(path("d.deck"), c.deck);
    std::filesystem::remove_all(path("pics"));
    const auto r = run({"--plot", "pics", "d.deck", "out.lst"}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture g = parse(readFile(path("pics/structure.svg")));
    ASSERT_TRUE(g.wellFormed) << g.error;
    EXPECT_EQ(textsOf(g, "legend-label"), c.legend);
    EXPECT_EQ(ofClass(g, "radial").size(), 3 * c.radials);
    // Wires over patches: no patch after the first wire of a view.
    std::set<int> wired;
    for (const Picture::Element& e : g.all) {
      if (e.is("wire")) wired.insert(e.view);
      if (e.is("patch")) {
        EXPECT_EQ(wired.count(e.view), 0u) << "a patch over a wire in view " << e.view;
      }
    }
    const auto grounds = ofClass(g, "ground");
    const bool ground = std::find(c.legend.begin(), c.legend.end(), "ground (z = 0)") != c.legend.end();
    ASSERT_EQ(grounds.size(), ground ? 2u : 0u);  // the front and side views
    if (c.radials == 0 && ground) {
      for (const Picture::Element* e : grounds) {
        double top = 1e300, bottom = -1e300;
        for (const Picture::Element* w : ofClass(g, "wire")) {
          if (w->view != e->view) continue;
          top = std::min({top, w->num("y1"), w->num("y2")});
          bottom = std::max({bottom, w->num("y1"), w->num("y2")});
        }
        EXPECT_NEAR(e->num("y1") - bottom, 3 * (bottom - top), 1e-3);
      }
    }
  }
}

// Two equal dipoles fed alike have equal impedances: the second source's
// curves are dashed over the first's, so that both show.
TEST_F(Plots, CoincidentCurvesAreDashed) {
  const auto r = run({"--plot", "pics", std::string(ZAV_SOURCE_DIR) + "/tests/pictures/two_port.deck", "out.lst"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture z = parse(readFile(path("pics/impedance.svg")));
  ASSERT_TRUE(z.wellFormed) << z.error;
  std::vector<std::string> dashed;
  const auto curves = ofClass(z, "curve");
  ASSERT_EQ(curves.size(), z.curveTitles.size());
  for (std::size_t k = 0; k < curves.size(); ++k) {
    if (curves[k]->attrs.count("stroke-dasharray")) dashed.push_back(z.curveTitles[k]);
  }
  EXPECT_EQ(dashed, (std::vector<std::string>{"R, tag 2, segment 17", "X, tag 2, segment 17"}));
}

}  // namespace
}  // namespace zav
