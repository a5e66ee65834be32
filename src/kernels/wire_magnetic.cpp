#include "kernels/wire_magnetic.hpp"

#include <cmath>

#include "ground/ground.hpp"
#include "ground/image_pass.hpp"
#include "kernels/integration.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// rh / (8 pi) of the near-axis forms.
constexpr double kInvEightPi = 0.03978873577094479;

}  // namespace

void hsflx(KernelWork& w, Diagnostics& diag, double s, double rh, double zpx, cx& hpk, cx& hps, cx& hpc) {
  constexpr double tp = kTwoPi;
  if (rh < 1.0e-10) {
    hpk = 0.0;
    hps = 0.0;
    hpc = 0.0;
    return;
  }
  // The constant and cosine terms are even in the axial position, the sine
  // term odd: work at |zpx| and restore the sign of the sine term.
  double zp = zpx;
  double hss = 1.0;
  if (zpx < 0.0) {
    zp = -zpx;
    hss = -1.0;
  }
  const double dh = 0.5 * s;
  const double z1 = dh + zp;  // axial distance from end 1
  const double z2 = zp - dh;  // axial distance from end 2
  const double rhz = z2 < 1.0e-7 ? 1.0 : rh / z2;
  const double dk = tp * dh;
  const double cdk = std::cos(dk);
  const double sdk = std::sin(dk);

  double sgr, sgi;
  hfk(w, diag, -dk, dk, tp * rh, tp * zp, sgr, sgi);
  hpk = cx(sgr, sgi);

  if (rhz < 1.0e-3) {
    // Close to the axis beyond end 2: leading order in rh.
    const double kzp = tp * zp;
    const cx x(std::cos(kzp), -std::sin(kzp));  // e^(-jk zp)
    const double f = kInvEightPi * rh;
    const double t = tp * (1.0 / z1 - 1.0 / z2);
    const double q1 = 1.0 / (z2 * z2);
    const double q2 = 1.0 / (z1 * z1);
    hps = hss * f * x * cx(sdk * cdk * (q1 + q2) + t, sdk * sdk * (q1 - q2));
    hpc = f * x * cx(cdk * cdk * (q1 - q2), sdk * cdk * (q1 + q2) - t);
    return;
  }

  const double r1 = std::sqrt(z1 * z1 + rh * rh);
  const double r2 = std::sqrt(z2 * z2 + rh * rh);
  const cx e1(std::cos(tp * r1), -std::sin(tp * r1));
  const cx e2(std::cos(tp * r2), -std::sin(tp * r2));
  const cx t1 = z1 * e1 / r1;
  const cx t2 = z2 * e2 / r2;
  const cx q = cx(0.0, -1.0) / (kFourPi * rh);
  const cx j(0.0, 1.0);
  hps = hss * q * ((e2 - e1) * cdk - j * sdk * (t1 + t2));
  hpc = -q * ((e1 + e2) * sdk + j * cdk * (t2 - t1));
}

void hsfld(const Ground& ground, KernelWork& w, Diagnostics& diag, double xi, double yi, double zi, double ai) {
  Dataj& dj = w.dataj;
  const double xij = xi - dj.srcx;
  const double yij = yi - dj.srcy;
  for (int ip = 1; ip <= ground.passes(); ++ip) {
    auto [zij, salpr, zp, rhox, rhoy, rhoz, rh] = passGeometry(dj, ip, xij, yij, zi, ai);
    if (rh <= 1.0e-10) {
      // On the axis of the segment (or of its image) the azimuthal field
      // vanishes. The direct pass leaves zero fields; an image pass adds
      // nothing to the direct field already stored.
      if (ip == 1) {
        for (int c = 0; c < 3; ++c) {
          dj.fa[c] = 0.0;
          dj.fb[c] = 0.0;
          dj.fc[c] = 0.0;
        }
      }
      continue;
    }
    rhox = rhox / rh;
    rhoy = rhoy / rh;
    rhoz = rhoz / rh;
    // phi = u x rho, u the (image) source direction.
    const double phx = dj.srcdy * rhoz - salpr * rhoy;
    const double phy = salpr * rhox - dj.srcdx * rhoz;
    const double phz = dj.srcdx * rhoy - dj.srcdy * rhox;
    cx hpk, hps, hpc;
    hsflx(w, diag, dj.srclen, rh, zp, hpk, hps, hpc);

    if (ip == 1) {
      dj.fa = {phx * hpk, phy * hpk, phz * hpk};
      dj.fb = {phx * hps, phy * hps, phz * hps};
      dj.fc = {phx * hpc, phy * hpc, phz * hpc};
      continue;
    }

    if (ground.perfect()) {
      // Perfect ground: the image current's field is subtracted as it stands.
      dj.fa = {dj.fa[0] - phx * hpk, dj.fa[1] - phy * hpk, dj.fa[2] - phz * hpk};
      dj.fb = {dj.fb[0] - phx * hps, dj.fb[1] - phy * hps, dj.fb[2] - phz * hps};
      dj.fc = {dj.fc[0] - phx * hpc, dj.fc[1] - phy * hpc, dj.fc[2] - phz * hpc};
      continue;
    }

    // Finite ground: reflection coefficients at the specular direction, with
    // the radial-screen impedance where the specular point falls on it.
    const cx zratx = groundImpedanceRatio(ground, dj, xi, yi, zi);
    const double r = std::sqrt(rh * rh + zp * zp);
    const auto [px, py, cth, zrsin, refs, refv] = groundReflection(zratx, xij, yij, zij, r);
    // v = -refv phi + (refv + refs) (phi . p) p.
    const cx dp = (refv + refs) * (phx * px + phy * py);
    const cx vx = -refv * phx + dp * px;
    const cx vy = -refv * phy + dp * py;
    const cx vz = -refv * phz;
    dj.fa = {dj.fa[0] - vx * hpk, dj.fa[1] - vy * hpk, dj.fa[2] - vz * hpk};
    dj.fb = {dj.fb[0] - vx * hps, dj.fb[1] - vy * hps, dj.fb[2] - vz * hps};
    dj.fc = {dj.fc[0] - vx * hpc, dj.fc[1] - vy * hpc, dj.fc[2] - vz * hpc};
  }
}

void hsfld(const State& st, KernelWork& w, double xi, double yi, double zi, double ai) {
  hsfld(groundOf(st), w, diagnosticsOf(w), xi, yi, zi, ai);
}

}  // namespace zav
