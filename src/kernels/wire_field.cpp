/*
 * Computes the electric field of one wire segment for the constant, sine and cosine currents and
 * leaves the three vectors in the shared dataj. loadWireSource fills dataj first; extk must
 * already be set then, because the end codes are worked out only for the extended kernel. efld
 * then runs once per ground pass: it takes local axial and radial coordinates, gets the fields
 * from a lumped element, eksc or ekscx, and turns them into x, y, z. The first pass overwrites fa,
 * fb and fc, and the image pass subtracts from them. gx and gxx supply the end values from which
 * both kernels build their closed forms.
 */
#include "kernels/wire_field.hpp"

#include <cmath>

#include "ground/ground.hpp"
#include "ground/image_pass.hpp"
#include "kernels/integration.hpp"
#include "kernels/kernel_constants.hpp"
#include "state/end_join.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

constexpr cx kCon{0.0, kWireCon};  // j eta / (8 pi^2)

}  // namespace

// gzp is the r-derivative of gz divided by r. Callers multiply it by the axial distance for the
// axial derivative, or by rho for the radial one. The point must not coincide with the end, since
// r divides.
void gx(double zz, double rh, double xk, cx& gz, cx& gzp) {
  const double r2 = zz * zz + rh * rh;
  const double r = std::sqrt(r2);
  const double rkz = xk * r;
  gz = cx(std::cos(rkz), -std::sin(rkz)) / r;
  gzp = -cx(1.0, rkz) * gz / r2;
}

// Unlike gx, g1p and gzp already contain the factor zz, and for ira = 0 g2 and g2p already contain
// 1/rh. With a = 0 and ira = 0 the results fall back to the plain end terms.
void gxx(double zz, double rh, double a, double a2, double xk, int ira, cx& g1, cx& g1p, cx& g2, cx& g2p, cx& g3,
         cx& gzp) {
  const double r2 = zz * zz + rh * rh;
  const double r = std::sqrt(r2);
  const double r4 = r2 * r2;
  const double rk = xk * r;
  const double rk2 = rk * rk;
  const double rh2 = rh * rh;
  const double t1 = a2 * rh2 / (4.0 * r4);
  const double t2 = a2 / (2.0 * r2);
  const cx c1(1.0, rk);             // 1 + j rk
  const cx p(3.0 - rk2, 3.0 * rk);  // (3 - rk^2) + j 3 rk
  const cx g = cx(std::cos(rk), -std::sin(rk)) / r;
  const cx gr = g / r2;
  g2 = g * (1.0 + t1 * p);
  // g2 holds an intermediate value here, so g1 must be taken from it before the branches below
  // overwrite it.
  g1 = g2 - t2 * c1 * g;
  const cx q((6.0 * rk2 - 15.0) * t1 - 1.0, (rk2 * rk - 15.0 * rk) * t1 - rk);
  const cx ga = gr * q;
  const cx gd = gr * t2 * p;
  g1p = zz * (ga + gd);
  // These forms carry a as a factor and never divide by it, so for a point on the axis (a = 0) the
  // radial terms go to zero.
  if (ira == 1) {
    const double ah = a / 2.0;
    g2 = -ah * c1 * gr;
    g2p = zz * ah * gr * p / r2;
    g3 = rh2 * ah * gr * p / r2 - a * c1 * gr;
  } else {
    g3 = (ga + 2.0 * gd) * rh;
    if (rh > 1.0e-10) {
      g2 = g2 / rh;
      g2p = zz * ga / rh;
    } else {
      g2 = 0.0;
      g2p = 0.0;
    }
  }
  gzp = -zz * c1 * gr;
}

