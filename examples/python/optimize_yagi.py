"""Tunes a 3-element Yagi for 146 MHz with scipy.optimize: the lengths of
the reflector, the driven element and the director and the two spacings,
for the most forward gain with a front-to-back ratio of at least 15 dB.
The match is not part of the aim (the input impedance is printed; a
matching network would follow).

    PYTHONPATH=build/python python3 examples/python/optimize_yagi.py

Vertical elements along z, the boom along x: forward is theta 90, phi 0
(towards the director), back is phi 180. Each evaluation is one run of a
Model: the deck it writes is printed at the end, ready for zav2d.
"""

import argparse

import numpy as np
from scipy.optimize import minimize

import zavoran

FREQ_MHZ = 146.0
WIRE_RADIUS = 0.003  # metres
SEGMENTS = 11
FB_FLOOR_DB = 15.0

# Reflector, driven and director lengths, then the spacings reflector to
# driven element and driven element to director (metres): a plain start,
# each element about half a wavelength (1.03 m at 146 MHz) and 0.2
# wavelength apart.
START = np.array([1.0, 1.0, 1.0, 0.4, 0.4])
LOWER = np.array([0.8, 0.8, 0.8, 0.15, 0.15])
UPPER = np.array([1.2, 1.2, 1.2, 0.8, 0.8])


def yagi(params):
    """The Model of the Yagi with these lengths and spacings."""
    reflector, driven, director, s1, s2 = (float(p) for p in params)
    m = zavoran.Model("3-element Yagi for 146 MHz")
    m.wire(1, SEGMENTS, (-s1, 0, -reflector / 2), (-s1, 0, reflector / 2), WIRE_RADIUS)
    m.wire(2, SEGMENTS, (0, 0, -driven / 2), (0, 0, driven / 2), WIRE_RADIUS)
    m.wire(3, SEGMENTS, (s2, 0, -director / 2), (s2, 0, director / 2), WIRE_RADIUS)
    m.frequency(FREQ_MHZ)
    m.voltage_source(2, (SEGMENTS + 1) // 2)
    m.pattern(1, 2, theta=90, phi=0, dphi=180)  # forward and back
    return m


def performance(params, threads=None):
    """Forward gain (dBi), front-to-back ratio (dB) and input impedance (ohms)."""
    r = yagi(params).run(threads=threads)
    p = r.patterns[0]
    forward, back = p.total_db[0, 0], p.total_db[0, 1]
    return forward, forward - back, r.input_impedance[0, 0]


def cost(params, threads=None):
    """Minus the forward gain, with a penalty below the front-to-back floor
    and outside the bounds."""
    if np.any(params < LOWER) or np.any(params > UPPER):
        return 100.0
    forward, fb, _ = performance(params, threads)
    return -forward + max(0.0, FB_FLOOR_DB - fb)


def optimize(maxiter=200, threads=None):
    """Nelder-Mead from START; returns (best parameters, scipy's result)."""
    res = minimize(
        cost, START, args=(threads,), method="Nelder-Mead",
        options={"maxiter": maxiter, "xatol": 1e-4, "fatol": 1e-4, "initial_simplex": _simplex()},
    )
    return res.x, res


def _simplex():
    # Steps of 5 cm in every parameter from the start.
    return np.vstack([START] + [START + 0.05 * np.eye(len(START))[k] for k in range(len(START))])


def report(label, params):
    forward, fb, z = performance(params)
    names = "reflector driven director spacing1 spacing2".split()
    sizes = "  ".join(f"{n}={v:.4f} m" for n, v in zip(names, params))
    print(f"{label}: gain {forward:6.2f} dBi  F/B {fb:6.2f} dB  Z = {z.real:.1f} {z.imag:+.1f}j ohm")
    print(f"    {sizes}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--maxiter", type=int, default=200, help="Nelder-Mead iterations (default 200)")
    args = parser.parse_args()
    report("start", START)
    best, res = optimize(args.maxiter)
    print(f"Nelder-Mead: {res.nit} iterations, {res.nfev} runs, {res.message}")
    report("best ", best)
    print("\nThe deck of the best Yagi:\n")
    print(yagi(best).deck())


if __name__ == "__main__":
    main()
