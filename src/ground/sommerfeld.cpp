#include "ground/sommerfeld.hpp"

#include <algorithm>
#include <cmath>

#include "ground/romberg.hpp"
#include "listing/stop.hpp"
#include "state/diagnostics.hpp"
#include "state/numbers.hpp"

namespace zav {

namespace {

// Single-precision constants of the contour and the series, widened.
constexpr double kC04 = 0.4000000059604645;
constexpr double kC06 = 0.6000000238418579;
constexpr double kC02 = 0.20000000298023224;
constexpr double kC102 = 1.0199999809265137;
constexpr double kC0001 = 0.0010000000474974513;
constexpr double kTailStep = 0.6283185482025146;  // 0.62831855: a tenth of a wave of the tail step
constexpr double kTiny = 1.000000013351432e-10;   // 1e-10
constexpr double kC101 = 1.0099999904632568;
constexpr double kC099 = 0.9900000095367432;
constexpr double kC01 = 0.10000000149011612;
constexpr double kRomTol = 9.999999747378752e-05;        // 1e-4
constexpr double kBesselSeriesMax = 37.209999084472656;  // 37.21: |z|^2 of the last series point (|z| = 6.1)
constexpr double kBesselAsymMin = 36.0;                  // |z|^2 of the first expansion point (|z| = 6)
constexpr double kHankelSeriesMax = 16.809999465942383;  // 16.81: |z| = 4.1
constexpr double kHankelAsymMin = 16.0;                  // |z| = 4
constexpr double kSmallArg = 9.999999960041972e-13;      // 1e-12: J0 = 1 below this |z|^2
constexpr double kQuarterPi = 0.7853981852531433;        // 0.7853982
constexpr double kSqrtTwoOverPi = 0.7978845834732056;    // 0.7978846
constexpr double kTenPi = 31.415925979614258;            // 31.415926
constexpr double kEulerSingle = 0.5772156715393066;      // 0.57721567
constexpr double kOneOverPi = 0.31830987732601135;
constexpr double kY0Const = 0.36746689677238464;
constexpr double kY0pConst = 0.024578509852290154;
constexpr double kShanksFloor = 1.0000000222353253e-07;  // 0.001 * 1e-4 in single precision
constexpr int kMaxRom1Steps = 131072;
constexpr cx kJ{0.0, 1.0};

// The asymptotic factors of J0, Y0 and their derivatives for large |z|.
struct Asymptotic {
  cx x, f, p0, q0, p1, q1;
};

Asymptotic asymptotic(cx z) {
  Asymptotic a;
  a.x = z - kQuarterPi;
  const cx u = 1.0 / z;
  const cx u2 = u * u;
  const cx u4 = u2 * u2;
  a.p0 = 1.0 - 0.0703125 * u2 + 0.112152099609375 * u4;
  a.q0 = u * (-0.125 + 0.0732421875 * u2);
  a.p1 = 1.0 + 0.1171875 * u2 - 0.144195556640625 * u4;
  a.q1 = u * (0.375 - 0.1025390625 * u2);
  a.f = kSqrtTwoOverPi * std::sqrt(u);
  return a;
}

// Sums of the power series: J0 = sum t_k, J0' = -(z/2) sum t_k/(k+1), and
// for the Hankel form sy = sum_{k>=1} 2 psi(k+1) t_k and syp = sum_{k>=1}
// ((2 psi(k+1) + 1/(k+1))/(k+1)) t_k, with t_0 = 1, t_k = t_{k-1} (-0.25/k^2) z^2.
struct SeriesSums {
  cx j0, j0p, sy, syp;
};

SeriesSums series(const SeriesTerms& terms, cx z, int m, bool withY) {
  const auto& psi2 = terms.twopsi;
  const cx z2 = z * z;
  cx t(1.0, 0.0);
  cx s0(1.0, 0.0), s1(1.0, 0.0), sy(0.0, 0.0), syp(0.0, 0.0);
  for (int k = 1; k <= m; ++k) {
    t = t * (-0.25 / (k * k)) * z2;
    s0 += t;
    s1 += t / static_cast<double>(k + 1);
    if (withY) {
      sy += psi2[k] * t;
      syp += ((psi2[k] + 1.0 / (k + 1)) / (k + 1)) * t;
    }
  }
  return {s0, -(z / 2.0) * s1, sy, syp};
}

// Weight of the series in the blend of the two forms: c = cos(10 pi (|z| - edge)).
double blendCos(double zms, double edge) { return std::cos(kTenPi * (std::sqrt(zms) - edge)); }

}  // namespace

SeriesTerms seriesTermCounts() {
  SeriesTerms t;
  double psi = -kEulerSingle;
  for (int k = 1; k <= kMaxSeriesTerms; ++k) {
    psi = psi + 1.0 / k;
    t.twopsi[static_cast<std::size_t>(k)] = 2.0 * psi;
  }
  const auto& psi2 = t.twopsi;
  for (int j = 1; j <= kSeriesTermRows; ++j) {
    t.bessel[static_cast<std::size_t>(j)] = kMaxSeriesTerms;
    t.hankel[static_cast<std::size_t>(j)] = kMaxSeriesTerms;
    bool bessel = false, hankel = false;
    double term = 1.0;  // j^k / (4^k (k!)^2)
    for (int k = 1; k <= kMaxSeriesTerms; ++k) {
      term = term * j / (4.0 * k * k);
      if (!bessel && term < 1.0e-6) {
        t.bessel[static_cast<std::size_t>(j)] = k;
        bessel = true;
      }
      if (!hankel && term * psi2[k] < 1.0e-6) {
        t.hankel[static_cast<std::size_t>(j)] = k;
        hankel = true;
      }
    }
  }
  return t;
}

void bessel(const SeriesTerms& terms, cx z, cx& j0, cx& j0p) {
  const double zms = z.real() * z.real() + z.imag() * z.imag();
  if (zms <= kSmallArg) {
    j0 = {1.0, 0.0};
    j0p = -0.5 * z;
    return;
  }
  cx sj0, sj0p;
  if (zms <= kBesselSeriesMax) {
    const int m = terms.bessel[static_cast<std::size_t>(static_cast<int>(zms) + 1)];
    const SeriesSums s = series(terms, z, m, false);
    sj0 = s.j0;
    sj0p = s.j0p;
    j0 = sj0;
    j0p = sj0p;
  }
  if (zms > kBesselAsymMin) {
    const Asymptotic a = asymptotic(z);
    const cx ep = std::exp(kJ * a.x);
    const cx em = std::exp(-kJ * a.x);
    const cx cs = (ep + em) * 0.5;
    const cx sn = (ep - em) * cx(0.0, -0.5);
    j0 = a.f * (a.p0 * cs - a.q0 * sn);
    j0p = -a.f * (a.p1 * sn + a.q1 * cs);
    if (zms <= kBesselSeriesMax) {
      const double c = blendCos(zms, 6.0);
      j0 = (j0 * (1.0 - c) + sj0 * (1.0 + c)) / 2.0;
      j0p = (j0p * (1.0 - c) + sj0p * (1.0 + c)) / 2.0;
    }
  }
}

void hankel(const SeriesTerms& terms, Diagnostics& notes, cx z, cx& h0, cx& h0p) {
  const double zms = z.real() * z.real() + z.imag() * z.imag();
  // The contours keep lambda rho away from 0; the message goes to the
  // console, where the integration notes go.
  if (zms == 0.0) {
    notes.note(HankelAtZeroNote{});
    throw RunStop{1, {}, stopMessage("(34H ERROR - HANKEL NOT VALID FOR Z=0.)")};
  }
  cx sh0, sh0p;
  if (zms <= kHankelSeriesMax) {
    const int m = terms.hankel[static_cast<std::size_t>(static_cast<int>(zms) + 1)];
    const SeriesSums s = series(terms, z, m, true);
    const cx clog = std::log(z / 2.0);
    const cx y0 = kOneOverPi * (2.0 * clog * s.j0 - s.sy) + kY0Const;
    const cx y0p = kOneOverPi * (2.0 * s.j0p * clog + 2.0 / z + (z / 2.0) * s.syp) - kY0pConst * z;
    sh0 = s.j0 + kJ * y0;
    sh0p = s.j0p + kJ * y0p;
    h0 = sh0;
    h0p = sh0p;
  }
  if (zms > kHankelAsymMin) {
    const Asymptotic a = asymptotic(z);
    const cx e = a.f * std::exp(kJ * a.x);
    h0 = e * (a.p0 + kJ * a.q0);
    h0p = kJ * e * (a.p1 + kJ * a.q1);
    if (zms <= kHankelSeriesMax) {
      const double c = blendCos(zms, 4.0);
      h0 = (h0 * (1.0 - c) + sh0 * (1.0 + c)) / 2.0;
      h0p = (h0p * (1.0 - c) + sh0p * (1.0 + c)) / 2.0;
    }
  }
}

void lambda(const Cntour& cn, double t, cx& lam, cx& dlam) {
  dlam = cn.cont_b - cn.cont_a;
  lam = cn.cont_a + dlam * t;
}

void saoa(Sommerfeld& sm, Diagnostics& notes, double t, SommVec& ans) {
  const Evlcom& ev = sm.evlcom;
  cx xl, dxl;
  lambda(sm.cntour, t, xl, dxl);
  const double rho = ev.evrho;
  const double k0 = ev.k0;
  cx b0, b0p, cgam1, cgam2;
  if (ev.usehankel == 1) {
    hankel(sm.terms, notes, xl * rho, b0, b0p);
    // Branch of sqrt(lambda + k) sqrt(lambda - k) that keeps Re gamma >= 0
    // on the deformed contour.
    auto gam = [&](cx k) {
      const cx d = xl - k;
      cx g = std::sqrt(xl + k) * std::sqrt(d);
      if (d.real() < 0.0 && d.imag() >= 0.0) g = -g;
      return g;
    };
    cgam1 = gam(ev.kg);
    cgam2 = gam(cx(k0, 0.0));
  } else {
    bessel(sm.terms, xl * rho, b0, b0p);
    b0 = 2.0 * b0;
    b0p = 2.0 * b0p;
    auto gam = [](cx g) { return g.real() == 0.0 ? cx(0.0, -std::fabs(g.imag())) : g; };
    cgam1 = gam(std::sqrt(xl * xl - ev.kgsq));
    cgam2 = gam(std::sqrt(xl * xl - ev.k0sq));
  }
  const double xlr = xl.real();
  const double xli = xl.imag();
  const double xlm = xlr * xlr + xli * xli;
  cx dgam;
  if (xlm >= ev.kgmagsq100 && !(xli >= 0.0 && xlr >= k0 && xlr <= ev.kgre)) {
    // Large lambda: gamma2 - gamma1 from its expansion, free of cancellation.
    const double sign = (xli < 0.0 || xlr > ev.kgre) ? 1.0 : -1.0;
    const cx u = 1.0 / (xl * xl);
    dgam = sign * ((ev.cdiff3 * u + ev.cdiff2) * u + ev.cdiff1) / xl;
  } else {
    dgam = cgam2 - cgam1;
  }
  const cx den2 = ev.kratio * dgam / (cgam2 * (ev.kgsq * cgam2 + ev.k0sq * cgam1));
  const cx den1 = 1.0 / (cgam1 + cgam2) - ev.kratio / cgam2;
  cx com = dxl * xl * std::exp(-cgam2 * ev.evz);
  ans[6] = com * b0 * den1 / ev.kg;
  com = com * den2;
  if (rho != 0.0) {
    b0p = b0p / rho;
    ans[1] = -com * xl * (b0p + b0 * xl);
    ans[4] = com * xl * b0p;
  } else {
    ans[1] = -0.5 * com * xl * xl;
    ans[4] = ans[1];
  }
  ans[2] = com * (cgam2 * cgam2) * b0;
  ans[3] = -ans[4] * cgam2 * rho;
  ans[5] = com * b0;
}

void rom1(Sommerfeld& sm, Diagnostics& notes, int n, SommVec& sum, int nx) {
  const RombergRule rule{nx, kMaxRom1Steps, 7.62939453125e-10, false};
  bool reported = false;  // the step-size report is written once per call
  auto f = [&](double t, SommVec& g) { saoa(sm, notes, t, g); };
  auto passes = [n](const SommVec& lo, const SommVec& hi) {
    for (int i = 1; i <= n; ++i) {
      double tr, ti;
      test(lo[i].real(), hi[i].real(), tr, lo[i].imag(), hi[i].imag(), ti, 0.0);
      if (tr > kRomTol || ti > kRomTol) return false;
    }
    return true;
  };
  auto limit = [&](double z, double dz, const SommVec& g1, const SommVec& g2, const SommVec& g3, const SommVec& g4,
                   const SommVec& g5) {
    if (reported) return;
    reported = true;
    ++sm.reports;
    cx lam, dlam;
    lambda(sm.cntour, z, lam, dlam);
    Rom1StepLimitNote note{lam, z, dz, sm.cntour.cont_a, sm.cntour.cont_b, {}};
    for (int i = 1; i <= n; ++i) note.rows.push_back({g1[i], g2[i], g3[i], g4[i], g5[i]});
    notes.note(note);
  };
  romberg<kSommerfeldIntegrands>(f, passes, limit, rule, 0.0, 1.0, sum);
}

namespace {

// rom1 over the contour piece a..b.
void rom1Over(Sommerfeld& sm, Diagnostics& notes, cx a, cx b, SommVec& sum, int nx) {
  sm.cntour.cont_a = a;
  sm.cntour.cont_b = b;
  rom1(sm, notes, kSommerfeldIntegrands, sum, nx);
}

double absSum(cx c) { return std::fabs(c.real()) + std::fabs(c.imag()); }

}  // namespace

void gshank(Sommerfeld& sm, Diagnostics& notes, cx start, cx dela, SommVec& sum, int n, const SommVec& seed, int ibk,
            cx bk, cx delb) {
  auto& q1 = sm.q1;
  auto& q2 = sm.q2;
  const double rbk = bk.real();
  cx del = dela;
  int ibx = ibk == 0 ? 1 : 0;
  SommVec ans1{}, ans2 = seed, piece{};
  cx a, b = start;
  for (;;) {  // restarted at level 1 after the break point
    bool atBreak = false;
    for (int k = 1; k <= kShanksLevels; ++k) {
      a = b;
      b = b + del;
      if (ibx == 0 && b.real() >= rbk) {
        ibx = 1;
        atBreak = true;
        break;
      }
      rom1Over(sm, notes, a, b, piece, 2);
      for (int i = 1; i <= n; ++i) ans1[i] = ans2[i] + piece[i];
      a = b;
      b = b + del;
      if (ibx == 0 && b.real() >= rbk) {
        ibx = 2;
        atBreak = true;
        break;
      }
      rom1Over(sm, notes, a, b, piece, 2);
      for (int i = 1; i <= n; ++i) ans2[i] = ans1[i] + piece[i];

      // Shanks table of the two new partial sums of each integrand.
      double den = 0.0;
      for (int i = 1; i <= n; ++i) {
        cx as1 = ans1[i];
        cx as2 = ans2[i];
        for (int j = 2; j <= k; ++j) {
          const int jm = j - 1;
          const cx aa = q2[i][jm];
          const cx d1 = q1[i][jm] + as1 - 2.0 * aa;
          const cx a1 = d1 != 0.0 ? q1[i][jm] - (aa - q1[i][jm]) * (aa - q1[i][jm]) / d1 : q1[i][jm];
          const cx d2 = aa + as2 - 2.0 * as1;
          const cx a2 = d2 != 0.0 ? aa - (as1 - aa) * (as1 - aa) / d2 : aa;
          q1[i][jm] = as1;
          q2[i][jm] = as2;
          as1 = a1;
          as2 = a2;
        }
        q1[i][k] = as1;
        q2[i][k] = as2;
        den = std::max(den, absSum(as2));
      }

      // Converged when the last four levels agree for every integrand.
      bool fails = false;
      for (int j = std::max(k - 3, 1); j <= k && !fails; ++j) {
        for (int i = 1; i <= n; ++i) {
          const double lim = std::max(absSum(q2[i][j]) * kRomTol, den * kShanksFloor);
          if (absSum(q1[i][j] - q2[i][j]) > lim) {
            fails = true;
            break;
          }
        }
      }
      if (!fails) {
        for (int i = 1; i <= n; ++i) sum[i] = 0.5 * (q1[i][k] + q2[i][k]);
        return;
      }
    }
    if (!atBreak) {
      ++sm.reports;
      GshankNoConvergenceNote note;
      for (int i = 1; i <= n; ++i) note.rows.push_back({q1[i][kShanksLevels], q2[i][kShanksLevels]});
      notes.note(note);
      for (int i = 1; i <= n; ++i) sum[i] = 0.5 * (q1[i][kShanksLevels] + q2[i][kShanksLevels]);
      return;
    }
    // Break point: integrate to bk, then go on from there with step delb.
    b = bk;
    del = delb;
    rom1Over(sm, notes, a, b, piece, 2);
    for (int i = 1; i <= n; ++i) ans2[i] = (ibx == 2 ? ans1[i] : ans2[i]) + piece[i];
  }
}

void evlua(Sommerfeld& sm, Diagnostics& notes, cx& erv, cx& ezv, cx& erh, cx& eph) {
  Evlcom& ev = sm.evlcom;
  const double k0 = ev.k0;
  SommVec sum{}, ans{};
  double del = std::max(ev.evz, ev.evrho);
  if (ev.evz >= 2.0 * ev.evrho) {
    // Bessel-function form along the real axis, the first stretch bent
    // below it (to kgmag100 in the limit) and the tail summed with Shanks.
    ev.usehankel = 0;
    del = 1.0 / del;
    cx b;
    if (del <= ev.kgmag100) {
      b = cx(del, -del);
      rom1Over(sm, notes, 0.0, b, sum, 2);
    } else {
      const cx b1(kC01 * ev.kgmag100, -kC01 * ev.kgmag100);
      rom1Over(sm, notes, 0.0, b1, sum, 2);
      rom1Over(sm, notes, b1, cx(del, -del), ans, 2);
      for (int i = 1; i <= 6; ++i) sum[i] += ans[i];
      b = cx(del, -del);
    }
    gshank(sm, notes, b, cx(kTailStep * del, 0.0), ans, 6, sum, 0, 0.0, 0.0);
  } else {
    // Hankel-function form: the contour goes from cp1 down past the branch
    // points and out to infinity in the lower right quadrant.
    ev.usehankel = 1;
    cx cp1(0.0, kC04 * k0);
    cx cp2(kC06 * k0, -kC02 * k0);
    const cx cp3(kC102 * k0, -kC02 * k0);
    rom1Over(sm, notes, cp1, cp2, sum, 2);
    rom1Over(sm, notes, cp2, cp3, ans, 2);
    for (int i = 1; i <= 6; ++i) sum[i] = -(sum[i] + ans[i]);
    double slope = 1000.0;
    if (ev.evz > kC0001 * ev.evrho) slope = ev.evrho / ev.evz;
    del = kTailStep / del;
    const double rs = std::sqrt(1.0 + slope * slope);
    cx delta = del * cx(-1.0, slope) / rs;
    const cx delta2 = del * cx(1.0, slope) / rs;
    gshank(sm, notes, cp1, delta, ans, 6, sum, 0, 0.0, 0.0);
    double rmis = ev.evrho * (ev.kg.real() - k0);
    bool below = rmis < 2.0 * k0 || ev.evrho < kTiny;
    if (!below && ev.evz >= kTiny) {
      const cx w = cx(-ev.evz, ev.evrho) * (ev.kg - cp3);
      const double r = -w.real() / std::fabs(w.imag());
      below = r > 4.0 * ev.evrho / ev.evz;
    }
    if (below) {
      // Below the branch points, then out along delta2.
      for (int i = 1; i <= 6; ++i) sum[i] = -ans[i];
      rmis = std::max(k0 + 1.0, kC101 * ev.kg.real());
      const cx bk(rmis, kC099 * ev.kg.imag());
      delta = del * (bk - cp3) / std::abs(bk - cp3);
      gshank(sm, notes, cp3, delta, ans, 6, sum, 1, bk, delta2);
    } else {
      // Between the branch cuts: around the cut of kg, then out along delta2.
      cp1 = ev.kg - cx(kC01, kC02);
      cp2 = cp1 + kC02;
      const cx bk(0.0, del);
      gshank(sm, notes, cp1, bk, sum, 6, ans, 0, 0.0, 0.0);
      rom1Over(sm, notes, cp1, cp2, ans, 1);
      for (int i = 1; i <= 6; ++i) ans[i] = ans[i] - sum[i];
      gshank(sm, notes, cp3, bk, sum, 6, ans, 0, 0.0, 0.0);
      gshank(sm, notes, cp2, delta2, ans, 6, sum, 0, 0.0, 0.0);
    }
  }
  // Back to the system's time convention.
  ans[6] = ans[6] * ev.kg;
  erv = std::conj(ev.kgsq * ans[3]);
  ezv = std::conj(ev.kgsq * (ans[2] + ev.k0sq * ans[5]));
  erh = std::conj(ev.k0sq * (ans[1] + ans[6]));
  eph = -std::conj(ev.k0sq * (ans[4] + ans[6]));
}

}  // namespace zav