void eksc(KernelWork& w, Diagnostics& diag, double s, double z, double rho, double k, int ij, cx& ezs, cx& ers, cx& ezc,
          cx& erc, cx& ezk, cx& erk) {
  const double sh = 0.5 * s;
  const double ss = std::sin(k * sh);
  const double cs = std::cos(k * sh);
  // Axial distances from the observation point to end 1 and end 2.
  const double z1 = -(sh + z);
  // Both distances are signed: s = 0.1 and z = 0.02 give z1 = -0.07 and z2 = 0.03.
  const double z2 = sh - z;
  // intx takes no axial position as an argument, so tmi must be filled before the call, in lengths
  // multiplied by k.
  w.tmi.tzobs = k * z;
  w.tmi.trho2 = (k * rho) * (k * rho);
  w.tmi.tfull = ij;
  cx gz1, gp1, gz2, gp2;
  gx(z1, rho, k, gz1, gp1);
  gx(z2, rho, k, gz2, gp2);
  cx gzp1 = z1 * gp1;
  cx gzp2 = z2 * gp2;
  ezs = kCon * ((gz2 - gz1) * cs * k - (gzp2 + gzp1) * ss);
  ezc = -kCon * ((gzp2 - gzp1) * cs + (gz2 + gz1) * ss * k);
  erk = kCon * (gp2 - gp1) * rho;
  double cint, sint;
  intx(w, diag, -k * sh, k * sh, k * rho, ij, cint, sint);
  ezk = -kCon * (gzp2 - gzp1 + k * k * cx(cint, -sint));
  // A second factor z, needed by the radial fields only. ezs, ezc and ezk use the first power and
  // must be formed before this.
  gzp1 = z1 * gzp1;
  gzp2 = z2 * gzp2;
  // The closed forms below divide by rho. On the axis the radial field vanishes by symmetry; erk
  // needs no such case, being proportional to rho.
  if (rho < 1.0e-10) {
    ers = 0.0;
    erc = 0.0;
    return;
  }
  ers = -kCon * ((gz2 + gz1 + gzp1 + gzp2) * ss - (z2 * gz2 - z1 * gz1) * cs * k) / rho;
  erc = -kCon * ((gzp2 - gz1 + gz2 - gzp1) * cs + (z2 * gz2 + z1 * gz1) * ss * k) / rho;
}

namespace {

// End terms of one end of the extended kernel at axial position ze.
void extendedEnd(int inx, double ze, double rho, double rh, double bp, double a2, double k, int ira, cx& gz, cx& gzp,
                 cx& gr, cx& grp, cx& grk, cx& gzz) {
  // Plain end terms at the true rho, not the swapped rh, arranged like the output of gxx. The zero
  // gzz removes this end from the q correction in ezk.
  if (inx == 2) {
    cx g;
    gx(ze, rho, k, gz, g);
    gzp = ze * g;
    gr = gz / rho;
    grp = gzp / rho;
    grk = g * rho;
    gzz = 0.0;
    return;
  }
  gxx(ze, rh, bp, a2, k, ira, gz, gzp, gr, grp, grk, gzz);
}

}  // namespace

void ekscx(KernelWork& w, Diagnostics& diag, double b, double s, double z, double rho, double k, int ij, int inx1,
           int inx2, cx& ezs, cx& ers, cx& ezc, cx& erc, cx& ezk, cx& erk) {
  // Inside the source radius the roles of the two radii swap.
  double rh, bp;
  int ira;
  // For example b = 0.01 and rho = 0.002 give rh = 0.01, bp = 0.002 and ira = 1, so rh is never
  // below bp.
  if (rho < b) {
    rh = b;
    bp = rho;
    ira = 1;
  } else {
    rh = rho;
    bp = b;
    ira = 0;
  }
  w.tmi.tzobs = k * z;
  w.tmi.trho2 = (k * rh) * (k * rh);
  w.tmi.tfull = ij;
  const double sh = 0.5 * s;
  const double ss = std::sin(k * sh);
  const double cs = std::cos(k * sh);
  const double z1 = -(sh + z);
  const double z2 = sh - z;
  const double a2 = bp * bp;
  cx gz1, gzp1, gr1, grp1, grk1, gzz1;
  cx gz2, gzp2, gr2, grp2, grk2, gzz2;
  extendedEnd(inx1, z1, rho, rh, bp, a2, k, ira, gz1, gzp1, gr1, grp1, grk1, gzz1);
  extendedEnd(inx2, z2, rho, rh, bp, a2, k, ira, gz2, gzp2, gr2, grp2, grk2, gzz2);
  ezs = kCon * ((gz2 - gz1) * cs * k - (gzp2 + gzp1) * ss);
  ezc = -kCon * ((gzp2 - gzp1) * cs + (gz2 + gz1) * ss * k);
  // No division by rho as in eksc: the gr and grp terms already include it.
  ers = -kCon * ((gr2 + gr1 + z2 * grp2 + z1 * grp1) * ss - (z2 * gr2 - z1 * gr1) * cs * k);
  erc = -kCon * ((z2 * grp2 - gr1 + gr2 - z1 * grp1) * cs + (z1 * gr1 + z2 * gr2) * ss * k);
  erk = kCon * (grk2 - grk1);
  double cint, sint;
  intx(w, diag, -k * sh, k * sh, k * rh, ij, cint, sint);
  // Radius correction of the constant term; with bp = 0 it vanishes and ezk takes the form used in
  // eksc.
  const double q = (k * bp) * (k * bp) / 4.0;
  ezk = -kCon * (gzp2 - gzp1 + k * k * (1.0 - q) * cx(cint, -sint) - q * (gzz2 - gzz1));
}

