"""The Model builder: each call against the card it must write (the same
numbers as a hand-written card), and the solved results of the two decks
equal."""

import numpy as np
import pytest

import zavoran

DIPOLE = "GW 1 9 0 0 -0.25 0 0 0.25 0.001"


def dipole():
    return zavoran.Model("test").wire(1, 9, (0, 0, -0.25), (0, 0, 0.25), 0.001)


def hand_deck(geometry, ground, control, requests):
    cards = ["CM test", "CE", *geometry, f"GE {ground}", *control, *(requests or ["XQ"]), "EN"]
    return "\n".join(cards) + "\n"


def cards_of(deck):
    """Each card as its mnemonic and numbers, as the card reader reads them
    (fields not on the card are 0)."""
    cards = []
    for line in deck.splitlines():
        values = [float(v) for v in line[2:].split()] if line[:2] != "CM" else [line[3:]]
        while values and values[-1] == 0:
            values.pop()
        cards.append((line[:2], values))
    return cards


SOURCE = ["FR 0 1 0 0 299.8", "EX 0 1 5 0 1"]


def on_dipole(m):
    return m.frequency(299.8).voltage_source(1, 5)


# (id, the builder calls on the dipole model, the hand-written deck)
CASES = [
    ("wire", lambda m: on_dipole(m), hand_deck([DIPOLE], 0, SOURCE, [])),
    (
        "arc",
        lambda m: on_dipole(m.arc(2, 12, 0.3, 10, 80, 0.001)),
        hand_deck([DIPOLE, "GA 2 12 0.3 10.0 80.0 0.001"], 0, SOURCE, []),
    ),
    (
        "helix",
        lambda m: on_dipole(m.helix(3, 20, 0.05, 0.2, (0.04, 0.04), (0.04, 0.04), 0.001).move(translate=(0.5, 0, 0), first_tag=3)),
        hand_deck([DIPOLE, "GH 3 20 0.05 0.2 0.04 0.04 0.04 0.04 0.001", "GM 0 0 0 0 0 0.5 0 0 3"], 0, SOURCE, []),
    ),
    (
        "patches",
        lambda m: on_dipole(
            m.patch((0.3, -0.1, -0.1), (0.3, 0.1, -0.1), (0.3, 0.1, 0.1)).surface(2, 2, (-0.3, -0.1, -0.1), (-0.3, 0.1, -0.1), (-0.3, 0.1, 0.1))
        ),
        hand_deck(
            [DIPOLE, "SP 0 1 0.3 -0.1 -0.1 0.3 0.1 -0.1", "SC 0 0 0.3 0.1 0.1", "SM 2 2 -0.3 -0.1 -0.1 -0.3 0.1 -0.1", "SC 0 0 -0.3 0.1 0.1"],
            0,
            SOURCE,
            [],
        ),
    ),
    (
        "patch at a centre",
        lambda m: on_dipole(m.patch_at((0.3, 0, 0), 0, 0, 0.01)),
        hand_deck([DIPOLE, "SP 0 0 0.3 0 0 0 0 0.01"], 0, SOURCE, []),
    ),
    (
        "copies: move, reflect, scale",
        lambda m: on_dipole(m.move(translate=(0.2, 0, 0)).move(translate=(0, 0.3, 0), copies=1, tag_increment=1).reflect(x=True, tag_increment=10).scale(1.5)),
        hand_deck([DIPOLE, "GM 0 0 0 0 0 0.2 0 0 0", "GM 1 1 0 0 0 0 0.3 0 0", "GX 10 100", "GS 0 0 1.5"], 0, SOURCE, []),
    ),
    (
        "rotation",
        lambda m: on_dipole(m.move(rotate=(0, 0, 15), translate=(0.3, 0, 0)).rotate(3)),
        hand_deck([DIPOLE, "GM 0 0 0 0 15 0.3 0 0 0", "GR 0 3"], 0, SOURCE, []),
    ),
    (
        "perfect ground, sweep, complex source",
        lambda m: m.move(translate=(0, 0, 0.3)).ground("perfect").frequency(250, 25, 3).voltage_source(1, 5, 1 + 0.5j),
        hand_deck([DIPOLE, "GM 0 0 0 0 0 0 0 0.3 0"], 1, ["GN 1", "FR 0 3 0 0 250 25", "EX 0 1 5 0 1 0.5"], []),
    ),
    (
        "finite ground, multiplied sweep",
        lambda m: m.move(translate=(0, 0, 0.3)).ground("reflection", 13, 0.005).frequency(250, 1.1, 2, multiply=True).voltage_source(1, 5),
        hand_deck([DIPOLE, "GM 0 0 0 0 0 0 0 0.3 0"], 1, ["GN 0 0 0 0 13 0.005", "FR 1 2 0 0 250 1.1", "EX 0 1 5 0 1"], []),
    ),
    (
        "loads",
        lambda m: on_dipole(m)
        .load(1, 4, 4, "series", 10, 1e-8, 0)
        .load(1, 6, 6, "parallel", 500, 0, 1e-12)
        .impedance_load(1, 50 - 20j, 2, 2)
        .conductivity(0, 5.8e7),
        hand_deck([DIPOLE], 0, SOURCE + ["LD 0 1 4 4 10 1E-8 0", "LD 1 1 6 6 500 0 1E-12", "LD 4 1 2 2 50 -20", "LD 5 0 0 0 5.8E7"], []),
    ),
    (
        "network and line",
        lambda m: on_dipole(m.wire(2, 1, (0.5, 0, -0.01), (0.5, 0, 0.01), 0.001).wire(3, 9, (-0.2, 0, -0.26), (-0.2, 0, 0.26), 0.001))
        .transmission_line((1, 5), (2, 1), 75, 0.3)
        .network((3, 5), (3, 3), 0.001j, 0.0005j, 0.001j),
        hand_deck(
            [DIPOLE, "GW 2 1 0.5 0 -0.01 0.5 0 0.01 0.001", "GW 3 9 -0.2 0 -0.26 -0.2 0 0.26 0.001"],
            0,
            SOURCE + ["TL 1 5 2 1 75 0.3 0 0 0 0", "NT 3 5 3 3 0 0.001 0 0.0005 0 0.001"],
            [],
        ),
    ),
    (
        "plane wave",
        lambda m: m.frequency(299.8).plane_wave(60, 0, n_theta=2, dtheta=30),
        hand_deck([DIPOLE], 0, ["FR 0 1 0 0 299.8", "EX 1 2 1 0 60 0 0 30 0"], []),
    ),
    (
        "requests",
        lambda m: on_dipole(m).near_field((0.1, 0, -0.2), (0, 0, 0.1), (1, 1, 5)).near_field((0.1, 0, 0), (0, 0, 0), (1, 1, 1), magnetic=True).pattern(
            19, 2, dtheta=10, dphi=90, average=True
        ),
        hand_deck(
            [DIPOLE], 0, SOURCE, ["NE 0 1 1 5 0.1 0 -0.2 0 0 0.1", "NH 0 1 1 1 0.1 0 0 0 0 0", "RP 0 19 2 1001 0 0 10 90"]
        ),
    ),
]


