"""Models built from Python calls and written as the card deck the solver
reads: what runs is always a deck a user could save and run with zav2d.
Lengths in metres, angles in degrees, frequencies in MHz, impedances in
ohms, admittances in siemens, inductances in henrys, capacitances in
farads, conductivities in siemens per metre."""

import numbers

_CARD_COLUMNS = 80


def _number(x):
    """x as the float of a card value; anything but a real number is refused."""
    if isinstance(x, bool) or not isinstance(x, numbers.Real):
        raise TypeError(f"a card value must be a real number, not {type(x).__name__}")
    return float(x)


def _integer(x, name):
    if isinstance(x, bool) or not isinstance(x, numbers.Integral):
        raise TypeError(f"{name} must be an int, not {type(x).__name__}")
    return int(x)


def _text(x, digits):
    """x with at most `digits` significant digits, written short: no
    leading zero (.25), no '+' or leading zeros in the exponent (1E-5)."""
    if x == 0:
        return "0"
    s = repr(x) if digits >= 17 else f"{x:.{digits}g}"
    if "e" in s:
        mant, exp = s.split("e")
        s = f"{mant}E{int(exp)}"
    if s.endswith(".0"):
        s = s[:-2]
    if s.startswith("0."):
        s = s[1:]
    elif s.startswith("-0."):
        s = "-" + s[2:]
    return s


def _card(mnemonic, ints, reals):
    """The card, its reals written with as many significant digits as the
    80 columns hold (all that read back exactly, when they fit; at least 6)."""
    head = " ".join([mnemonic] + [str(_integer(i, "a card integer")) for i in ints])
    values = [_number(r) for r in reals]
    for digits in (17, 15, 12, 10, 9, 8, 7, 6):
        card = " ".join([head] + [_text(v, digits) for v in values])
        if len(card) <= _CARD_COLUMNS:
            return card
    raise ValueError(f"the values of this {mnemonic} card do not fit on 80 columns: {values}")


def _point(p, name):
    try:
        x, y, z = p
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be a point (x, y, z) in metres") from None
    return [_number(x), _number(y), _number(z)]


def _complex(z, name):
    if isinstance(z, bool) or not isinstance(z, numbers.Complex):
        raise TypeError(f"{name} must be a number, not {type(z).__name__}")
    z = complex(z)
    return [z.real, z.imag]


def _positive(x, name):
    if _number(x) <= 0:
        raise ValueError(f"{name} must be positive, not {x}")
    return float(x)


def _segments(n):
    if _integer(n, "segments") < 1:
        raise ValueError(f"segments must be at least 1, not {n}")
    return int(n)


