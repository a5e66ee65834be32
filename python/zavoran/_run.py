"""Running decks: run, run_file and impedance_matrix."""

import math
import os

import numpy as np

from . import _core
from ._errors import CardError, StopError
from ._result import Result

# The limits of zav2d's --threads and --core.
_MAX_THREADS = 256
_MAX_CORE = 2147483647
_DEFAULT_CORE = 56250000  # the matrix area of 7500 x 7500 entries


def _deck_text(deck):
    # A Model runs as the deck it writes.
    if hasattr(deck, "deck") and callable(deck.deck):
        deck = deck.deck()
    if not isinstance(deck, (str, bytes)):
        raise TypeError(f"deck must be the text of a card deck (str or bytes) or a Model, not {type(deck).__name__}")
    return deck


def _count(name, value, default, top):
    if value is None:
        return default
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{name} must be an int or None, not {type(value).__name__}")
    if not 1 <= value <= top:
        raise ValueError(f"{name} must lie within 1..{top}, not {value}")
    return int(value)


def _options(threads, core):
    return (
        _count("threads", threads, _core.usable_cores(), _MAX_THREADS),
        _count("core", core, _DEFAULT_CORE, _MAX_CORE),
    )


def _finished(raw):
    """The Result of a run, or its error stop raised with the partial result."""
    result = Result(raw)
    if raw.status == 0:
        return result
    message = raw.stop_message.decode("latin-1")
    if not message:
        lines = [line for line in result.listing.splitlines() if line.strip()]
        message = lines[-1].strip() if lines else "the run stopped"
    card = (raw.stop_line, raw.stop_card.decode("latin-1"), raw.stop_hint.decode("latin-1"))
    raise (CardError if raw.stop_at_card else StopError)(message, result, *card)


def run(deck, threads=None, core=None):
    """Runs a card deck (its text as str or bytes, or a Model) and returns its Result.

    threads: the solver's threads (default: the cores this process may use,
    as zav2d); core: the capacity of the matrix area in complex entries
    (zav2d --core; default 7500 x 7500). The interpreter is released while
    the solver runs. An error stop raises StopError (CardError for a card),
    with the partial Result as its `result`."""
    text = _deck_text(deck)
    threads, core = _options(threads, core)
    return _finished(_core.run(text, threads, core))


def run_file(path, threads=None, core=None):
    """Runs the deck in the file at `path` (as run)."""
    if not isinstance(path, (str, os.PathLike)):
        raise TypeError(f"path must be a str or os.PathLike, not {type(path).__name__}")
    with open(path, "rb") as f:
        text = f.read()  # the deck's bytes as they are
    return run(text, threads=threads, core=core)


class MatrixSystem:
    """The linear system of one frequency: `matrix` (unknowns x unknowns,
    complex, equations by rows) and `excitations` (unknowns x right-hand
    sides), such that numpy.linalg.solve(matrix, excitations) gives the
    solved amplitudes, and currents() turns them into the listed currents.

    Unknowns: one per segment (1..nseg, in segment order: the amplitude of
    the basis function centred on the segment), then two per patch (its
    surface current along the patch tangents t1 and t2, patch 1 first).
    `unknowns` describes each as (kind, number): ("segment", i) or
    ("patch_t1", p), ("patch_t2", p). The excitation columns are those the
    run solved with this matrix, in order (`excitation_numbers`: the
    incidence direction of a plane-wave loop, else 1); `result` is the
    Result of the whole run. The matrix holds the loads and the ground; the
    networks and transmission lines of NT and TL cards are not in it (the
    run solves them around it)."""

    def __init__(self, captured, result):
        self.freq_mhz = captured["freq_mhz"]
        self.matrix = captured["matrix"]
        self.excitations = captured["excitations"]
        self.excitation_numbers = list(captured["excitation_numbers"])
        self.nseg = captured["nseg"]
        self.npat = captured["npat"]
        self.unknowns = [("segment", i) for i in range(1, self.nseg + 1)]
        for p in range(1, self.npat + 1):
            self.unknowns += [("patch_t1", p), ("patch_t2", p)]
        self.result = result
        self._rows = captured["map_rows"]
        self._columns = captured["map_columns"]
        self._values = captured["map_values"]

    def __iter__(self):
        return iter((self.matrix, self.excitations))

    def currents(self, amplitudes):
        """The listed currents of solved amplitudes (a vector, or one column
        per excitation): (segment currents (nseg, ...) in amperes at the
        segment centres, patch currents (npat, 3, ...) in amperes per metre,
        their x, y and z components). The own current of a
        slope-discontinuity source (EX type 5) is not included."""
        x = np.asarray(amplitudes)
        if x.shape[:1] != (len(self.unknowns),):
            raise ValueError(f"amplitudes must have {len(self.unknowns)} rows (the unknowns), not shape {x.shape}")
        out = np.zeros((self.nseg + 3 * self.npat,) + x.shape[1:], dtype=complex)
        terms = self._values.reshape((-1,) + (1,) * (x.ndim - 1)) * x[self._columns]
        np.add.at(out, self._rows, terms)
        return out[: self.nseg], out[self.nseg :].reshape((self.npat, 3) + x.shape[1:])


def impedance_matrix(deck, frequency_mhz=None, threads=None, core=None):
    """Runs a deck and returns the MatrixSystem of one of its frequencies
    (frequency_mhz, to a relative 1e-9; None: the first solved). It unpacks
    as (matrix, excitations). The matrix must be held whole in memory: a
    structure without symmetry cards, no NGF file, within `core`."""
    text = _deck_text(deck)
    if frequency_mhz is None:
        want = math.nan
    elif isinstance(frequency_mhz, bool) or not isinstance(frequency_mhz, (int, float, np.number)):
        raise TypeError(f"frequency_mhz must be a number or None, not {type(frequency_mhz).__name__}")
    else:
        want = float(frequency_mhz)
    threads, core = _options(threads, core)
    captured = _core.run_system(text, want, threads, core)
    result = _finished(captured["result"])
    if not captured["found"]:
        solved = ", ".join(f"{f:g}" for f in captured["solved_mhz"]) or "none"
        raise ValueError(f"the deck fills no matrix at {frequency_mhz} MHz (frequencies filled: {solved})")
    if not captured["whole"]:
        raise ValueError(
            f"the matrix at {captured['freq_mhz']:g} MHz is not held whole in memory "
            "(symmetric sections of GX/GR cards, an NGF file, or matrix files beyond core=): "
            "write the structure out without symmetry, or raise core"
        )
    return MatrixSystem(captured, result)
