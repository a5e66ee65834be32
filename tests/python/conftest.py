"""The package under test: build/python of the build tree (ZAV_PYTHON_DIR
names another), ahead of any installed copy. NumPy's OpenBLAS runs the
tests' small solves on one thread: its threads only wait for one another on
a busy machine (the solver opens its BLAS with one thread in any case;
test_decks checks it with NumPy's on four)."""

import os
import pathlib
import sys

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

ROOT = pathlib.Path(__file__).resolve().parents[2]
PACKAGE_DIR = os.environ.get("ZAV_PYTHON_DIR", str(ROOT / "build" / "python"))
sys.path.insert(0, PACKAGE_DIR)
