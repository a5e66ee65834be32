#include "kernels/basis.hpp"

#include <cmath>
#include <stdexcept>

#include "kernels/kernel_constants.hpp"
#include "listing/stop.hpp"
#include "state/end_join.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

constexpr int kMaxSideParts = kMaxJunction - 1;  // parts on the two sides together

// 1 - cos 2x for x = pi L from its series when x is small.
double omcSeries(double pp) {
  const double x = 4.0 * (pp * pp);
  return x * (0.5 + x * (-0.041666666667 + x * 0.0013888889));
}

double chargeFactor(double a) { return 1.0 / (std::log(1.0 / (kPi * a)) - kEulerGamma); }

// Quantities of a segment that carries a neighbour (or image) part.
struct SideSeg {
  double sdh, cdh, sd, omc, aj;
};

SideSeg sideSeg(const Data& d, int m) {
  SideSeg q;
  const double pp = kPi * d.seglen[m];
  q.sdh = std::sin(pp);
  q.cdh = std::cos(pp);
  q.sd = 2.0 * q.sdh * q.cdh;
  if (pp > kOmcSeriesLimit) {
    q.omc = (q.sdh * q.sdh + 1.0) - q.cdh * q.cdh;
  } else {
    q.omc = omcSeries(pp);
  }
  q.aj = chargeFactor(d.segrad[m]);
  return q;
}

// One unscaled part: coefficients of A, B, C and the current aj omc / sd it
// carries into the junction.
struct Part {
  int seg;
  double a, b, c;
};

// Part on neighbour m whose end `mend` (1 or 2) lies at the junction. It
// vanishes at m's far end.
Part neighbourPart(const Data& d, int m, int mend, double& psum) {
  const SideSeg q = sideSeg(d, m);
  const double sig = mend == 2 ? 1.0 : -1.0;
  psum = psum + q.aj * q.omc / q.sd;
  return {m, sig * q.aj / q.sd, q.aj / (2.0 * q.cdh), -sig * q.aj / (2.0 * q.sdh)};
}

// Part of the mirror copy of i beyond its end e (ground or patch contact),
// seen on i at the mirrored position.
Part imagePart(const Data& d, int i, int e, double& psum) {
  const SideSeg q = sideSeg(d, i);
  psum = psum + q.aj * q.omc / q.sd;
  if (e == 1) return {i, q.aj / q.sd, -q.aj / (2.0 * q.cdh), -q.aj / (2.0 * q.sdh)};
  return {i, -q.aj / q.sd, -q.aj / (2.0 * q.cdh), q.aj / (2.0 * q.sdh)};
}

// Walks the junction at end e of segment i. visitMember(m, mend) is called
// for every other member m in ring order, mend being m's end at the
// junction; visitImage() once when the end lies on the ground or a patch
// (with images = false such an end has no members). `total` counts members
// and images on both sides; false means a broken ring or too many parts.
template <class Member, class Image>
bool walkJunction(const Data& d, int i, int e, bool images, int& total, Member visitMember, Image visitImage) {
  const EndJoin start = endJoin(d, i, e);
  int c = start.onPatch() ? i : start.code;  // a patch contact acts as a ground contact
  if (c == 0) return true;                   // free end
  if (c == i || c == -i) {                   // ground contact, or a patch replaced by i
    if (!images) return true;
    if (++total > kMaxSideParts) return false;
    visitImage();
    return true;
  }
  int mend = e;  // junction end of the current member
  for (;;) {
    if (c > d.nseg || c < -d.nseg) return false;
    const int m = c > 0 ? c : -c;
    mend = c > 0 ? 3 - mend : mend;
    if (++total > kMaxSideParts) return false;
    visitMember(m, mend);
    // A free end or a patch contact inside a ring: broken ring.
    const EndJoin next = endJoin(d, m, mend);
    if (next.free() || next.onPatch()) return false;
    c = next.code;
    if (c == i || c == -i) return true;  // ring closed
  }
}

// Centre part and the side scale factors of basis function i.
struct Centre {
  double b, c, qm, qp;
};

