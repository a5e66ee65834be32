#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "matrix/near_field.hpp"
#include "results/near_field_request.hpp"
#include "state/numbers.hpp"
#include "support/listing_reader.hpp"
#include "support/structure_fixture.hpp"

namespace zav {
namespace {

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The three heading lines after the title, spelled out column by column.
std::vector<std::string> heading(bool magnetic) {
  const std::string f = magnetic ? "H" : "E";
  const std::string title = magnetic ? "- - - NEAR MAGNETIC FIELDS - - -" : "- - - NEAR ELECTRIC FIELDS - - -";
  std::string units = sp(6) + "METERS" + sp(5) + "METERS" + sp(5) + "METERS";
  for (int c = 0; c < 3; ++c) {
    if (magnetic) {
      units += sp(c == 0 ? 9 : 7) + "AMPS/M" + sp(3) + "DEGREES";
    } else {
      units += sp(c == 0 ? 8 : 6) + "VOLTS/M" + sp(3) + "DEGREES";
    }
  }
  std::string names = sp(8) + "X" + sp(10) + "Y" + sp(10) + "Z";
  for (int c = 0; c < 3; ++c) names += sp(c == 0 ? 10 : 6) + "MAGNITUDE" + sp(3) + "PHASE";
  return {"",
          "",
          "",
          sp(35) + title,
          "",
          sp(12) + "-  LOCATION  -" + sp(21) + "-  " + f + "X  -" + sp(15) + "-  " + f + "Y  -" + sp(15) + "-  " + f +
              "Z  -",
          names,
          units};
}

using testing::reader::numbersOn;

struct Request {
  std::unique_ptr<State> st = testing::makeState();
  StringSink* plot = nullptr;

