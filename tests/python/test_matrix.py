"""The linear system of a frequency: numpy.linalg.solve on the matrix and
the excitations, turned into currents by the current map, gives the listed
currents; the order of the unknowns is the documented one."""

import numpy as np
import pytest

import zavoran
from conftest import ROOT


def deck(name):
    return (ROOT / "examples" / name).read_text()


PLATE_AND_DIPOLE = """CM a dipole beside a plate of 4 x 4 patches, a plane wave from two directions
CE
GW 1 11 0 0 -0.25 0 0 0.25 0.001
SM 4 4 0.2 -0.2 -0.2 0.2 0.2 -0.2
SC 0 0 0.2 0.2 0.2
GE 0
FR 0 1 0 0 299.8
EX 1 2 1 0 90 0 0 -30 0
XQ
EN
"""


@pytest.mark.parametrize(
    "text,freq",
    [
        (deck("dipole.deck"), None),
        (deck("plate_monopole.deck"), 299.8),  # a wire joined to a plate: wires and patches mixed
        (PLATE_AND_DIPOLE, None),  # patches and a free wire, two right-hand sides
        (deck("monopole_radials.deck"), 14.2),  # loads and a finite ground are in the matrix
    ],
    ids=["dipole", "plate monopole", "plate beside a dipole", "loaded monopole over ground"],
)
def test_solving_the_matrix_gives_the_listed_currents(text, freq):
    system = zavoran.impedance_matrix(text, freq, threads=2)
    Z, V = system
    n = system.nseg + 2 * system.npat
    assert Z.shape == (n, n) and V.shape[0] == n
    assert system.unknowns[system.nseg - 1] == ("segment", system.nseg)
    if system.npat:
        assert system.unknowns[system.nseg : system.nseg + 2] == [("patch_t1", 1), ("patch_t2", 1)]
    listed = [c for c in system.result.currents if c.freq_mhz == system.freq_mhz]
    assert V.shape[1] == len(listed) == len(system.excitation_numbers)
    segments, patches = system.currents(np.linalg.solve(Z, V))
    for k, c in enumerate(listed):
        scale = np.abs(c.current).max()
        assert np.abs(segments[:, k] - c.current).max() <= 1e-9 * scale
        if system.npat:
            pscale = np.abs(c.patch_xyz).max()
            assert np.abs(patches[:, :, k] - c.patch_xyz).max() <= 1e-9 * pscale
            # The patch unknowns are the listed components along the tangents.
            x = np.linalg.solve(Z, V[:, k])
            assert np.abs(x[system.nseg :: 2] - c.patch_t1).max() <= 1e-9 * pscale


def test_a_frequency_of_a_sweep_is_chosen_by_value():
    sweep = deck("dipole.deck").replace("FR 0 1 0 0 299.8", "FR 0 3 0 0 250 25")
    system = zavoran.impedance_matrix(sweep, 275.0, threads=2)
    assert system.freq_mhz == 275.0
    c = [c for c in system.result.currents if c.freq_mhz == 275.0][0]
    segments, _ = system.currents(np.linalg.solve(system.matrix, system.excitations))
    assert np.allclose(segments[:, 0], c.current, rtol=1e-9, atol=0)
    with pytest.raises(ValueError, match="no matrix at 260"):
        zavoran.impedance_matrix(sweep, 260.0)


def test_a_symmetric_structure_has_no_whole_matrix():
    text = "CE\nGW 1 5 0.1 0 -0.25 0.1 0 0.25 0.001\nGX 1 100\nGE 0\nFR 0 1 0 0 299.8\nEX 0 1 3 0 1\nXQ\nEN\n"
    with pytest.raises(ValueError, match="not held whole"):
        zavoran.impedance_matrix(text)