Centre centrePart(const Data& d, int i, bool endcap, int njun1, int njun2, double p1, double p2) {
  const double pp = kPi * d.seglen[i];
  const double sdh = std::sin(pp);
  const double cdh = std::cos(pp);
  const double sd = 2.0 * sdh * cdh;
  const double cd = cdh * cdh - sdh * sdh;
  const double omc = pp > kOmcSeriesLimit ? 1.0 - cd : omcSeries(pp);
  const double aj = chargeFactor(d.segrad[i]);
  double xxi = 0.0;
  if (endcap) {
    const double p = kPi * d.segrad[i];
    xxi = p * (1.0 - p * p / 2.0) / (1.0 - p * p);
  }
  Centre r{0.0, 0.0, 0.0, 0.0};
  if (njun1 > 0 && njun2 > 0) {
    const double u = cd * (p1 + p2) * aj + (aj * aj - p1 * p2) * sd;
    r.qm = (aj * omc + p2 * sd) / u;
    r.qp = -(aj * omc + p1 * sd) / u;
    r.b = aj * (r.qm + r.qp) * sdh / sd;
    r.c = aj * (r.qm - r.qp) * cdh / sd;
  } else if (njun1 > 0) {
    r.qm = (sd * xxi + omc) / (sd * (aj - xxi * p1) + (p1 + aj * xxi) * cd);
    r.b = ((cdh - sdh * xxi) * aj * r.qm - sdh) / (cd - sd * xxi);
    r.c = (cdh - aj * r.qm * (xxi * cdh + sdh)) / (cd - sd * xxi);
  } else if (njun2 > 0) {
    r.qp = -(sd * xxi + omc) / ((aj - xxi * p2) * sd + (aj * xxi + p2) * cd);
    r.b = ((cdh - sdh * xxi) * aj * r.qp + sdh) / (cd - sd * xxi);
    r.c = (aj * r.qp * (sdh + xxi * cdh) + cdh) / (cd - sd * xxi);
  } else {
    r.b = 0.0;
    r.c = 1.0 / (cdh - sdh * xxi);
  }
  return r;
}

void checkSegment(const Data& d, int i, const char* op) {
  if (i < 1 || i > d.nseg) {
    throw std::logic_error(std::string(op) + ": segment " + std::to_string(i) + " outside 1..nseg");
  }
}

}  // namespace

void tbf(State& st, Segj& sj, int i, int endcap) {
  const Data& d = st.data;
  checkSegment(d, i, "tbf");
  int total = 0;
  double psum[3] = {0.0, 0.0, 0.0};
  int njun[3] = {0, 0, 0};
  for (int e = 1; e <= 2; ++e) {
    auto store = [&](const Part& p) {
      sj.bfseg[total] = p.seg;
      sj.bfa[total] = p.a;
      sj.bfb[total] = p.b;
      sj.bfc[total] = p.c;
      ++njun[e];
    };
    const bool ok = walkJunction(
        d, i, e, true, total, [&](int m, int mend) { store(neighbourPart(d, m, mend, psum[e])); },
        [&]() { store(imagePart(d, i, e, psum[e])); });
    if (!ok) stopWith(st.listing(), "(43H TBF - SEGMENT CONNECTION ERROR FOR SEGMENT,I5)", i);
  }
  const Centre cp = centrePart(d, i, endcap != 0, njun[1], njun[2], psum[1], psum[2]);
  for (int p = 1; p <= total; ++p) {
    const double q = p <= njun[1] ? cp.qm : cp.qp;
    sj.bfa[p] = sj.bfa[p] * q;
    sj.bfb[p] = sj.bfb[p] * q;
    sj.bfc[p] = sj.bfc[p] * q;
  }
  const int n = total + 1;
  sj.bfseg[n] = i;
  sj.bfa[n] = -1.0;
  sj.bfb[n] = cp.b;
  sj.bfc[n] = cp.c;
  sj.nbf = n;
}

void tbf(State& st, int i, int endcap) { tbf(st, st.segj, i, endcap); }

void tbfEnd1Free(State& st, Segj& sj, int i) {
  checkSegment(st.data, i, "tbf");
  const EndJoin keep = endJoin(st.data, i, 1);
  setEndJoin(st.data, i, 1, EndJoin{});
  try {
    tbf(st, sj, i, 0);
  } catch (...) {
    setEndJoin(st.data, i, 1, keep);
    throw;
  }
  setEndJoin(st.data, i, 1, keep);
}