@pytest.mark.parametrize("build,hand", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_builder_writes_the_hand_written_deck_and_solves_the_same(build, hand):
    model = build(dipole())
    deck = model.deck()
    assert cards_of(deck) == cards_of(hand)
    assert all(len(line) <= 80 for line in deck.splitlines())
    mine, theirs = zavoran.run(model, threads=2), zavoran.run(hand, threads=2)
    assert np.array_equal(mine.current, theirs.current)
    assert np.array_equal(mine.input_impedance, theirs.input_impedance, equal_nan=True)
    assert [p.total_db.tolist() for p in mine.patterns] == [p.total_db.tolist() for p in theirs.patterns]
    assert [n.field.tolist() for n in mine.near_fields] == [n.field.tolist() for n in theirs.near_fields]


def test_values_keep_every_digit_that_fits_on_the_card():
    third = 1 / 3
    deck = zavoran.Model().wire(1, 5, (0, 0, -0.25), (0, 0, 0.25), 0.001).frequency(third * 900).deck()
    fr = next(line for line in deck.splitlines() if line.startswith("FR"))
    assert float(fr.split()[5]) == third * 900  # written so that it reads back exactly
    crowded = zavoran.Model().wire(1, 5, (-third, -third, -third), (third, third, third), third * 1e-3).deck()
    gw = next(line for line in crowded.splitlines() if line.startswith("GW"))
    assert len(gw) <= 80
    values = [float(v) for v in gw.split()[3:]]
    # Seven reals of nine characters fill the card: seven digits each.
    assert values[:6] == pytest.approx([-third] * 3 + [third] * 3, rel=1e-7)


@pytest.mark.parametrize(
    "call,error",
    [
        (lambda m: m.wire(1, 9, (0, 0, 0), (0, 0, 1), "0.001"), TypeError),
        (lambda m: m.wire(1, 0, (0, 0, 0), (0, 0, 1), 0.001), ValueError),
        (lambda m: m.wire(1, 9, (0, 0), (0, 0, 1), 0.001), TypeError),
        (lambda m: m.wire(1.5, 9, (0, 0, 0), (0, 0, 1), 0.001), TypeError),
        (lambda m: m.ground("wet"), ValueError),
        (lambda m: m.ground("sommerfeld"), ValueError),
        (lambda m: m.frequency(-3), ValueError),
        (lambda m: m.reflect(), ValueError),
        (lambda m: m.pattern(10, 1, axes="sideways"), ValueError),
    ],
)
def test_bad_arguments_are_refused(call, error):
    with pytest.raises(error):
        call(zavoran.Model())


def test_a_model_without_structure_has_no_deck():
    with pytest.raises(ValueError, match="no wires or patches"):
        zavoran.Model().frequency(100).deck()