void efld(const Ground& ground, KernelWork& w, Diagnostics& diag, double xi, double yi, double zi, double ai, int ij) {
  constexpr double tp = kTwoPi;
  Dataj& dj = w.dataj;
  const double xij = xi - dj.srcx;
  const double yij = yi - dj.srcy;
  cx egnd[9];  // image-pass fields: constant x y z, sine x y z, cosine x y z
  for (int ip = 1; ip <= ground.passes(); ++ip) {
    auto [zij, salpr, zp, rhox, rhoy, rhoz, rh] = passGeometry(dj, ip, xij, yij, zi, ai);
    if (rh > 1.0e-10) {
      rhox = rhox / rh;
      rhoy = rhoy / rh;
      rhoz = rhoz / rh;
    } else {
      // A zero direction drops the radial field from the sums below and keeps the axial one.
      rhox = 0.0;
      rhoy = 0.0;
      rhoz = 0.0;
    }
    const double r = std::sqrt(zp * zp + rh * rh);

    cx tezs, ters, tezc, terc, tezk, terk;
    if (r >= dj.rfar) {
      // Lumped current element at the source centre.
      const double rmag = tp * r;
      const double cth = zp / r;
      const double px = rh / r;
      const cx txk(std::cos(rmag), -std::sin(rmag));
      const double py = tp * (r * r);
      const cx tyk = kEta0 * cth * txk * cx(1.0, -1.0 / rmag) / py;
      const cx tzk = kEta0 * px * txk * cx(1.0, rmag - 1.0 / rmag) / (2.0 * py);
      tezk = tyk * cth - tzk * px;
      terk = tyk * px + tzk * cth;
      // The moment of cos(k s) over the segment is sin(pi L) / pi: L = 0.1 gives 0.0984, against
      // 0.1 for the constant current. The cosine fields must be taken before tezk and terk are
      // scaled by the length. The sine current is odd, so its moment is zero.
      const double spi = std::sin(kPi * dj.srclen);
      tezc = tezk * spi / kPi;
      terc = terk * spi / kPi;
      tezk = tezk * dj.srclen;
      terk = terk * dj.srclen;
      tezs = 0.0;
      ters = 0.0;
    } else if (dj.extk == 1) {
      // Only the direct pass may use ij = 0, since the image segment is not centred on the point.
      ekscx(w, diag, dj.srcrad, dj.srclen, zp, rh, tp, ip == 1 ? ij : 1, dj.kend1, dj.kend2, tezs, ters, tezc, terc,
            tezk, terk);
    } else {
      eksc(w, diag, dj.srclen, zp, rh, tp, ip == 1 ? ij : 1, tezs, ters, tezc, terc, tezk, terk);
    }

    // Axial field along the source direction, radial field along rho.
    const cx fk[3] = {tezk * dj.srcdx + terk * rhox, tezk * dj.srcdy + terk * rhoy, tezk * salpr + terk * rhoz};
    const cx fs[3] = {tezs * dj.srcdx + ters * rhox, tezs * dj.srcdy + ters * rhoy, tezs * salpr + ters * rhoz};
    const cx fc[3] = {tezc * dj.srcdx + terc * rhox, tezc * dj.srcdy + terc * rhoy, tezc * salpr + terc * rhoz};
    if (ip == 1) {
      for (int c = 0; c < 3; ++c) {
        dj.fa[c] = fk[c];
        dj.fb[c] = fs[c];
        dj.fc[c] = fc[c];
      }
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      egnd[c] = fk[c];
      egnd[3 + c] = fs[c];
      egnd[6 + c] = fc[c];
    }

    if (ground.reflection()) {
      // Finite ground by plane-wave reflection coefficients at the specular
      // point, with the radial-screen impedance where the point falls on it.
      const cx zratx = groundImpedanceRatio(ground, dj, xi, yi, zi);
      const auto [px, py, cth, zrsin, refs, refv] = groundReflection(zratx, xij, yij, zij, r);
      const cx refps = -refv - refs;
      // One round for each current term. With (px, py) a unit vector, the part along it is scaled
      // by refs + refps = -refv and the rest by refs: for px = 1, py = 0, x gets -refv while y and
      // z get refs. epy must be formed before x and y are overwritten.
      for (int t = 0; t < 9; t += 3) {
        const cx epy = px * egnd[t] + py * egnd[t + 1];
        egnd[t] = refs * egnd[t] + refps * px * epy;
        egnd[t + 1] = refs * egnd[t + 1] + refps * py * epy;
        egnd[t + 2] = refs * egnd[t + 2];
      }
    }
    // The image fields, times (eps - 1)/(eps + 1) over the Sommerfeld ground
    // (its quasi-static image), 1 otherwise.
    const cx epsratio = ground.parameters().epsratio;
    for (int c = 0; c < 3; ++c) {
      dj.fa[c] = dj.fa[c] - egnd[c] * epsratio;
      dj.fb[c] = dj.fb[c] - egnd[3 + c] * epsratio;
      dj.fc[c] = dj.fc[c] - egnd[6 + c] * epsratio;
    }
  }

  // Sommerfeld ground: the correction to the quasi-static image just
  // subtracted.
  if (ground.sommerfeld()) ground.addSommerfeldCorrection(w, diag, xi, yi, zi, ai);
}

