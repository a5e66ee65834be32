// The colour map of currents and gains: dark blue through cyan, green and
// yellow to red (value 0 to 1), and a CSS gradient of it for colour bars.
const STOPS = [
  [0.0, [0.19, 0.07, 0.55]],
  [0.25, [0.13, 0.55, 0.95]],
  [0.5, [0.2, 0.85, 0.45]],
  [0.75, [0.98, 0.78, 0.15]],
  [1.0, [0.85, 0.1, 0.1]],
];

export function colourAt(t) {
  const v = Math.min(1, Math.max(0, Number.isFinite(t) ? t : 0));
  for (let i = 1; i < STOPS.length; ++i) {
    const [t1, c1] = STOPS[i];
    const [t0, c0] = STOPS[i - 1];
    if (v <= t1) {
      const f = (v - t0) / (t1 - t0);
      return c0.map((c, k) => c + f * (c1[k] - c));
    }
  }
  return STOPS[STOPS.length - 1][1];
}

export function gradientCss() {
  const parts = STOPS.map(([t, c]) => `rgb(${c.map((x) => Math.round(x * 255)).join(',')}) ${100 - t * 100}%`);
  return `linear-gradient(to bottom, ${parts.reverse().join(', ')})`;
}
