"""ZAVORAN from Python: run card decks, read their results as NumPy arrays,
build models without writing cards, and get the interaction matrix itself.

    import zavoran
    r = zavoran.run(open("examples/dipole.deck").read())
    print(r.frequencies_mhz, r.input_impedance)

See docs/python.md for the whole interface.
"""

from ._errors import CardError, StopError
from ._model import Model
from ._result import Result
from ._run import impedance_matrix, run, run_file, MatrixSystem

__all__ = [
    "CardError",
    "MatrixSystem",
    "Model",
    "Result",
    "StopError",
    "impedance_matrix",
    "run",
    "run_file",
]
