"""The results of a run as NumPy arrays, read from the run's records (the
same records the JSON document and the listing are written from)."""

from functools import cached_property

import numpy as np

from . import _core


def _unique(values):
    """The distinct values in the order met."""
    seen = {}
    for v in values:
        seen.setdefault(v, len(seen))
    return np.array(list(seen), dtype=float)


def _phasors(items, name):
    return np.array([getattr(i, name).value for i in items], dtype=complex)


class Currents:
    """The currents of one solution (one excitation at one frequency).

    Segments (amperes at the centres; positions and lengths in wavelengths,
    as listed): tag, segment, centre_wl (n, 3), length_wl, current (complex),
    charge (complex, coulombs per metre). Patches (amperes per metre): patch,
    patch_centre_wl (m, 3), patch_t1, patch_t2 (along the tangents),
    patch_xyz (m, 3) the Cartesian components."""

    def __init__(self, record):
        self.record = record
        self.freq_mhz = record.freq_mhz
        self.excitation = record.excitation
        segs = record.segments
        self.segment = np.array([s.seg for s in segs], dtype=int)
        self.tag = np.array([s.tag for s in segs], dtype=int)
        self.centre_wl = np.array([(s.x, s.y, s.z) for s in segs], dtype=float).reshape(-1, 3)
        self.length_wl = np.array([s.length for s in segs], dtype=float)
        self.current = _phasors(segs, "current")
        self.charge = _phasors(segs, "charge")
        pats = record.patches
        self.patch = np.array([p.patch for p in pats], dtype=int)
        self.patch_centre_wl = np.array([(p.x, p.y, p.z) for p in pats], dtype=float).reshape(-1, 3)
        self.patch_t1 = _phasors(pats, "t1")
        self.patch_t2 = _phasors(pats, "t2")
        self.patch_xyz = np.array([(p.ex, p.ey, p.ez) for p in pats], dtype=complex).reshape(-1, 3)
        self.structure_loss_w = record.structure_loss


# The listed gains and field values of a pattern point, by array name.
_PATTERN_FIELDS = {
    "gain1_db": "gain1",
    "gain2_db": "gain2",
    "total_db": "gain_total",
    "axial_ratio": "axial_ratio",
    "tilt_deg": "tilt",
    "e_theta_mag": "eth_magnitude",
    "e_theta_phase_deg": "eth_phase",
    "e_phi_mag": "eph_magnitude",
    "e_phi_phase_deg": "eph_phase",
}


class Pattern:
    """A radiation pattern: theta_deg (n_theta,) and phi_deg (n_phi,), and
    for every listed value an array shaped (n_theta, n_phi): gain1_db and
    gain2_db (major and minor axis, or vertical and horizontal with
    axes == "vertical_horizontal"), total_db, axial_ratio, tilt_deg, sense
    (str), e_theta_mag, e_theta_phase_deg, e_phi_mag, e_phi_phase_deg
    (volts, or volts per metre at a range). Directions the run did not list
    (below the horizon over ground) are NaN. Fields near the ground (RP mode
    1) are in ground_rho_m, ground_phi_deg, ground_z_m and the complex
    ground_e_theta, ground_e_phi, ground_e_radial (volts per metre)."""

    def __init__(self, record):
        self.record = record
        self.freq_mhz = record.freq_mhz
        self.excitation = record.excitation
        self.mode = record.mode
        self.gain = "power" if record.gain_kind == 0 else "directive"
        self.axes = "major_minor" if record.axis_mode == 0 else "vertical_horizontal"
        self.range_m = record.range if record.ranged else None
        self.average_gain = record.average_gain if record.averaged else None
        self.solid_angle_pi_sr = record.solid_angle if record.averaged else None
        self.complete = record.complete
        points = record.points
        self.theta_deg = _unique(p.theta for p in points)
        self.phi_deg = _unique(p.phi for p in points)
        it = {v: i for i, v in enumerate(self.theta_deg)}
        ip = {v: i for i, v in enumerate(self.phi_deg)}
        shape = (len(self.theta_deg), len(self.phi_deg))
        rows = np.array([it[p.theta] for p in points], dtype=int)
        cols = np.array([ip[p.phi] for p in points], dtype=int)
        for name, member in _PATTERN_FIELDS.items():
            a = np.full(shape, np.nan)
            a[rows, cols] = [getattr(p, member) for p in points]
            setattr(self, name, a)
        self.sense = np.full(shape, "", dtype=object)
        self.sense[rows, cols] = [p.sense.rstrip() for p in points]
        g = record.ground_points
        self.ground_rho_m = np.array([p.rho for p in g], dtype=float)
        self.ground_phi_deg = np.array([p.phi for p in g], dtype=float)
        self.ground_z_m = np.array([p.z for p in g], dtype=float)
        self.ground_e_theta = _phasors(g, "eth")
        self.ground_e_phi = _phasors(g, "eph")
        self.ground_e_radial = _phasors(g, "erd")


