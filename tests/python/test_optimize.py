"""A short run of the Yagi optimisation example improves the forward gain."""

import importlib.util

from conftest import ROOT


def load_example():
    spec = importlib.util.spec_from_file_location("optimize_yagi", ROOT / "examples" / "python" / "optimize_yagi.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def test_a_few_iterations_raise_the_gain():
    yagi = load_example()
    start_gain, _, _ = yagi.performance(yagi.START, threads=2)
    best, res = yagi.optimize(maxiter=20, threads=2)
    gain, _, _ = yagi.performance(best, threads=2)
    assert res.nit == 20
    assert yagi.cost(best, threads=2) < yagi.cost(yagi.START, threads=2)
    assert gain > start_gain + 0.5