bool sbfParts(const Data& d, int i, int is, double& a, double& b, double& c) {
  checkSegment(d, i, "sbf");
  a = 0.0;
  b = 0.0;
  c = 0.0;
  int total = 0;
  double psum[3] = {0.0, 0.0, 0.0};
  int njun[3] = {0, 0, 0};
  int side = 0;  // side of the kept part
  for (int e = 1; e <= 2; ++e) {
    auto keep = [&](const Part& p) {
      ++njun[e];
      if (p.seg != is) return;
      a = p.a;
      b = p.b;
      c = p.c;
      side = e;
    };
    const bool ok = walkJunction(
        d, i, e, true, total, [&](int m, int mend) { keep(neighbourPart(d, m, mend, psum[e])); },
        [&]() { keep(imagePart(d, i, e, psum[e])); });
    if (!ok) return false;
  }
  const Centre cp = centrePart(d, i, true, njun[1], njun[2], psum[1], psum[2]);
  if (side != 0) {
    const double q = side == 1 ? cp.qm : cp.qp;
    a = a * q;
    b = b * q;
    c = c * q;
  }
  if (is == i) {
    a = a + -1.0;
    b = b + cp.b;
    c = c + cp.c;
  }
  return true;
}

void sbf(State& st, int i, int is, double& a, double& b, double& c) {
  if (!sbfParts(st.data, i, is, a, b, c)) {
    stopWith(st.listing(), "(43H SBF - SEGMENT CONNECTION ERROR FOR SEGMENT,I5)", i);
  }
}

bool trioParts(const Data& d, Segj& sj, int j, ConnectionFault& fault) {
  checkSegment(d, j, "trio");
  // Collect the members of both junctions first, so that a broken or
  // over-long ring at j's ends is reported as trio's own error.
  int total = 0;
  for (int e = 1; e <= 2; ++e) {
    const bool ok = walkJunction(
        d, j, e, false, total, [&](int m, int) { sj.bfseg[total] = m; }, []() {});
    if (!ok) {
      fault = {ConnectionFault::in_trio, j};
      return false;
    }
  }
  for (int p = 1; p <= total; ++p) {
    if (!sbfParts(d, sj.bfseg[p], j, sj.bfa[p], sj.bfb[p], sj.bfc[p])) {
      fault = {ConnectionFault::in_sbf, sj.bfseg[p]};
      return false;
    }
  }
  const int n = total + 1;
  sj.bfseg[n] = j;
  if (!sbfParts(d, j, j, sj.bfa[n], sj.bfb[n], sj.bfc[n])) {
    fault = {ConnectionFault::in_sbf, j};
    return false;
  }
  sj.nbf = n;
  return true;
}

void trio(const State& st, Segj& sj, int j) {
  ConnectionFault fault;
  if (trioParts(st.data, sj, j, fault)) return;
  // The one thing trio writes is the stop of a broken structure.
  Sink& listing = *st.io.listing;
  if (fault.where == ConnectionFault::in_trio) {
    stopWith(listing, "(44H TRIO - SEGMENT CONNENTION ERROR FOR SEGMENT,I5)", fault.segment);
  }
  stopWith(listing, "(43H SBF - SEGMENT CONNECTION ERROR FOR SEGMENT,I5)", fault.segment);
}

void trio(State& st, int j) { trio(st, st.segj, j); }