void efld(const State& st, KernelWork& w, double xi, double yi, double zi, double ai, int ij) {
  efld(groundOf(st), w, diagnosticsOf(w), xi, yi, zi, ai, ij);
}

// Reads the source direction and radius from dj, so both must be loaded for segment j beforehand.
// The special joins are ruled out before the neighbour is looked up.
int extEndCode(const Data& data, const Angl& angl, const Dataj& dj, int j, int end) {
  const EndJoin join = endJoin(data, j, end);
  if (join.onPatch()) return 2;  // joined to a patch
  if (join.free()) return 1;     // free end
  if (join.onGround(j)) {        // on the ground plane
    // A vertical segment continues straight into its image, hence code 0; a horizontal part of the
    // unit direction up to 1e-4 still counts as vertical.
    return dj.srcdx * dj.srcdx + dj.srcdy * dj.srcdy <= 1.0e-8 ? 0 : 2;
  }
  const int c = join.code;
  const int m = join.neighbour(j);
  // Such an index lies beyond the segments and must not reach the segment arrays below.
  if (m > data.nseg) return 2;
  // The neighbour must name j back from the end that meets j's end: the
  // other-numbered end in the forward sense, the same-numbered one reversed.
  const int mend = c > 0 ? 3 - end : end;
  if (endJoin(data, m, mend).code != (c > 0 ? j : -j)) return 2;
  const double dot = dj.srcdx * data.dirx[m] + dj.srcdy * data.diry[m] + dj.srcdz * angl.dirz[m];
  // The absolute value accepts a neighbour that runs in the opposite sense. The limits allow a
  // bend of about 0.08 degrees and a relative radius difference of 1e-6.
  if (std::fabs(dot) >= 0.999999 && std::fabs(data.segrad[m] / dj.srcrad - 1.0) <= 1.0e-6) {
    return 0;  // collinear neighbour of the same radius
  }
  return 2;
}

void loadWireSource(const State& st, KernelWork& w, int j) {
  const Data& d = st.data;
  Dataj& dj = w.dataj;
  dj.srclen = d.seglen[j];
  dj.srcrad = d.segrad[j];
  dj.srcx = d.posx[j];
  dj.srcy = d.posy[j];
  dj.srcz = d.posz[j];
  dj.srcdx = d.dirx[j];
  dj.srcdy = d.diry[j];
  dj.srcdz = st.angl.dirz[j];
  // Runs last because extEndCode compares against the direction and radius just stored. Otherwise
  // kend1 and kend2 keep their earlier values, so a source must be loaded again after extk is
  // switched to 1.
  if (dj.extk == 1) {
    dj.kend1 = extEndCode(d, st.angl, dj, j, 1);
    dj.kend2 = extEndCode(d, st.angl, dj, j, 2);
  }
}

}  // namespace zav
