"""Every deck of tests/ and examples/ through zavoran.run: the arrays equal
the numbers of the JSON document bit for bit (both are written from the
same records) and the listing's numbers to the digits printed."""

import json
import os
import subprocess
import sys
import pathlib

import numpy as np
import pytest

import zavoran
from conftest import PACKAGE_DIR, ROOT
from listing_numbers import agrees, table_rows

DECKS = sorted(p for d in ("tests", "examples") for p in (ROOT / d).rglob("*.deck"))


def run_deck(path):
    """The Result, also of a deck that ends in an error stop (its partial result)."""
    try:
        return zavoran.run_file(path, threads=2)
    except zavoran.StopError as stop:
        return stop.result


def by_frequency(items, freq):
    return [i for i in items if i.freq_mhz == freq]


def cx(j):
    return complex(j["re"], j["im"])


def test_the_deck_set_is_there():
    assert len(DECKS) > 100
    assert any(p.name == "yagi.deck" for p in DECKS)


@pytest.mark.parametrize("path", DECKS, ids=lambda p: str(p.relative_to(ROOT)))
def test_arrays_equal_the_json_document(path):
    r = run_deck(path)
    doc = json.loads(r.json_document())
    freqs = [g["freq_mhz"] for g in doc["frequencies"] if g["currents"]]
    assert list(r.frequencies_mhz) == freqs
    currents, inputs = r.currents, r.records.input_parameters
    patterns, fields = r.patterns, r.near_fields
    for group in doc["frequencies"]:
        f = group["freq_mhz"]
        mine = by_frequency(currents, f)
        assert len(mine) == len(group["currents"])
        for c, j in zip(mine, group["currents"]):
            assert list(c.current) == [cx(s["current_a"]) for s in j["segments"]]
            assert list(c.charge) == [cx(s["charge_c_per_m"]) for s in j["segments"]]
            assert c.centre_wl.tolist() == [[s["x_wl"], s["y_wl"], s["z_wl"]] for s in j["segments"]]
            want = [[cx(p["ex_a_per_m"]), cx(p["ey_a_per_m"]), cx(p["ez_a_per_m"])] for p in j["patches"]]
            assert c.patch_xyz.tolist() == want
        mine = by_frequency(inputs, f)
        assert [[row.impedance for row in t.rows] for t in mine] == [
            [cx(s["impedance_ohm"]) for s in t["sources"]] for t in group["input_parameters"]
        ]
        mine = by_frequency(patterns, f)
        assert len(mine) == len(group["patterns"])
        for p, j in zip(mine, group["patterns"]):
            for point in j["points"]:
                at = (p.theta_deg == point["theta_deg"], p.phi_deg == point["phi_deg"])
                i, k = np.flatnonzero(at[0])[0], np.flatnonzero(at[1])[0]
                assert p.total_db[i, k] == point["total_db"]
                assert p.gain1_db[i, k] == point["gain1_db"] and p.gain2_db[i, k] == point["gain2_db"]
                assert p.e_theta_mag[i, k] == point["e_theta"]["mag"]
                assert p.e_phi_phase_deg[i, k] == point["e_phi"]["phase_deg"]
            assert list(p.ground_e_theta) == [cx(g["e_theta_v_per_m"]) for g in j["ground_points"]]
        mine = by_frequency(fields, f)
        assert len(mine) == len(group["near_fields"])
        for n, j in zip(mine, group["near_fields"]):
            keys = ("hx_a_per_m", "hy_a_per_m", "hz_a_per_m") if n.magnetic else ("ex_v_per_m", "ey_v_per_m", "ez_v_per_m")
            assert n.field.tolist() == [[cx(p[k]) for k in keys] for p in j["points"]]
            assert n.points_m.tolist() == [[p["x_m"], p["y_m"], p["z_m"]] for p in j["points"]]
    summaries = doc["impedance_summaries"]
    assert [[row.reactance for row in s.rows] for s in r.impedance_summaries] == [
        [row["reactance_ohm"] for row in s["rows"]] for s in summaries
    ]
    assert len(r.diagnostics) == len(doc["diagnostics"])


def agree_all(printed, values):
    assert len(printed) == len(values)
    bad = [(p, v) for p, v in zip(printed, values) if not agrees(p, v)]
    assert not bad


LISTED = [p for p in DECKS if "/bad/" not in str(p)]