class Model:
    """A structure and its solution requests, turned into a deck by deck().

    m = zavoran.Model("a half-wave dipole")
    m.wire(1, 21, (0, 0, -0.25), (0, 0, 0.25), 0.001)
    m.frequency(299.8)
    m.voltage_source(1, 11)
    r = m.run()
    """

    _GROUND_KINDS = {"perfect": 1, "reflection": 0, "sommerfeld": 2}
    _LOADS = {"series": 0, "parallel": 1, "series_per_m": 2, "parallel_per_m": 3}

    def __init__(self, title=""):
        if not isinstance(title, str):
            raise TypeError("title must be a str")
        self._comments = [line for line in title.splitlines() if line.strip()]
        self._geometry = []
        self._ground_flag = 0
        self._control = []
        self._requests = []

    # Geometry: wires, patches, transformations.

    def wire(self, tag, segments, end1, end2, radius):
        """A straight wire of `segments` segments from end1 to end2 (GW)."""
        self._geometry.append(
            _card("GW", [tag, _segments(segments)], _point(end1, "end1") + _point(end2, "end2") + [_positive(radius, "radius")])
        )
        return self

    def arc(self, tag, segments, arc_radius, angle1, angle2, radius):
        """A wire arc in the x-z plane about the y axis from angle1 to angle2 (GA)."""
        self._geometry.append(
            _card("GA", [tag, _segments(segments)], [_positive(arc_radius, "arc_radius"), angle1, angle2, _positive(radius, "radius")])
        )
        return self

    def helix(self, tag, segments, spacing, length, radius_start, radius_end, wire_radius):
        """A helix along z from z = 0 (GH): turn spacing and total length,
        its (x, y) radii at the start and at the end, the wire radius."""
        rs, re = tuple(radius_start), tuple(radius_end)
        if len(rs) != 2 or len(re) != 2:
            raise TypeError("radius_start and radius_end must be (x radius, y radius)")
        self._geometry.append(
            _card("GH", [tag, _segments(segments)], [spacing, length, *rs, *re, _positive(wire_radius, "wire_radius")])
        )
        return self

    def patch(self, corner1, corner2, corner3):
        """One rectangular surface patch with corners 1, 2, 3 (the fourth
        follows) (SP shape 1 and its SC card)."""
        self._geometry.append(_card("SP", [0, 1], _point(corner1, "corner1") + _point(corner2, "corner2")))
        self._geometry.append(_card("SC", [0, 0], _point(corner3, "corner3")))
        return self

    def patch_at(self, centre, elevation, azimuth, area):
        """One patch of any shape by its centre, the elevation and azimuth
        of its normal (degrees) and its area in m^2 (SP shape 0)."""
        self._geometry.append(
            _card("SP", [0, 0], _point(centre, "centre") + [elevation, azimuth, _positive(area, "area")])
        )
        return self

    def surface(self, n1, n2, corner1, corner2, corner3):
        """A rectangle of n1 x n2 patches (n1 along the side corner1 to
        corner2, n2 along corner2 to corner3) (SM and its SC card)."""
        self._geometry.append(_card("SM", [_segments(n1), _segments(n2)], _point(corner1, "corner1") + _point(corner2, "corner2")))
        self._geometry.append(_card("SC", [0, 0], _point(corner3, "corner3")))
        return self

    def move(self, rotate=(0, 0, 0), translate=(0, 0, 0), copies=0, tag_increment=0, first_tag=0):
        """Rotates (about x, then y, then z, degrees) and translates the
        structure from the segments of tag first_tag on, or with copies > 0
        adds that many moved copies (GM)."""
        self._geometry.append(
            _card("GM", [tag_increment, copies], _point(rotate, "rotate") + _point(translate, "translate") + [first_tag])
        )
        return self

    def reflect(self, x=False, y=False, z=False, tag_increment=0):
        """Adds the mirror image in the planes normal to the axes chosen (GX)."""
        digits = 100 * bool(x) + 10 * bool(y) + bool(z)
        if digits == 0:
            raise ValueError("reflect needs at least one of x, y, z")
        self._geometry.append(_card("GX", [tag_increment, digits], []))
        return self

    def rotate(self, cells, tag_increment=0):
        """Makes the structure `cells` copies rotated about the z axis (GR)."""
        self._geometry.append(_card("GR", [tag_increment, _segments(cells)], []))
        return self

    def scale(self, factor):
        """Scales the structure made so far (GS)."""
        self._geometry.append(_card("GS", [0, 0], [_positive(factor, "factor")]))
        return self

    # Environment and frequency.

    def ground(self, kind="perfect", permittivity=None, conductivity=None):
        """A ground plane at z = 0: "perfect", or finite with its relative
        permittivity and conductivity (S/m) by the "reflection"-coefficient
        approximation or the "sommerfeld" solution (GN; wire ends at z = 0
        join the ground, GE 1)."""
        if kind not in self._GROUND_KINDS:
            raise ValueError(f"ground kind must be one of {sorted(self._GROUND_KINDS)}, not {kind!r}")
        reals = []
        if kind != "perfect":
            if permittivity is None or conductivity is None:
                raise ValueError(f"a {kind} ground needs its permittivity and conductivity")
            reals = [_positive(permittivity, "permittivity"), _number(conductivity)]
        self._ground_flag = 1
        self._control.append(_card("GN", [self._GROUND_KINDS[kind], 0, 0, 0], reals))
        return self

    def frequency(self, mhz, step=0.0, count=1, multiply=False):
        """The frequency in MHz, or a sweep of `count` frequencies adding
        `step` MHz (or multiplying by it, multiply=True) (FR)."""
        self._control.append(
            _card("FR", [1 if multiply else 0, _segments(count), 0, 0], [_positive(mhz, "mhz"), step])
        )
        return self

    # Sources, loads and networks.

    def voltage_source(self, tag, segment, voltage=1.0):
        """A voltage source (volts, complex) on segment `segment` of tag (EX 0)."""
        self._control.append(_card("EX", [0, tag, segment, 0], _complex(voltage, "voltage")))
        return self

    def plane_wave(self, theta, phi, eta=0.0, n_theta=1, n_phi=1, dtheta=0.0, dphi=0.0):
        """A linearly polarized plane wave arriving from (theta, phi), its
        electric field at angle eta, all in degrees; n_theta x n_phi
        directions in steps dtheta, dphi (EX 1)."""
        self._control.append(_card("EX", [1, n_theta, n_phi, 0], [theta, phi, eta, dtheta, dphi]))
        return self

    def load(self, tag, first=0, last=0, kind="series", resistance=0.0, inductance=0.0, capacitance=0.0):
        """A lumped (or per-metre) R, L, C load in series or parallel on
        segments first..last of tag (0, 0: all of the tag; tag 0: every
        segment) (LD 0 to 3)."""
        if kind not in self._LOADS:
            raise ValueError(f"load kind must be one of {sorted(self._LOADS)}, not {kind!r}")
        self._control.append(_card("LD", [self._LOADS[kind], tag, first, last], [resistance, inductance, capacitance]))
        return self

    def impedance_load(self, tag, impedance, first=0, last=0):
        """A fixed complex impedance (ohms) on segments first..last of tag (LD 4)."""
        self._control.append(_card("LD", [4, tag, first, last], _complex(impedance, "impedance")))
        return self

    def conductivity(self, tag, sigma):
        """The wire conductivity (S/m) of tag (0: every wire) (LD 5)."""
        self._control.append(_card("LD", [5, tag, 0, 0], [_positive(sigma, "sigma")]))
        return self

    def network(self, port1, port2, y11, y12, y22):
        """A two-port of short-circuit admittances (siemens) between
        (tag, segment) port1 and port2 (NT)."""
        (t1, s1), (t2, s2) = port1, port2
        self._control.append(
            _card("NT", [t1, s1, t2, s2], _complex(y11, "y11") + _complex(y12, "y12") + _complex(y22, "y22"))
        )
        return self

    def transmission_line(self, port1, port2, impedance, length=0.0, shunt1=0.0, shunt2=0.0, crossed=False):
        """A transmission line of `impedance` ohms (negative when crossed)
        and `length` metres (0: the distance between the ports) with shunt
        admittances at its ends (TL)."""
        (t1, s1), (t2, s2) = port1, port2
        z0 = -_positive(impedance, "impedance") if crossed else _positive(impedance, "impedance")
        self._control.append(
            _card("TL", [t1, s1, t2, s2], [z0, length] + _complex(shunt1, "shunt1") + _complex(shunt2, "shunt2"))
        )
        return self

    # Requests.

    def near_field(self, start, step, counts, magnetic=False):
        """The electric (or magnetic) near field on a grid of counts =
        (nx, ny, nz) points from `start` in steps `step` (NE, NH)."""
        nx, ny, nz = counts
        self._requests.append(
            _card("NH" if magnetic else "NE", [0, nx, ny, nz], _point(start, "start") + _point(step, "step"))
        )
        return self

    def pattern(self, n_theta, n_phi, theta=0.0, phi=0.0, dtheta=0.0, dphi=0.0, axes="vertical_horizontal", gain="power", average=False):
        """The radiation pattern over n_theta x n_phi directions from
        (theta, phi) in steps (dtheta, dphi), degrees (RP)."""
        if axes not in ("major_minor", "vertical_horizontal"):
            raise ValueError(f"axes must be 'major_minor' or 'vertical_horizontal', not {axes!r}")
        if gain not in ("power", "directive"):
            raise ValueError(f"gain must be 'power' or 'directive', not {gain!r}")
        option = 1000 * (axes == "vertical_horizontal") + 10 * (gain == "directive") + bool(average)
        # The option digits XNDA: X axes, D directive gain, A averaging.
        self._requests.append(
            _card("RP", [0, _segments(n_theta), _segments(n_phi), option], [theta, phi, dtheta, dphi])
        )
        return self

    # The deck.

    def deck(self):
        """The card deck of the model (LF line ends)."""
        if not self._geometry:
            raise ValueError("the model has no wires or patches")
        cards = [("CM " + c) for c in self._comments] + ["CE"]
        cards += self._geometry + [f"GE {self._ground_flag}"] + self._control
        cards += self._requests if self._requests else ["XQ"]
        cards.append("EN")
        return "\n".join(cards) + "\n"

    def run(self, threads=None, core=None):
        """Runs the deck (zavoran.run)."""
        from ._run import run

        return run(self.deck(), threads=threads, core=core)
