// Numbers the page derives from the JSON document for display: the cut a
// pattern table is, its maximum gain, front-to-back ratio and -3 dB
// beamwidth, and the reflection at a reference impedance.

// A gain listed for a polarization without any field.
export const NO_FIELD = -999;

// The cut a pattern table is: every direction at one phi (a cut in theta,
// "elevation" when it stays above the horizon) or at one theta (a cut in
// phi, "azimuth"); null for a single direction or a grid of both angles.
export function cutOf(points) {
  if (points.length < 2) return null;
  const samePhi = points.every((p) => p.phi_deg === points[0].phi_deg);
  const sameTheta = points.every((p) => p.theta_deg === points[0].theta_deg);
  if (samePhi === sameTheta) return null;
  const angles = points.map((p) => (samePhi ? p.theta_deg : p.phi_deg));
  const lo = Math.min(...angles), hi = Math.max(...angles);
  const kind = samePhi ? (lo >= -90 && hi <= 90 ? 'elevation' : 'theta') : 'azimuth';
  return { kind, fixed: samePhi ? points[0].phi_deg : points[0].theta_deg, angles, lo, hi };
}

// The grid of a pattern table of several theta and several phi, theta
// fastest: its thetas, its phis; null when the table is no such grid.
export function gridOf(points) {
  const thetas = [...new Set(points.map((p) => p.theta_deg))];
  const phis = [...new Set(points.map((p) => p.phi_deg))];
  if (thetas.length < 3 || phis.length < 3 || thetas.length * phis.length !== points.length) return null;
  return { thetas, phis };
}

const wrap360 = (a) => ((a % 360) + 360) % 360;

// The largest total gain of a table and its direction.
export function maximumOf(points) {
  let best = null;
  for (const p of points) if (!best || p.total_db > best.total_db) best = p;
  return best;
}

// Front-to-back ratio of a cut (dB): the largest gain over the gain in the
// opposite direction of the same cut (phi + 180 at the same theta; in a
// cut in theta the direction -theta), when the cut has that direction.
export function frontToBack(points, cut) {
  const best = maximumOf(points);
  const back = points.find((p) =>
    cut.kind === 'azimuth'
      ? Math.abs(wrap360(p.phi_deg - best.phi_deg - 180)) < 1e-6 || Math.abs(wrap360(p.phi_deg - best.phi_deg - 180) - 360) < 1e-6
      : Math.abs(p.theta_deg + best.theta_deg) < 1e-6 && best.theta_deg !== 0,
  );
  if (!back || back.total_db <= NO_FIELD) return null;
  return best.total_db - back.total_db;
}

// The -3 dB beamwidth (degrees) of the lobe of the largest gain in a cut:
// the angles where the total gain falls 3 dB below the largest, linearly
// interpolated; the cut closes on itself when it spans the whole circle.
// Null when the gain does not fall that far on both sides within the cut.
export function beamwidth(points, cut) {
  const n = points.length;
  const gains = points.map((p) => p.total_db);
  let k = 0;
  for (let i = 1; i < n; ++i) if (gains[i] > gains[k]) k = i;
  const level = gains[k] - 3;
  const step = n > 1 ? cut.angles[1] - cut.angles[0] : 0;
  const closed = Math.abs(cut.hi - cut.lo + step - 360) < 1e-6 || Math.abs(cut.hi - cut.lo - 360) < 1e-6;
  const edge = (dir) => {
    let i = k;
    let travelled = 0;
    for (let s = 0; s < n; ++s) {
      let j = i + dir;
      if (j < 0 || j >= n) {
        if (!closed) return null;
        j = (j + n) % n;
      }
      const da = Math.abs(wrap360(cut.angles[j] - cut.angles[i] + 180) - 180);
      if (gains[j] < level) return travelled + (da * (gains[i] - level)) / (gains[i] - gains[j]);
      travelled += da;
      i = j;
    }
    return null;
  };
  const left = edge(-1), right = edge(1);
  return left === null || right === null ? null : left + right;
}

// The reflection coefficient, SWR and return loss (dB) of an impedance
// {re, im} against a real reference impedance z0.
export function reflection(z, z0) {
  const nr = z.re - z0, ni = z.im, dr = z.re + z0, di = z.im;
  const d = dr * dr + di * di;
  const gr = (nr * dr + ni * di) / d, gi = (ni * dr - nr * di) / d;
  const g = Math.hypot(gr, gi);
  return { re: gr, im: gi, magnitude: g, swr: g < 1 ? (1 + g) / (1 - g) : Infinity, returnLoss: -20 * Math.log10(g) };
}