  Request() { st->data.wavlen = 2.0; }
  void request(int magnetic, int mode, int nx, int ny, int nz, double x0, double y0, double z0, double dx, double dy,
               double dz) {
    Fpat& f = st->fpat;
    f.nf_magnetic = magnetic;
    f.nf_mode = mode;
    f.nf_nx = nx;
    f.nf_ny = ny;
    f.nf_nz = nz;
    f.nf_x0 = x0;
    f.nf_y0 = y0;
    f.nf_z0 = z0;
    f.nf_dx = dx;
    f.nf_dy = dy;
    f.nf_dz = dz;
  }
  // A short segment at the origin along (0.3, 0, 1) with all three current terms.
  void source() {
    testing::addSegment(*st, -0.006, 0.0, -0.02, 0.006, 0.0, 0.02, 0.0005);
    st->crnt.ca_re[1] = 0.02;
    st->crnt.ca_im[1] = -0.01;
    st->crnt.cb_im[1] = 0.005;
    st->crnt.cc_re[1] = 0.03;
    st->work.dataj.rfar = 1.0;
  }
  void openPlot(int kind, int o1, int o2, int o3) {
    auto p = std::make_unique<StringSink>();
    plot = p.get();
    st->io.plot = std::move(p);
    st->plot = Plot{kind, o1, o2, o3};
  }
  std::vector<std::string> lines() { return testing::listingOf(*st).lines(); }
};

// NE 0 1 1 5 0 0 0.5 0 0 0.1 with no current: the heading, then five points
// on the z axis at 0.5 .. 0.9 metres, every field zero.
TEST(Nfpat, ElectricHeadingAndRowsOnTheZAxis) {
  Request run;
  testing::addSegment(*run.st, 0.0, 0.0, -0.1, 0.0, 0.0, 0.1, 0.001);  // carries no current
  run.request(0, 0, 1, 1, 5, 0.0, 0.0, 0.5, 0.0, 0.0, 0.1);
  nfpat(*run.st);
  const auto l = run.lines();
  const auto h = heading(false);
  ASSERT_EQ(l.size(), h.size() + 5);
  for (std::size_t i = 0; i < h.size(); ++i) EXPECT_EQ(l[i], h[i]) << i;
  const char* z[] = {"0.5000", "0.6000", "0.7000", "0.8000", "0.9000"};
  for (int k = 0; k < 5; ++k) {
    std::string row = sp(2) + sp(2) + "   0.0000" + sp(2) + "   0.0000" + sp(2) + "   " + z[k] + sp(1);
    for (int c = 0; c < 3; ++c) row += sp(3) + " 0.0000E+00" + sp(2) + "   0.00";
    EXPECT_EQ(l[h.size() + static_cast<std::size_t>(k)], row) << k;
  }
}

// NH: the magnetic heading, and rows holding nhfld at the point in
// wavelengths (metres / wavlen) to the printed digits.
TEST(Nfpat, MagneticHeadingAndFieldValues) {
  Request run;
  run.source();
  run.request(1, 0, 2, 1, 1, 0.1, 0.05, 0.2, 0.15, 0.0, 0.0);
  nfpat(*run.st);
  const auto l = run.lines();
  const auto h = heading(true);
  ASSERT_EQ(l.size(), h.size() + 2);
  for (std::size_t i = 0; i < h.size(); ++i) EXPECT_EQ(l[i], h[i]) << i;
  for (int k = 0; k < 2; ++k) {
    const double x = 0.1 + 0.15 * k;
    const auto v = numbersOn(l[h.size() + static_cast<std::size_t>(k)]);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_NEAR(v[0], x, 1e-12);
    cx f[3];
    nhfld(*run.st, run.st->work, run.st->diagnostics, x / 2.0, 0.05 / 2.0, 0.2 / 2.0, f[0], f[1], f[2]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(v[3 + 2 * c], std::abs(f[c]), 6e-5 * std::abs(f[c])) << k << " " << c;
      EXPECT_NEAR(v[4 + 2 * c], cang(f[c]), 0.006) << k << " " << c;
    }
  }
}

// A grid of more than a block of points goes to the reports a block at a
// time, the later parts continuing the first; the listing is one table.
TEST(Nfpat, LargeGridGoesToTheReportsInParts) {
  struct Part {
    std::size_t points;
    bool continues, complete;
  };
  struct Keep : Report {
    std::vector<Part>* parts;
    explicit Keep(std::vector<Part>* p) : parts(p) {}
    void nearField(const NearFieldRecord& r) override { parts->push_back({r.points.size(), r.continues, r.complete}); }
  };
  struct Case {
    int nx;
    std::vector<std::size_t> sizes;
  };
  for (const Case& c : {Case{4101, {2048, 2048, 5}}, Case{2048, {2048, 0}}, Case{7, {7}}}) {
    SCOPED_TRACE(c.nx);
    Request run;
    testing::addSegment(*run.st, 0.0, 0.0, -0.1, 0.0, 0.0, 0.1, 0.001);  // carries no current
    std::vector<Part> parts;
    run.st->reports.add(std::make_unique<Keep>(&parts));
    run.request(0, 0, c.nx, 1, 1, 0.5, 0.0, 0.0, 0.001, 0.0, 0.0);
    nfpat(*run.st);
    ASSERT_EQ(parts.size(), c.sizes.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
      EXPECT_EQ(parts[k].points, c.sizes[k]) << k;
      EXPECT_EQ(parts[k].continues, k > 0) << k;
      EXPECT_EQ(parts[k].complete, k + 1 == parts.size()) << k;
    }
    const auto l = run.lines();
    const auto h = heading(false);
    ASSERT_EQ(l.size(), h.size() + static_cast<std::size_t>(c.nx));
    for (std::size_t i = 0; i < h.size(); ++i) EXPECT_EQ(l[i], h[i]) << i;
    EXPECT_NEAR(numbersOn(l.back())[0], 0.5 + 0.001 * (c.nx - 1), 0.5e-4);
  }
}

// Rectangular grid: z outermost, x innermost; each coordinate from its first
// value by its step. A count of zero lists no points.
TEST(Nfpat, RectangularGridOrder) {
  Request run;
  run.source();
  run.request(0, 0, 2, 2, 2, 0.1, 0.2, 0.3, 0.01, 0.02, 0.03);
  nfpat(*run.st);
  const auto l = run.lines();
  ASSERT_EQ(l.size(), 8u + 8u);
  const double want[8][3] = {{0.1, 0.2, 0.3},  {0.11, 0.2, 0.3},  {0.1, 0.22, 0.3},  {0.11, 0.22, 0.3},
                             {0.1, 0.2, 0.33}, {0.11, 0.2, 0.33}, {0.1, 0.22, 0.33}, {0.11, 0.22, 0.33}};
  for (int k = 0; k < 8; ++k) {
    const auto v = numbersOn(l[8 + static_cast<std::size_t>(k)]);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(v[static_cast<std::size_t>(c)], want[k][c], 1e-12);
  }

  for (int zero = 0; zero < 3; ++zero) {
    Request empty;
    empty.source();
    empty.request(0, 0, zero == 0 ? 0 : 2, zero == 1 ? -1 : 2, zero == 2 ? 0 : 2, 0.0, 0.0, 0.0, 0.1, 0.1, 0.1);
    nfpat(*empty.st);
    EXPECT_EQ(empty.lines().size(), 8u) << zero;
  }
}

// NE 1 10 1 1 1 0 90 1 0 0: ten points in the xy plane at radii 1 .. 10
// metres. x is the radius and y zero; z is r cos(90 x 0.01745329252), a few
// 1e-12 below zero, printed with its sign.
TEST(Nfpat, SphericalGridInTheXyPlane) {
  Request run;
  run.source();
  run.request(0, 1, 10, 1, 1, 1.0, 0.0, 90.0, 1.0, 0.0, 0.0);
  nfpat(*run.st);
  const auto l = run.lines();
  ASSERT_EQ(l.size(), 8u + 10u);
  for (int k = 0; k < 10; ++k) {
    char x[16];
    std::snprintf(x, sizeof x, "%9.4f", 1.0 + k);
    EXPECT_EQ(l[8 + static_cast<std::size_t>(k)].substr(0, 35), sp(4) + x + sp(2) + "   0.0000" + sp(2) + "  -0.0000")
        << k;
  }
}

// Spherical grid with theta outermost and phi inside it: r = 1.5 at
// (theta, phi) = (45, 0), (45, 90), (90, 0), (90, 90) degrees.
TEST(Nfpat, SphericalGridAngles) {
  Request run;
  run.source();
  run.request(0, 2, 1, 2, 2, 1.5, 0.0, 45.0, 0.0, 90.0, 45.0);
  nfpat(*run.st);
  const auto l = run.lines();
  ASSERT_EQ(l.size(), 8u + 4u);
  const double s = 1.5 / std::sqrt(2.0);
  const double want[4][3] = {{s, 0.0, s}, {0.0, s, s}, {1.5, 0.0, 0.0}, {0.0, 1.5, 0.0}};
  for (int k = 0; k < 4; ++k) {
    const auto v = numbersOn(l[8 + static_cast<std::size_t>(k)]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(v[static_cast<std::size_t>(c)], want[k][c], 5e-5) << k << " " << c;
    }
    cx e[3];
    nefld(*run.st, run.st->work, run.st->diagnostics, want[k][0] / 2.0, want[k][1] / 2.0, want[k][2] / 2.0, e[0], e[1],
          e[2]);
    EXPECT_NEAR(v[3], std::abs(e[0]), 6e-5 * std::abs(e[0])) << k;
  }
}

// Plot records after each point line (plot_kind 2): abscissa and the chosen
// components, as magnitude and phase or as complex values; none for other
// plot kinds.
TEST(Nfpat, PlotRecords) {
  struct Row {
    const char* name;
    int kind, o1, o2, o3;
    std::size_t values;  // numbers per record, 0: no record
  };
  const Row rows[] = {{"z_and_ex_magnitude_phase", 2, 2, 1, 3, 3},
                      {"x_and_all_magnitude_phase", 2, 2, 4, 0, 7},
                      {"y_and_ez_complex", 2, 1, 3, 2, 3},
                      {"x_and_all_complex", 2, 1, 4, 1, 7},
                      {"no_component", 2, 0, 1, 0, 0},
                      {"currents_only", 1, 2, 1, 3, 0}};
  for (const Row& r : rows) {
    Request run;
    run.source();
    run.openPlot(r.kind, r.o1, r.o2, r.o3);
    run.request(0, 0, 1, 1, 3, 0.1, 0.2, 0.3, 0.0, 0.0, 0.25);
    nfpat(*run.st);
    const auto rec = run.plot->lines();
    if (r.values == 0) {
      EXPECT_TRUE(rec.empty()) << r.name;
      continue;
    }
    ASSERT_EQ(rec.size(), 3u) << r.name;
    for (int k = 0; k < 3; ++k) {
      const double p[3] = {0.1, 0.2, 0.3 + 0.25 * k};
      cx e[3];
      nefld(*run.st, run.st->work, run.st->diagnostics, p[0] / 2.0, p[1] / 2.0, p[2] / 2.0, e[0], e[1], e[2]);
      const auto v = numbersOn(rec[static_cast<std::size_t>(k)]);
      ASSERT_EQ(v.size(), r.values) << r.name;
      EXPECT_NEAR(v[0], p[r.o3 == 2 ? 1 : r.o3 == 3 ? 2 : 0], 1e-15) << r.name;
      std::vector<double> want;
      const int first = r.o2 == 4 ? 0 : r.o2 - 1, last = r.o2 == 4 ? 2 : r.o2 - 1;
      for (int c = first; c <= last; ++c) {
        if (r.o1 == 2) {
          want.push_back(std::abs(e[c]));
          want.push_back(cang(e[c]));
        } else {
          want.push_back(e[c].real());
          want.push_back(e[c].imag());
        }
      }
      for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(v[1 + i], want[i], 1e-14 * std::fabs(want[i]) + 1e-300) << r.name << " " << i;
      }
    }
  }
}

}  // namespace
}  // namespace zav
