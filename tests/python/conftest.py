"""The package under test: build/python of the build tree (ZAV_PYTHON_DIR
names another), ahead of any installed copy."""

import os
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, os.environ.get("ZAV_PYTHON_DIR", str(ROOT / "build" / "python")))
