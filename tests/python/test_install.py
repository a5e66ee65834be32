"""cmake --install puts the package into the prefix's folder of Python
packages, where it imports and runs without the build tree."""

import os
import pathlib
import subprocess
import sys

import pytest

from conftest import ROOT

BUILD = pathlib.Path(os.environ.get("ZAV_BUILD_DIR", ROOT / "build"))


@pytest.mark.skipif(not (BUILD / "cmake_install.cmake").exists(), reason="no build tree to install from")
def test_the_installed_package_runs_a_deck(tmp_path):
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(tmp_path)], check=True, stdout=subprocess.DEVNULL)
    inits = list(tmp_path.glob("lib/python3*/*-packages/zavoran/__init__.py"))
    assert len(inits) == 1
    code = (
        "import zavoran, sys; r = zavoran.run(sys.stdin.read(), threads=1); "
        "print(zavoran.__file__); print(r.input_impedance[0, 0].real)"
    )
    deck = (ROOT / "examples" / "dipole.deck").read_text()
    env = dict(os.environ, PYTHONPATH=str(inits[0].parent.parent))
    out = subprocess.run([sys.executable, "-c", code], input=deck, capture_output=True, text=True, env=env, check=True, cwd=tmp_path)
    where, resistance = out.stdout.split()
    assert pathlib.Path(where).is_relative_to(tmp_path)
    assert 50 < float(resistance) < 120
