#include "geometry/wires.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/capacity.hpp"
#include "listing/stop.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// 2 pi as the helix uses it (a single-precision value), and 180 / 3.1415926.
constexpr double kHelixTwoPi = 6.2831852;
constexpr double kHelixRadToDeg = 57.295780490442965;

// The common start of every generator: refuses a negative count (it would
// lower nseg), checks the room, appends the slots and resets the symmetry.
// Returns the first new segment.
int appendSegments(State& st, int ns) {
  Data& d = st.data;
  if (ns < 0) stopWith(st.listing(), "(' GEOMETRY DATA ERROR--NEGATIVE SEGMENT COUNT',I7)", ns);
  checkSlots(st, ns);
  const int ist = d.nseg + 1;
  d.nseg = d.nseg + ns;
  d.nsegcell = d.nseg;
  d.npatcell = d.npat;
  d.symflag = 0;
  return ist;
}

}  // namespace

void wire(State& st, double xw1, double yw1, double zw1, double xw2, double yw2, double zw2, double rad,
          double lenratio, double radratio, int ns, int itg) {
  Data& d = st.data;
  const int ist = appendSegments(st, ns);
  if (ns <= 0) return;
  double xd = xw2 - xw1;
  double yd = yw2 - yw1;
  double zd = zw2 - zw1;
  double delz;
  double rd;
  if (std::fabs(lenratio - 1.0) < 1.0e-6) {
    xd = xd / ns;
    yd = yd / ns;
    zd = zd / ns;
    delz = 1.0;
    rd = 1.0;
  } else {
    const double len = std::sqrt(xd * xd + yd * yd + zd * zd);
    xd = xd / len;
    yd = yd / len;
    zd = zd / len;
    double rpow = 1.0;  // lenratio to the power ns, by repeated multiplication
    for (int k = 1; k <= ns; ++k) rpow = rpow * lenratio;
    delz = len * (1.0 - lenratio) / (1.0 - rpow);
    rd = lenratio;
  }
  double radz = rad;
  double x = xw1;
  double y = yw1;
  double z = zw1;
  for (int i = ist; i <= d.nseg; ++i) {
    d.itag[i] = itg;
    d.posx[i] = x;
    d.posy[i] = y;
    d.posz[i] = z;
    x = x + delz * xd;
    y = y + delz * yd;
    z = z + delz * zd;
    d.seglen[i] = x;
    d.dirx[i] = y;
    d.diry[i] = z;
    d.segrad[i] = radz;
    delz = delz * rd;
    radz = radz * radratio;
  }
  // The far end is exactly the card's end 2, whatever the rounding.
  d.seglen[d.nseg] = xw2;
  d.dirx[d.nseg] = yw2;
  d.diry[d.nseg] = zw2;
}

void arc(State& st, int itg, int ns, double arcrad, double angfrom, double angto, double rad) {
  Data& d = st.data;
  // The angle is checked before the room: an arc that is too long is
  // refused as such even when its segments would not fit either.
  if (ns > 0 && !(std::fabs(angto - angfrom) < 360.00001)) {
    stopWith(st.listing(), "(40H ERROR -- ARC ANGLE EXCEEDS 360. DEGREES)");
  }
  const int ist = appendSegments(st, ns);
  if (ns <= 0) return;
  double ang = angfrom * kDegToRad;
  double xs1 = arcrad * std::cos(ang);
  double zs1 = arcrad * std::sin(ang);
  const double dang = (angto - angfrom) * kDegToRad / ns;
  for (int i = ist; i <= d.nseg; ++i) {
    ang = ang + dang;
    const double xs2 = arcrad * std::cos(ang);
    const double zs2 = arcrad * std::sin(ang);
    d.posx[i] = xs1;
    d.posy[i] = 0.0;
    d.posz[i] = zs1;
    d.seglen[i] = xs2;
    d.dirx[i] = 0.0;
    d.diry[i] = zs2;
    d.segrad[i] = rad;
    d.itag[i] = itg;
    xs1 = xs2;
    zs1 = zs2;
  }
}

void helix(State& st, double turnsp, double hlen, double xrad1, double& yrad1, double xrad2, double& yrad2, double rad,
           int ns, int itg) {
  Data& d = st.data;
  if (ns > 0 && turnsp == 0.0) {
    // The turn angle z * 2 pi / turnsp would divide by zero.
    stopWith(st.listing(), "(' GEOMETRY DATA ERROR--HELIX SPACING BETWEEN TURNS IS ZERO')");
  }
  const int ist = appendSegments(st, ns);
  if (ns <= 0) return;
  const double hl = std::fabs(hlen);
  const double zinc = std::fabs(hlen / ns);
  const bool spiral = xrad1 != xrad2;
  double z1 = 0.0;
  for (int i = ist; i <= d.nseg; ++i) {
    const double z2 = z1 + zinc;
    const double th1 = z1 * kHelixTwoPi / turnsp;
    const double th2 = z2 * kHelixTwoPi / turnsp;
    d.segrad[i] = rad;
    d.itag[i] = itg;
    double xa, ya, xb, yb;
    if (spiral) {
      if (yrad2 == 0.0) yrad2 = xrad2;
      const double ta = (xrad2 - xrad1) / hl;
      const double tb = (yrad2 - yrad1) / hl;
      xa = std::cos(th1) * (xrad1 + ta * z1);
      ya = std::sin(th1) * (yrad1 + tb * z1);
      xb = std::cos(th2) * (xrad1 + ta * z2);
      yb = std::sin(th2) * (yrad1 + tb * z2);
    } else {
      if (yrad1 == 0.0) yrad1 = xrad2;
      xa = xrad2 * std::cos(th1);
      ya = yrad1 * std::sin(th1);
      xb = xrad2 * std::cos(th2);
      yb = yrad1 * std::sin(th2);
    }
    if (hlen <= 0.0) {
      // The other hand: x and y exchanged.
      std::swap(xa, ya);
      std::swap(xb, yb);
    }
    d.posx[i] = xa;
    d.posy[i] = ya;
    d.posz[i] = z1;
    d.seglen[i] = xb;
    d.dirx[i] = yb;
    d.diry[i] = z2;
    z1 = z2;
  }

  if (spiral) {
    HelixRecord note;
    note.structure = sectionBeingRead(st.tally);
    note.spiral = true;
    note.cone = std::atan(xrad2 / (hl + xrad1 * hl / (xrad2 - xrad1)));
    st.reports.publish(&Report::helix, note);
    return;
  }
  double perim;
  if (xrad2 == yrad1) {
    perim = kHelixTwoPi * xrad2;
  } else {
    // Elliptical helix: Ramanujan's second approximation of the perimeter of
    // the ellipse with axes hmaj and hmin (full widths); pi = 6.2831852 / 2
    // as in the circular case, so that equal axes give the circle exactly.
    const double a2 = std::fabs(2.0 * xrad2);
    const double b2 = std::fabs(2.0 * yrad1);
    const double hmaj = std::max(a2, b2);
    const double hmin = std::min(a2, b2);
    const double q = (hmaj - hmin) / (hmaj + hmin);
    const double h = q * q;
    perim = kHelixTwoPi * 0.5 * (hmaj + hmin) * 0.5 * (1.0 + 3.0 * h / (10.0 + std::sqrt(4.0 - 3.0 * h)));
  }
  const double pitch = std::atan(turnsp / perim);
  HelixRecord note;
  note.structure = sectionBeingRead(st.tally);
  note.pitch = pitch * kHelixRadToDeg;
  note.wire_per_turn = perim / std::cos(pitch);
  st.reports.publish(&Report::helix, note);
}

}  // namespace zav
