"""The package under test: build/python of the build tree (ZAV_PYTHON_DIR
names another), ahead of any installed copy. NumPy's own OpenBLAS (the
threaded build) runs the tests' small solves on one thread: its threads
only wait for one another on a busy machine. The solver's OpenBLAS is its
own serial copy and never threads."""

import os
import pathlib
import sys

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, os.environ.get("ZAV_PYTHON_DIR", str(ROOT / "build" / "python")))