void cabc(State& st, std::span<std::complex<double>> cvec) {
  Data& d = st.data;
  Crnt& cr = st.crnt;
  Segj& sj = st.segj;
  const std::size_t need = static_cast<std::size_t>(d.nseg) + 3u * static_cast<std::size_t>(d.npat);
  if (cvec.size() <= need) throw std::logic_error("cabc: current vector too short");
  if (d.nseg > 0) {
    for (int i = 1; i <= d.nseg; ++i) {
      cr.ca_re[i] = 0.0;
      cr.ca_im[i] = 0.0;
      cr.cb_re[i] = 0.0;
      cr.cb_im[i] = 0.0;
      cr.cc_re[i] = 0.0;
      cr.cc_im[i] = 0.0;
    }
    auto accumulate = [&](std::complex<double> x) {
      for (int p = 1; p <= sj.nbf; ++p) {
        const int k = sj.bfseg[p];
        cr.ca_re[k] = cr.ca_re[k] + sj.bfa[p] * x.real();
        cr.ca_im[k] = cr.ca_im[k] + sj.bfa[p] * x.imag();
        cr.cb_re[k] = cr.cb_re[k] + sj.bfb[p] * x.real();
        cr.cb_im[k] = cr.cb_im[k] + sj.bfb[p] * x.imag();
        cr.cc_re[k] = cr.cc_re[k] + sj.bfc[p] * x.real();
        cr.cc_im[k] = cr.cc_im[k] + sj.bfc[p] * x.imag();
      }
    };
    for (int i = 1; i <= d.nseg; ++i) {
      tbf(st, sj, i, 1);
      accumulate(cvec[static_cast<std::size_t>(i)]);
    }
    // Slope-discontinuity sources of the last excitation: the basis function
    // of the source segment with end 1 taken as free and no end cap.
    const Vsorc& vs = st.vsorc;
    for (int s = 1; s <= vs.nact; ++s) {
      const int i = vs.actseg[s];
      if (i < 1 || i > d.nseg) throw std::logic_error("cabc: source segment outside 1..nseg");
      tbfEnd1Free(st, sj, i);
      const double len = d.seglen[i];
      const double rad = d.segrad[i];
      const double bc = sj.bfb[sj.nbf];
      const double cc = sj.bfc[sj.nbf];
      const double den = (std::log(len / rad) - 1.0) * d.wavlen * (bc * std::cos(kPi * len) + cc * std::sin(kPi * len));
      const std::complex<double> x = std::complex<double>(0.0, -kSourceCurrentFactor) * vs.actvolt[s] / den;
      accumulate(x);
    }
    for (int i = 1; i <= d.nseg; ++i) {
      cvec[static_cast<std::size_t>(i)] = std::complex<double>(cr.ca_re[i] + cr.cc_re[i], cr.ca_im[i] + cr.cc_im[i]);
    }
  }
  // Patch currents along t1, t2 to Cartesian components, from the last
  // patch down so that no unread input is overwritten.
  for (int p = d.npat; p >= 1; --p) {
    const std::size_t base = static_cast<std::size_t>(d.nseg);
    const std::size_t pp = static_cast<std::size_t>(p);
    const std::complex<double> j1 = cvec[base + 2 * pp - 1];
    const std::complex<double> j2 = cvec[base + 2 * pp];
    const int q = d.nslots + 1 - p;
    cvec[base + 3 * pp - 2] = d.tan1x(q) * j1 + d.tan2x[q] * j2;
    cvec[base + 3 * pp - 1] = d.tan1y(q) * j1 + d.tan2y[q] * j2;
    cvec[base + 3 * pp] = d.tan1z(q) * j1 + d.tan2z[q] * j2;
  }
}

std::vector<CurrentMapEntry> currentMap(State& st) {
  const Data& d = st.data;
  Segj& sj = st.segj;
  std::vector<CurrentMapEntry> map;
  for (int i = 1; i <= d.nseg; ++i) {
    tbf(st, sj, i, 1);
    for (int p = 1; p <= sj.nbf; ++p) map.push_back({sj.bfseg[p] - 1, i - 1, d.wavlen * (sj.bfa[p] + sj.bfc[p])});
  }
  for (int p = 1; p <= d.npat; ++p) {
    const int q = d.nslots + 1 - p;
    const int row = d.nseg + 3 * (p - 1);
    const int col = d.nseg + 2 * (p - 1);
    const double t1[3] = {d.tan1x(q), d.tan1y(q), d.tan1z(q)};
    const double t2[3] = {d.tan2x[q], d.tan2y[q], d.tan2z[q]};
    for (int c = 0; c < 3; ++c) {
      map.push_back({row + c, col, t1[c]});
      map.push_back({row + c, col + 1, t2[c]});
    }
  }
  return map;
}

}  // namespace zav