class NearField:
    """The fields of one near-field request: points_m (n, 3) and field
    (n, 3) complex, the x, y and z components (volts per metre for NE,
    amperes per metre for NH: magnetic)."""

    def __init__(self, record):
        self.record = record
        self.freq_mhz = record.freq_mhz
        self.excitation = record.excitation
        self.magnetic = record.magnetic
        self.complete = record.complete
        pts = record.points
        self.points_m = np.array([(p.x, p.y, p.z) for p in pts], dtype=float).reshape(-1, 3)
        self.field = np.array([(p.fx.value, p.fy.value, p.fz.value) for p in pts], dtype=complex).reshape(-1, 3)


def _family(name):
    """The records of one family, as a list (a property of Result)."""
    return property(lambda self: list(getattr(self.records, name)), doc=f"The {name} records of the run.")


def _port_table(records, member):
    """One row per record, one column per source; short rows padded with NaN."""
    width = max((len(r.rows) for r in records), default=0)
    out = np.full((len(records), width), np.nan, dtype=complex if member != "power" else float)
    for i, r in enumerate(records):
        for j, row in enumerate(r.rows):
            out[i, j] = getattr(row, member)
    return out


class Result:
    """What a run left: `listing` (the run listing's text, lines ended by
    CR LF, its bytes read as Latin-1), `plot` (the plot-data file's text,
    or None), `records` (every result record, zavoran._core classes with the
    members of the library's records) and these arrays and lists:

    frequencies_mhz    the frequencies solved, in order
    input_impedance    complex ohms, (input tables, sources): one row per
                       input-parameter table (one per frequency of a
                       voltage-source sweep), one column per source in
                       listed order; input_admittance (siemens) and
                       input_power (watts) alike; input_frequencies_mhz
                       the frequency of each row, sources the (tag,
                       segment) of each column
    currents           a Currents per solution; current the complex
                       segment currents stacked (solutions, segments)
    power_budgets      dict of arrays (input_w, radiated_w,
                       structure_loss_w, network_loss_w, efficiency_pct)
    patterns           a Pattern per RP request and excitation
    near_fields        a NearField per NE/NH request and excitation
    couplings, network_data, impedance_summaries, receiving_patterns,
    port_admittances, environments, loadings, structures, diagnostics
                       the records themselves"""

    def __init__(self, raw):
        self._raw = raw
        self.records = raw.records
        self.listing = raw.listing.decode("latin-1")
        self.status = raw.status
        self.plot = raw.plot.decode("latin-1") if raw.plotted else None

    def json_document(self):
        """The JSON document of this run, as zav2d --json writes it."""
        return _core.json_document(self._raw)

    @cached_property
    def frequencies_mhz(self):
        return _unique(r.freq_mhz for r in self.records.currents)

    @cached_property
    def input_frequencies_mhz(self):
        return np.array([r.freq_mhz for r in self.records.input_parameters], dtype=float)

    @cached_property
    def sources(self):
        rows = self.records.input_parameters
        return [(row.tag, row.seg) for row in rows[0].rows] if rows else []

    @cached_property
    def input_impedance(self):
        return _port_table(self.records.input_parameters, "impedance")

    @cached_property
    def input_admittance(self):
        return _port_table(self.records.input_parameters, "admittance")

    @cached_property
    def input_power(self):
        return _port_table(self.records.input_parameters, "power")

    @cached_property
    def currents(self):
        return [Currents(r) for r in self.records.currents]

    @cached_property
    def current(self):
        widths = {len(c.current) for c in self.currents}
        if len(widths) > 1:
            raise ValueError("the solutions have different numbers of segments (several structures): use currents")
        return np.array([c.current for c in self.currents], dtype=complex)

    @cached_property
    def power_budgets(self):
        b = self.records.power_budgets
        return {
            "freq_mhz": np.array([r.freq_mhz for r in b], dtype=float),
            "input_w": np.array([r.input for r in b], dtype=float),
            "radiated_w": np.array([r.radiated for r in b], dtype=float),
            "structure_loss_w": np.array([r.structure_loss for r in b], dtype=float),
            "network_loss_w": np.array([r.network_loss for r in b], dtype=float),
            "efficiency_pct": np.array([r.efficiency for r in b], dtype=float),
        }

    @cached_property
    def patterns(self):
        return [Pattern(r) for r in self.records.patterns]

    @cached_property
    def near_fields(self):
        return [NearField(r) for r in self.records.near_fields]

    couplings = _family("couplings")
    network_data = _family("network_data")
    impedance_summaries = _family("impedance_summaries")
    receiving_patterns = _family("receiving_patterns")
    port_admittances = _family("port_admittances")
    environments = _family("environments")
    loadings = _family("loadings")
    structures = _family("structures")

    @property
    def diagnostics(self):
        """Every diagnostic note, in the order listed (StepLimitNote,
        SmallPivotNote, AsymmetryNote, ... of zavoran._core)."""
        return list(self.records.diagnostics)
