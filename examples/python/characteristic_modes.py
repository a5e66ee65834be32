"""Characteristic modes of a straight wire from its interaction matrix.

    PYTHONPATH=build/python python3 examples/python/characteristic_modes.py [--plot modes.png]

At each frequency zavoran.impedance_matrix gives Z = R + jX (the matrix is
made symmetric first: (Z + Z^T) / 2, the reciprocal part of a point-matched
matrix); the modes solve X J = lambda R J (scipy.linalg.eig), and a mode's
significance 1 / |1 + j lambda| is 1 at its resonance. A 1 m wire has its
first mode resonant near 145 MHz (a little under half a wavelength), the
second near 290 MHz and the third near 440 MHz; the second, odd in current
about the centre, is not excited by a centre feed but is a mode all the
same. The table is printed; --plot draws the significances
against frequency (needs python3-matplotlib: scripts/deps --plots).
"""

import argparse

import numpy as np
import scipy.linalg

import zavoran

LENGTH = 1.0  # metres
SEGMENTS = 31
MODES = 3  # the modes shown: at 500 MHz, the three of smallest |lambda|


def wire(freq_mhz):
    m = zavoran.Model(f"a {LENGTH} m wire at {freq_mhz} MHz")
    m.wire(1, SEGMENTS, (0, 0, -LENGTH / 2), (0, 0, LENGTH / 2), 0.001)
    m.frequency(freq_mhz)
    m.voltage_source(1, (SEGMENTS + 1) // 2)
    return m


def modes(Z):
    """The characteristic eigenvalues and currents of Z."""
    Zs = (Z + Z.T) / 2
    values, vectors = scipy.linalg.eig(Zs.imag, Zs.real)
    keep = np.isfinite(values)
    vectors = vectors[:, keep]
    return values.real[keep], vectors / np.linalg.norm(vectors, axis=0)


def significance(freqs_mhz):
    """Modal significance (frequencies, MODES): the MODES modes of smallest
    |lambda| at the highest frequency, each followed down from one frequency
    to the next by the likeness of its currents (the largest |v_before . v|)."""
    out = np.zeros((len(freqs_mhz), MODES))
    tracked = None
    for i in reversed(range(len(freqs_mhz))):
        f = freqs_mhz[i]
        Z, _ = zavoran.impedance_matrix(wire(f), f)
        lam, vec = modes(Z)
        if tracked is None:
            pick = np.argsort(np.abs(lam))[:MODES]
        else:
            pick = np.argmax(np.abs(tracked.conj().T @ vec), axis=1)
        tracked = vec[:, pick]
        out[i] = 1 / np.abs(1 + 1j * lam[pick])
    # Numbered by resonance: mode 1 has its largest significance lowest.
    return out[:, np.argsort(np.argmax(out, axis=0))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--plot", help="write the significance picture to this PNG file")
    args = parser.parse_args()
    freqs = np.linspace(100, 500, 41)
    ms = significance(freqs)
    print("  MHz  " + "  ".join(f"mode {k + 1}" for k in range(MODES)))
    for f, row in zip(freqs, ms):
        print(f"{f:6.1f} " + "  ".join(f"{v:6.3f}" for v in row))
    if args.plot:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt

        fig, ax = plt.subplots(figsize=(7, 4))
        for k in range(MODES):
            ax.plot(freqs, ms[:, k], marker="o", ms=3, label=f"mode {k + 1}")
        ax.set_xlabel("frequency (MHz)")
        ax.set_ylabel("modal significance")
        ax.set_title(f"Characteristic modes of a {LENGTH} m wire")
        ax.set_ylim(0, 1.05)
        ax.grid(True, alpha=0.3)
        ax.legend()
        fig.tight_layout()
        fig.savefig(args.plot, dpi=100)
        print(f"picture: {args.plot}")


if __name__ == "__main__":
    main()