@pytest.mark.parametrize("path", LISTED, ids=lambda p: str(p.relative_to(ROOT)))
def test_arrays_agree_with_the_listing(path):
    r = run_deck(path)
    listing = r.listing
    tables = table_rows(listing, "- - - ANTENNA INPUT PARAMETERS - - -", 3)
    assert len(tables) == len(r.records.input_parameters)
    for rows, record in zip(tables, r.records.input_parameters):
        assert len(rows) == len(record.rows)
        for printed, row in zip(rows, record.rows):
            z, i = row.impedance, row.current
            agree_all(printed[4:8], [i.real, i.imag, z.real, z.imag])
    listed = [c for c in r.currents if c.record.print.currents in (-2, 0)]
    tables = table_rows(listing, "- - - CURRENTS AND LOCATION - - -", 6)
    assert len(tables) == len(listed)
    for rows, c in zip(tables, listed):
        chosen = [k for k, s in enumerate(c.record.segments) if s.current_selected]
        assert len(rows) == len(chosen)
        for printed, k in zip(rows, chosen):
            assert int(printed[0]) == c.segment[k] and int(printed[1]) == c.tag[k]
            agree_all(printed[2:8], [*c.centre_wl[k], c.length_wl[k], c.current[k].real, c.current[k].imag])
    for kind, magnetic in (("ELECTRIC", False), ("MAGNETIC", True)):
        mine = [n for n in r.near_fields if n.magnetic == magnetic]
        tables = table_rows(listing, f"- - - NEAR {kind} FIELDS - - -", 4)
        assert len(tables) == len(mine)
        for rows, n in zip(tables, mine):
            assert len(rows) == len(n.field)
            for printed, point in zip(rows, n.record.points):
                agree_all(printed[0:3], [point.x, point.y, point.z])
                agree_all(printed[3:9], [v for f in (point.fx, point.fy, point.fz) for v in (f.magnitude, f.phase)])
    listed = [p for p in r.patterns if p.mode != 1 and p.record.headed]
    tables = table_rows(listing, "- - - RADIATION PATTERNS - - -", 4)
    assert len(tables) == len(listed)
    for rows, p in zip(tables, listed):
        if p.record.ranged:
            continue  # more heading lines, with the range; the JSON test covers its numbers
        points = p.record.points
        assert len(rows) == len(points)
        for printed, q in zip(rows, points):
            agree_all(printed[0:5], [q.theta, q.phi, q.gain1, q.gain2, q.gain_total])
            agree_all(printed[-4:], [q.eth_magnitude, q.eth_phase, q.eph_magnitude, q.eph_phase])


def untimed(listing):
    """The listing's lines with the processor-time figures masked (the only
    characters that differ between two runs of one deck)."""
    out = []
    for line in listing.split("\r\n"):
        if line.startswith(" RUN TIME ="):
            line = " RUN TIME ="
        elif "FILL=" in line and "FACTOR=" in line:
            line = "FILL= FACTOR="
        out.append(line)
    return out


EXAMPLES = sorted((ROOT / "examples").glob("*.deck"))


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.name)
def test_the_listing_is_that_of_zav2d(path, tmp_path):
    program = pathlib.Path(os.environ.get("ZAV_BUILD_DIR", ROOT / "build")) / "zav2d"
    subprocess.run([str(program), str(path), str(tmp_path / "out.lst")], check=True, capture_output=True, cwd=tmp_path)
    theirs = (tmp_path / "out.lst").read_bytes().decode("latin-1")
    assert untimed(zavoran.run_file(path, threads=2).listing) == untimed(theirs)


def test_numpy_loaded_first_leaves_the_listing_as_it_is(tmp_path):
    # NumPy's OpenBLAS, up first with threads of its own, is the same
    # library the solver opens; the solver must still factor with one BLAS
    # thread (other last bits otherwise: signs of zeros, noise-level fields).
    deck = ROOT / "examples" / "plate_monopole.deck"
    program = pathlib.Path(os.environ.get("ZAV_BUILD_DIR", ROOT / "build")) / "zav2d"
    subprocess.run([str(program), str(deck), str(tmp_path / "ref.lst")], check=True, capture_output=True, cwd=tmp_path)
    code = (
        "import numpy, sys; numpy.linalg.solve(numpy.eye(400) + 0j, numpy.ones(400) + 0j); import zavoran; "
        "sys.stdout.write(zavoran.run_file(sys.argv[1]).listing)"
    )
    env = dict(os.environ, OPENBLAS_NUM_THREADS="4", PYTHONPATH=PACKAGE_DIR)
    out = subprocess.run([sys.executable, "-c", code, str(deck)], check=True, capture_output=True, env=env)
    theirs = (tmp_path / "ref.lst").read_bytes().decode("latin-1")
    assert untimed(out.stdout.decode("latin-1")) == untimed(theirs)
